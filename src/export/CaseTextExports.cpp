/*
 * Turns an export record into two text forms and writes text to disk. eventCsv walks the
 * incident's events into one CSV row each. caseJson builds one JSON object by string
 * concatenation, in a fixed key order, from the record's fields, a case summary and the CPR
 * figures when there are any. Times appear both as seconds with three decimals and as the
 * program's time text. writeTextFile stages the output, writes, flushes and closes the file, and
 * commits only after all of these succeed.
 */
#include "export/CaseTextExports.h"

#include "events/EcgDisplayCache.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "export/CaseSummary.h"
#include "export/CprFigures.h"
#include "export/EventText.h"
#include "export/ExportRecord.h"
#include "export/StagedOutputs.h"
#include "export/TextFormat.h"

#include <wx/file.h>

namespace velyra {
namespace {

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// A negative sample count marks a moment the summary did not find, so it becomes JSON null rather
// than a negative number of seconds.
std::string secondsOrNull(int32_t samples) {
    return samples < 0 ? std::string("null") : fixedText(sampleSeconds(samples), 3);
}

// Converted to UTF-8 so it can be joined into the std::string outputs.
std::string timeText(int32_t samples) { return utf8(EventTimeText(samples, kEcgSampleRate, true)); }

} // namespace

std::string eventCsv(const ExportRecord& record) {
    // The header and every row end in CR LF. The time and label go through csvField, while the
    // seconds and the integer parameter are written bare. With no events the result is the header
    // line alone.
    std::string out = "time,seconds,label,parameter\r\n";
    for (const EventItem& event : record.incident->events())
        out += csvField(timeText(event.time())) + ',' + fixedText(sampleSeconds(event.time()), 3) + ',' +
               csvField(eventLabelUtf8(event)) + ',' + std::to_string(event.parameter()) + "\r\n";
    return out;
}

std::string caseJson(const ExportRecord& record, bool withPatient) {
    const CaseSummary s = summariseCase(record);
    const Incident& incident = *record.incident;
    // Built by hand. Every string value passes through jsonString, and an empty device kind or
    // serial, or an invalid start, becomes null instead of an empty string.
    std::string j = "{\n";
    j += "  \"format\": \"velyra-case-summary\",\n  \"version\": 1,\n";
    j += "  \"record\": {\n";
    j += "    \"key\": " + jsonString(utf8(incident.name())) + ",\n";
    j += "    \"name\": " + jsonString(utf8(record.entry.recordName)) + ",\n";
    j += "    \"device_kind\": " + (record.deviceKind.empty() ? std::string("null") : jsonString(utf8(record.deviceKind))) + ",\n";
    j += "    \"device_serial\": " + (record.serial.empty() ? std::string("null") : jsonString(utf8(record.serial))) + ",\n";
    j += "    \"start\": " +
         (record.start.IsValid() ? jsonString(utf8(record.start.Format("%Y-%m-%dT%H:%M:%S"))) : std::string("null")) + ",\n";
    j += "    \"duration_s\": " + fixedText(record.durationSeconds(), 3) + ",\n";
    j += "    \"sample_rate_hz\": " + fixedText(kEcgSampleRate, 2) + ",\n";
    j += std::string("    \"impedance_recorded\": ") + (incident.hasIcg() ? "true" : "false") + "\n  },\n";
    // Without patient details the "patient" key is still written, as null, so both variants have
    // the same keys.
    if (withPatient) {
        const RecordEntry& e = record.entry;
        j += "  \"patient\": {\"surname\": " + jsonString(utf8(e.surname)) + ", \"forename\": " +
             jsonString(utf8(e.forename)) + ", \"date_of_birth\": " + jsonString(utf8(e.dateOfBirth)) +
             ", \"patient_id\": " + jsonString(utf8(e.patientId)) + "},\n";
    } else {
        j += "  \"patient\": null,\n";
    }
    j += "  \"event_log\": {\n";
    j += "    \"switch_on_s\": " + secondsOrNull(s.switchOn) + ",\n";
    j += "    \"pads_on_s\": " + secondsOrNull(s.padsOn) + ",\n";
    j += "    \"first_analysis_s\": " + secondsOrNull(s.firstAnalysis) + ",\n";
    j += "    \"first_shock_s\": " + secondsOrNull(s.firstShock) + "\n  },\n";
    j += "  \"shocks\": [";
    // A comma comes before every element except the first, and each element goes on its own line.
    for (std::size_t i = 0; i < s.shocks.size(); ++i) {
        const auto& shock = s.shocks[i];
        j += std::string(i ? "," : "") + "\n    {\"number\": " + std::to_string(shock.number) + ", \"time_s\": " +
             fixedText(sampleSeconds(shock.time), 3) + ", \"time\": " + jsonString(timeText(shock.time)) +
             ", \"energy\": " + (shock.energy.empty() ? std::string("null") : jsonString(shock.energy)) + "}";
    }
    // An empty array closes on the same line, giving "[]". Otherwise the closing bracket goes on
    // its own line.
    j += s.shocks.empty() ? "],\n" : "\n  ],\n";
    j += "  \"analyses\": [";
    for (std::size_t i = 0; i < s.analyses.size(); ++i) {
        const auto& a = s.analyses[i];
        j += std::string(i ? "," : "") + "\n    {\"time_s\": " + fixedText(sampleSeconds(a.time), 3) +
             ", \"time\": " + jsonString(timeText(a.time)) + ", \"outcome\": " +
             (a.outcome.empty() ? std::string("null") : jsonString(a.outcome)) + "}";
    }
    j += s.analyses.empty() ? "],\n" : "\n  ],\n";
    // Only the number of events is written, not the events themselves.
    j += "  \"events\": " + std::to_string(incident.events().size()) + ",\n";
    // No CPR figures give "cpr": null. Either way it is the last key, so no comma follows.
    if (const auto cpr = cprFiguresFor(record)) {
        j += "  \"cpr\": {\"compressions\": " + std::to_string(cpr->compressions) + ", \"rate_per_min\": " +
             fixedText(cpr->compressionRate, 1) + ", \"compression_fraction\": " +
             fixedText(cpr->compressionFraction, 3) + "}\n";
    } else {
        j += "  \"cpr\": null\n";
    }
    return j + "}\n";
}

bool writeTextFile(const wxString& path, const std::string& content, wxString& error) {
    StagedOutputs outputs;
    wxFile out;
    // Short-circuit order matters: a failed stage skips the write, and a short write, failed flush
    // or failed close skips the commit.
    if (!outputs.stage(path, out) || out.Write(content.data(), content.size()) != content.size() || !out.Flush() ||
        !out.Close() || !outputs.commit()) {
        // The staging object's own reason is preferred, with a generic message naming the path as
        // the fallback.
        error = outputs.problem().empty() ? "cannot write " + path : outputs.problem();
        return false;
    }
    return true;
}

} // namespace velyra
