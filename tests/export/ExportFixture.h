/*
 * Shared export-test helpers: a fixed synthetic recording with known patient details and start, a
 * shell runner that returns all the output, and a reader for single values in save2gdf's JSON.
 * Tests build the record with syntheticRecord, write it with an exporter, then read it back with
 * runTool and jsonValue.
 */
#pragma once

#include "events/Incident.h"
#include "export/ExportRecord.h"
#include "simulation/SyntheticIncident.h"
#include "support/ShippedCatalogue.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace velyra::test {

// A synthetic rescue as the exports get it from the repository: the shipped
// catalogue's event list, an index entry with patient details, a known start.
inline ExportRecord syntheticRecord(sim::DeviceKind kind, const char* key) {
    // The start the header checks expect.
    const wxDateTime start(1, wxDateTime::Mar, 2026, 14, 30, 5);
    sim::Scenario scenario = sim::typicalRescue(kind, "12345678", start);
    scenario.withVoice = false;
    sim::SyntheticIncident synthetic;
    std::string error;
    // EXPECT rather than ASSERT, so a record is still returned; the test then fails on its own
    // checks.
    EXPECT_TRUE(sim::buildIncident(shippedCatalogue(), scenario, synthetic, &error)) << error;

    ExportRecord record;
    record.incident = std::make_unique<Incident>(shippedCatalogue(), key);
    record.incident->ecg() = synthetic.ecg;
    if (!synthetic.icg.empty()) record.incident->icg() = synthetic.icg;
    record.incident->rawEvents() = synthetic.events;
    // Called after the raw events are set, since the list is built from them.
    record.incident->buildEventList();
    record.entry.key = key;
    record.entry.recordName = "Subject0007";
    record.entry.surname = "Zimmermann";
    record.entry.forename = "Henrietta";
    record.entry.dateOfBirth = "1961-07-14";
    record.entry.patientId = "PID-98765";
    // Fills device kind, serial and start from the key, so they agree with the key the incident
    // carries.
    EXPECT_TRUE(parseRecordKey(key, record.deviceKind, record.serial, record.start));
    return record;
}

inline std::string runTool(const std::string& command) {
    std::string out;
    // stderr is merged into the output; if popen fails, the result is empty.
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// The value after "key" in save2gdf's JSON, from a position on; quotes removed.
inline std::string jsonValue(const std::string& json, const std::string& key, std::size_t& from) {
    const std::size_t at = json.find('"' + key + '"', from);
    if (at == std::string::npos) return "<missing " + key + ">";
    // The value starts after the colon and blanks and ends at a comma, newline or closing brace.
    // For example, "TYPE"\t: "EDF", gives EDF. from is moved to that end, so a later call goes on
    // past it.
    std::size_t begin = json.find(':', at) + 1;
    begin = json.find_first_not_of(" \t", begin);
    const std::size_t end = json.find_first_of(",\n}", begin);
    from = end;
    std::string value = json.substr(begin, end - begin);
    if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

} // namespace velyra::test
