#pragma once

// The review of one incident: what its impedance, ECG and event log say about
// the care the patient received. Display-free; the viewer, the printout, the
// command line and the exports all read the same CaseAnalysis.
//
// Times are seconds from the start of the recording (the device's switch-on);
// rates are per minute; fractions run 0..1. A std::nullopt is a figure that
// cannot be measured (no compressions, no shock, ...).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velyra {
class Incident;
}

namespace velyra::analysis {

// The recordings' rate (ECG and impedance, sample for sample).
constexpr double kSampleRate = 170.66;

// One record of the device's event log, decoded through the catalogue.
struct LoggedEvent {
    double seconds = 0;
    std::string mnemonic;     // EV_...
    std::string subMnemonic;  // the table sub-code's mnemonic, else empty
    int32_t parameter = 0;
};

struct Pause {
    double start;  // the compression before the gap
    double end;    // the compression after it
    double seconds() const { return end - start; }
};

struct CprSummary {
    int count = 0;
    std::optional<double> analysedSeconds;         // first to last compression
    std::optional<double> ccf;                     // compression fraction
    std::optional<double> medianRate;
    std::optional<double> inTarget;                // fraction of rates within 100-120/min
    std::optional<double> compressionsPerMinute;
};

struct ShockReview {
    int number = 0;                          // 1, 2, ... in log order
    double time = 0;
    std::string energy;                      // "150J" as the event list labels it; "XXXJ" when unknown
    std::optional<double> preShockPause;     // from the last compression before it
    std::optional<double> postShockPause;    // to the first compression after it
    std::optional<double> periShockPause;    // their sum, when both exist
    std::optional<double> dominantFrequency; // Hz, of the ECG before the shock (2-48 Hz)
    std::optional<double> amsa;              // amplitude spectrum area, mV*Hz (2-48 Hz)
};

struct AnalysisReview {
    double time = 0;
    std::optional<double> seconds;  // to its result; none when the log ends first
    std::string verdict;            // "shock advised", "no shock advised", "asystole", ... or "no result"
};

// A stretch of the recording in seconds.
struct Span {
    double start;
    double end;
};

struct CprPeriod {
    double start;
    std::optional<double> end;      // none when the recording ends first
};

enum class RhythmLabel { Organised, Fibrillation, Asystole, Compressions };
const char* rhythmLabelName(RhythmLabel label);  // "organised", "fibrillation", "asystole", "compressions"

// One 4-second window of the ECG (the last one shorter). Windows with
// compressions on the impedance, or without impedance inside the prompted CPR
// periods, are labelled Compressions and not classified (the ECG then shows
// the compressions); windows without signal (pads off) or with a shock are left out.
struct RhythmWindow {
    double start;
    double end;
    RhythmLabel label;
};

struct KeyTimes {
    std::optional<double> padsOn;
    std::optional<double> firstAnalysis;
    std::optional<double> firstShock;
    std::optional<double> firstCompression;
};

struct CaseAnalysis {
    std::string incident;
    bool impedance = false;              // an impedance signal was recorded
    double durationSeconds = 0;
    std::vector<double> compressions;    // the sample of each compression's extremum
    CprSummary summary;
    std::vector<Pause> pauses;
    std::vector<ShockReview> shocks;
    std::vector<AnalysisReview> analyses;
    std::vector<CprPeriod> cprPeriods;   // the device's prompted CPR periods
    KeyTimes times;
    std::vector<RhythmWindow> rhythm;
    std::vector<double> beats;           // QRS complexes, in the windows labelled organised
};

// What one incident holds, in plain form.
struct CaseInput {
    std::string name;
    const std::vector<uint8_t>* ecg = nullptr;  // raw, 43 units/mV, 0 mV = 128; may be null
    const std::vector<uint8_t>* icg = nullptr;  // null or empty: no impedance recorded
    std::vector<LoggedEvent> events;            // in log order
};

CaseAnalysis analyseCase(const CaseInput& input);

// The incident's raw event log decoded through its catalogue, then analyseCase.
// Reads the incident only; safe on a worker thread while nothing changes it.
CaseAnalysis analyseIncident(const Incident& incident);

// The event log of an incident as LoggedEvents.
std::vector<LoggedEvent> loggedEvents(const Incident& incident);

} // namespace velyra::analysis
