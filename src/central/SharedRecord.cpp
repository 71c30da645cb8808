/*
 * Holds the rules for review states and record keys, and reads the device kind, serial and start
 * time out of a key. The key's last twelve characters must be digits in the order day, month,
 * two-digit year, hours, minutes, seconds.
 */
#include "central/SharedRecord.h"

#include <cstdio>

namespace velyra::central {

const std::vector<std::string>& reviewStates() {
    static const std::vector<std::string> states = {"new", "in review", "reviewed"};
    return states;
}

bool normaliseReviewState(const std::string& text, std::string& state) {
    // Only these two joined spellings are mapped; any other text must match a state exactly, case
    // included.
    const std::string spaced = text == "in-review" || text == "in_review" ? "in review" : text;
    for (const std::string& known : reviewStates())
        if (spaced == known) {
            state = known;
            return true;
        }
    return false;
}

bool isValidRecordKey(const std::string& key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

namespace {

bool allDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

int number(const std::string& text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

} // namespace

RecordKeyParts splitRecordKey(const std::string& key) {
    RecordKeyParts parts;
    const std::size_t kStampLength = 12; // day, month, year, hours, minutes, seconds
    // For example, AED12345010224153000 gives kind AED, serial 12345 and 2024-02-01 15:30:00. A
    // 15-character key leaves the serial empty.
    if (key.size() < 3 + kStampLength) return parts;
    const std::string kind = key.substr(0, 3);
    if (kind != "AED" && kind != "HXU" && kind != "ZUZ") return parts;
    const std::string stamp = key.substr(key.size() - kStampLength);
    // Kind and serial are filled in before the stamp is checked, so a key with a bad time still
    // yields them, with incidentStart empty.
    parts.deviceKind = kind;
    parts.deviceSerial = key.substr(3, key.size() - 3 - kStampLength);
    if (!allDigits(stamp)) return parts;
    const int day = number(stamp, 0), month = number(stamp, 2), year = 2000 + number(stamp, 4);
    const int hours = number(stamp, 6), minutes = number(stamp, 8), seconds = number(stamp, 10);
    static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || hours > 23 || minutes > 59 || seconds > 59) return parts;
    // Years run from 2000 to 2099, so any year divisible by 4 gets a 29th of February.
    const int lastDay = kDaysInMonth[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
    if (day < 1 || day > lastDay) return parts;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hours, minutes, seconds);
    parts.incidentStart = text;
    return parts;
}

} // namespace velyra::central
