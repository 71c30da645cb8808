#include "events/IncidentInfo.h"

#include "wxUtility/BigEndian.h"
#include "wxUtility/md5.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace velyra {
namespace {

constexpr std::size_t kDatePartLength = 12; // "%d%m%y%H%M%S"

// A letter first, so that no reader takes it for a day; upper case, so that
// names differ on file systems that ignore case.
wxString undatedPart(int evtSector, const std::string& firstEventSector) {
    uint8_t sector[4];
    writeBe32(sector, static_cast<uint32_t>(evtSector));
    const std::string digest =
        Md5HexDigest(std::string(sector, sector + sizeof sector) + firstEventSector);
    return "U" + wxString(digest.substr(0, kDatePartLength - 1)).Upper();
}

} // namespace

IncidentInfo::IncidentInfo(int evtSector, int ecgSector, int spkSector)
    : evtSector_(evtSector), ecgSector_(ecgSector), spkSector_(spkSector) {
    if (spkSector == -1) {
        isPad_ = true;
        hasIcg_ = true;
    }
}

void IncidentInfo::setIsHxu(bool on) {
    isHxu_ = on;
    if (on) hasIcg_ = true;
}

void IncidentInfo::setEvtEnd(int last) { evtEnd_ = last < evtSector_ ? evtSector_ : last; }

void IncidentInfo::setEcgEnd(int last) {
    ecgEnd_ = last < ecgSector_ ? ecgSector_ : last;
    // Sector numbers come from the device's records, damaged ones too: wide enough for any two.
    const int64_t n = int64_t{ecgEnd_} - ecgSector_;
    // A sector holds 3 s of ECG alone, 1.5 s of ECG and ICG interleaved.
    int64_t seconds = 0;
    if (isPad_) seconds = (3 * n) / 2;
    else if (isHxu_) seconds = (3 * n + 3) / 2 - 1;
    else seconds = 3 * n + 3;
    durationSeconds_ = static_cast<int>(std::min<int64_t>(seconds, INT_MAX));
}

void IncidentInfo::setSpkEnd(int last) {
    spkEnd_ = last;
    hasVoice_ = true;
    if (spkSector_ == -1 || spkSector_ > last) {
        spkEnd_ = spkSector_;
        hasVoice_ = false;
    }
    if (spkEnd_ == spkSector_) hasVoice_ = false; // a single sector counts as empty
}

void IncidentInfo::setFirstEventSector(const uint8_t* bytes, std::size_t size) {
    firstEventSector_.assign(bytes, bytes + size);
}

wxString IncidentInfo::name() const {
    wxString name = isPad_ ? "ZUZ" : isHxu_ ? "HXU" : "AED";
    name << serial_;
    name << (startTime_.IsValid() ? startTime_.Format("%d%m%y%H%M%S") : undatedPart(evtSector_, firstEventSector_));
    return name;
}

wxString SerialFromEventParameters(const int32_t* parameters, std::size_t count) {
    constexpr std::size_t kMaxSerialLength = 24;
    wxString serial;
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t p = parameters[i];
        serial << (p >= 0 && p <= 9999 ? wxString::Format("%d", p) : wxString("_"));
    }
    return serial.Left(kMaxSerialLength);
}

} // namespace velyra
