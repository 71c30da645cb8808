#include "export/WfdbExport.h"

#include "events/EcgDisplayCache.h"
#include "events/Incident.h"
#include "export/EventText.h"
#include "export/ExportRecord.h"
#include "export/MitAnnotations.h"
#include "export/StagedOutputs.h"
#include "storage/wfdb/HeaderText.h"

#include <wx/file.h>
#include <wx/filename.h>

#include <algorithm>

namespace velyra {

const char kWfdbAnnotator[] = "atr";

namespace {

constexpr int kEcgZero = 128;
constexpr int kIcgZero = 127;

bool writeBytes(StagedOutputs& outputs, const wxString& target, const void* data, std::size_t size) {
    wxFile out;
    return outputs.stage(target, out) && out.Write(data, size) == size && out.Flush() && out.Close();
}

// Header comments hold no line breaks.
std::string commentText(const wxString& text) {
    wxString flat = text;
    flat.Replace("\r", " ");
    flat.Replace("\n", " ");
    return std::string(flat.utf8_str());
}

wfdb::SignalInfo signalInfo(const wxString& file, const char* units, double gain, const char* description,
                            const SampleBuffer& samples, int zero) {
    wfdb::SignalInfo s;
    s.fname = file;
    s.fmt = 16;
    s.gain = gain;
    s.units = units;
    s.adcres = 8;
    s.adczero = 0;
    s.baseline = 0;
    s.desc = description;
    s.initval = samples.empty() ? 0 : samples[0] - zero;
    int sum = 0;
    for (uint8_t v : samples) sum += v - zero;
    s.cksum = static_cast<int16_t>(static_cast<uint16_t>(sum & 0xffff));
    return s;
}

} // namespace

bool writeWfdb(const ExportRecord& record, const wxString& folder, bool withPatient, wxString& error) {
    Incident& incident = *record.incident;
    const wxString key = incident.name();
    const wxString dataFile = key + ".dat";
    const SampleBuffer& ecg = incident.ecg();
    SampleBuffer icg;
    if (incident.hasIcg()) {
        icg = incident.icg();
        icg.resize(ecg.size(), kIcgZero); // frames stay whole should the impedance end early
    }

    wfdb::Header header;
    header.record = key;
    header.frequency = kEcgSampleRate;
    header.length = static_cast<long>(ecg.size());
    if (record.start.IsValid()) header.baseTime = std::string(record.start.Format("%H:%M:%S %d/%m/%Y").utf8_str());
    header.signals.push_back({signalInfo(dataFile, "mV", 43.0, "ECG", ecg, kEcgZero), true});
    if (!icg.empty())
        header.signals.push_back({signalInfo(dataFile, "Ohm", Incident::kIcgGain, "Impedance", icg, kIcgZero), true});
    std::string headerText = wfdb::formatHeader(header);
    headerText += "# record " + commentText(record.entry.recordName) + "\r\n";
    if (!record.deviceKind.empty()) headerText += "# device " + commentText(record.deviceKind + " " + record.serial) + "\r\n";
    if (!record.start.IsValid()) headerText += "# start time unknown\r\n";
    if (withPatient) {
        const RecordEntry& e = record.entry;
        headerText += "# surname " + commentText(e.surname) + "\r\n# forename " + commentText(e.forename) +
                      "\r\n# date of birth " + commentText(e.dateOfBirth) + "\r\n# patient id " +
                      commentText(e.patientId) + "\r\n";
    }

    std::vector<uint8_t> frames;
    frames.reserve(ecg.size() * (icg.empty() ? 2 : 4));
    auto put16 = [&frames](int v) {
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
        frames.push_back(static_cast<uint8_t>(u & 0xff));
        frames.push_back(static_cast<uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < ecg.size(); ++i) {
        put16(ecg[i] - kEcgZero);
        if (!icg.empty()) put16(icg[i] - kIcgZero);
    }

    std::vector<MitAnnotation> annotations;
    for (const EventItem& event : incident.events()) annotations.push_back({event.time(), MitAnnotation::kNote, eventLabelUtf8(event)});
    std::stable_sort(annotations.begin(), annotations.end(),
                     [](const MitAnnotation& a, const MitAnnotation& b) { return a.sample < b.sample; });
    const std::vector<uint8_t> annotationBytes = encodeMitAnnotations(annotations, header.frequency);

    StagedOutputs outputs;
    const wxString base = wxFileName(folder, key).GetFullPath();
    const bool written = writeBytes(outputs, base + ".hea", headerText.data(), headerText.size()) &&
                         writeBytes(outputs, base + ".dat", frames.data(), frames.size()) &&
                         writeBytes(outputs, base + "." + kWfdbAnnotator, annotationBytes.data(),
                                    annotationBytes.size());
    if (!written) {
        error = outputs.problem().empty() ? "cannot write the WFDB record " + base : outputs.problem();
        return false;
    }
    if (!outputs.commit()) {
        error = outputs.problem().empty() ? "cannot rename the finished files to " + base : outputs.problem();
        return false;
    }
    return true;
}

} // namespace velyra
