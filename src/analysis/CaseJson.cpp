/*
 * Serialises a CaseAnalysis into one compact JSON string, with times rounded to 0.01 s, fractions
 * to 0.001, rates to 0.1, and figures that are not measured written as null.
 */
#include "analysis/CaseJson.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace velyra::analysis {
namespace {

using nlohmann::ordered_json;

// Divided by a power of ten, so 0.12 prints as 0.12.
double rounded(double v, double step) {
    // rounded(0.1234, 0.01): scale 100, round(12.34) = 12, 12 / 100 = 0.12; dividing by the
    // whole-number scale gives the double nearest the decimal, which multiplying by the step need
    // not.
    const double scale = std::round(1.0 / step);
    return std::round(v * scale) / scale;
}

ordered_json time(double t) { return rounded(t, 0.01); }
ordered_json time(const std::optional<double>& t) { return t ? time(*t) : ordered_json(nullptr); }
ordered_json figure(const std::optional<double>& v, double step) {
    return v ? ordered_json(rounded(*v, step)) : ordered_json(nullptr);
}

ordered_json times(const std::vector<double>& list) {
    ordered_json a = ordered_json::array();
    for (double t : list) a.push_back(time(t));
    return a;
}

} // namespace

std::string caseJson(const CaseAnalysis& r) {
    // ordered_json keeps insertion order, so the keys are written in the order they are assigned
    // here.
    ordered_json j;
    j["incident"] = r.incident;
    j["impedance"] = r.impedance;
    j["compressions"] = times(r.compressions);
    // Indexing a missing key creates a null entry, which becomes an object on the first assignment
    // through the reference.
    ordered_json& s = j["summary"];
    s["count"] = r.summary.count;
    s["analysed_seconds"] = time(r.summary.analysedSeconds);
    s["ccf"] = figure(r.summary.ccf, 0.001);
    s["median_rate"] = figure(r.summary.medianRate, 0.1);
    s["in_target"] = figure(r.summary.inTarget, 0.001);
    s["compressions_per_minute"] = figure(r.summary.compressionsPerMinute, 0.1);
    j["pauses"] = ordered_json::array();
    // A pause is written as its two ends only; its length is left for the reader to subtract.
    for (const Pause& p : r.pauses) j["pauses"].push_back({{"start", time(p.start)}, {"end", time(p.end)}});
    j["shocks"] = ordered_json::array();
    // Each shock is exported with five fields; its spectrum figures and peri-shock pause are not
    // written.
    for (const ShockReview& x : r.shocks)
        j["shocks"].push_back({{"number", x.number},
                               {"time", time(x.time)},
                               {"energy", x.energy},
                               {"pre_shock_pause", time(x.preShockPause)},
                               {"post_shock_pause", time(x.postShockPause)}});
    j["analyses"] = ordered_json::array();
    for (const AnalysisReview& a : r.analyses)
        j["analyses"].push_back({{"time", time(a.time)}, {"seconds", time(a.seconds)}, {"verdict", a.verdict}});
    ordered_json& t = j["times"];
    t["pads_on"] = time(r.times.padsOn);
    t["first_analysis"] = time(r.times.firstAnalysis);
    t["first_shock"] = time(r.times.firstShock);
    t["first_compression"] = time(r.times.firstCompression);
    j["rhythm"] = ordered_json::array();
    // Labels are written as the names rhythmLabelName gives.
    for (const RhythmWindow& w : r.rhythm)
        j["rhythm"].push_back({{"start", time(w.start)}, {"end", time(w.end)}, {"label", rhythmLabelName(w.label)}});
    j["beats"] = times(r.beats);
    // Invalid UTF-8 in a name read from a device must not abort the output.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace velyra::analysis
