#pragma once

#include <chrono>

class wxConfigBase;

namespace velyra {

// Wrong passwords in a row, and when the next entry may be checked. Kept in
// the password's store beside the hash, so that neither a new run of the
// program nor another velyra-cli resets the count. Each wrong entry doubles
// the wait, from one second up to a minute; a right one clears it.
class PasswordAttempts {
public:
    using Clock = std::chrono::system_clock;

    explicit PasswordAttempts(wxConfigBase* config) : config_(config) {}

    // How long to wait before the next entry may be checked; zero when now.
    // Never more than the wait of the current count, whatever the clock did.
    std::chrono::milliseconds WaitBeforeNext(Clock::time_point now = Clock::now()) const;
    void RecordWrong(Clock::time_point now = Clock::now());
    void RecordRight();
    int WrongInARow() const;

    // The wait that follows `wrongInARow` wrong entries.
    static std::chrono::milliseconds DelayAfter(int wrongInARow);

private:
    wxConfigBase* config_;
};

} // namespace velyra
