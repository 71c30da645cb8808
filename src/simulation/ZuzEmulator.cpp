#include "simulation/ZuzEmulator.h"

#include "devices/Clock.h"
#include "wxUtility/BigEndian.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velyra::sim {

using namespace ftdi;
using namespace zuz;

namespace {

constexpr int64_t kForever = std::numeric_limits<int64_t>::max();
// How long the ZUZ takes over the answers the link waits for; each within
// the link's wait for it.
constexpr int64_t kIconTestMs = 300;
constexpr int64_t kBeepTestMs = 2000;
constexpr int64_t kChargeTestMs = 12000;
constexpr int64_t kConfigWriteMs = 1200;  // the link waits up to 8 s, notice after 1 ms
constexpr int64_t kLegacyWriteMs = 2000;  // the link waits up to 8 s, notice after 1.5 s

uint32_t codeKey(const uint8_t* bytes) { return readBe32(bytes); }

} // namespace

ZuzEmulator::ZuzEmulator(Clock& clock, const ZuzFirmware& firmware)
    : clock_(clock), firmware_(firmware), rtcBase_(wxDateTime::UNow()), rtcSetAtMs_(clock.nowMs()) {
    // Language 1 (tens and units digit), volume High, 100-150-200 J, metronome on.
    config_[0] = 0;
    config_[1] = 1;
    config_[2] = 3;
    config_[3] = 1;
    config_[4] = 2;
    config_[5] = 3;
    config_[9] = 0xE9;
}

void ZuzEmulator::setSerial(const std::string& eightDigits) {
    for (std::size_t i = 0; i < serialDigits_.size(); ++i)
        serialDigits_[i] = i < eightDigits.size() ? static_cast<uint8_t>(eightDigits[i] - '0') : 0xFF;
}

void ZuzEmulator::setUtcClock(const wxDateTime& instant) {
    rtcBase_ = instant;
    rtcSetAtMs_ = clock_.nowMs();
    weekdayOffset_ = 0;
}

wxDateTime ZuzEmulator::utcClock() { return utcAt(clock_.nowMs()); }

wxDateTime ZuzEmulator::utcAt(int64_t at) const {
    if (!rtcBase_.IsValid()) return wxDateTime();
    return rtcBase_ + wxTimeSpan::Milliseconds(at - rtcSetAtMs_);
}

void ZuzEmulator::switchOn() {
    if (poweredOn_) return;
    resetSession();
    poweredOn_ = true;
}

void ZuzEmulator::setTestAnswer(int test, int answer, int64_t delayMs) { testAnswers_[test] = {answer, delayMs}; }

void ZuzEmulator::scheduleFault(ZuzFault fault, int packetsFromNow) {
    fault_ = fault;
    faultCountdown_ = packetsFromNow;
}

void ZuzEmulator::unplugAfterMs(int64_t afterMs) { unplugAt_ = clock_.nowMs() + afterMs; }

void ZuzEmulator::unplug() {
    present_ = false;
    handleGone_ = open_;
    outputs_.clear();
}

void ZuzEmulator::plugIn() {
    present_ = true;
    unplugAt_ = -1;
    resetSession();
    poweredOn_ = true;
}

void ZuzEmulator::resetSession() {
    handshake_ = 0;
    expect_ = Expect::Command;
    stalled_ = false;
    busyUntil_ = -1;
    inbound_.clear();
    outputs_.clear();
}

int ZuzEmulator::commandCount(const CommandCode& code) const {
    const auto it = commandCounts_.find(codeKey(code.data()));
    return it == commandCounts_.end() ? 0 : it->second;
}

void ZuzEmulator::noteError(const std::string& what) { protocolErrors_.push_back(what); }

// ---------------------------------------------------------------------------
// The FTDI layer.

void ZuzEmulator::checkUnplug(int64_t now) {
    if (unplugAt_ >= 0 && now >= unplugAt_ && present_) unplug();
}

FT_STATUS ZuzEmulator::check(FT_HANDLE handle) {
    checkUnplug(clock_.nowMs());
    if (!open_ || handle != &handleToken_) return FT_INVALID_HANDLE;
    return handleGone_ ? FT_IO_ERROR : FT_OK;
}

FT_STATUS ZuzEmulator::FT_OpenEx(const char* arg, DWORD flags, FT_HANDLE* handle) {
    if (!handle) return FT_INVALID_PARAMETER;
    *handle = nullptr;
    if (flags != FT_OPEN_BY_DESCRIPTION || !arg) return FT_INVALID_PARAMETER;
    checkUnplug(clock_.nowMs());
    if (!present_ || std::strcmp(arg, kDescription) != 0) return FT_DEVICE_NOT_FOUND;
    if (open_) return FT_DEVICE_NOT_OPENED;
    open_ = true;
    handleGone_ = false;
    readTimeoutMs_ = 0;
    inbound_.clear();
    *handle = &handleToken_;
    return FT_OK;
}

