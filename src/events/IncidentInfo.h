#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace velyra {

// One entry of a device's incident list: where the incident's data lies on
// the device, when it started, and what it holds.
class IncidentInfo {
public:
    // spkSector -1: a ZUZ incident (no voice area, ECG and ICG interleaved).
    IncidentInfo(int evtSector, int ecgSector, int spkSector);

    int evtSector() const { return evtSector_; }
    int ecgSector() const { return ecgSector_; }
    int spkSector() const { return spkSector_; }
    int evtEnd() const { return evtEnd_; }
    int ecgEnd() const { return ecgEnd_; }
    int spkEnd() const { return spkEnd_; }
    const wxString& sourceId() const { return sourceId_; }
    const wxString& serial() const { return serial_; }
    const wxDateTime& startTime() const { return startTime_; }
    int durationSeconds() const { return durationSeconds_; }
    bool autostart() const { return autostart_; }
    bool selfTestPassed() const { return selfTestPassed_; }
    bool hasVoice() const { return hasVoice_; }
    bool hasIcg() const { return hasIcg_; }
    bool isPad() const { return isPad_; }
    bool isHxu() const { return isHxu_; }

    void setSourceId(const wxString& id) { sourceId_ = id; }
    void setSerial(const wxString& serial) { serial_ = serial; }
    void setStartTime(const wxDateTime& time) { startTime_ = time; }
    void setAutostart(bool on) { autostart_ = on; }
    void setSelfTestPassed(bool on) { selfTestPassed_ = on; }
    void setIsHxu(bool on);
    void setEcgSector(int sector) { ecgSector_ = sector; }
    void setEvtEnd(int last);
    void setEcgEnd(int last);
    void setSpkEnd(int last);
    // The bytes of the incident's first event sector, as read from the device:
    // they name the incident when its start time is not known.
    void setFirstEventSector(const uint8_t* bytes, std::size_t size);

    // "ZUZ", "HXU" or "AED", the serial and the start time as "%d%m%y%H%M%S";
    // for an incident without a start time, in place of the time, "U" and 11
    // upper-case hexadecimal digits of a digest of its first event sector
    // (number and bytes): stable for the incident, different for every other
    // one, and never a date.
    wxString name() const;

private:
    int evtSector_;
    int ecgSector_;
    int spkSector_;
    wxString sourceId_;
    wxString serial_ = "Unknown";
    wxDateTime startTime_;
    int ecgEnd_ = 0;
    int evtEnd_ = 0;
    int spkEnd_ = 0;
    int durationSeconds_ = 0;
    bool autostart_ = false;
    bool selfTestPassed_ = false;
    bool hasVoice_ = false;
    bool hasIcg_ = false;
    bool isPad_ = false;
    bool isHxu_ = false;
    std::string firstEventSector_;
};

// The serial a device writes as eight event parameters, each in decimal,
// joined. It becomes part of file names, so a parameter no serial digit group
// can be (negative, or more than four digits) is written as "_", and the
// whole is never longer than 24 characters.
wxString SerialFromEventParameters(const int32_t* parameters, std::size_t count);

} // namespace velyra
