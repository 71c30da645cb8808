#include "devices/zuz/PadProtocol.h"

#include <algorithm>

namespace velyra::zuz {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back: plain
// arithmetic, so no time-zone state of the C library or the toolkit is used.
int64_t daysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int daysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

const std::array<uint8_t, 9> kClockPayloadTail{0x00, 0x00, 0x00, 0x01, 0x80, 0x80, 0x80, 0x80, 0x05};

Packet commandPacket(const CommandCode& code) {
    Packet p{};
    std::copy(code.begin(), code.end(), p.begin());
    return p;
}

Packet payloadPacket(const uint8_t* payload, std::size_t size) {
    Packet p{};
    std::copy_n(payload, std::min<std::size_t>(size, kPacketSize), p.begin());
    return p;
}

bool startsWith(const uint8_t* bytes, const CommandCode& code) {
    return std::equal(code.begin(), code.end(), bytes);
}

bool isCommandFrame(const Packet& packet) {
    return std::all_of(packet.begin() + 4, packet.end(), [](uint8_t b) { return b == 0; });
}

wxString serialFromDigits(const uint8_t* digits) {
    wxString serial;
    for (int i = 0; i < 8; ++i) {
        if (digits[i] > 9) return "Unknown";
        serial << static_cast<char>('0' + digits[i]);
    }
    return serial;
}

uint8_t toBcd(int value) { return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }

int fromBcd(uint8_t bcd) {
    const int high = bcd >> 4, low = bcd & 0x0F;
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

ClockFields utcFields(const wxDateTime& instant) {
    const int64_t ms = instant.GetValue().GetValue();
    const int64_t seconds = floorDiv(ms, 1000);
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t ofDay = seconds - days * 86400;
    ClockFields f;
    civilFromDays(days, f.year, f.month, f.day);
    f.hour = static_cast<int>(ofDay / 3600);
    f.minute = static_cast<int>(ofDay / 60 % 60);
    f.second = static_cast<int>(ofDay % 60);
    f.weekday = static_cast<int>((days % 7 + 11) % 7) + 1;  // 1970-01-01 was a Thursday (5)
    return f;
}

wxDateTime instantFromUtc(const ClockFields& utc) {
    if (utc.month < 1 || utc.month > 12 || utc.day < 1 || utc.day > daysInMonth(utc.year, utc.month) ||
        utc.hour < 0 || utc.hour > 23 || utc.minute < 0 || utc.minute > 59 || utc.second < 0 || utc.second > 59)
        return wxDateTime();
    const int64_t seconds = daysFromCivil(utc.year, utc.month, utc.day) * 86400 + utc.hour * 3600 +
                            utc.minute * 60 + utc.second;
    return wxDateTime(wxLongLong(seconds * 1000));
}

bool decodeClock(const uint8_t* bytes, ClockFields& utc) {
    ClockFields f;
    f.second = fromBcd(bytes[0]);
    f.minute = fromBcd(bytes[1]);
    f.hour = fromBcd(bytes[2]);
    f.weekday = fromBcd(bytes[3]);
    f.day = fromBcd(bytes[4]);
    f.month = fromBcd(bytes[5]);
    const int year = fromBcd(bytes[6]);
    if (year < 0) return false;
    f.year = 2000 + year;
    if (!instantFromUtc(f).IsValid()) return false;
    utc = f;
    return true;
}

std::array<uint8_t, kClockPayloadSize> encodeClock(const ClockFields& utc) {
    std::array<uint8_t, kClockPayloadSize> p{};
    p[0] = toBcd(utc.second);
    p[1] = toBcd(utc.minute);
    p[2] = toBcd(utc.hour);
    p[3] = toBcd(utc.weekday);
    p[4] = toBcd(utc.day);
    p[5] = toBcd(utc.month);
    p[6] = toBcd(((utc.year % 100) + 100) % 100);
    std::copy(kClockPayloadTail.begin(), kClockPayloadTail.end(), p.begin() + 7);
    return p;
}

bool testTakesDuration(int test) { return test != kBeepTest && test != kChargeTest; }

int testAnswerWaitMs(int test, int seconds) {
    switch (test) {
    case kBeepTest: return 2500;
    case kShockKeyTest:
    case kOnOffKeyTest: return seconds * 1000;
    case kChargeTest: return 20000;
    default: return -1;
    }
}

int testResult(int test, uint8_t answer) {
    if (answer == test || (test == kChargeTest && answer == kChargeTestPassed)) return kOk;
    if ((test == kShockKeyTest || test == kOnOffKeyTest) && answer == kKeyNotPressed) return kKeyTimedOut;
    return kUnexpectedAnswer;
}

} // namespace velyra::zuz
