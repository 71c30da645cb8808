/*
 * Writes one loaded record as an EDF+ file through EDFlib. writeEdf first sizes the data records
 * and the annotation signals from the ECG sample count and the event count, then opens a staged
 * temporary file. It sets the header (the signals, the start, the administration code, the
 * equipment and, on request, the patient fields), writes every data record signal by signal as
 * offset digital samples, and then writes the annotations. EdfHandle closes the EDFlib handle on
 * every return after the open, and the staged file is committed only after EDFlib has closed it
 * without error.
 */
#include "export/EdfExport.h"

#include "events/EcgDisplayCache.h"
#include "events/Incident.h"
#include "export/ExportRecord.h"
#include "export/EventText.h"
#include "export/StagedOutputs.h"

#include <edflib.h>

#include <wx/datetime.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velyra {
namespace {

// 170.66 samples per second is 8533 in 50 seconds, the shortest data record
// holding a whole number of samples.
constexpr int kRecordSamples = 8533;
// 5,000,000 units of 10 µs is 50 s, the span that kRecordSamples fills.
constexpr int kRecordDuration = 5000000; // in EDFlib's 10 us units
// Subtracted from each raw ECG value before writing, so raw 128 is stored as digital 0, which is 0
// mV.
constexpr int kEcgZero = 128;
// Digital +-129 is exactly +-3 mV at 43 units per mV, so the header's
// eight-character physical limits carry the gain without rounding.
constexpr int kEcgDigitalLimit = 129;
// Paired with digital ±129 in setSignal, so one digital unit is 3/129 mV.
constexpr double kEcgPhysicalLimit = 3.0;
// Subtracted from each raw impedance value, so raw 127 is stored as digital 0.
constexpr int kIcgZero = 127;
// No digital limit makes 194.0276 units per ohm an exact eight-character
// decimal; the widest one keeps the gain the header carries within 2e-6.
constexpr int kIcgDigitalLimit = 32767;
// Caps the annotation signals per data record; writeEdf refuses a record whose events do not fit
// under this cap.
constexpr int kMaxAnnotationSignals = 64;

// EDF header fields take ASCII only, so each character outside ASCII becomes '_'.
std::string ascii(const wxString& text) { return std::string(text.ToAscii('_')); }

// Dates of birth are typed as free text; only unambiguous forms become the
// EDF+ birth date.
bool parseBirthDate(const wxString& text, wxDateTime& date) {
    // Trim works in place, so a copy is taken first and the caller's text is left unchanged.
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    for (const char* format : {"%Y-%m-%d", "%d/%m/%Y", "%d.%m.%Y"}) {
        wxString::const_iterator end;
        // The date is accepted only when the whole trimmed text was consumed, so "2001-02-03 x"
        // fails every format and goes to the free-text field.
        if (date.ParseFormat(trimmed, format, &end) && end == trimmed.end()) return true;
    }
    return false;
}

// Owns an EDFlib handle. A negative value means there is none or it is already closed, so an early
// return from writeEdf cannot leave the file open.
class EdfHandle {
public:
    explicit EdfHandle(int handle) : handle_(handle) {}
    ~EdfHandle() { close(); }
    int get() const { return handle_; }
    // A second call returns true without touching EDFlib, so the destructor's call after an
    // explicit close does nothing.
    bool close() {
        if (handle_ < 0) return true;
        const bool ok = edfclose_file(handle_) == 0;
        handle_ = -1;
        return ok;
    }

private:
    int handle_;
};

// Builds the name as "Surname, Forename", or as either part alone when the other is empty. A birth
// date that cannot be parsed is kept as "birth date <text>" in the patient's additional field. Any
// call EDFlib refuses makes the result false.
bool setPatient(int h, const ExportRecord& record) {
    const RecordEntry& e = record.entry;
    wxString name = e.surname;
    if (!e.forename.empty()) name += (name.empty() ? "" : ", ") + e.forename;
    bool ok = true;
    if (!e.patientId.empty()) ok = ok && edf_set_patientcode(h, ascii(e.patientId).c_str()) == 0;
    if (!name.empty()) ok = ok && edf_set_patientname(h, ascii(name).c_str()) == 0;
    wxDateTime dob;
    if (parseBirthDate(e.dateOfBirth, dob)) {
        // wxDateTime months count from 0; EDFlib takes 1 to 12.
        ok = ok && edf_set_birthdate(h, dob.GetYear(), dob.GetMonth() + 1, dob.GetDay()) == 0;
    } else if (!e.dateOfBirth.empty()) {
        ok = ok && edf_set_patient_additional(h, ascii("birth date " + e.dateOfBirth).c_str()) == 0;
    }
    return ok;
}

// The frequency given is the count of samples per 50-s data record. Both limits are set symmetric
// about zero, so digital 0 is physical 0.
bool setSignal(int h, int s, const char* label, const char* unit, int digitalLimit, double physicalLimit) {
    return edf_set_samplefrequency(h, s, kRecordSamples) == 0 && edf_set_digital_maximum(h, s, digitalLimit) == 0 &&
           edf_set_digital_minimum(h, s, -digitalLimit) == 0 && edf_set_physical_maximum(h, s, physicalLimit) == 0 &&
           edf_set_physical_minimum(h, s, -physicalLimit) == 0 && edf_set_label(h, s, label) == 0 &&
           edf_set_physical_dimension(h, s, unit) == 0;
}

} // namespace

