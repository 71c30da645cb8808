#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli format-ecg IN.u8 OUT.sig
int runFormatEcg(const Args& args);

} // namespace velyra::cli
