#include "cli/TerminalPrompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

namespace velyra::cli {
namespace {

int terminalFd = -1;
termios savedTerminal;

// Echo must come back even when the prompt is interrupted.
extern "C" void restoreTerminalAndDie(int signal) {
    tcsetattr(terminalFd, TCSAFLUSH, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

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

} // namespace velyra::cli
