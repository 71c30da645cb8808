#pragma once

// The conventions every velyra-cli verb keeps: exit statuses, option and
// number parsing, file names relative to the shell's folder, and where
// results and diagnostics go (results on standard output, every message on
// standard error).

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class wxDateTime;

namespace velyra::cli {

// Exit statuses shared by every verb.
enum ExitStatus {
    kOk = 0,
    kNotFound = 1,      // no such incident, record, entry or record type
    kUsage = 2,         // unknown verb or option, a missing or malformed value
    kUnreadable = 3,    // an input file missing or unreadable, or an output not written
    kUnreachable = 4,   // the device does not answer or broke off
    kRefused = 5,       // wrong password, incidents not yet saved, a record refused
    kFailure = kUnreadable,
};

using Args = std::vector<std::string>;

// What a refused "--dob" is told: the dialog's own rule.
inline constexpr char kDateOfBirthUsage[] = "--dob wants the date of birth as DD/MM/YYYY (from 1900 to today)";

// A command line that cannot be run as given. Thrown by the parsing helpers
// below and turned into exit status 2 with its message by main.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prints "velyra-cli: <message>" on standard error and returns the status.
int fail(int status, const std::string& message);
// Prints "velyra-cli: warning: <message>" on standard error.
void warn(const std::string& message);
// Both show control characters in the message escaped (cli/TerminalText.h).

// A name or other text given on the command line must be UTF-8: a
// UsageError naming `what` ("--forename") otherwise.
void requireUtf8Text(const std::string& value, const std::string& what);

// Takes "--name VALUE" (or "--name=VALUE") out of the arguments; false when
// absent. An option given without its value is a UsageError, which names
// `wants` ("usb or parallel") when given.
bool takeOption(Args& args, const std::string& name, std::string& value, const char* wants = nullptr);
// Takes a flag "--name" out of the arguments.
bool takeFlag(Args& args, const std::string& name);
// A group's help, printed when asked for or when nothing was given: the exit
// status then; -1 when the group's work goes on.
int helpStatus(Args& args, const char* help);
// Takes the verb in front of the arguments.
std::string takeVerb(Args& args);
// A UsageError naming the first argument left over that looks like an option.
void refuseUnknownOptions(const Args& args);

// A whole decimal integer from min to max; else a UsageError such as
// "invalid number 'abc' for --seed" or "--seed must be from 0 to 9".
long long parseNumber(const std::string& text, const std::string& what, long long min, long long max);
// A date or time in `format` ("%Y-%m-%d") filling the whole text; false otherwise.
bool parseWholeTime(const std::string& text, const char* format, wxDateTime& value);
// "--name N" parsed strictly; `value` is left as it is when absent.
bool takeNumber(Args& args, const std::string& name, long long min, long long max, long long& value);

// Remembers the folder the shell started the program in, before --workdir
// changes the working folder. Called once by main.
void rememberShellFolder();
// A file name given on the command line: a relative one is taken relative to
// the shell's folder, never to the working folder set by --workdir.
std::string shellPath(const std::string& path);

// Takes "--json": the listing verbs then print JSON in place of tab-separated lines.
bool takeJson(Args& args);
// A JSON string literal of UTF-8 text; control characters (also DEL and C1)
// escaped, a byte that is not UTF-8 as U+FFFD.
std::string jsonString(const std::string& text);

// The interface language codes the program knows ("en", "fr", ...), as --lang takes them.
const std::vector<std::string>& languageCodes();

} // namespace velyra::cli

class wxString;

namespace velyra {
class EventCatalogue;
class RecordsIndex;
}

namespace velyra::cli {

// The catalogue named by "--catalogue FILE", else the one the program would
// choose for "--lang CODE" (default en): in the working folder, then beside
// the program, then in its installed data folder. Null, with the message
// printed, when none loads; an unknown --lang code is a UsageError.
std::unique_ptr<EventCatalogue> takeCatalogue(Args& args);
// As takeCatalogue for verbs that manage without one: null and no message
// when no catalogue was named and none is found.
std::unique_ptr<EventCatalogue> takeOptionalCatalogue(Args& args, bool& failed);

// The records the operands name, each once, in their order; kNotFound, with
// every unknown key printed, when one is not in the index. Verbs that write
// or move several records check them all first, so a wrong key changes nothing.
int indexedKeys(const RecordsIndex& index, const Args& operands, std::vector<wxString>& keys);

} // namespace velyra::cli
