#include "cli/Confirmation.h"

#include "security/Password.h"

#include <wx/fileconf.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <iterator>

namespace velyra::cli {
namespace {

const char kConfigName[] = "velyra"; // the program's own store: $HOME/.velyra

int terminalFd = -1;
termios savedTerminal;

// Echo must come back even when the prompt is interrupted.
extern "C" void restoreTerminalAndDie(int signal) {
    tcsetattr(terminalFd, TCSAFLUSH, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Asks on the controlling terminal, so that standard input stays free; the
// answer is not echoed when `hidden`. False when there is no terminal.
bool askOnTerminal(const std::string& prompt, bool hidden, std::string& answer) {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    termios quiet;
    if (tcgetattr(fd, &savedTerminal) != 0) {
        ::close(fd);
        return false;
    }
    terminalFd = fd;
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction onSignal {}, previous[std::size(signals)];
    onSignal.sa_handler = restoreTerminalAndDie;
    for (std::size_t i = 0; i < std::size(signals); ++i) sigaction(signals[i], &onSignal, &previous[i]);

    quiet = savedTerminal;
    if (hidden) {
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
    }
    bool ok = ::write(fd, prompt.data(), prompt.size()) >= 0 && tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    char c;
    while (ok && ::read(fd, &c, 1) == 1 && c != '\n') answer += c;
    tcsetattr(fd, TCSAFLUSH, &savedTerminal);
    for (std::size_t i = 0; i < std::size(signals); ++i) sigaction(signals[i], &previous[i], nullptr);
    terminalFd = -1;
    ::close(fd);
    return ok;
}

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
    wxFileConfig config(kConfigName);
    if (!CheckPassword(&config, passwordText(password))) return fail(kRefused, "Incorrect Password Entered");
    return kOk;
}

bool confirmOnTerminal(const std::string& question) {
    std::string answer;
    return askOnTerminal(question + " Type yes to go on: ", false, answer) && answer == "yes";
}

} // namespace velyra::cli