bool writeEdf(const ExportRecord& record, const wxString& path, bool withPatient, wxString& error) {
    const Incident& incident = *record.incident;
    const SampleBuffer& ecg = const_cast<Incident&>(incident).ecg();
    const bool withIcg = incident.hasIcg();
    const int signals = withIcg ? 2 : 1;
    // Ceiling division with at least one record: 20000 samples give (20000+8532)/8533 = 3 records,
    // and 0 samples give 1.
    const std::size_t dataRecords = std::max<std::size_t>(1, (ecg.size() + kRecordSamples - 1) / kRecordSamples);
    const auto& events = incident.events();
    // True when the last record is only partly filled: 20000 % 8533 = 2934. The padding is then
    // marked by an extra "End of recording" annotation.
    const bool padded = ecg.size() % kRecordSamples != 0;
    const std::size_t annotations = events.size() + (padded ? 1 : 0);
    // Spreads the annotations evenly over the records: 10 annotations in 3 records need ceil(10/3)
    // = 4 signals, which hold 12.
    const std::size_t annotationSignals = std::clamp<std::size_t>(
        (annotations + dataRecords - 1) / dataRecords, 1, kMaxAnnotationSignals);
    // This can only happen when the clamp to 64 applies, for example 70 annotations in a single
    // record.
    if (annotations > annotationSignals * dataRecords) {
        error = "too many events for the EDF+ annotation space of this record";
        return false;
    }

    StagedOutputs outputs;
    // EDFlib writes to the staged path; the file at path appears only when outputs.commit()
    // succeeds.
    const wxString temp = outputs.stage(path);
    EdfHandle edf(edfopen_file_writeonly(temp.fn_str(), EDFLIB_FILETYPE_EDFPLUS, signals));
    const int h = edf.get();
    if (h < 0) {
        error = outputs.problem().empty() ? "cannot create " + path : outputs.problem();
        return false;
    }
    // Each setting is chained with &&, so the first call EDFlib refuses skips the rest and is
    // reported as one header error.
    bool ok = edf_set_datarecord_duration(h, kRecordDuration) == 0 &&
              edf_set_number_of_annotation_signals(h, static_cast<int>(annotationSignals)) == 0 &&
              setSignal(h, 0, "ECG", "mV", kEcgDigitalLimit, kEcgPhysicalLimit);
    if (withIcg) {
        // Digital ±32767 maps to ±32767/kIcgGain ohm, so one digital unit is 1/kIcgGain ohm.
        ok = ok && setSignal(h, 1, "Impedance", "Ohm", kIcgDigitalLimit, kIcgDigitalLimit / Incident::kIcgGain);
    }
    // EDF+ has no "unknown" start: 1 January 1985 is its convention for that.
    const wxDateTime start = record.start.IsValid() ? record.start : wxDateTime(1, wxDateTime::Jan, 1985);
    ok = ok && edf_set_startdatetime(h, start.GetYear(), start.GetMonth() + 1, start.GetDay(), start.GetHour(),
                                     start.GetMinute(), start.GetSecond()) == 0;
    ok = ok && edf_set_admincode(h, ascii(record.entry.recordName).c_str()) == 0;
    if (!record.deviceKind.empty())
        ok = ok && edf_set_equipment(h, ascii(record.deviceKind + record.serial).c_str()) == 0;
    // Marks the 1985 placeholder start as unknown inside the file itself.
    if (!record.start.IsValid()) ok = ok && edf_set_recording_additional(h, "start time unknown") == 0;
    if (withPatient) ok = ok && setPatient(h, record);
    if (!ok) {
        error = "EDFlib refused the header of " + path;
        return false;
    }

    // A single buffer is reused for every signal of every record.
    std::vector<short> block(kRecordSamples);
    // For each data record, EDFlib receives the ECG block and then the impedance block, in signal
    // order.
    for (std::size_t r = 0; r < dataRecords && ok; ++r) {
        const std::size_t from = r * kRecordSamples;
        for (int s = 0; s < signals && ok; ++s) {
            const SampleBuffer& source = s == 0 ? ecg : const_cast<Incident&>(incident).icg();
            const int zero = s == 0 ? kEcgZero : kIcgZero;
            for (int i = 0; i < kRecordSamples; ++i) {
                const std::size_t at = from + static_cast<std::size_t>(i);
                // Indices past the end of the source are written as digital 0. With 20000 samples,
                // record 2 covers 17066 to 25598, and every index from 20000 on is 0.
                block[static_cast<std::size_t>(i)] = static_cast<short>(at < source.size() ? source[at] - zero : 0);
            }
            ok = edfwrite_digital_short_samples(h, block.data()) == 0;
        }
    }
    for (const EventItem& event : events) {
        // The onset is in EDFlib's 0.1-ms units, sample × 10000 / rate. Sample 8533 at 170.66 Hz
        // gives 500000, which is 50 s. A duration of -1 leaves the duration unset.
        const long long onset = std::llround(event.time() * 10000.0 / kEcgSampleRate);
        ok = ok && edfwrite_annotation_utf8(h, onset, -1, eventLabelUtf8(event).c_str()) == 0;
    }
    if (padded) {
        // Placed at the time of the first padded sample, where the real data stops.
        const long long end = std::llround(static_cast<double>(ecg.size()) * 10000.0 / kEcgSampleRate);
        ok = ok && edfwrite_annotation_utf8(h, end, -1, "End of recording") == 0;
    }
    // The handle is closed even when writing already failed, and a failed close counts as a failed
    // write.
    if (!edf.close() || !ok) {
        error = "cannot write " + path;
        return false;
    }
    if (!outputs.commit()) {
        error = outputs.problem().empty() ? "cannot rename the finished file to " + path : outputs.problem();
        return false;
    }
    return true;
}

} // namespace velyra
