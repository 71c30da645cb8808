#pragma once

#include "support/RunCommand.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velyra::test {

// One run of `velyra-cli GROUP ARGS`: its exit status and a piece of what it prints.
struct CliCase {
    std::string args;
    int status;
    std::string output;
};

// Runs each case in the folder with the shipped catalogue, as a script would.
inline void expectCliCases(const TempWorkDir& dir, const std::string& group, const std::vector<CliCase>& cases) {
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = runCommand(std::string(VELYRA_RUN_DIR "/velyra-cli --workdir ") + dir.path() + " " +
                                           group + " " + c.args +
                                           " --catalogue " VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
        EXPECT_EQ(c.status, r.status) << r.out;
        EXPECT_NE(std::string::npos, r.out.find(c.output)) << r.out;
    }
}

} // namespace velyra::test
