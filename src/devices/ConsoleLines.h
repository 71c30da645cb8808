#pragma once

#include <cstdio>

namespace velyra {

// Where the device links write their console diagnostics ("MMC response time
// out", USB layer notes): standard output in the program, standard error in
// velyra-cli, whose standard output carries only results.
std::FILE* consoleStream();
void setConsoleStream(std::FILE* stream);

} // namespace velyra
