#include "simulation/SyntheticTruth.h"

#include "analysis/CprMetrics.h"
#include "analysis/EventIntervals.h"
#include "events/EventItem.h"
#include "simulation/BeatSchedule.h"
#include "simulation/SignalPlan.h"
#include "simulation/SyntheticIncident.h"

#include <algorithm>
#include <cmath>

namespace velyra::sim {
namespace {

constexpr double kWindowSeconds = 4.0;

analysis::RhythmLabel labelOf(Rhythm r) {
    switch (r) {
    case Rhythm::VentricularFibrillation: return analysis::RhythmLabel::Fibrillation;
    case Rhythm::Asystole: return analysis::RhythmLabel::Asystole;
    default: return analysis::RhythmLabel::Organised;
    }
}

bool padsOnThroughout(const SignalPlan& plan, double from, double to) {
    return std::any_of(plan.padsOn.begin(), plan.padsOn.end(),
                       [&](const TimeSpan& s) { return s.begin <= from && s.end >= to; });
}

} // namespace

analysis::CaseAnalysis syntheticTruth(const EventCatalogue& catalogue, const SyntheticIncident& incident,
                                      const SignalPlan& plan, unsigned seed, const std::string& name) {
    using namespace analysis;
    CaseAnalysis truth;
    truth.incident = name;
    truth.impedance = !incident.icg.empty();
    truth.durationSeconds = plan.durationSeconds;

    std::vector<LoggedEvent> events;
    for (const RawEvent& raw : incident.events) {
        const EventItem item = EventItem::decode(catalogue, raw);
        events.push_back({raw.time / kSampleRate, item.mnemonic(), item.subMnemonic(), raw.parameter});
    }
    EventIntervals logged = readEventIntervals(events);
    truth.analyses = logged.analyses;
    truth.shocks = logged.shocks;
    truth.cprPeriods = logged.cprPeriods;

    if (truth.impedance)
        for (const Compression& c : plan.compressions) {
            const double extremum = c.at + c.period / 4;
            if (extremum < plan.durationSeconds && plan.padsOnAt(extremum)) truth.compressions.push_back(extremum);
        }
    CprMetrics cpr = measureCpr(truth.compressions);
    truth.summary = cpr.summary;
    truth.pauses = cpr.pauses;
    for (ShockReview& s : truth.shocks)
        if (truth.impedance) measureShockPauses(truth.compressions, s);

    truth.times.padsOn = logged.padsOn;
    if (!truth.analyses.empty()) truth.times.firstAnalysis = truth.analyses.front().time;
    if (!truth.shocks.empty()) truth.times.firstShock = truth.shocks.front().time;
    if (!truth.compressions.empty()) truth.times.firstCompression = truth.compressions.front();

    // The analysis's windows, the last one shorter: shocks and pads-off
    // stretches left out; without impedance the prompted CPR periods stand for
    // the compressions.
    const double shortestTail = 1.0;
    for (double start = 0; start + shortestTail <= plan.durationSeconds + 1e-9; start += kWindowSeconds) {
        const double end = std::min(start + kWindowSeconds, plan.durationSeconds);
        const bool shocked = std::any_of(plan.shocks.begin(), plan.shocks.end(),
                                         [&](double t) { return t + 3.0 > start && t - 0.5 < end; });
        const bool unseenCpr = !truth.impedance && std::any_of(truth.cprPeriods.begin(), truth.cprPeriods.end(), [&](const CprPeriod& p) {
            return p.end.value_or(plan.durationSeconds) > start && p.start < end;
        });
        if (shocked || !padsOnThroughout(plan, start, end)) continue;
        const long inside = std::count_if(truth.compressions.begin(), truth.compressions.end(),
                                          [&](double t) { return t >= start && t < end; });
        const RhythmLabel label = inside >= 2 || unseenCpr ? RhythmLabel::Compressions
                                                           : labelOf(plan.rhythmAt((start + end) / 2).rhythm);
        truth.rhythm.push_back({start, end, label});
    }
    for (const Beat& b : scheduleBeats(plan, seed)) {
        const auto w = std::find_if(truth.rhythm.begin(), truth.rhythm.end(),
                                    [&](const RhythmWindow& r) { return b.at >= r.start && b.at < r.end; });
        if (w != truth.rhythm.end() && w->label == RhythmLabel::Organised) truth.beats.push_back(b.at);
    }
    return truth;
}

} // namespace velyra::sim
