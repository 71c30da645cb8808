#pragma once

#include "storage/wfdb/Session.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <array>

namespace velyra {

// The program's access to WFDB records for one save or one load. Creating it
// sets the database path to $WFDB, or ".:Repository" when that is not set.
class WfdbWrapper {
public:
    static constexpr int kMaxSignals = wfdb::Session::kMaxSignals;
    static constexpr double kSamplingFrequency = 170.66;
    static constexpr double kEcgGain = 43.0;
    static constexpr int kAdcZero = 127;
    // The device's 0 mV: what every WFDB reader subtracts before dividing by the gain.
    static constexpr int kEcgBaseline = 128;
    // The longest signal file name and description a record may carry together.
    static constexpr std::size_t kMaxNameAndDescription = 80;

    WfdbWrapper();
    ~WfdbWrapper();
    WfdbWrapper(const WfdbWrapper&) = delete;
    WfdbWrapper& operator=(const WfdbWrapper&) = delete;

    // Where the record's files are written; the working directory by default.
    void setOutputFolder(const wxString& folder) { session_.setOutputFolder(folder); }
    // Starts "<name>.header" and "<name>.dat" in the output folder, with
    // the base time (local date and time of the first sample) `start`, or the
    // moment of creation when `start` is invalid.
    // 0; -4 when "<name>.dat" and a description exceed 80 characters; -1 when
    // the header cannot be written (also for a name that is not letters,
    // digits and underscores); -2 when the signal file cannot be opened;
    // -3 when the base time cannot be set.
    int createEcgRecord(const wxString& name, int adcZero, const wxDateTime& start = wxDateTime());
    int createEcgIcgRecord(const wxString& name, double icgGain, int adcZero, const wxDateTime& start = wxDateTime());

    void setSample(int signal, int value) { vector_[signal] = value; }
    // The number of signals, or negative when the frame could not be written.
    int writeFrame() { return session_.putvec(vector_.data()); }
    // Writes the final header and closes the files: 0, or negative when
    // either could not be completed.
    int finishRecord(const wxString& name);

    // The number of signals, 0 for a header without signals, or the
    // library's negative result (see wfdb::Session::isigopen).
    int openRecord(const wxString& name);
    // The number of signals; -777777 after the last frame; -666666 when the
    // record is damaged (signal file too short, checksum wrong on the last frame).
    int readFrame();
    int sample(int signal) const { return vector_[signal]; }
    long recordLength() const { return session_.strtim("e"); }
    const wfdb::SignalInfo& signalInfo(int signal) const { return signals_[signal]; }

    // The full path of "<name>.<type>" on the database path, or empty.
    wxString findFile(const wxString& type, const wxString& name) const { return session_.wfdbfile(type, name); }

private:
    int createRecord(const wxString& name, int signals, double icgGain, int adcZero, const wxDateTime& start);

    wfdb::Session session_;
    std::array<wfdb::SignalInfo, kMaxSignals> signals_{};
    std::array<int, kMaxSignals> vector_{};
};

} // namespace velyra
