#pragma once

#include <string>

namespace velyra::central {

// How an operation on the shared repository ended. The command line maps
// these to its exit statuses; the window to its messages.
enum class Outcome {
    Ok,
    NotFound,     // no such record (shared or local)
    Unreachable,  // the server could not be reached, or the connection was lost
    Refused,      // the server or the local side refused: rights, conflicting content, no schema
    Cancelled,    // the user cancelled; nothing of the unfinished step remains
    LocalFailure, // local files could not be read or written
};

struct Status {
    Outcome outcome = Outcome::Ok;
    std::string message; // for people, in English (log and console); empty when ok

    bool ok() const { return outcome == Outcome::Ok; }
    static Status success() { return {}; }
    static Status of(Outcome outcome, std::string message) { return {outcome, std::move(message)}; }
};

} // namespace velyra::central
