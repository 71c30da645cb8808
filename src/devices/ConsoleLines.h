#pragma once

#include <cstdio>

namespace velyra {

// Where the device links write their console diagnostics ("MMC response time
// out", USB layer notes): standard output in the program, standard error in
// velyra-cli, whose standard output carries only results.
std::FILE* consoleStream();
void setConsoleStream(std::FILE* stream);

// One diagnostic line (printf-style) on the console stream, flushed.
void consoleLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace velyra
