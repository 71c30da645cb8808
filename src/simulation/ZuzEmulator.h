#pragma once

#include "devices/platform/Ftd2xx.h"
#include "devices/zuz/PadProtocol.h"
#include "simulation/ZuzMemoryImage.h"

#include <wx/datetime.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace velyra {
class Clock;
}

namespace velyra::sim {

// What a ZUZ's firmware can do.
struct ZuzFirmware {
    uint8_t major = 2, minor = 4, build = 17;
    bool currentDumpForm = true;  // answers AD EE EE DA; else only EE 66 66 EE
    bool configSector = true;     // DE A1 A1 ED and DE A2 A2 ED
    bool legacyConfig = false;    // CC AC CA CC

    static ZuzFirmware current() { return {}; }
    static ZuzFirmware earlier() { return {1, 6, 3, false, true, false}; }
    static ZuzFirmware firstVersion() { return {1, 0, 9, false, false, true}; }
};

enum class ZuzFault {
    NoAnswer,    // the ZUZ stalls: it ignores this packet and all after it
    ShortReply,  // the first thing the ZUZ sends after this packet comes with half its bytes
    Unplug,      // the adapter vanishes as this packet is written
};

// A ZUZ behind its USB serial adapter, as a backend of the FTDI layer: the
// connection sequence, acknowledgements and replies of every command, both
// memory-dump forms, a clock that keeps UTC, the configuration sector, the
// ten diagnostic tests and a memory erase that takes its time. It is strict:
// a command before the connection sequence, a wrongly framed command or an
// unexpected packet gets what a ZUZ gives, silence, and is noted in
// protocolErrors(). Commands its firmware does not know get silence too.
// Time comes from the Clock: replies become readable when they are due, and
// reads wait (sleep) on it, so a ManualClock makes long waits instant.
class ZuzEmulator : public ftdi::Ftd2xx {
public:
    static constexpr const char* kDescription = "Quorvane ZUZ";
    using ConfigSector = std::array<uint8_t, zuz::kPacketSize>;

    explicit ZuzEmulator(Clock& clock, const ZuzFirmware& firmware = ZuzFirmware::current());

    // --- The device's state.
    ZuzMemoryImage& memory() { return memory_; }
    // The serial number reply as it stands: digit values, or anything else.
    void setSerialDigits(const std::array<uint8_t, 8>& digits) { serialDigits_ = digits; }
    void setSerial(const std::string& eightDigits);
    // The clock chip's time (UTC) now; it runs on from there.
    void setUtcClock(const wxDateTime& instant);
    wxDateTime utcClock();
    // The clock chip loses its time (its backup supply ran flat): it answers
    // registers that hold no date until the clock is set.
    void loseClockTime() { rtcBase_ = wxDateTime(); }
    // The reply to a set-clock shows the clock this much later than written
    // (the chip ticked on before the ZUZ read it back).
    void setClockReadBackSkewMs(int ms) { clockReadBackSkewMs_ = ms; }
    ConfigSector& configSector() { return config_; }
    // The next configuration write stores this byte changed.
    void corruptNextConfigWrite(int byteIndex) { corruptConfigByte_ = byteIndex; }
    // Erasing takes this long before the acknowledgement; negative: for ever.
    void setEraseMs(int64_t ms) { eraseMs_ = ms; }
    // When, after a key test starts, the user presses the key; negative: never.
    void setKeyPressMs(int64_t ms) { keyPressMs_ = ms; }
    // Test `test` answers `answer` after `delayMs`; a negative answer: never.
    void setTestAnswer(int test, int answer, int64_t delayMs);
    void setBatteryLevel(int level) { batteryLevel_ = level; }
    void setChargeLevel(int level) { chargeLevel_ = level; }
    bool poweredOn() const { return poweredOn_; }
    // The on/off key after a power-down: a ZUZ that has just started, waiting
    // for a connection sequence.
    void switchOn();

    // --- Faults.
    // Happens when the packet `packetsFromNow` after the next one is written.
    void scheduleFault(ZuzFault fault, int packetsFromNow = 0);
    // The adapter vanishes `afterMs` from now, whatever is going on.
    void unplugAfterMs(int64_t afterMs);
    void unplug();
    // Plugged in again: a ZUZ that has just been switched on.
    void plugIn();

    // --- What the host did.
    int packetsReceived() const { return packets_; }
    int commandCount(const zuz::CommandCode& code) const;
    const std::vector<std::string>& protocolErrors() const { return protocolErrors_; }
    bool isOpen() const { return open_; }
    ftdi::DWORD readTimeoutMs() const { return readTimeoutMs_; }
    uint64_t bytesToHost() const { return bytesToHost_; }
    uint64_t bytesFromHost() const { return bytesFromHost_; }

