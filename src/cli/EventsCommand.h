#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli events FILE [--raw] [--catalogue FILE | --lang CODE]
int runEvents(const Args& args);

} // namespace velyra::cli
