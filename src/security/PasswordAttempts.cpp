#include "security/PasswordAttempts.h"

#include <wx/confbase.h>
#include <wx/longlong.h>

#include <algorithm>

namespace velyra {
namespace {

const char kWrongKey[] = "seq_wrong";
const char kNotBeforeKey[] = "seq_not_before"; // milliseconds since 1970

using std::chrono::milliseconds;

long long millisecondsOf(PasswordAttempts::Clock::time_point t) {
    return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count();
}

} // namespace

milliseconds PasswordAttempts::DelayAfter(int wrongInARow) {
    if (wrongInARow <= 0) return milliseconds(0);
    constexpr int kLongest = 60;
    const int seconds = wrongInARow > 6 ? kLongest : std::min(kLongest, 1 << (wrongInARow - 1));
    return std::chrono::seconds(seconds);
}

int PasswordAttempts::WrongInARow() const {
    long count = 0;
    if (config_) config_->Read(kWrongKey, &count, 0L);
    return count < 0 ? 0 : static_cast<int>(std::min(count, 1000L));
}

milliseconds PasswordAttempts::WaitBeforeNext(Clock::time_point now) const {
    const int wrong = WrongInARow();
    if (!config_ || wrong == 0) return milliseconds(0);
    wxString text;
    wxLongLong_t notBefore = 0;
    if (!config_->Read(kNotBeforeKey, &text) || !text.ToLongLong(&notBefore)) return DelayAfter(wrong);
    const long long left = notBefore - millisecondsOf(now);
    return std::clamp(milliseconds(left), milliseconds(0), DelayAfter(wrong));
}

void PasswordAttempts::RecordWrong(Clock::time_point now) {
    if (!config_) return;
    const int wrong = WrongInARow() + 1;
    config_->Write(kWrongKey, static_cast<long>(wrong));
    config_->Write(kNotBeforeKey, wxString::Format("%lld", millisecondsOf(now + DelayAfter(wrong))));
    config_->Flush();
}

void PasswordAttempts::RecordRight() {
    if (!config_ || WrongInARow() == 0) return;
    config_->DeleteEntry(kWrongKey);
    config_->DeleteEntry(kNotBeforeKey);
    config_->Flush();
}

} // namespace velyra
