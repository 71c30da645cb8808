#include "simulation/DataCellEmulator.h"

#include "devices/Clock.h"
#include "wxUtility/BigEndian.h"

#include <algorithm>
#include <cstring>

namespace velyra::sim {
namespace {

uint8_t toBcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }
int fromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

constexpr uint8_t kIdle = 0x01, kIllegal = 0x04, kCrcError = 0x08, kAddressError = 0x20, kParameterError = 0x40;

} // namespace

DataCellEmulator::DataCellEmulator(const wxDateTime& utcNow, const std::string& serial, uint32_t usage) {
    ram_[0] = toBcd(utcNow.GetSecond(wxDateTime::UTC));
    ram_[1] = toBcd(utcNow.GetMinute(wxDateTime::UTC));
    ram_[2] = toBcd(utcNow.GetHour(wxDateTime::UTC));
    ram_[3] = static_cast<uint8_t>(utcNow.GetWeekDay(wxDateTime::UTC) + 1);
    ram_[4] = toBcd(utcNow.GetDay(wxDateTime::UTC));
    ram_[5] = toBcd(utcNow.GetMonth(wxDateTime::UTC) + 1);
    ram_[6] = toBcd(utcNow.GetYear(wxDateTime::UTC) % 100);
    std::memcpy(&ram_[0x20], serial.data(), std::min<std::size_t>(serial.size(), 25));
    ram_[0x3E] = 'i';
    ram_[0x3F] = 't';
    writeBe32(&ram_[0x40], usage);
    writeBe32(blockBytes(0), usage);
}

wxDateTime DataCellEmulator::clockUtc() const {
    const auto field = [this](int reg, int low, int high) {
        const uint8_t b = ram_[reg];
        const int v = fromBcd(b);
        return (b >> 4) > 9 || (b & 0x0F) > 9 || v < low || v > high ? -1 : v;
    };
    const int year = field(6, 0, 99), month = field(5, 1, 12), day = field(4, 1, 31);
    const int hour = field(2, 0, 23), minute = field(1, 0, 59), second = field(0, 0, 59);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return wxDateTime();
    const auto m = static_cast<wxDateTime::Month>(month - 1);
    if (day > wxDateTime::GetNumberOfDays(m, 2000 + year)) return wxDateTime();
    wxDateTime t(static_cast<wxDateTime::wxDateTime_t>(day), m, 2000 + year, static_cast<wxDateTime::wxDateTime_t>(hour),
                 static_cast<wxDateTime::wxDateTime_t>(minute), static_cast<wxDateTime::wxDateTime_t>(second));
    return t.FromTimezone(wxDateTime::UTC);
}

void DataCellEmulator::runClockOn(Clock& clock) {
    clock_ = &clock;
    tickedAtMs_ = clock.nowMs();
}

void DataCellEmulator::tickClock() {
    if (!clock_) return;
    const int64_t now = clock_->nowMs();
    const int64_t seconds = (now - tickedAtMs_) / 1000;
    if (seconds <= 0) return;
    tickedAtMs_ += seconds * 1000;
    const wxDateTime from = clockUtc();
    if ((ram_[0x0F] & 0x80) || !from.IsValid()) return;  // a stopped or confused chip does not count
    const wxDateTime to = from + wxTimeSpan::Seconds(seconds);
    const int days = (to.GetDateOnly() - from.GetDateOnly()).GetDays();
    ram_[0] = toBcd(to.GetSecond(wxDateTime::UTC));
    ram_[1] = toBcd(to.GetMinute(wxDateTime::UTC));
    ram_[2] = toBcd(to.GetHour(wxDateTime::UTC));
    // The weekday register counts on from what was written, whatever its convention.
    ram_[3] = static_cast<uint8_t>(((ram_[3] - 1 + days) % 7 + 7) % 7 + 1);
    ram_[4] = toBcd(to.GetDay(wxDateTime::UTC));
    ram_[5] = toBcd(to.GetMonth(wxDateTime::UTC) + 1);
    ram_[6] = toBcd(to.GetYear(wxDateTime::UTC) % 100);
}

