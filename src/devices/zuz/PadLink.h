#pragma once

#include "devices/platform/Ftd2xx.h"
#include "devices/zuz/PadProtocol.h"
#include "devices/zuz/PadTester.h"
#include "download/PadDevice.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velyra {

class Clock;
class SafeReplaceFile;
class WaitNotifier;

// What a PadLink runs on. Null members take the real ones: the libftdi1
// backend, the system's steady clock, and no yield and no notice (the GUI
// passes its wxYield/wxBusyInfo notifier).
struct PadLinkSeams {
    ftdi::Ftd2xx* ftdi = nullptr;
    Clock* clock = nullptr;
    WaitNotifier* waits = nullptr;
};

// The connection to a ZUZ through its USB serial adapter, and the ZUZ's
// commands. Operations return 100 on success, 101 to 105 or -500 for the
// failures named in PadProtocol.h, or a positive FTDI status when an FTDI
// call failed. Everything runs on the calling thread; waits yield through
// the WaitNotifier.
class PadLink : public PadDevice, public PadTester {
public:
    enum Flags { kConnect = 0, kDoNothing = 1, kOpenOnly = 2 };

    // Results of opening and closing.
    static constexpr int kOpenFailed = -499;
    static constexpr int kPurgeTransmitFailed = -498;
    static constexpr int kPurgeReceiveFailed = -497;
    static constexpr int kSetTimeoutsFailed = -496;
    static constexpr int kCloseFailed = -495;

    static constexpr int kReadTimeoutMs = 975;
    static constexpr int kWriteTimeoutMs = 850;
    static constexpr int kEraseReadTimeoutMs = 500;
    static constexpr int kErasePasses = 8;
    static constexpr int kErasePollsPerPass = 38;
    // A quiet wait longer than any total wait: no busy notice.
    static constexpr int kNeverNotice = 1 << 30;
    static constexpr const char* kDescription = "Quorvane ZUZ";
    using SoftwareVersion = std::array<uint8_t, 3>;  // major, minor, build
    using ConfigSector = std::array<uint8_t, zuz::kPacketSize>;

    // kConnect opens the adapter and runs the connection sequence; kOpenOnly
    // only opens it (connected when that works); kDoNothing opens nothing.
    explicit PadLink(int flags = kConnect, const PadLinkSeams& seams = {});
    ~PadLink() override;
    PadLink(const PadLink&) = delete;
    PadLink& operator=(const PadLink&) = delete;

    bool isConnected() const { return connected_; }
    // 100 when the adapter opened, else -499 to -496 (0 when not tried).
    int openResult() const { return openResult_; }
    // The adapter still answers FT_GetStatus.
    bool isPresent() override;

    // Primitives. receive: with a total wait (not -1), first wait for a byte,
    // yielding between polls, with the busy notice from the quiet wait on;
    // then an exact read of `count` bytes bounded by the read timeout.
    int sendPacket(const uint8_t* packet);
    int receive(uint8_t* buffer, int count, int totalWaitMs = -1, int quietWaitMs = -1);
    bool waitAck(int totalWaitMs = -1, int quietWaitMs = -1);

    int getSoftwareVersion(SoftwareVersion& version);          // 100 or 103
    wxString getSerialNumber();                                 // eight digits or "Unknown"
    int readClock(wxDateTime& local);                           // 100, 102 (bad clock data) or 103
    int setClock(const wxDateTime& local);                      // 100, 102 or 103
    int readClockMemory(ClockMemory& record) override;          // 100 or 103
    // Also leaves the image in "<serial>.bin" in the working directory.
    bool downloadMemory(uint8_t* image, ProgressReporter& progress) override;
    int eraseMemory();                                          // 100, 102 or 103
    int readConfigSector(ConfigSector& sector);                 // 100 or 103
    int writeConfigSector(const ConfigSector& sector);          // 100, 105 or 103
    bool enterLegacyConfig();
    // Only the first seven bytes count.
    bool setLegacyConfiguration(const ConfigSector& buffer);
    // 100, 101, 102, 103, 104, -500 or an FTDI status.
    int runTest(int testNumber, int seconds) override;
    int readBatteryLevel(int& level) override;                  // 100 or 103
    int readChargeLevel(int& level) override;                   // 100 or 103
    int powerDown() override;                                   // 100, 102 or 103

    // The dump's progress counter as last shown.
    int progressCounter() const { return progress_; }

private:
    int open();
    bool connect();
    int sendCommand(const zuz::CommandCode& code);
    int sendPayload(const uint8_t* payload, std::size_t size);
    // Command, acknowledgement, exact reply: 100 or 103.
    int request(const zuz::CommandCode& code, uint8_t* reply, int size);
    int readLevel(const zuz::CommandCode& code, int& level);
    bool dumpInto(uint8_t* image, ProgressReporter& progress, SafeReplaceFile& out, bool& written);

    ftdi::Ftd2xx& ft_;
    Clock& clock_;
    WaitNotifier& waits_;
    ftdi::FT_HANDLE handle_ = nullptr;
    std::vector<uint8_t> receiveBuffer_;
    zuz::Packet sendBuffer_{};
    int progress_ = 0;
    bool connected_ = false;
    int openResult_ = 0;
};

} // namespace velyra
