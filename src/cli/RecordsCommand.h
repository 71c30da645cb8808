#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli records list | show KEY | export ARCHIVE KEY... | import ARCHIVE
//                    | delete KEY... [--password-stdin] | save --synth [OPTIONS]
// The saved records of the working folder's repository and index.
int runRecords(const Args& args);

} // namespace velyra::cli
