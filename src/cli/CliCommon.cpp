#include "cli/CliCommon.h"

#include "events/CatalogueFileChoice.h"
#include "events/EventCatalogue.h"
#include "storage/ProgramFolders.h"

#include <algorithm>
#include <iostream>

namespace velyra::cli {

int fail(int status, const std::string& message) {
    std::cerr << "velyra-cli: " << message << '\n';
    return status;
}

bool takeOption(Args& args, const std::string& name, std::string& value) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end() || it + 1 == args.end()) return false;
    value = *(it + 1);
    args.erase(it, it + 2);
    return true;
}

bool takeFlag(Args& args, const std::string& name) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

int helpStatus(Args& args, const char* help) {
    const bool asked = takeFlag(args, "--help");
    if (!asked && !args.empty()) return -1;
    std::cout << help;
    return asked ? kOk : kUsage;
}

std::string takeVerb(Args& args) {
    std::string verb = args.front();
    args.erase(args.begin());
    return verb;
}

std::unique_ptr<EventCatalogue> takeCatalogue(Args& args) {
    std::string path;
    if (!takeOption(args, "--catalogue", path)) {
        std::string lang = "en";
        takeOption(args, "--lang", lang);
        path = std::string(
            selectCatalogueFile(wxString::FromUTF8(lang.c_str()), dataFolders(runningProgramFolder())).fn_str());
    }
    auto catalogue = std::make_unique<EventCatalogue>(path);
    if (!catalogue->isLoaded()) {
        fail(kFailure, path.empty() ? "no event catalogue in ZelOptions of the working folder or the program (use --catalogue FILE)"
                                    : "cannot read catalogue " + path);
        return nullptr;
    }
    return catalogue;
}

} // namespace velyra::cli
