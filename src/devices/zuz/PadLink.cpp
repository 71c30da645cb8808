#include "devices/zuz/PadLink.h"

#include "devices/Clock.h"
#include "devices/WaitNotifier.h"
#include "storage/NewFile.h"
#include "storage/SafeReplaceFile.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <memory>

namespace velyra {

using namespace ftdi;
using namespace zuz;

namespace {

// Between polls of the receive queue: short against every wait the ZUZ
// needs, long enough not to spin.
constexpr int kPollIntervalMs = 10;
constexpr int kReceiveBufferSize = 65536;

} // namespace

PadLink::PadLink(int flags, const PadLinkSeams& seams)
    : ft_(seams.ftdi ? *seams.ftdi : defaultFtd2xx()),
      clock_(seams.clock ? *seams.clock : systemClock()),
      waits_(seams.waits ? *seams.waits : noWaitNotifier()),
      receiveBuffer_(kReceiveBufferSize) {
    if (flags == kDoNothing) return;
    openResult_ = open();
    if (openResult_ != kOk) return;
    connected_ = flags == kOpenOnly ? true : connect();
}

PadLink::~PadLink() {
    // Closed even when the adapter has gone, so its handle is not leaked.
    if (handle_) ft_.FT_Close(handle_);
}

int PadLink::open() {
    FT_HANDLE handle = nullptr;
    if (ft_.FT_OpenEx(kDescription, FT_OPEN_BY_DESCRIPTION, &handle) != FT_OK || !handle) return kOpenFailed;
    handle_ = handle;
    if (ft_.FT_Purge(handle_, FT_PURGE_TX) != FT_OK) return kPurgeTransmitFailed;
    if (ft_.FT_Purge(handle_, FT_PURGE_RX) != FT_OK) return kPurgeReceiveFailed;
    if (ft_.FT_SetTimeouts(handle_, kReadTimeoutMs, kWriteTimeoutMs) != FT_OK) return kSetTimeoutsFailed;
    return kOk;
}

bool PadLink::connect() {
    if (sendCommand(kConnectCommand) != kOk || !waitAck()) return false;
    if (sendCommand(kConnectSecondCommand) != kOk || !waitAck()) return false;
    if (sendCommand(kConnectCommand) != kOk || !waitAck(2000, 2000)) return false;
    waitAck(175, 175);  // the ZUZ may greet twice; drain the second
    return true;
}

bool PadLink::isPresent() {
    DWORD rx = 0, tx = 0, events = 0;
    return handle_ && ft_.FT_GetStatus(handle_, &rx, &tx, &events) == FT_OK;
}

int PadLink::sendPacket(const uint8_t* packet) {
    DWORD written = 0;
    const FT_STATUS status = ft_.FT_Write(handle_, packet, kPacketSize, &written);
    if (status != FT_OK) return static_cast<int>(status);
    return written < static_cast<DWORD>(kPacketSize) ? kNoData : kOk;
}

int PadLink::sendCommand(const CommandCode& code) { return sendPacket(commandPacket(code).data()); }

int PadLink::sendPayload(const uint8_t* payload, std::size_t size) {
    sendBuffer_ = payloadPacket(payload, size);
    return sendPacket(sendBuffer_.data());
}

int PadLink::receive(uint8_t* buffer, int count, int totalWaitMs, int quietWaitMs) {
    std::unique_ptr<BusyNotice> notice;
    if (totalWaitMs != -1) {
        const int64_t start = clock_.nowMs();
        for (;;) {
            DWORD rx = 0, tx = 0, events = 0;
            if (ft_.FT_GetStatus(handle_, &rx, &tx, &events) != FT_OK) return kNoData;
            if (rx > 0) break;
            const int64_t waited = clock_.nowMs() - start;
            if (waited >= totalWaitMs) return kNoData;
            if (!notice && waited >= quietWaitMs) notice = waits_.showBusy(_("Please wait, reading ZUZ memory..."));
            waits_.yield();
            clock_.sleepMs(std::min<int64_t>(kPollIntervalMs, totalWaitMs - waited));
        }
    }
    DWORD got = 0;
    const FT_STATUS status = ft_.FT_Read(handle_, buffer, static_cast<DWORD>(count), &got);
    if (status != FT_OK) return static_cast<int>(status);
    return got < static_cast<DWORD>(count) ? kNoData : kOk;
}

bool PadLink::waitAck(int totalWaitMs, int quietWaitMs) {
    receiveBuffer_[0] = 0xAA;  // never mistake an old acknowledgement for a new one
    return receive(receiveBuffer_.data(), kPacketSize, totalWaitMs, quietWaitMs) == kOk &&
           isAcknowledgement(receiveBuffer_.data());
}

int PadLink::request(const CommandCode& code, uint8_t* reply, int size) {
    if (sendCommand(code) != kOk || !waitAck()) return kCommunicationFailed;
    return receive(reply, size) == kOk ? kOk : kCommunicationFailed;
}

int PadLink::getSoftwareVersion(SoftwareVersion& version) {
    const int rc = request(kSoftwareVersionCommand, receiveBuffer_.data(), 3);
    if (rc == kOk) std::copy_n(receiveBuffer_.begin(), 3, version.begin());
    return rc;
}

wxString PadLink::getSerialNumber() {
    if (request(kSerialNumberCommand, receiveBuffer_.data(), 8) != kOk) return "Unknown";
    return serialFromDigits(receiveBuffer_.data());
}

int PadLink::readClock(wxDateTime& local) {
    if (sendCommand(kReadClockCommand) != kOk || receive(receiveBuffer_.data(), kPacketSize) != kOk)
        return kCommunicationFailed;
    ClockFields utc;
    if (!decodeClock(receiveBuffer_.data(), utc)) return kUnexpectedAnswer;
    // The instant carries its own zone offset and daylight-saving state when
    // shown in local time.
    local = instantFromUtc(utc);
    return kOk;
}

int PadLink::setClock(const wxDateTime& local) {
    if (!local.IsValid()) return kUnexpectedAnswer;
    if (sendCommand(kSetClockCommand) != kOk || !waitAck()) return kCommunicationFailed;
    const auto payload = encodeClock(utcFields(local));
    if (sendPayload(payload.data(), payload.size()) != kOk || receive(receiveBuffer_.data(), kPacketSize) != kOk)
        return kCommunicationFailed;
    // The seconds may have moved on while the ZUZ answered.
    return std::equal(payload.begin() + 1, payload.begin() + 7, receiveBuffer_.begin() + 1) ? kOk
                                                                                             : kUnexpectedAnswer;
}

int PadLink::readClockMemory(ClockMemory& record) {
    const int rc = request(kReadClockMemoryCommand, receiveBuffer_.data(), 6);
    if (rc == kOk) std::copy_n(receiveBuffer_.begin(), 6, record.begin());
    return rc;
}

bool PadLink::downloadMemory(uint8_t* image, ProgressReporter& progress) {
    progress_ = 0;
    const wxString file = getSerialNumber() + ".bin";
    if (sendCommand(kDumpCurrentCommand) != kOk) return false;
    // The copy is written beside its final name and put in place only when
    // complete, so a failed dump never leaves a partial image to be archived.
    SafeReplaceFile copy(file);
    bool written = false;
    const bool ok = dumpInto(image, progress, copy, written);
    if (ok && written && copy.commit()) return true;
    copy.discard();
    if (ok) {
        // The memory was read, but an older copy must not pass for it.
        if (!IsLink(file) && wxFileExists(file)) wxRemoveFile(file);
        if (!copy.problem().empty()) wxLogWarning("%s", copy.problem());
        wxLogWarning("Failed to write %s", file);
    }
    return ok;
}

bool PadLink::dumpInto(uint8_t* image, ProgressReporter& progress, SafeReplaceFile& out, bool& written) {
    const bool current = waitAck();
    if (!current && sendCommand(kDumpEarlierCommand) != kOk) return false;
    const DumpForm& form = current ? kCurrentDump : kEarlierDump;

    written = out.isOpened();
    const Packet ack = commandPacket(kAcknowledgement);
    const wxString noMessage;
    std::size_t at = 0;
    const auto readNext = [&](int size) {
        waits_.yield();
        if (receive(image + at, size) != kOk) return false;
        written = written && out.write(image + at, size);
        at += size;
        return sendPacket(ack.data()) == kOk;
    };

    if (!readNext(form.firstRead)) return false;
    progress_ = 1;
    progress.update(progress_, &noMessage);
    for (int i = 0; i < form.chunkCount; ++i) {
        if (!readNext(form.chunkSize)) return false;
        if (i % form.progressEvery == 0) progress_ += form.progressStep;
        progress.update(progress_, &noMessage);
    }
    return true;
}

int PadLink::eraseMemory() {
    if (sendCommand(kEraseMemoryCommand) != kOk) return kCommunicationFailed;
    if (ft_.FT_SetTimeouts(handle_, kEraseReadTimeoutMs, kWriteTimeoutMs) != FT_OK) return kCommunicationFailed;
    bool acknowledged = false;
    for (int pass = 0; pass < kErasePasses && !acknowledged; ++pass) {
        for (int poll = 0; poll < kErasePollsPerPass; ++poll) {
            waits_.yield();
            DWORD rx = 0, tx = 0, events = 0;
            if (ft_.FT_GetStatus(handle_, &rx, &tx, &events) != FT_OK) return kCommunicationFailed;
            // A waited try: the window keeps painting and the caller's countdown ticks while the ZUZ works.
            if (waitAck(kEraseReadTimeoutMs, kNeverNotice)) acknowledged = true;
        }
    }
    if (ft_.FT_SetTimeouts(handle_, kReadTimeoutMs, kWriteTimeoutMs) != FT_OK) return kCommunicationFailed;
    return acknowledged ? kOk : kUnexpectedAnswer;
}

int PadLink::readConfigSector(ConfigSector& sector) {
    const int rc = request(kReadConfigSectorCommand, receiveBuffer_.data(), kPacketSize);
    if (rc == kOk) std::copy_n(receiveBuffer_.begin(), kPacketSize, sector.begin());
    return rc;
}

int PadLink::writeConfigSector(const ConfigSector& sector) {
    if (sendCommand(kWriteConfigSectorCommand) != kOk || !waitAck()) return kCommunicationFailed;
    if (sendPayload(sector.data(), sector.size()) != kOk ||
        receive(receiveBuffer_.data(), kPacketSize, 8000, 1) != kOk)
        return kCommunicationFailed;
    return std::equal(sector.begin(), sector.end(), receiveBuffer_.begin()) ? kOk : kReadBackDiffers;
}

bool PadLink::enterLegacyConfig() { return sendCommand(kEnterLegacyConfigCommand) == kOk && waitAck(); }

bool PadLink::setLegacyConfiguration(const ConfigSector& buffer) {
    if (sendCommand(kSetLegacyConfigCommand) != kOk || !waitAck()) return false;
    if (sendPayload(buffer.data(), buffer.size()) != kOk) return false;
    if (receive(receiveBuffer_.data(), 7, 8000, 1500) != kOk) return false;
    return std::equal(buffer.begin(), buffer.begin() + 7, receiveBuffer_.begin());
}

int PadLink::runTest(int testNumber, int seconds) {
    // Only numbers the ZUZ knows, and durations its byte of eighths can carry.
    if (testNumber < 1 || testNumber > 10) return kInvalidTest;
    if (testTakesDuration(testNumber) && (seconds < 0 || seconds * 8 > 0xFF)) return kInvalidTest;

    if (testTakesDuration(testNumber)) {
        const uint8_t eighths = static_cast<uint8_t>(seconds * 8);
        if (sendCommand(kSetTestDurationCommand) != kOk || !waitAck() || sendPayload(&eighths, 1) != kOk ||
            receive(receiveBuffer_.data(), 1) != kOk)
            return kCommunicationFailed;
    }
    const uint8_t number = static_cast<uint8_t>(testNumber);
    if (sendCommand(kRunTestCommand) != kOk || !waitAck() || sendPayload(&number, 1) != kOk)
        return kCommunicationFailed;

    const int wait = testAnswerWaitMs(testNumber, seconds);
    const int rc = receive(receiveBuffer_.data(), 1, wait, wait);
    if (rc != kOk) return wait == -1 ? kCommunicationFailed : rc;
    const uint8_t answer = receiveBuffer_[0];
    const int result = testResult(testNumber, answer);
    if (result != kOk && testNumber == kChargeTest) wxLogError("Charge test failed with return code: %d", answer);
    return result;
}

int PadLink::readLevel(const CommandCode& code, int& level) {
    const int rc = request(code, receiveBuffer_.data(), 2);
    if (rc == kOk) level = readBe16(receiveBuffer_.data());
    return rc;
}

int PadLink::readBatteryLevel(int& level) { return readLevel(kBatteryLevelCommand, level); }

int PadLink::readChargeLevel(int& level) { return readLevel(kChargeLevelCommand, level); }

int PadLink::powerDown() {
    if (sendCommand(kPowerDownCommand) != kOk || !waitAck()) return kCommunicationFailed;
    if (sendPayload(&kPowerDownByte, 1) != kOk || receive(receiveBuffer_.data(), 1) != kOk)
        return kCommunicationFailed;
    return receiveBuffer_[0] == kPowerDownByte ? kOk : kUnexpectedAnswer;
}

} // namespace velyra