    // --- The FTDI layer.
    ftdi::FT_STATUS FT_OpenEx(const char* arg, ftdi::DWORD flags, ftdi::FT_HANDLE* handle) override;
    ftdi::FT_STATUS FT_Purge(ftdi::FT_HANDLE handle, ftdi::DWORD mask) override;
    ftdi::FT_STATUS FT_SetTimeouts(ftdi::FT_HANDLE handle, ftdi::DWORD readTimeoutMs, ftdi::DWORD writeTimeoutMs) override;
    ftdi::FT_STATUS FT_Write(ftdi::FT_HANDLE handle, const void* buffer, ftdi::DWORD size, ftdi::DWORD* written) override;
    ftdi::FT_STATUS FT_Read(ftdi::FT_HANDLE handle, void* buffer, ftdi::DWORD size, ftdi::DWORD* returned) override;
    ftdi::FT_STATUS FT_GetStatus(ftdi::FT_HANDLE handle, ftdi::DWORD* rxBytes, ftdi::DWORD* txBytes,
                                 ftdi::DWORD* eventStatus) override;
    ftdi::FT_STATUS FT_Close(ftdi::FT_HANDLE handle) override;

private:
    enum class Expect { Command, DumpAck, Duration, TestNumber, ClockPayload, ConfigPayload, LegacyPayload, PowerDownPayload };
    struct Output {
        int64_t at;
        std::vector<uint8_t> bytes;
        std::size_t taken = 0;
    };

    // FT_OK for the open handle of a present adapter, else the status.
    ftdi::FT_STATUS check(ftdi::FT_HANDLE handle);
    void checkUnplug(int64_t now);
    std::size_t readableAt(int64_t when) const;
    // When the host could read `size` bytes; -1 if they are not coming.
    int64_t timeOfByte(std::size_t size) const;
    std::size_t take(uint8_t* to, std::size_t size, int64_t now);

    void onPacket(const zuz::Packet& packet);
    void onCommand(const zuz::Packet& packet);
    void onConnected(const zuz::CommandCode& code);
    void onDumpAck(const zuz::Packet& packet);
    void onPayload(const zuz::Packet& packet);
    void runTest(int test);
    void reply(std::vector<uint8_t> bytes, int64_t delayMs = 0);
    void acknowledge(int64_t delayMs = 0);
    void noteError(const std::string& what);
    std::vector<uint8_t> clockRegisters(int64_t at);
    wxDateTime utcAt(int64_t at) const;
    void sendMemory(std::size_t size);
    void resetSession();

    Clock& clock_;
    ZuzFirmware firmware_;
    ZuzMemoryImage memory_;
    std::array<uint8_t, 8> serialDigits_{1, 2, 3, 4, 5, 6, 7, 8};
    ConfigSector config_{};
    wxDateTime rtcBase_;
    int64_t rtcSetAtMs_ = 0;
    int weekdayOffset_ = 0;  // the weekday register as written, against the true weekday
    int clockReadBackSkewMs_ = 0;
    int corruptConfigByte_ = -1;
    int64_t eraseMs_ = 3000;
    int64_t keyPressMs_ = 2000;
    std::map<int, std::pair<int, int64_t>> testAnswers_;
    int batteryLevel_ = 700;
    int chargeLevel_ = 520;

    // Session.
    bool present_ = true;
    bool open_ = false;
    bool handleGone_ = false;
    bool poweredOn_ = true;
    bool stalled_ = false;
    int handshake_ = 0;  // 3: connected
    Expect expect_ = Expect::Command;
    const zuz::DumpForm* dumpForm_ = nullptr;
    std::size_t dumpOffset_ = 0;
    int durationEighths_ = 40;
    int64_t busyUntil_ = -1;  // erasing; INT64_MAX for ever
    std::vector<uint8_t> inbound_;
    std::deque<Output> outputs_;
    bool shortenReply_ = false;
    int faultCountdown_ = -1;
    ZuzFault fault_ = ZuzFault::NoAnswer;
    int64_t unplugAt_ = -1;
    ftdi::DWORD readTimeoutMs_ = 0;
    int handleToken_ = 0;

    // Observation.
    int packets_ = 0;
    std::map<uint32_t, int> commandCounts_;
    std::vector<std::string> protocolErrors_;
    uint64_t bytesToHost_ = 0;
    uint64_t bytesFromHost_ = 0;
};

} // namespace velyra::sim
