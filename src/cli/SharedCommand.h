#pragma once

#include "cli/CliCommon.h"

namespace velyra::cli {

// velyra-cli shared init | push KEY... | pull KEY... | list | review KEY --state S
//                   | audit | grant ROLE USER   [--server CONNINFO]
// The organisation's shared case repository on PostgreSQL.
int runShared(const Args& args);

} // namespace velyra::cli
