#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli synth OUTPREFIX [--device aed|zuz|hxu] [--scenario rescue|noshock|selftest|selftest-failed]
//                  [--serial S] [--start "YYYY-MM-DD HH:MM:SS"] [--seed N] [--catalogue FILE | --lang CODE]
int runSynth(const Args& args);

} // namespace velyra::cli