FT_STATUS ZuzEmulator::FT_Purge(FT_HANDLE handle, DWORD mask) {
    if (const FT_STATUS s = check(handle)) return s;
    if (mask & ~(FT_PURGE_RX | FT_PURGE_TX)) return FT_INVALID_PARAMETER;
    if (mask & FT_PURGE_RX) {
        // What has arrived is dropped; what the ZUZ is still to send comes later.
        const int64_t now = clock_.nowMs();
        while (!outputs_.empty() && outputs_.front().at <= now) outputs_.pop_front();
    }
    return FT_OK;
}

FT_STATUS ZuzEmulator::FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeoutMs, DWORD) {
    if (const FT_STATUS s = check(handle)) return s;
    readTimeoutMs_ = readTimeoutMs;
    return FT_OK;
}

FT_STATUS ZuzEmulator::FT_Write(FT_HANDLE handle, const void* buffer, DWORD size, DWORD* written) {
    if (const FT_STATUS s = check(handle)) return s;
    if (!written || (!buffer && size)) return FT_INVALID_PARAMETER;
    *written = 0;
    if (size != static_cast<DWORD>(kPacketSize)) noteError("a write of " + std::to_string(size) + " bytes");
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    inbound_.insert(inbound_.end(), bytes, bytes + size);
    bytesFromHost_ += size;
    while (inbound_.size() >= static_cast<std::size_t>(kPacketSize)) {
        Packet packet;
        std::copy_n(inbound_.begin(), kPacketSize, packet.begin());
        inbound_.erase(inbound_.begin(), inbound_.begin() + kPacketSize);
        onPacket(packet);
        if (!present_) return FT_IO_ERROR;
    }
    *written = size;
    return FT_OK;
}

std::size_t ZuzEmulator::readableAt(int64_t when) const {
    std::size_t n = 0;
    for (const Output& o : outputs_) {
        if (o.at > when) break;
        n += o.bytes.size() - o.taken;
    }
    return n;
}

int64_t ZuzEmulator::timeOfByte(std::size_t size) const {
    std::size_t n = 0;
    for (const Output& o : outputs_) {
        n += o.bytes.size() - o.taken;
        if (n >= size) return o.at;
    }
    return -1;
}

std::size_t ZuzEmulator::take(uint8_t* to, std::size_t size, int64_t now) {
    std::size_t done = 0;
    while (done < size && !outputs_.empty() && outputs_.front().at <= now) {
        Output& o = outputs_.front();
        const std::size_t n = std::min(size - done, o.bytes.size() - o.taken);
        std::copy_n(o.bytes.begin() + static_cast<std::ptrdiff_t>(o.taken), n, to + done);
        o.taken += n;
        done += n;
        if (o.taken == o.bytes.size()) outputs_.pop_front();
    }
    bytesToHost_ += done;
    return done;
}

FT_STATUS ZuzEmulator::FT_Read(FT_HANDLE handle, void* buffer, DWORD size, DWORD* returned) {
    if (const FT_STATUS s = check(handle)) return s;
    if (!returned || (!buffer && size)) return FT_INVALID_PARAMETER;
    *returned = 0;
    if (size == 0) return FT_OK;
    const int64_t now = clock_.nowMs();
    const int64_t deadline = now + readTimeoutMs_;
    const int64_t due = timeOfByte(size);
    const int64_t until = due >= 0 && due <= deadline ? std::max(due, now) : deadline;
    if (unplugAt_ >= 0 && unplugAt_ <= until) {
        clock_.sleepMs(unplugAt_ - now);
        unplug();
        return FT_IO_ERROR;
    }
    clock_.sleepMs(until - now);
    *returned = static_cast<DWORD>(take(static_cast<uint8_t*>(buffer), size, until));
    return FT_OK;
}

FT_STATUS ZuzEmulator::FT_GetStatus(FT_HANDLE handle, DWORD* rxBytes, DWORD* txBytes, DWORD* eventStatus) {
    if (const FT_STATUS s = check(handle)) return s;
    if (rxBytes) *rxBytes = static_cast<DWORD>(readableAt(clock_.nowMs()));
    if (txBytes) *txBytes = 0;
    if (eventStatus) *eventStatus = 0;
    return FT_OK;
}

FT_STATUS ZuzEmulator::FT_Close(FT_HANDLE handle) {
    if (!open_ || handle != &handleToken_) return FT_INVALID_HANDLE;
    const bool gone = handleGone_;
    open_ = false;
    handleGone_ = false;
    return gone ? FT_IO_ERROR : FT_OK;
}

// ---------------------------------------------------------------------------
// The ZUZ.