void DataCellEmulator::setOscillatorStopped(bool stopped) {
    ram_[0x0F] = stopped ? uint8_t(ram_[0x0F] | 0x80) : uint8_t(ram_[0x0F] & 0x7F);
}

DataCellEmulator::Block DataCellEmulator::block(uint32_t n) const {
    auto it = blocks_.find(n);
    if (it != blocks_.end()) return it->second;
    Block b;
    const bool erased = std::any_of(erased_.begin(), erased_.end(),
                                    [n](const auto& range) { return n >= range.first && n <= range.second; });
    b.fill(erased ? 0x00 : 0xFF);
    return b;
}

void DataCellEmulator::setBlock(uint32_t n, const Block& data) { blocks_[n] = data; }

uint8_t* DataCellEmulator::blockBytes(uint32_t n) {
    auto it = blocks_.find(n);
    if (it == blocks_.end()) it = blocks_.emplace(n, block(n)).first;
    return it->second.data();
}

void DataCellEmulator::resetCard() {
    out_.clear();
    cmd_.clear();
    mode_ = Mode::Command;
    incoming_.clear();
}

void DataCellEmulator::setPower(bool on) {
    if (on == powered_) return;
    powered_ = on;
    if (on) ++powerUps;
    resetCard();
    reset_ = ready_ = false;  // the card forgets its start-up; the clock RAM is battery-backed
    initCount_ = 0;
}

void DataCellEmulator::setCardSelect(bool high) {
    if (high && !cardSelectHigh_) resetCard();  // deselecting aborts what the card was sending
    cardSelectHigh_ = high;
}

void DataCellEmulator::setClockEnable(bool high) {
    if (high && !clockEnabled_) {
        expectAddress_ = true;
        tickClock();
    }
    clockEnabled_ = high;
}

uint8_t DataCellEmulator::peekOutput() const {
    if (!powered_) return 0xFF;
    if (clockEnabled_) return expectAddress_ || clockWrite_ ? 0xFF : ram_[address_ & 0x7F];
    if (cardSelectHigh_ || !cardPresent_ || out_.empty()) return 0xFF;
    return out_.front();
}

uint8_t DataCellEmulator::exchange(uint8_t in) {
    ++exchanges;
    const uint8_t sent = peekOutput();
    if (!powered_) return sent;
    if (clockEnabled_) {
        clockChip(in);
    } else if (!cardSelectHigh_ && cardPresent_) {
        if (!out_.empty()) out_.pop_front();
        if (removeCountdown_ > 0 && --removeCountdown_ == 0) {
            cardPresent_ = false;
            removeCountdown_ = -1;
        }
        card(in);
    }
    return sent;
}

void DataCellEmulator::clockChip(uint8_t in) {
    if (expectAddress_) {
        expectAddress_ = false;
        clockWrite_ = (in & 0x80) != 0;
        address_ = in & 0x7F;
        return;
    }
    if (clockWrite_) {
        // The oscillator-stop flag is the chip's to set; a write may only clear it.
        ram_[address_] = address_ == 0x0F ? uint8_t((in & 0x7F) | (ram_[0x0F] & in & 0x80)) : in;
        // Writing the seconds restarts the chip's count of the second.
        if (address_ == 0 && clock_) tickedAtMs_ = clock_->nowMs();
    }
    address_ = (address_ + 1) & 0x7F;
}

void DataCellEmulator::respond(uint8_t r1) {
    for (int i = 0; i < responseDelay_; ++i) out_.push_back(0xFF);
    out_.push_back(r1);
}

void DataCellEmulator::card(uint8_t in) {
    if (mode_ == Mode::WaitToken) {
        if (in == 0xFE) mode_ = Mode::Data;
        return;
    }
    if (mode_ == Mode::Data) {
        incoming_.push_back(in);
        if (incoming_.size() < kBlockSize + 2) return;
        std::copy_n(incoming_.begin(), kBlockSize, blockBytes(writeBlock_));
        blockWrites.push_back(writeBlock_);
        incoming_.clear();
        mode_ = Mode::Command;
        out_.push_back(0xE5);  // data accepted
        for (int i = 0; i < busyBytes_; ++i) out_.push_back(0x00);
        return;
    }
    if (cmd_.empty() && (in & 0xC0) != 0x40) return;
    cmd_.push_back(in);
    if (cmd_.size() == 6) {
        command();
        cmd_.clear();
    }
}

