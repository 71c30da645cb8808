#include "support/RunCommand.h"

namespace velyra::test {

bool shellCommandsRun() { return false; }

CommandResult runCommand(const std::string&) { return {-1, {}}; }

SeparateOutputs runCommandApart(const std::string&, const std::string&) { return {-1, {}, {}}; }

} // namespace velyra::test
