#include "devices/ConsoleLines.h"

namespace velyra {
namespace {
std::FILE* stream = nullptr; // null: standard output, read at the time of writing
} // namespace

std::FILE* consoleStream() { return stream ? stream : stdout; }
void setConsoleStream(std::FILE* to) { stream = to; }

} // namespace velyra
