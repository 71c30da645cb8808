/*
 * Reads the event log once, in log order, into the intervals the review uses: pads-off stretches,
 * analyses with verdict and duration, numbered shocks with the energy last set, and prompted CPR
 * periods. Three pieces of state carry across events: whether an analysis is open, whether CPR is
 * running, and since when the pads have been off. Verdict, no-shock and end events act only on the
 * last analysis and only while it is open, and durations are differences of event times.
 */
#include "analysis/EventIntervals.h"

#include <limits>

namespace velyra::analysis {
namespace {

// The analysis result the device logged (EV_ALGO_CHANGE sub-codes).
std::string verdictOf(const std::string& algo) {
    // Any other sub-code gives an empty string, which the caller takes as leaving the verdict
    // unchanged.
    if (algo == "AL_SHOCK") return "shock advised";
    if (algo == "AL_NO_SHOCK") return "no shock advised";
    if (algo == "AL_ASYSTOLE") return "asystole";
    if (algo == "AL_NOISE") return "noise";
    if (algo == "AL_MOTION") return "motion";
    if (algo == "AL_PACER") return "pacemaker";
    if (algo == "AL_CPR_ARTEFACT") return "cpr artefact";
    if (algo == "AL_IMPEDANCE") return "impedance";
    if (algo == "AL_ABORTED") return "aborted";
    return std::string();
}

// The energy as the event list labels the shock: what follows ELEVEL_.
std::string energyOf(const std::string& level) {
    const std::string prefix = "ELEVEL_";
    // A level without the prefix gets the same placeholder as shocks delivered before any energy
    // was set.
    return level.compare(0, prefix.size(), prefix) == 0 ? level.substr(prefix.size()) : std::string("XXXJ");
}

} // namespace

EventIntervals readEventIntervals(const std::vector<LoggedEvent>& events) {
    EventIntervals out;
    std::string energy = "XXXJ";
    bool analysing = false;
    bool inCpr = false;
    std::optional<double> padsOffSince;
    for (const LoggedEvent& e : events) {
        const std::string& m = e.mnemonic;
        if (m == "EV_PADS_ON") {
            // Up to the first pads-on the pads count as off from time 0; a first pads-on at 0 s
            // adds no span.
            if (!out.padsOn && e.seconds > 0) out.padsOff.push_back({0.0, e.seconds});
            if (!out.padsOn) out.padsOn = e.seconds;
            if (padsOffSince) out.padsOff.push_back({*padsOffSince, e.seconds});
            padsOffSince.reset();
        } else if (m == "EV_PADS_OFF" && out.padsOn && !padsOffSince) {
            padsOffSince = e.seconds;
        } else if (m == "EV_SYS_ANALYSE") {
            out.analyses.push_back({e.seconds, std::nullopt, "no result"});
            analysing = true;
        } else if (m == "EV_ALGO_CHANGE" && analysing) {
            const std::string verdict = verdictOf(e.subMnemonic);
            if (!verdict.empty()) out.analyses.back().verdict = verdict;
        } else if (m == "EV_SYS_NO_SHOCK" && analysing && out.analyses.back().verdict == "no result") {
            out.analyses.back().verdict = "no shock advised";
        } else if (m == "EV_SYS_ANALYSE_END" && analysing) {
            // Holds the duration, not the end time.
            out.analyses.back().seconds = e.seconds - out.analyses.back().time;
            analysing = false;
        } else if (m == "EV_SET_ENERGY_LEVEL") {
            energy = energyOf(e.subMnemonic);
        } else if (m == "EV_SYS_SHOCK") {
            ShockReview shock;
            shock.number = static_cast<int>(out.shocks.size()) + 1;
            shock.time = e.seconds;
            shock.energy = energy;
            out.shocks.push_back(shock);
        } else if (m == "EV_SYS_CPR") {
            // Repeated CPR events while CPR runs open no new period, and an end with none running
            // is ignored.
            if (!inCpr) out.cprPeriods.push_back({e.seconds, std::nullopt});
            inCpr = true;
        } else if (m == "EV_SYS_CPR_END") {
            if (inCpr) out.cprPeriods.back().end = e.seconds;
            inCpr = false;
        }
    }
    // Pads still off when the log ends: the span runs to the largest double.
    if (padsOffSince) out.padsOff.push_back({*padsOffSince, std::numeric_limits<double>::max()});
    return out;
}

} // namespace velyra::analysis