void ZuzEmulator::reply(std::vector<uint8_t> bytes, int64_t delayMs) {
    if (shortenReply_) {
        bytes.resize(bytes.size() / 2);
        shortenReply_ = false;
    }
    const int64_t at = clock_.nowMs() + delayMs;
    // The serial line keeps its order: nothing overtakes what was sent before.
    outputs_.push_back({outputs_.empty() ? at : std::max(at, outputs_.back().at), std::move(bytes)});
}

void ZuzEmulator::acknowledge(int64_t delayMs) {
    std::vector<uint8_t> ack(kPacketSize, 0);
    std::copy(kAcknowledgement.begin(), kAcknowledgement.end(), ack.begin());
    reply(std::move(ack), delayMs);
}

void ZuzEmulator::onPacket(const Packet& packet) {
    ++packets_;
    if (faultCountdown_ >= 0 && faultCountdown_-- == 0) {
        switch (fault_) {
        case ZuzFault::Unplug: unplug(); return;
        case ZuzFault::NoAnswer: stalled_ = true; break;
        case ZuzFault::ShortReply: shortenReply_ = true; break;
        }
    }
    if (stalled_ || !poweredOn_) return;
    if (busyUntil_ > clock_.nowMs()) return;  // erasing: deaf until done

    switch (expect_) {
    case Expect::Command: onCommand(packet); break;
    case Expect::DumpAck: onDumpAck(packet); break;
    default: onPayload(packet); break;
    }
}

void ZuzEmulator::onCommand(const Packet& packet) {
    CommandCode code;
    std::copy_n(packet.begin(), 4, code.begin());
    ++commandCounts_[codeKey(code.data())];
    if (!isCommandFrame(packet)) {
        noteError("a command with bytes after its code");
        return;
    }
    if (code == kConnectCommand) {
        if (handshake_ == 2) {
            handshake_ = 3;
            acknowledge();
            acknowledge();  // a greeting the link drains
        } else {
            handshake_ = 1;
            acknowledge();
        }
        return;
    }
    if (code == kConnectSecondCommand) {
        if (handshake_ == 1) {
            handshake_ = 2;
            acknowledge();
        } else {
            noteError("44 33 22 11 out of the connection sequence");
            handshake_ = 0;
        }
        return;
    }
    if (handshake_ != 3) {
        noteError("a command before the connection sequence");
        handshake_ = 0;
        return;
    }
    onConnected(code);
}

void ZuzEmulator::onConnected(const CommandCode& code) {
    const int64_t now = clock_.nowMs();
    if (code == kSoftwareVersionCommand) {
        acknowledge();
        reply({firmware_.major, firmware_.minor, firmware_.build});
    } else if (code == kSerialNumberCommand) {
        acknowledge();
        reply({serialDigits_.begin(), serialDigits_.end()});
    } else if (code == kReadClockCommand) {
        reply(clockRegisters(now));
    } else if (code == kSetClockCommand) {
        acknowledge();
        expect_ = Expect::ClockPayload;
    } else if (code == kReadClockMemoryCommand) {
        acknowledge();
        reply({memory_.clockMemory().begin(), memory_.clockMemory().end()});
    } else if (code == kDumpCurrentCommand) {
        if (!firmware_.currentDumpForm) return;
        acknowledge();
        dumpForm_ = &kCurrentDump;
        dumpOffset_ = 0;
        sendMemory(kCurrentDump.firstRead);
        expect_ = Expect::DumpAck;
    } else if (code == kDumpEarlierCommand) {
        dumpForm_ = &kEarlierDump;
        dumpOffset_ = 0;
        sendMemory(kEarlierDump.firstRead);
        expect_ = Expect::DumpAck;
    } else if (code == kEraseMemoryCommand) {
        memory_.erase();
        busyUntil_ = eraseMs_ < 0 ? kForever : now + eraseMs_;
        if (eraseMs_ >= 0) acknowledge(eraseMs_);
    } else if (code == kReadConfigSectorCommand) {
        if (!firmware_.configSector) return;
        acknowledge();
        reply({config_.begin(), config_.end()});
    } else if (code == kWriteConfigSectorCommand) {
        if (!firmware_.configSector) return;
        acknowledge();
        expect_ = Expect::ConfigPayload;
    } else if (code == kEnterLegacyConfigCommand) {
        if (firmware_.legacyConfig) acknowledge();
    } else if (code == kSetLegacyConfigCommand) {
        acknowledge();
        expect_ = Expect::LegacyPayload;
    } else if (code == kSetTestDurationCommand) {
        acknowledge();
        expect_ = Expect::Duration;
    } else if (code == kRunTestCommand) {
        acknowledge();
        expect_ = Expect::TestNumber;
    } else if (code == kBatteryLevelCommand || code == kChargeLevelCommand) {
        acknowledge();
        std::vector<uint8_t> level(2);
        writeBe16(level.data(), static_cast<uint16_t>(code == kBatteryLevelCommand ? batteryLevel_ : chargeLevel_));
        reply(std::move(level));
    } else if (code == kPowerDownCommand) {
        acknowledge();
        expect_ = Expect::PowerDownPayload;
    } else if (code == kAcknowledgement) {
        noteError("an acknowledgement outside a memory dump");
    }
    // Any other code is not one this ZUZ knows: no answer.
}

