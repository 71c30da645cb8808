#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velyra::cli {

// Exit statuses shared by every verb.
enum ExitStatus { kOk = 0, kNotFound = 1, kUsage = 2, kFailure = 3, kRefused = 5 };

using Args = std::vector<std::string>;

// What a refused "--dob" is told: the dialog's own rule.
inline constexpr char kDateOfBirthUsage[] = "--dob wants the date of birth as DD/MM/YYYY (from 1900 to today)";

// Prints "velyra-cli: <message>" on standard error and returns the status.
int fail(int status, const std::string& message);

// Takes "--name VALUE" out of the arguments; false when absent.
bool takeOption(Args& args, const std::string& name, std::string& value);
// Takes a flag "--name" out of the arguments.
bool takeFlag(Args& args, const std::string& name);
// A group's help, printed when asked for or when nothing was given: the exit
// status then; -1 when the group's work goes on.
int helpStatus(Args& args, const char* help);
// Takes the verb in front of the arguments.
std::string takeVerb(Args& args);

} // namespace velyra::cli

namespace velyra {
class EventCatalogue;
}

namespace velyra::cli {

// The catalogue named by "--catalogue FILE", else the one the program would
// choose for "--lang CODE" (default en): in the working folder, then beside
// the program, then in its installed data folder. Null, with the
// message printed, when none loads.
std::unique_ptr<EventCatalogue> takeCatalogue(Args& args);

} // namespace velyra::cli
