#pragma once

// velyra-cli zuz test: the diagnostic tests of the program's list, run by the
// window's own test run with the console as its view.

#include "cli/CliCommon.h"

#include <string>

namespace velyra {
class PadLink;
}

namespace velyra::cli {

// The tests: position (from 0), name, description, who is needed (none|human).
int listTests();
// The position of a test that runs without anyone at the ZUZ; else the exit
// status, negated, with the reason printed.
int checkTestPosition(const std::string& text);
// Runs the test and prints "test", "outcome" and any "message" lines; `yes`
// answers the charge-up test's warning (else it is asked on the terminal).
int runTest(PadLink& link, int position, bool yes);

} // namespace velyra::cli
