#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli datacell info|list|read POSITION [--emulate usb|parallel]
int runDataCell(const Args& args);

} // namespace velyra::cli
