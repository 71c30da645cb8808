#include "cli/CliCommon.h"

#include "cli/TerminalText.h"
#include "events/CatalogueFileChoice.h"
#include "events/EventCatalogue.h"
#include "storage/ProgramFolders.h"
#include "storage/RecordsIndex.h"
#include "wxUtility/Utf8Text.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace velyra::cli {
namespace {

wxString shellFolder;

bool looksLikeOption(const std::string& a) { return a.size() > 2 && a.compare(0, 2, "--") == 0; }

} // namespace

int fail(int status, const std::string& message) {
    std::cerr << "velyra-cli: " << terminalLines(message) << '\n';
    return status;
}

void warn(const std::string& message) { std::cerr << "velyra-cli: warning: " << terminalLines(message) << '\n'; }

void requireUtf8Text(const std::string& value, const std::string& what) {
    if (!IsUtf8Text(value)) throw UsageError(what + " is not valid UTF-8 text: " + terminalText(value));
}

bool takeOption(Args& args, const std::string& name, std::string& value, const char* wants) {
    const std::string joined = name + "=";
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (it->compare(0, joined.size(), joined) == 0) {
            value = it->substr(joined.size());
            args.erase(it);
            return true;
        }
        if (*it != name) continue;
        if (it + 1 == args.end() || looksLikeOption(*(it + 1)))
            throw UsageError(name + " needs a value" + (wants ? std::string(" (") + wants + ")" : std::string()));
        value = *(it + 1);
        args.erase(it, it + 2);
        return true;
    }
    return false;
}

bool takeFlag(Args& args, const std::string& name) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

int helpStatus(Args& args, const char* help) {
    const bool asked = takeFlag(args, "--help") || takeFlag(args, "-h");
    if (!asked && !args.empty()) return -1;
    // Asked for, the help is the result; given for want of a verb, it explains the mistake.
    (asked ? std::cout : std::cerr) << help;
    return asked ? kOk : kUsage;
}

std::string takeVerb(Args& args) {
    std::string verb = args.front();
    args.erase(args.begin());
    return verb;
}

void refuseUnknownOptions(const Args& args) {
    for (const std::string& a : args)
        if (looksLikeOption(a)) throw UsageError("unknown option " + a);
}

long long parseNumber(const std::string& text, const std::string& what, long long min, long long max) {
    // strtoll alone would take "12x" as 12, " 12" as 12 and "+12" as 12.
    const bool digits = !text.empty() && text.size() <= 19 &&
                        text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos &&
                        text != "-";
    errno = 0;
    const long long value = digits ? std::strtoll(text.c_str(), nullptr, 10) : 0;
    if (!digits || errno == ERANGE) throw UsageError("invalid number '" + text + "' for " + what);
    if (value < min || value > max)
        throw UsageError(what + " must be from " + std::to_string(min) + " to " + std::to_string(max));
    return value;
}

bool parseWholeTime(const std::string& text, const char* format, wxDateTime& value) {
    const wxString wide = wxString::FromUTF8(text.c_str());
    wxString::const_iterator end;
    return value.ParseFormat(wide, format, &end) && end == wide.end() && value.IsValid();
}

bool takeNumber(Args& args, const std::string& name, long long min, long long max, long long& value) {
    std::string text;
    if (!takeOption(args, name, text)) return false;
    value = parseNumber(text, name, min, max);
    return true;
}

void rememberShellFolder() { shellFolder = wxGetCwd(); }

std::string shellPath(const std::string& path) {
    if (path.empty()) return path;
    wxFileName name(wxString::FromUTF8(path.c_str()));
    if (name.IsAbsolute() || shellFolder.empty()) return path;
    name.MakeAbsolute(shellFolder);
    return std::string(name.GetFullPath().utf8_str());
}

bool takeJson(Args& args) { return takeFlag(args, "--json"); }

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    const auto escapeCode = [&](unsigned int code) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
        out += escaped;
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Valid UTF-8 passes; C1 controls are escaped like the others, a
            // byte that is not UTF-8 becomes the replacement character.
            const std::size_t length = Utf8SequenceLength(text, i);
            const unsigned char second = length ? static_cast<unsigned char>(text[i + 1]) : 0;
            if (length == 0) escapeCode(0xFFFD);
            else if (c == 0xC2 && second < 0xA0) escapeCode(second);
            else out.append(text, i, length);
            i += length ? length : 1;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) escapeCode(c);
            else out += static_cast<char>(c);
        }
        ++i;
    }
    return out + '"';
}

const std::vector<std::string>& languageCodes() {
    static const std::vector<std::string> codes = {"en", "fr", "de", "it", "es", "pt", "tr", "ru"};
    return codes;
}

namespace {

const std::string kNoCatalogue =
    "no event catalogue in ZelOptions of the working folder or the program (use --catalogue FILE)";

// The file "--catalogue" names, else the one chosen for "--lang" (default en).
std::string catalogueFile(Args& args, bool& named) {
    std::string path;
    named = takeOption(args, "--catalogue", path);
    std::string lang = "en";
    const bool langGiven = takeOption(args, "--lang", lang);
    const auto& codes = languageCodes();
    if (langGiven && std::find(codes.begin(), codes.end(), lang) == codes.end()) {
        std::string known;
        for (const std::string& code : codes) known += (known.empty() ? "" : " ") + code;
        throw UsageError("unknown language code '" + lang + "' for --lang (one of: " + known + ")");
    }
    if (named) return shellPath(path);
    named = langGiven;
    return std::string(
        selectCatalogueFile(wxString::FromUTF8(lang.c_str()), dataFolders(runningProgramFolder())).utf8_str());
}

} // namespace

std::unique_ptr<EventCatalogue> takeCatalogue(Args& args) {
    bool named = false;
    const std::string path = catalogueFile(args, named);
    auto catalogue = std::make_unique<EventCatalogue>(path);
    if (!catalogue->isLoaded()) {
        fail(kUnreadable, path.empty() ? kNoCatalogue : "cannot read catalogue " + path);
        return nullptr;
    }
    return catalogue;
}

std::unique_ptr<EventCatalogue> takeOptionalCatalogue(Args& args, bool& failed) {
    bool named = false;
    const std::string path = catalogueFile(args, named);
    failed = false;
    if (path.empty() && !named) return nullptr;
    auto catalogue = std::make_unique<EventCatalogue>(path);
    if (catalogue->isLoaded()) return catalogue;
    failed = true;
    fail(kUnreadable, path.empty() ? kNoCatalogue : "cannot read catalogue " + path);
    return nullptr;
}

// A key named twice would put its files twice into an archive, and the
// import would then skip the record.
int indexedKeys(const RecordsIndex& index, const Args& operands, std::vector<wxString>& keys) {
    int status = kOk;
    for (const std::string& operand : operands) {
        const wxString key = wxString::FromUTF8(operand.c_str());
        if (index.FindRecord(key) < 0) status = fail(kNotFound, "no record " + operand + " in the index");
        else if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    return status;
}

} // namespace velyra::cli
