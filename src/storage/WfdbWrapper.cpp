/*
 * Wraps a WFDB session: the constructor sets the database path, createRecord writes a new header
 * and opens one or two output signals into the record's ".dat" file, finishRecord writes the
 * header again and closes the session, and openRecord and readFrame read a record back. The signal
 * descriptions in `signals_` and the sample buffer in `vector_` are shared by these calls.
 */
#include "storage/WfdbWrapper.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace velyra {

WfdbWrapper::WfdbWrapper() {
    wxLogMessage("Created a WFDB Wrapper");
    wxString path;
    // Without a WFDB variable the path is the working directory, then "Repository".
    if (!wxGetEnv("WFDB", &path)) path = ".:Repository";
    session_.setwfdb(path);
}

WfdbWrapper::~WfdbWrapper() {
    session_.wfdbquit();
    wxLogMessage("Destroyrd Wrapper");
}

int WfdbWrapper::createEcgRecord(const wxString& name, int adcZero, const wxDateTime& start) {
    return createRecord(name, 1, 0.0, adcZero, start);
}

int WfdbWrapper::createEcgIcgRecord(const wxString& name, double icgGain, int adcZero, const wxDateTime& start) {
    return createRecord(name, 2, icgGain, adcZero, start);
}

// Results: -4 when a file name and description together exceed kMaxNameAndDescription (checked
// before the session is touched), -1 when the header fails, -2 when fewer signals open than asked,
// -3 when the base time is refused, 0 on success.
int WfdbWrapper::createRecord(const wxString& name, int signals, double icgGain, int adcZero,
                              const wxDateTime& start) {
    const wxString file = name + ".dat";
    const wxString descriptions[] = {_("ZMT AED Trace"), _("ZMT AED ICG Trace")};
    for (int s = 0; s < signals; ++s)
        if (file.length() + descriptions[s].length() > kMaxNameAndDescription) return -4;
    if (session_.newheader(name) != 0) return -1;

    // Cleared first, so nothing from an earlier record, such as a baseline, carries over.
    signals_ = {};
    for (int s = 0; s < signals; ++s) {
        // Signal 0 is the ECG in mV with the caller's ADC zero and the ECG baseline; signal 1 is
        // the ICG in ohms with the caller's gain and kAdcZero. Both share the same ".dat" file.
        wfdb::SignalInfo& info = signals_[s];
        info.fname = file;
        info.desc = descriptions[s];
        info.units = s == 0 ? "mV" : "ohms";
        info.gain = s == 0 ? kEcgGain : icgGain;
        info.fmt = 8;
        info.adcres = 8;
        info.adczero = s == 0 ? adcZero : kAdcZero;
        if (s == 0) info.baseline = kEcgBaseline;
    }
    session_.setsampfreq(kSamplingFrequency);
    if (session_.osigfopen(signals_.data(), static_cast<unsigned>(signals)) != signals) return -2;
    // Event times count samples from the start: a WFDB tool shows them as
    // times of day only with the start as the base time.
    const wxString baseTime = start.IsValid() ? start.Format("%H:%M:%S %d/%m/%Y") : wxString();
    // An invalid start gives an empty base time.
    if (session_.setbasetime(baseTime) != 0) return -3;
    return 0;
}

int WfdbWrapper::finishRecord(const wxString& name) {
    // The header is written again once the samples are in; the session is closed even when that
    // fails, and the header's error takes precedence over the close result.
    const int header = session_.newheader(name);
    const int closed = session_.wfdbquit();
    return header != 0 ? header : closed;
}

int WfdbWrapper::openRecord(const wxString& name) {
    const int result = session_.isigopen(name, signals_.data(), kMaxSignals);
    if (!session_.refusedSignalFile().empty())
        wxLogError("%s", "Refused record " + name + ": its header names the signal file \"" +
                             session_.refusedSignalFile() + "\" instead of its own " + name + ".dat");
    return result;
}

int WfdbWrapper::readFrame() {
    const int result = session_.getvec(vector_.data());
    // getvec's -1 becomes -777777 and any other negative -666666, keeping both apart from the
    // non-negative counts passed through.
    if (result == -1) return -777777;
    if (result < 0) return -666666;
    return result;
}

} // namespace velyra