void DataCellEmulator::command() {
    const int index = cmd_[0] & 0x3F;
    const uint32_t argument = readBe32(&cmd_[1]);
    out_.clear();
    if (index == 0) {
        if (cmd_[5] != 0x95 && !reset_) return respond(kIdle | kCrcError);
        reset_ = true;
        ready_ = false;
        initCount_ = 0;
        return respond(kIdle);
    }
    if (!reset_) return;  // not in SPI mode: the card stays silent
    if (index == 1) {
        if (!ready_ && ++initCount_ >= initPolls_) ready_ = true;
        return respond(ready_ ? 0x00 : kIdle);
    }
    if (!ready_) return respond(kIdle | kIllegal);
    const bool blockCommand = index == 17 || index == 24 || index == 32 || index == 33;
    if (blockCommand && argument % kBlockSize != 0) return respond(kAddressError);
    const uint32_t n = argument / kBlockSize;
    if (blockCommand && n >= kBlocks) return respond(kParameterError);
    switch (index) {
    case 17: {
        blockReads.push_back(n);
        respond(0x00);
        auto it = failing_.find(n);
        if (it != failing_.end() && it->second > 0) {
            --it->second;
            return;
        }
        out_.push_back(0xFF);
        out_.push_back(0xFE);
        const Block b = block(n);
        out_.insert(out_.end(), b.begin(), b.end());
        out_.push_back(0x00);
        out_.push_back(0x00);
        if (removeAfter_ >= 0) {
            removeCountdown_ = responseDelay_ + 3 + removeAfter_;
            removeAfter_ = -1;
        }
        return;
    }
    case 24:
        writeBlock_ = n;
        mode_ = Mode::WaitToken;
        return respond(0x00);
    case 32: eraseFirst_ = n; return respond(0x00);
    case 33: eraseLast_ = n; return respond(0x00);
    case 38:
        respond(0x00);
        for (int i = 0; i < busyBytes_; ++i) out_.push_back(0x00);
        for (auto it = blocks_.lower_bound(eraseFirst_); it != blocks_.end() && it->first <= eraseLast_;)
            it = blocks_.erase(it);
        erased_.emplace_back(eraseFirst_, eraseLast_);
        return;
    default: return respond(kIllegal);
    }
}

// Parallel port ---------------------------------------------------------

EmulatedParallelPort::EmulatedParallelPort(DataCellEmulator& cell)
    : cell_(cell), previous_(portio::setPortIo(this)) {}

EmulatedParallelPort::~EmulatedParallelPort() { portio::setPortIo(previous_); }

short EmulatedParallelPort::Inp32(short port) {
    ++reads;
    if (port & 1) return dataIn_ ? 0x00 : 0x80;  // the port inverts data in
    return data_;
}

void EmulatedParallelPort::Out32(short port, short value) {
    ++writes;
    if (port & 1) return;
    const uint8_t old = data_;
    data_ = static_cast<uint8_t>(value);
    if (record) dataWrites.push_back(data_);
    if ((old ^ data_) & 0xE1) cell_.setPower((data_ & 0xE1) == 0xE1);
    if ((old ^ data_) & 0x08) {
        cell_.setCardSelect(data_ & 0x08);
        bit_ = 0;
    }
    if ((old ^ data_) & 0x10) {
        cell_.setClockEnable(data_ & 0x10);
        bit_ = 0;
    }
    if (!(old & 0x04) && (data_ & 0x04)) {  // rising clock edge
        if (bit_ == 0) out_ = cell_.peekOutput();
        dataIn_ = (out_ >> (7 - bit_)) & 1;
        in_ = static_cast<uint8_t>((in_ << 1) | ((data_ & 0x02) ? 1 : 0));
        if (++bit_ == 8) {
            cell_.exchange(in_);
            bit_ = 0;
        }
    }
}

// USB reader ----------------------------------------------------------------