void ZuzEmulator::sendMemory(std::size_t size) {
    const auto& bytes = memory_.bytes();
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(dumpOffset_);
    reply(std::vector<uint8_t>(from, from + static_cast<std::ptrdiff_t>(size)));
    dumpOffset_ += size;
}

void ZuzEmulator::onDumpAck(const Packet& packet) {
    if (!isAcknowledgement(packet.data()) || !isCommandFrame(packet)) {
        noteError("a memory dump interrupted by another packet");
        expect_ = Expect::Command;
        onCommand(packet);
        return;
    }
    if (dumpOffset_ >= static_cast<std::size_t>(kMemorySize)) {
        expect_ = Expect::Command;  // the acknowledgement of the last chunk
        return;
    }
    sendMemory(dumpForm_->chunkSize);
}

void ZuzEmulator::onPayload(const Packet& p) {
    const Expect was = expect_;
    expect_ = Expect::Command;
    const int64_t now = clock_.nowMs();
    switch (was) {
    case Expect::Duration:
        durationEighths_ = p[0];
        reply({p[0]});
        break;
    case Expect::TestNumber:
        if (p[0] >= 1 && p[0] <= 10) runTest(p[0]);
        else noteError("test number " + std::to_string(p[0]));
        break;
    case Expect::ClockPayload: {
        ClockFields utc;
        if (!decodeClock(p.data(), utc) || utc.weekday < 1 || utc.weekday > 7 ||
            !std::equal(kClockPayloadTail.begin(), kClockPayloadTail.end(), p.begin() + 7)) {
            noteError("a clock payload that is not a valid BCD date-time with its fixed bytes");
            break;
        }
        const wxDateTime instant = instantFromUtc(utc);
        setUtcClock(instant);
        weekdayOffset_ = (utc.weekday - utcFields(instant).weekday + 7) % 7;
        reply(clockRegisters(now + clockReadBackSkewMs_));
        break;
    }
    case Expect::ConfigPayload:
        std::copy(p.begin(), p.end(), config_.begin());
        if (corruptConfigByte_ >= 0 && corruptConfigByte_ < kPacketSize) config_[corruptConfigByte_] ^= 0x5A;
        corruptConfigByte_ = -1;
        reply({config_.begin(), config_.end()}, kConfigWriteMs);
        break;
    case Expect::LegacyPayload:
        std::copy_n(p.begin(), 7, config_.begin());
        reply({config_.begin(), config_.begin() + 7}, kLegacyWriteMs);
        break;
    case Expect::PowerDownPayload:
        if (p[0] == kPowerDownByte) {
            reply({kPowerDownByte});
            poweredOn_ = false;
        } else {
            reply({0x00});
        }
        break;
    default: break;
    }
}

void ZuzEmulator::runTest(int test) {
    const auto scripted = testAnswers_.find(test);
    if (scripted != testAnswers_.end()) {
        if (scripted->second.first >= 0)
            reply({static_cast<uint8_t>(scripted->second.first)}, scripted->second.second);
        return;
    }
    const int64_t durationMs = durationEighths_ * 1000 / 8;
    switch (test) {
    case kBeepTest: reply({kBeepTest}, kBeepTestMs); break;
    case kChargeTest: reply({kChargeTestPassed}, kChargeTestMs); break;
    case kShockKeyTest:
    case kOnOffKeyTest:
        if (keyPressMs_ >= 0 && keyPressMs_ < durationMs) reply({static_cast<uint8_t>(test)}, keyPressMs_);
        else reply({kKeyNotPressed}, durationMs);
        break;
    default: reply({static_cast<uint8_t>(test)}, kIconTestMs); break;
    }
}

std::vector<uint8_t> ZuzEmulator::clockRegisters(int64_t at) {
    std::vector<uint8_t> registers(kPacketSize, 0);
    const wxDateTime utc = utcAt(at);
    if (!utc.IsValid()) {
        std::fill_n(registers.begin(), 7, uint8_t{0xFF});  // what a chip without its time holds
        return registers;
    }
    ClockFields f = utcFields(utc);
    f.weekday = (f.weekday - 1 + weekdayOffset_) % 7 + 1;
    const auto encoded = encodeClock(f);
    std::copy(encoded.begin(), encoded.end(), registers.begin());
    return registers;
}

} // namespace velyra::sim
