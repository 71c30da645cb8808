#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli catalogue FILE [--code N | --mnemonic NAME | --sub TABLE N]
int runCatalogue(const Args& args);

} // namespace velyra::cli
