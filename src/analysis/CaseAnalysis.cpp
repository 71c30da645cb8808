/*
 * Builds the CaseAnalysis of one incident. analyseCase reads the event log into analyses, CPR
 * periods and shocks. When impedance was recorded it detects compressions and measures each
 * shock's pauses; it derives the CPR figures and each shock's ECG spectrum. It then classifies the
 * ECG in windows and keeps the QRS marks that fall in organised windows. analyseIncident builds
 * the CaseInput from an Incident: signal buffers by pointer (null when absent) and events decoded
 * by loggedEvents. The shock times gathered first are used by the compression detector and the
 * rhythm classifier.
 */
#include "analysis/CaseAnalysis.h"

#include "analysis/CompressionDetector.h"
#include "analysis/CprMetrics.h"
#include "analysis/EventIntervals.h"
#include "analysis/QrsDetector.h"
#include "analysis/RhythmClassifier.h"
#include "analysis/ShockSpectrum.h"
#include "events/EventItem.h"
#include "events/Incident.h"

#include <algorithm>

namespace velyra::analysis {

const char* rhythmLabelName(RhythmLabel label) {
    switch (label) {
    case RhythmLabel::Organised: return "organised";
    case RhythmLabel::Fibrillation: return "fibrillation";
    case RhythmLabel::Asystole: return "asystole";
    case RhythmLabel::Compressions: return "compressions";
    }
    return "";
}

CaseAnalysis analyseCase(const CaseInput& input) {
    CaseAnalysis out;
    out.incident = input.name;
    const std::vector<uint8_t> none;
    // A null buffer reads as the empty vector, so every later step gets an empty signal rather
    // than a null pointer.
    const std::vector<uint8_t>& ecg = input.ecg ? *input.ecg : none;
    const std::vector<uint8_t>& icg = input.icg ? *input.icg : none;
    out.impedance = !icg.empty();
    // Taken from the longer of the two signals: 17066 samples give 100 s.
    out.durationSeconds = std::max(ecg.size(), icg.size()) / kSampleRate;

    EventIntervals logged = readEventIntervals(input.events);
    out.analyses = std::move(logged.analyses);
    out.cprPeriods = std::move(logged.cprPeriods);
    out.shocks = std::move(logged.shocks);
    std::vector<double> shockTimes;
    for (const ShockReview& s : out.shocks) shockTimes.push_back(s.time);

    // Without impedance the list stays empty, so the first compression time stays unset.
    if (out.impedance) out.compressions = CompressionDetector::detect(icg, kSampleRate, shockTimes, logged.padsOff);
    CprMetrics cpr = measureCpr(out.compressions);
    out.summary = cpr.summary;
    out.pauses = std::move(cpr.pauses);
    for (ShockReview& s : out.shocks) {
        if (out.impedance) measureShockPauses(out.compressions, s);
        if (const auto spectrum = measureShockSpectrum(ecg, kSampleRate, s.time)) {
            s.dominantFrequency = spectrum->dominantFrequency;
            s.amsa = spectrum->amsa;
        }
    }

    out.times.padsOn = logged.padsOn;
    if (!out.analyses.empty()) out.times.firstAnalysis = out.analyses.front().time;
    if (!out.shocks.empty()) out.times.firstShock = out.shocks.front().time;
    if (!out.compressions.empty()) out.times.firstCompression = out.compressions.front();

    std::vector<Span> promptedCpr;
    // Only without impedance do the logged CPR periods mark where the classifier treats the ECG as
    // compressions; a period still open at the end runs to the recording's duration.
    if (!out.impedance)
        for (const CprPeriod& p : out.cprPeriods) promptedCpr.push_back({p.start, p.end.value_or(out.durationSeconds)});
    const std::vector<double> detected = detectQrs(ecg, kSampleRate);
    out.rhythm = classifyRhythm(ecg, kSampleRate, detected, out.compressions, shockTimes, promptedCpr);
    // The detector's marks are beats wherever a heart can beat visibly: not in
    // fibrillation or asystole, not under compressions, not where the ECG was
    // left out (no signal, a shock).
    for (double t : detected) {
        // Windows are half-open, so a mark on a boundary counts in the later window; a mark in no
        // window is dropped.
        const auto w = std::find_if(out.rhythm.begin(), out.rhythm.end(),
                                    [t](const RhythmWindow& r) { return t >= r.start && t < r.end; });
        if (w != out.rhythm.end() && w->label == RhythmLabel::Organised) out.beats.push_back(t);
    }
    return out;
}

namespace {

// The incident's getters create a missing buffer; asked only for buffers that
// exist, they change nothing, so a reader may hold the incident const.
const RawEventList* rawEventsOf(const Incident& incident) {
    return incident.hasRawEvents() ? &const_cast<Incident&>(incident).rawEvents() : nullptr;
}
const SampleBuffer* ecgOf(const Incident& incident) {
    return incident.hasEcg() ? &const_cast<Incident&>(incident).ecg() : nullptr;
}
const SampleBuffer* icgOf(const Incident& incident) {
    return incident.hasIcg() ? &const_cast<Incident&>(incident).icg() : nullptr;
}

} // namespace

std::vector<LoggedEvent> loggedEvents(const Incident& incident) {
    std::vector<LoggedEvent> events;
    const RawEventList* raw = rawEventsOf(incident);
    if (!raw) return events;
    events.reserve(raw->size());
    for (const RawEvent& r : *raw) {
        const EventItem item = EventItem::decode(incident.catalogue(), r);
        // The raw time is counted in samples and turned into seconds by dividing by kSampleRate.
        events.push_back({r.time / kSampleRate, item.mnemonic(), item.subMnemonic(), r.parameter});
    }
    return events;
}

CaseAnalysis analyseIncident(const Incident& incident) {
    CaseInput input;
    input.name = std::string(incident.name().utf8_str());
    input.ecg = ecgOf(incident);
    input.icg = icgOf(incident);
    input.events = loggedEvents(incident);
    return analyseCase(input);
}

} // namespace velyra::analysis
