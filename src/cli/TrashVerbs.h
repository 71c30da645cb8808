#pragma once

// `records delete`, `trash`, `restore` and `empty-trash`: deleted records go
// into the repository's trash, from where they can be restored until the
// trash is emptied or their retention ends.

#include "cli/CliCommon.h"

#include <string>

namespace velyra::cli {

extern const char kTrashHelp[];

// True for the verbs this file runs.
bool isTrashVerb(const std::string& verb);
int runTrashVerb(const std::string& verb, Args& args);

} // namespace velyra::cli
