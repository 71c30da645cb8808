#include "cli/Confirmation.h"

#include "cli/TerminalPrompt.h"
#include "security/Password.h"
#include "security/PasswordStore.h"

#include <iostream>

namespace velyra::cli {
namespace {

const char kConfigName[] = "velyra"; // the program's own store: $HOME/.velyra, or the registry on Windows

wxString passwordText(const std::string& bytes) {
    const wxString utf8 = wxString::FromUTF8(bytes.c_str());
    return utf8.empty() && !bytes.empty() ? wxString(bytes.c_str(), wxConvISO8859_1) : utf8;
}

} // namespace

int checkProgramPassword(bool fromStdin) {
    std::string password;
    if (fromStdin) {
        if (!std::getline(std::cin, password) && password.empty())
            return fail(kUsage, "no password on standard input");
        if (!password.empty() && password.back() == '\r') password.pop_back();
    } else if (!askOnTerminal("Enter current password: ", true, password)) {
        return fail(kUsage, "no terminal to ask the password on (use --password-stdin)");
    }
    const std::unique_ptr<wxConfigBase> config = OpenPasswordStore(kConfigName);
    if (!CheckPassword(config.get(), passwordText(password))) return fail(kRefused, "Incorrect Password Entered");
    return kOk;
}

bool confirmOnTerminal(const std::string& question) {
    std::string answer;
    return askOnTerminal(question + " Type yes to go on: ", false, answer) && answer == "yes";
}

} // namespace velyra::cli
