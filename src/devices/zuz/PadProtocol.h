#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>

// The ZUZ's packet protocol as bytes and values, without any I/O: shared by
// the link, which talks to a ZUZ, and the emulator, which plays one.
namespace velyra::zuz {

// Every write to the ZUZ is one 64-byte packet.
constexpr int kPacketSize = 64;
using Packet = std::array<uint8_t, kPacketSize>;
using CommandCode = std::array<uint8_t, 4>;

constexpr CommandCode kConnectCommand{0xCA, 0xCB, 0xCC, 0xCD};
constexpr CommandCode kConnectSecondCommand{0x44, 0x33, 0x22, 0x11};
constexpr CommandCode kSoftwareVersionCommand{0xAB, 0xAC, 0xAD, 0xAE};
constexpr CommandCode kSerialNumberCommand{0xAA, 0xAA, 0xBB, 0xBB};
constexpr CommandCode kReadClockCommand{0x44, 0x99, 0x99, 0x44};
constexpr CommandCode kSetClockCommand{0x99, 0x44, 0x44, 0x99};
constexpr CommandCode kReadClockMemoryCommand{0xAA, 0xAA, 0xCC, 0xCC};
constexpr CommandCode kDumpCurrentCommand{0xAD, 0xEE, 0xEE, 0xDA};
constexpr CommandCode kDumpEarlierCommand{0xEE, 0x66, 0x66, 0xEE};
constexpr CommandCode kEraseMemoryCommand{0x66, 0xEE, 0xEE, 0x66};
constexpr CommandCode kReadConfigSectorCommand{0xDE, 0xA1, 0xA1, 0xED};
constexpr CommandCode kWriteConfigSectorCommand{0xDE, 0xA2, 0xA2, 0xED};
constexpr CommandCode kEnterLegacyConfigCommand{0xCC, 0xAC, 0xCA, 0xCC};
constexpr CommandCode kSetLegacyConfigCommand{0xAA, 0xCA, 0xAC, 0xAA};
constexpr CommandCode kSetTestDurationCommand{0xDA, 0xDB, 0xDC, 0xDD};
constexpr CommandCode kRunTestCommand{0x77, 0x77, 0x88, 0x88};
constexpr CommandCode kBatteryLevelCommand{0xBB, 0xBA, 0xAB, 0xBB};
constexpr CommandCode kChargeLevelCommand{0xDD, 0xDA, 0xAD, 0xDD};
constexpr CommandCode kPowerDownCommand{0xCC, 0xCC, 0xEE, 0xEE};
// The ZUZ's acknowledgement; the program sends it too, to ask for the next
// chunk of a memory dump.
constexpr CommandCode kAcknowledgement{0x11, 0x99, 0x99, 0x11};

// The code in bytes 0 to 3, zeros after.
Packet commandPacket(const CommandCode& code);
// The payload from byte 0; the rest zeroed.
Packet payloadPacket(const uint8_t* payload, std::size_t size);
bool startsWith(const uint8_t* bytes, const CommandCode& code);
inline bool isAcknowledgement(const uint8_t* bytes) { return startsWith(bytes, kAcknowledgement); }
// A well-framed command packet: any code, then 60 zero bytes.
bool isCommandFrame(const Packet& packet);

// The memory image and how each dump form reads it: one first read, then
// fixed-size chunks, each acknowledged; the progress counter (1 after the
// first read) grows by `progressStep` before the update that follows every
// chunk whose index is a multiple of `progressEvery`.
constexpr int kMemorySize = 1048576;
struct DumpForm {
    int firstRead;
    int chunkSize;
    int chunkCount;
    int progressEvery;
    int progressStep;

    int progressEnd() const { return 1 + ((chunkCount - 1) / progressEvery + 1) * progressStep; }
};
// 3968 bytes are 64 full-speed USB packets of 62 data bytes.
constexpr DumpForm kCurrentDump{1024, 3968, 264, 13, 5};
constexpr DumpForm kEarlierDump{256, 384, 2730, 28, 1};
static_assert(kCurrentDump.firstRead + kCurrentDump.chunkSize * kCurrentDump.chunkCount == kMemorySize);
static_assert(kEarlierDump.firstRead + kEarlierDump.chunkSize * kEarlierDump.chunkCount == kMemorySize);

// The serial number reply: eight digit values. Anything else (0xFF from an
// unset serial, or any value above 9) gives "Unknown": the serial names files.
wxString serialFromDigits(const uint8_t* digits);

// The clock: BCD seconds, minutes, hours, day of week, day, month, year in
// the century. The ZUZ keeps UTC.
struct ClockFields {
    int second = 0;
    int minute = 0;
    int hour = 0;
    int weekday = 1;  // Sunday 1 .. Saturday 7
    int day = 1;
    int month = 1;    // 1 .. 12
    int year = 2000;  // 2000 .. 2099
};
constexpr int kClockPayloadSize = 16;

uint8_t toBcd(int value);
// -1 when a digit is above 9.
int fromBcd(uint8_t bcd);

// The UTC fields of an instant.
ClockFields utcFields(const wxDateTime& instant);
// The instant the UTC fields name; invalid for a date-time that does not exist.
wxDateTime instantFromUtc(const ClockFields& utc);
// Bytes 0 to 6 of a clock reply; false for bad BCD or an impossible date-time
// (the day of week is not checked).
bool decodeClock(const uint8_t* bytes, ClockFields& utc);
// The set-clock payload: the seven BCD fields, then 00 00 00 01 80 80 80 80 05.
std::array<uint8_t, kClockPayloadSize> encodeClock(const ClockFields& utc);
extern const std::array<uint8_t, 9> kClockPayloadTail;

// Result codes of the link's operations.
constexpr int kOk = 100;
constexpr int kInvalidTest = 101;
constexpr int kUnexpectedAnswer = 102;
constexpr int kCommunicationFailed = 103;
constexpr int kKeyTimedOut = 104;
constexpr int kReadBackDiffers = 105;
constexpr int kNoData = -500;

// Diagnostic tests: numbers 1 to 10. 6 (beep) and 9 (charge) take no
// duration; the answer wait in ms, -1 for a plain read.
constexpr int kBeepTest = 6;
constexpr int kShockKeyTest = 7;
constexpr int kOnOffKeyTest = 8;
constexpr int kChargeTest = 9;
constexpr uint8_t kChargeTestPassed = 0x0D;
constexpr uint8_t kKeyNotPressed = 0xFF;
bool testTakesDuration(int test);
int testAnswerWaitMs(int test, int seconds);
// 100, 104 or 102 for the one-byte answer.
int testResult(int test, uint8_t answer);

constexpr uint8_t kPowerDownByte = 0x2D;

} // namespace velyra::zuz