EmulatedRxu::EmulatedRxu(DataCellEmulator* cell, std::vector<std::string> serials)
    : cell_(cell), serials_(std::move(serials)), devices_(serials_.size()), previous_(usb::setUsb(this)) {
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        struct usb_device& d = devices_[i];
        std::memset(&d, 0, sizeof d);
        d.descriptor.idVendor = 0x15FF;
        d.descriptor.idProduct = 0x0001;
        d.descriptor.iSerialNumber = 3;
        d.next = i + 1 < devices_.size() ? &devices_[i + 1] : nullptr;
        d.bus = &bus_;
    }
    bus_.devices = devices_.empty() ? nullptr : devices_.data();
}

EmulatedRxu::~EmulatedRxu() { usb::setUsb(previous_); }

struct usb_bus* EmulatedRxu::usb_get_busses() { return &bus_; }

// Handles are the device's position plus one, never dereferenced.
usb_dev_handle* EmulatedRxu::usb_open(struct usb_device* dev) {
    ++openHandles;
    return reinterpret_cast<usb_dev_handle*>(static_cast<std::intptr_t>(dev - devices_.data() + 1));
}

int EmulatedRxu::usb_get_string_simple(usb_dev_handle* dev, int, char* buf, size_t buflen) {
    const std::size_t i = reinterpret_cast<std::intptr_t>(dev) - 1;
    if (i >= serials_.size() || buflen == 0) return -1;
    const std::string& s = serials_[i];
    const std::size_t n = std::min(s.size(), buflen - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

int EmulatedRxu::usb_claim_interface(usb_dev_handle*, int interface) { return interface == 0 ? 0 : -1; }
int EmulatedRxu::usb_release_interface(usb_dev_handle*, int) { return 0; }

int EmulatedRxu::usb_close(usb_dev_handle*) {
    --openHandles;
    return 0;
}

int EmulatedRxu::usb_control_msg(usb_dev_handle* dev, int requesttype, int request, int value, int, char* bytes,
                                 int size, int) {
    transfers.push_back({requesttype, request, value, size});
    if (failTransfers > 0) {
        --failTransfers;
        return -5;
    }
    const std::size_t i = reinterpret_cast<std::intptr_t>(dev) - 1;
    if (!cell_ || i >= serials_.size() || serials_[i].compare(0, 3, "ZMT") != 0) return -19;
    auto* data = reinterpret_cast<uint8_t*>(bytes);
    if (requesttype == 0x40 && request == 0x0E) {
        switch (value) {
        case 1: cell_->setPower(true); break;
        case 2: cell_->setPower(false); break;
        case 3: cell_->setCardSelect(false); break;
        case 4: cell_->setCardSelect(true); break;
        case 5: cell_->setClockEnable(true); break;
        case 6: cell_->setClockEnable(false); break;
        default: return -32;  // stalled
        }
        return 0;
    }
    if (size < 0 || size > 64) return -32;
    if (requesttype == 0x40 && request == 0x10) {
        for (int k = 0; k < size; ++k) cell_->exchange(data[k]);
        return size;
    }
    if (requesttype == 0xC0 && request == 0x0F) {
        for (int k = 0; k < size; ++k) data[k] = cell_->exchange(0xFF);
        return shortReads && size > 0 ? size - 1 : size;
    }
    return -32;
}

// Packer ----------------------------------------------------------------------

DataCellPacker::DataCellPacker(DataCellEmulator& cell, const std::string& serial) : cell_(cell) {
    uint8_t* settings = cell_.blockBytes(1);
    std::fill_n(settings, DataCellEmulator::kBlockSize, 0);
    writeBe16(settings + 0, 3);
    writeBe16(settings + 12, 0x00E9);
    writeBe16(settings + 24, 900);
    writeBe16(settings + 32, 0x00E9);
    uint8_t* identity = cell_.blockBytes(3);
    std::fill_n(identity, DataCellEmulator::kBlockSize, 0);
    identity[0] = 0x33;
    std::memcpy(identity + 3, serial.data(), std::min<std::size_t>(serial.size(), 25));
    writeFillMarks();
}

void DataCellPacker::writeFillMarks() {
    uint8_t* b0 = cell_.blockBytes(0);
    writeBe16(b0 + 50, static_cast<uint16_t>(nextEcg_));
    writeBe16(b0 + 52, static_cast<uint16_t>(nextEvent_));
    writeBe16(b0 + 54, static_cast<uint16_t>(nextVoice_));
}

bool DataCellPacker::add(SyntheticIncident incident, std::string* error) {
    const auto sectorsFor = [](std::size_t n, std::size_t per) {
        return static_cast<uint32_t>(std::max<std::size_t>(1, (n + per - 1) / per));
    };
    const uint32_t evtCount = sectorsFor(incident.events.size(), kEventsPerSector);
    const uint32_t ecgCount = sectorsFor(incident.ecg.size(), 512);
    const uint32_t voiceCount = sectorsFor(incident.voice.size(), 512);
    const uint32_t tableBlock = kTableTop - static_cast<uint32_t>(count_ / 84);
    if (nextEvent_ + evtCount > kFirstEcg || nextEcg_ + ecgCount > kFirstVoice ||
        nextVoice_ + voiceCount > kTableTop - 20) {
        if (error) *error = "the incident does not fit on the Data-Cell";
        return false;
    }
    SectorNumbers numbers;
    numbers.eventStart = nextEvent_;
    numbers.eventEnd = nextEvent_ + evtCount - 1;
    numbers.ecgStart = nextEcg_;
    numbers.ecgEnd = nextEcg_ + ecgCount - 1;
    numbers.speechStart = nextVoice_;
    numbers.speechEnd = nextVoice_ + voiceCount - 1;
    setSectorParameters(incident, numbers);

    for (uint32_t s = 0; s < evtCount; ++s) {
        uint8_t* sector = cell_.blockBytes(nextEvent_ + s);
        std::fill_n(sector, DataCellEmulator::kBlockSize, 0xFF);
        std::fill_n(sector, 10, 0);
        writeBe32(sector, nextEvent_ + s);
        for (int slot = 0; slot < kEventsPerSector; ++slot) {
            const std::size_t k = static_cast<std::size_t>(s) * kEventsPerSector + slot;
            if (k < incident.events.size()) incident.events[k].toBytes(sector + 10 + slot * RawEvent::kSize);
        }
    }
    const auto signal = [&](const std::vector<uint8_t>& samples, uint32_t first, uint32_t count) {
        for (uint32_t s = 0; s < count; ++s) {
            uint8_t* sector = cell_.blockBytes(first + s);
            for (int k = 0; k < 512; ++k) {
                const std::size_t i = static_cast<std::size_t>(s) * 512 + k;
                sector[k] = i < samples.size() ? samples[i] : 128;
            }
        }
    };
    signal(incident.ecg, nextEcg_, ecgCount);
    signal(incident.voice, nextVoice_, voiceCount);

    uint8_t* table = cell_.blockBytes(tableBlock);
    if (count_ % 84 == 0) {
        std::fill_n(table, DataCellEmulator::kBlockSize, 0);
        std::memcpy(table, "FAT", 3);
    }
    uint8_t* entry = table + 8 + 6 * (count_ % 84);
    writeBe16(entry, static_cast<uint16_t>(nextEvent_));
    writeBe16(entry + 2, static_cast<uint16_t>(nextEcg_));
    writeBe16(entry + 4, static_cast<uint16_t>(nextVoice_));
    nextEvent_ += evtCount;
    nextEcg_ += ecgCount;
    nextVoice_ += voiceCount;
    ++count_;
    writeFillMarks();
    return true;
}

} // namespace velyra::sim

namespace velyra::sim {

bool buildDemoDataCell(const EventCatalogue& catalogue, const std::string& serial, const wxDateTime& last,
                       DataCellEmulator& cell, std::string* error) {
    DataCellPacker packer(cell);
    const Scenario scenarios[] = {
        typicalRescue(DeviceKind::Aed, serial, last - wxDateSpan::Days(2)),
        selfTestStart(DeviceKind::Aed, serial, last - wxDateSpan::Days(1), true),
        noShockRescue(DeviceKind::Aed, serial, last),
    };
    for (const Scenario& s : scenarios) {
        SyntheticIncident incident;
        if (!buildIncident(catalogue, s, incident, error) || !packer.add(std::move(incident), error)) return false;
    }
    return true;
}

} // namespace velyra::sim
