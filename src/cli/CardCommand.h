#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli card list DIR | read DIR POSITION [--save ...] | config DIR [--today DATE]
//                 | make DIR [--incidents N] [--full] [--serial S] [--last "YYYY-MM-DD HH:MM:SS"]
//                 [--catalogue FILE | --lang CODE]
int runCard(const Args& args);

} // namespace velyra::cli
