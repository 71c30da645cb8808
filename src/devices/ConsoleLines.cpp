#include "devices/ConsoleLines.h"

#include <cstdarg>

namespace velyra {
namespace {
std::FILE* stream = nullptr; // null: standard output, read at the time of writing
} // namespace

std::FILE* consoleStream() { return stream ? stream : stdout; }
void setConsoleStream(std::FILE* to) { stream = to; }

void consoleLine(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(consoleStream(), format, arguments);
    va_end(arguments);
    std::fflush(consoleStream());
}

} // namespace velyra
