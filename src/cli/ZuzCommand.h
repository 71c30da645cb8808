#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli zuz info|list|read POSITION|dump FILE [--emulate [--firmware F]]
int runZuz(const Args& args);

} // namespace velyra::cli
