#include "cli/Confirmation.h"

#include "cli/TerminalPrompt.h"
#include "security/Password.h"
#include "security/PasswordAttempts.h"
#include "security/PasswordStore.h"

#include <chrono>
#include <iostream>
#include <thread>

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
    PasswordAttempts attempts(config.get());
    // Wrong entries in a row slow every further guess down, also from scripts.
    if (const auto wait = attempts.WaitBeforeNext(); wait.count() > 0) {
        const long long seconds = (wait.count() + 999) / 1000;
        std::cerr << "velyra-cli: waiting " << seconds << " s after wrong passwords (" << attempts.WrongInARow()
                  << " in a row)" << std::endl;
        std::this_thread::sleep_for(wait);
    }
    switch (VerifyPassword(config.get(), passwordText(password))) {
    case PasswordCheck::Wrong:
        attempts.RecordWrong();
        return fail(kRefused, "Incorrect Password Entered");
    case PasswordCheck::RightBuiltIn:
        std::cerr << "velyra-cli: warning: this is the built-in default password, which everyone who has the "
                     "program's build settings knows; choose your own in the program (Edit Password)"
                  << std::endl;
        break;
    case PasswordCheck::Right:
        break;
    }
    attempts.RecordRight();
    return kOk;
}

bool confirmOnTerminal(const std::string& question) {
    std::string answer;
    return askOnTerminal(question + " Type yes to go on: ", false, answer) && answer == "yes";
}

} // namespace velyra::cli
