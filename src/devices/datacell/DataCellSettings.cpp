#include "devices/datacell/DataCellSettings.h"

#include "devices/datacell/DataCellLink.h"
#include "wxUtility/BigEndian.h"

#include <cstring>
#include <string>

namespace velyra {
namespace {

constexpr int kVolume = 0, kRecording = 12, kBacklight = 24, kMetronome = 32;
constexpr int kSelfTest = 0, kRechargeable = 1, kSerial = 3, kSerialLength = 25;
constexpr int kSpentMark = 50;
constexpr int64_t kCapacity = 10856000, kOverrunLimit = 11800000;
constexpr uint16_t kEnabled = 0x00E9, kDisabled = 0x0018;

} // namespace

DataCellSettings::Block& DataCellSettings::read(unsigned block) {
    Block& b = block == 0 ? usage_ : block == 1 ? settings_ : identity_;
    if (!link_.readBlock(block, b.data())) transferFailed_ = true;
    return b;
}

void DataCellSettings::write(unsigned block) {
    const Block& b = block == 0 ? usage_ : block == 1 ? settings_ : identity_;
    if (!link_.writeBlock(block, b.data())) transferFailed_ = true;
}

int DataCellSettings::getVolume(int& volume) {
    volume = 4;
    const int v = readBe16(&read(1)[kVolume]);
    if (v == 0 || v > 4) return kOutOfRange;
    volume = v;
    return kValid;
}

int DataCellSettings::setVolume(int volume) {
    if (volume < 1 || volume > 4) return kInvalid;
    writeBe16(&read(1)[kVolume], static_cast<uint16_t>(volume));
    write(1);
    return kValid;
}

int DataCellSettings::getRecording(bool& on) {
    const Block& b = read(1);
    on = b[kRecording + 1] == 0xE9 || b[kRecording] != 0;
    return kValid;
}

int DataCellSettings::setRecording(bool on) {
    writeBe16(&read(1)[kRecording], on ? kEnabled : kDisabled);
    write(1);
    return kValid;
}

int DataCellSettings::getBacklight(int& seconds) {
    seconds = 900;
    const int v = readBe16(&read(1)[kBacklight]);
    if (v > 3601) return kOutOfRange;
    seconds = v;
    return kValid;
}

int DataCellSettings::setBacklight(int seconds) {
    if (seconds < 0 || seconds > 3601) return kInvalid;
    writeBe16(&read(1)[kBacklight], static_cast<uint16_t>(seconds));
    write(1);
    return kValid;
}

int DataCellSettings::getMetronome(bool& on) {
    on = readBe16(&read(1)[kMetronome]) != kDisabled;
    return kValid;
}

int DataCellSettings::setMetronome(bool on) {
    writeBe16(&read(1)[kMetronome], on ? kEnabled : kDisabled);
    write(1);
    return kValid;
}

int DataCellSettings::getSelfTest(bool& on) {
    on = read(3)[kSelfTest] == 0x33;
    return kValid;
}

int DataCellSettings::setSelfTest(bool on) {
    read(3)[kSelfTest] = on ? 0x33 : 0x00;
    write(3);
    return kValid;
}

int DataCellSettings::isRechargeable(bool& on) {
    const Block& b = read(3);
    on = b[kRechargeable] == 'w' && b[kRechargeable + 1] == 'U';
    return kValid;
}

int DataCellSettings::getBatterySerial(wxString& serial) {
    const Block& b = read(3);
    const char* text = reinterpret_cast<const char*>(&b[kSerial]);
    std::string card(text, strnlen(text, kSerialLength));
    if (card.compare(0, 4, "BSN-") != 0) card = "Unknown";
    const wxString fromCard = wxString::FromAscii(card.c_str());
    const wxString fromClock = link_.readClockSerial();
    if (fromCard == fromClock) {
        serial = fromCard;
        return 0;
    }
    serial = fromClock + "(RTC)," + fromCard + "(MMC)";
    return 1;
}

int DataCellSettings::getRemainingCapacity(int& remaining) {
    remaining = 0;
    int64_t used = static_cast<int32_t>(readBe32(&read(0)[0]));
    const int64_t clockUsed = link_.readUsageCounter();
    if (clockUsed > used) used = clockUsed;
    if (used > kCapacity && used <= kOverrunLimit) used = kCapacity;
    const int64_t left = kCapacity - used;
    // Out of range for the caller too, so nobody shows it as an empty battery.
    if (left < 0 || left > kCapacity) {
        remaining = -1;
        return kInvalid;
    }
    remaining = static_cast<int>(left);
    return kValid;
}

int DataCellSettings::markSpent() {
    static const uint8_t kSpent[6] = {0x14, 0xB4, 0x00, 0x0B, 0x84, 0x80};
    Block& b = read(0);
    std::memcpy(&b[kSpentMark], kSpent, sizeof kSpent);
    writeBe32(&b[0], static_cast<uint32_t>(kCapacity));
    write(0);
    return kValid;
}

} // namespace velyra
