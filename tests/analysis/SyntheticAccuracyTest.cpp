// The review measured against synthetic incidents whose truth is known: the
// compression detector and the CPR metrics over the conditions real
// recordings hold, with the accuracy the review promises.
#include "analysis/CaseAnalysis.h"
#include "analysis/CompressionDetector.h"
#include "events/EventCatalogue.h"
#include "events/EventItem.h"
#include "simulation/SignalPlan.h"
#include "simulation/SyntheticIncident.h"
#include "simulation/SyntheticTruth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace velyra::analysis {
namespace {

using sim::ActionKind;
using sim::Rhythm;

// Builds synthetic incidents whose truth is known, runs analyseCase on their ECG, ICG and decoded
// events, and checks the found compressions, median rate, compression fraction, pauses and shock
// pauses against that truth. scenarioFor turns each Condition into a Scenario. sim::buildIncident
// builds the incident and its SignalPlan, and sim::syntheticTruth derives the reference
// CaseAnalysis from the incident, plan and seed. Conditions with no CPR check only that no
// compressions are found. A second test runs a fixed sequence of rhythms with no CPR and tallies
// how often each rhythm's windows are labelled fibrillation. The catalogue is loaded once, on
// first call, and every case shares it.
const EventCatalogue& shippedCatalogue() {
    static const EventCatalogue catalogue(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    return catalogue;
}

// None adds no breaths. ThirtyTwo schedules a breath prompt after every 30 compressions through
// addThirtyTwo. Continuous sets the scenario's continuousVentilation flag instead.
enum class Ventilation { None, ThirtyTwo, Continuous };

// One test case's parameters, whose name also names the gtest instance. The fields after
// ventilation have defaults, so the aggregate initialisers below fill them in declaration order
// and stop where the defaults suffice.
struct Condition {
    const char* name;
    // Compressions per minute during CPR, or the heart rate passed with the rhythm when no CPR is
    // given.
    int rate;
    // Compression size on the small-signal path; unused when ohms is above zero.
    double amplitude;
    // Sign applied to the ICG swings on both paths; 1 or -1 in every condition below.
    double polarity;
    Ventilation ventilation;
    // Multipliers on the simulator's noise and drift, read only when ohms is 0.
    double noise = 1, drift = 1;
    // Together with arrestWithoutCpr, selects the short 120 s scenario with no CPR, in which any
    // found compression counts as false.
    bool perfusingWithoutCpr = false;
    bool padsOff = false;    // the pads come off for 12 s during CPR
    int shocks = 0;          // each with its analysis pause
    // At the recorded scale (194 units/ohm, so most compressions clip): the
    // compressions' size and the white noise in ohms, the slow wave's rate.
    double ohms = 0;         // 0: the small, unclipped swings above
    // This and respirationHz are read only when ohms is above zero.
    double noiseOhms = 0.05;
    double respirationHz = 0.3;
    bool arrestWithoutCpr = false;  // fibrillation, nobody compressing
};

// How far a pause's ends may lie from the truth. At the recorded scale the
// first compression after a pause can clip into the slow wave it cuts off and
// be missed: the pause then ends one compression (0.4-0.75 s) late.
double pauseTolerance(const Condition& c) { return c.ohms > 0 ? 0.8 : 0.3; }
// There a breath's rise can also look like one more compression in its rhythm
// and split a pause: one pause in ten (rounded up) may be missed.
int allowedMissingPauses(const Condition& c, int pauses) { return c.ohms > 0 ? (pauses + 9) / 10 : 0; }


// 30 compressions, then two breaths as the device prompts them.
void addThirtyTwo(sim::Scenario& s, double start, double end, int rate) {
    // Each cycle starts at the CPR start plus the reaction delay. The loop ends only through the
    // break.
    for (double cycle = start + sim::kCprReactionSeconds;;) {
        // The prompt comes half a second before the 30th compression would fall. At 110 per
        // minute, 30 compressions take 30 * 60 / 110 ≈ 16.4 s, so the first prompt comes about
        // 15.9 s into the cycle.
        const double breaths = cycle + 30 * 60.0 / rate - 0.5;
        // Stops once the breath pause would end within 3 s of the block's end, so every prompted
        // breath pause ends at least 3 s before CPR stops.
        if (breaths + 0.5 + sim::kBreathPauseSeconds > end - 3.0) break;
        s.actions.push_back({breaths, ActionKind::VoicePrompt, 0, "SPK_GIVE_BREATHS"});
        // Compressions resume after the prompt's half second and the breath pause.
        cycle = breaths + 0.5 + sim::kBreathPauseSeconds;
    }
}

// Sets the ICG style, ventilation mode and rhythm, then returns either a 120 s recording with no
// CPR or 200 s holding three CPR blocks.
sim::Scenario scenarioFor(const Condition& c, unsigned seed) {
    sim::Scenario s(sim::DeviceKind::Zuz);
    s.start = wxDateTime(1, wxDateTime::Mar, 2026, 14, 30, 5);
    s.seed = seed;
    s.padsOnAtStart = true;
    // Recorded scale: sim::recordedStyle sets the ICG from the compression size and noise in ohms,
    // and then polarity and the slow wave's rate are overridden. Amplitude, noise and drift go
    // unused here.
    if (c.ohms > 0) {
        s.icg = sim::recordedStyle(c.ohms, c.noiseOhms);
        s.icg.polarity = c.polarity;
        s.icg.respirationHz = c.respirationHz;
    } else {
        s.icg.compressionAmplitude = c.amplitude;
        s.icg.polarity = c.polarity;
        s.icg.noise = c.noise;
        s.icg.drift = c.drift;
    }
    s.continuousVentilation = c.ventilation == Ventilation::Continuous;
    // No CPR: no actions are added, not even a power-off. The rhythm is fibrillation only for
    // arrestWithoutCpr and is otherwise sinus at c.rate.
    if (c.perfusingWithoutCpr || c.arrestWithoutCpr) {
        s.durationSeconds = 120;
        s.rhythm = {{0.0, c.arrestWithoutCpr ? Rhythm::VentricularFibrillation : Rhythm::Sinus, c.rate}};
        return s;
    }
    s.durationSeconds = 200;
    s.rhythm = {{0.0, Rhythm::VentricularFibrillation}};
    // CPR blocks with a hands-off pause (an analysis, a shock or the pads off) between them.
    double t = 5.0;
    for (int block = 0; block < 3; ++block) {
        const double end = t + 50.0;
        s.actions.push_back({t, ActionKind::CprStart, c.rate});
        if (c.ventilation == Ventilation::ThirtyTwo) addThirtyTwo(s, t, end, c.rate);
        s.actions.push_back({end, ActionKind::CprEnd});
        // The pads come off 20 s into the first block and go back on 12 s later, while CPR
        // continues.
        if (block == 0 && c.padsOff) {
            s.actions.push_back({t + 20.0, ActionKind::PadsOff});
            s.actions.push_back({t + 32.0, ActionKind::PadsOn});
        }
        // The first c.shocks blocks end in an analysis and a shock of parameter 150. With shocks =
        // 2, the third block ends unshocked.
        if (block < c.shocks) {
            s.actions.push_back({end + 0.5, ActionKind::Analyse});
            s.actions.push_back({end + 9.0, ActionKind::Charge, 150});
            s.actions.push_back({end + 15.0, ActionKind::Shock, 150});
            t = end + 17.5;
        } else {
            t = end + 8.0;
        }
    }
    s.actions.push_back({s.durationSeconds, ActionKind::PowerOff});
    return s;
}

// Ratios of a match of found times against true times. Each ratio is 1 when its denominator is 0,
// so an empty truth with nothing found scores perfectly.
struct Match {
    int truePositive = 0, falsePositive = 0, falseNegative = 0;
    double sensitivity() const { return truePositive + falseNegative ? double(truePositive) / (truePositive + falseNegative) : 1; }
    double ppv() const { return truePositive + falsePositive ? double(truePositive) / (truePositive + falsePositive) : 1; }
};

// One-to-one matching within 0.15 s, both lists ascending.
Match match(const std::vector<double>& truth, const std::vector<double>& found) {
    Match m;
    std::size_t j = 0;
    for (double t : truth) {
        // Found times more than 0.15 s before the current true time cannot match it or any later
        // true time, because both lists ascend. They count as false positives.
        while (j < found.size() && found[j] < t - 0.15) { ++m.falsePositive; ++j; }
        // Takes at most one found time per true time. With truth {1.0, 1.2} and found {1.05}, 1.0
        // is a true positive. Then 1.2 is a false negative, because j has already passed 1.05.
        if (j < found.size() && found[j] <= t + 0.15) { ++m.truePositive; ++j; }
        else ++m.falseNegative;
    }
    // Every found time left after the last true time is a false positive.
    m.falsePositive += static_cast<int>(found.size() - j);
    return m;
}

// Parameterised over the Condition list instantiated below.
class SyntheticAccuracy : public ::testing::TestWithParam<Condition> {};

TEST_P(SyntheticAccuracy, DetectorAndMetricsMeetTheReviewThresholds) {
    const Condition& c = GetParam();
    // Each condition runs with two seeds. SCOPED_TRACE adds the condition and seed to any failure
    // message.
    for (unsigned seed : {3u, 29u}) {
        SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
        sim::SyntheticIncident incident;
        sim::SignalPlan plan;
        std::string error;
        ASSERT_TRUE(sim::buildIncident(shippedCatalogue(), scenarioFor(c, seed), incident, &error, &plan)) << error;
        // The reference analysis is built from the incident together with its SignalPlan and the
        // same seed.
        const CaseAnalysis truth = sim::syntheticTruth(shippedCatalogue(), incident, plan, seed, c.name);

        CaseInput input;
        input.name = c.name;
        input.ecg = &incident.ecg;
        input.icg = &incident.icg;
        // Each raw event is decoded against the catalogue into mnemonic, sub-mnemonic and
        // parameter. Its sample time is divided by kSampleRate to give seconds.
        for (const RawEvent& raw : incident.events) {
            const EventItem item = EventItem::decode(shippedCatalogue(), raw);
            input.events.push_back({raw.time / kSampleRate, item.mnemonic(), item.subMnemonic(), raw.parameter});
        }
        const CaseAnalysis found = analyseCase(input);

        const Match m = match(truth.compressions, found.compressions);
        std::cout << c.name << " seed " << seed << ": " << truth.compressions.size() << " true, sensitivity "
                  << m.sensitivity() << " PPV " << m.ppv();
        // No-CPR conditions print the false compressions per minute but expect none at all, and
        // they skip every later check.
        if (c.perfusingWithoutCpr || c.arrestWithoutCpr) {
            const double perMinute = found.compressions.size() / (found.durationSeconds / 60.0);
            std::cout << ", " << perMinute << " false compressions/min\n";
            EXPECT_TRUE(found.compressions.empty()) << found.compressions.size() << " false compressions";
            continue;
        }
        ASSERT_FALSE(truth.compressions.empty());
        EXPECT_GE(m.sensitivity(), 0.98);
        EXPECT_GE(m.ppv(), 0.98);
        // Median rate and CCF are optional. The ASSERT ends the test before either is dereferenced
        // when one is absent.
        ASSERT_TRUE(found.summary.medianRate && found.summary.ccf);
        const double rateError = *found.summary.medianRate - *truth.summary.medianRate;
        const double ccfError = *found.summary.ccf - *truth.summary.ccf;
        std::cout << " rate error " << rateError << " CCF error " << ccfError << '\n';
        // The rate must lie within 2 per minute of the truth and the compression fraction within
        // 0.02.
        EXPECT_LT(std::fabs(rateError), 2.0);
        EXPECT_LT(std::fabs(ccfError), 0.02);
        int pauses = 0, missing = 0;
        // Only true pauses longer than 3 s are checked. Each needs some found pause whose start
        // and end both lie within pauseTolerance of its own, and one found pause may satisfy
        // several true ones.
        for (const Pause& p : truth.pauses) {
            if (p.seconds() <= 3.0) continue;
            ++pauses;
            const auto near = std::find_if(found.pauses.begin(), found.pauses.end(), [&](const Pause& q) {
                return std::fabs(q.start - p.start) <= pauseTolerance(c) && std::fabs(q.end - p.end) <= pauseTolerance(c);
            });
            if (near != found.pauses.end()) continue;
            ++missing;
            std::cout << "pause " << p.start << "-" << p.end << " s not found\n";
        }
        // At the recorded scale, 30 checked pauses allow (30 + 9) / 10 = 3 to be missing; at the
        // small scale, none.
        EXPECT_LE(missing, allowedMissingPauses(c, pauses));
        // Shocks are compared by index, so the counts must agree first.
        ASSERT_EQ(found.shocks.size(), truth.shocks.size());
        for (std::size_t i = 0; i < truth.shocks.size(); ++i) {
            // Both the pre- and post-shock pauses must be present, each within 0.3 s of the truth.
            ASSERT_TRUE(found.shocks[i].preShockPause && found.shocks[i].postShockPause);
            EXPECT_NEAR(*found.shocks[i].preShockPause, *truth.shocks[i].preShockPause, 0.3);
            EXPECT_NEAR(*found.shocks[i].postShockPause, *truth.shocks[i].postShockPause, 0.3);
        }
    }
}

// Positional initialisers follow Condition's field order: name, rate, amplitude, polarity,
// ventilation, noise, drift, perfusingWithoutCpr, padsOff, shocks, ohms, noiseOhms, respirationHz,
// arrestWithoutCpr. The closing lambda turns each name into the instance's test name.
INSTANTIATE_TEST_SUITE_P(
    Conditions, SyntheticAccuracy,
    ::testing::Values(
        Condition{"rate80", 80, 24, 1, Ventilation::None},
        Condition{"rate150", 150, 24, 1, Ventilation::None},
        Condition{"rate110_shallow8", 110, 8, 1, Ventilation::ThirtyTwo},
        Condition{"rate110_deep80", 110, 80, 1, Ventilation::ThirtyTwo},
        Condition{"inverted_shallow8", 100, 8, -1, Ventilation::ThirtyTwo},
        Condition{"inverted_deep80_rate140", 140, 80, -1, Ventilation::None},
        Condition{"thirty_two_rate90", 90, 20, 1, Ventilation::ThirtyTwo},
        Condition{"continuous_ventilation", 110, 16, 1, Ventilation::Continuous},
        Condition{"continuous_ventilation_inverted", 120, 12, -1, Ventilation::Continuous},
        Condition{"noise_x3", 110, 12, 1, Ventilation::ThirtyTwo, 3.0, 1.0},
        Condition{"drift_x5", 105, 12, 1, Ventilation::ThirtyTwo, 1.0, 5.0},
        Condition{"perfusing_without_cpr_60", 60, 24, 1, Ventilation::None, 1, 1, true},
        Condition{"perfusing_without_cpr_110", 110, 24, 1, Ventilation::None, 1, 1, true},
        Condition{"pads_off", 110, 24, 1, Ventilation::ThirtyTwo, 1, 1, false, true},
        Condition{"shocks", 115, 24, 1, Ventilation::ThirtyTwo, 1, 1, false, false, 2},
        Condition{"shocks_inverted_shallow", 100, 10, -1, Ventilation::None, 2, 2, false, false, 2},
        // The recorded scale: 0.5-5 ohm compressions clip the 8-bit channel from about 0.65 ohm.
        Condition{"recorded_0_5ohm_noise0_03", 110, 0, 1, Ventilation::ThirtyTwo, 1, 1, false, false, 0, 0.5, 0.03},
        Condition{"recorded_0_5ohm_noise0_1", 110, 0, -1, Ventilation::ThirtyTwo, 1, 1, false, false, 0, 0.5, 0.1},
        Condition{"recorded_1_5ohm", 105, 0, 1, Ventilation::ThirtyTwo, 1, 1, false, false, 0, 1.5, 0.05},
        Condition{"recorded_1_5ohm_inverted", 115, 0, -1, Ventilation::ThirtyTwo, 1, 1, false, false, 0, 1.5, 0.05},
        Condition{"recorded_3ohm_rate80", 80, 0, 1, Ventilation::ThirtyTwo, 1, 1, false, false, 0, 3, 0.1},
        Condition{"recorded_3ohm_rate150", 150, 0, -1, Ventilation::None, 1, 1, false, false, 0, 3, 0.1},
        Condition{"recorded_5ohm_continuous_ventilation", 120, 0, 1, Ventilation::Continuous, 1, 1, false, false, 0, 5, 0.1},
        Condition{"recorded_2ohm_pads_off", 110, 0, 1, Ventilation::ThirtyTwo, 1, 1, false, true, 0, 2, 0.05},
        Condition{"recorded_2ohm_shocks", 110, 0, -1, Ventilation::ThirtyTwo, 1, 1, false, false, 2, 2, 0.05},
        Condition{"recorded_no_cpr_sinus_noise0_1", 75, 0, 1, Ventilation::None, 1, 1, true, false, 0, 1, 0.1},
        Condition{"recorded_no_cpr_sinus_wave0_4hz", 60, 0, 1, Ventilation::None, 1, 1, true, false, 0, 1, 0.05, 0.4},
        Condition{"recorded_no_cpr_fibrillation_noise0_1", 0, 0, -1, Ventilation::None, 1, 1, false, false, 0, 1, 0.1, 0.3, true}),
    [](const ::testing::TestParamInfo<Condition>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velyra::analysis

namespace velyra::analysis {
namespace {

// The shock-advisory performance goals on synthetic rhythms whose truth is
// known, with no CPR: fibrillation found in at least 90 % of its windows,
// and called in at most 1 % of sinus windows and 5 % of other organised
// rhythms' (VT, PEA) and asystole's.
TEST(SyntheticRhythm, WindowsMeetTheShockAdvisoryGoals) {
    // share is 0 for a rhythm with no windows, so an empty sinus, asystole or VT/PEA tally passes
    // its limit. Only VF is asserted to have windows.
    struct Tally {
        int windows = 0, fibrillation = 0;
        double share() const { return windows ? double(fibrillation) / windows : 0; }
    };
    Tally sinus, vf, otherOrganised, asystole;
    // All three seeds add into the same four tallies.
    for (unsigned seed : {3u, 29u, 101u}) {
        sim::Scenario s(sim::DeviceKind::Zuz);
        s.start = wxDateTime(1, wxDateTime::Mar, 2026, 14, 30, 5);
        s.seed = seed;
        s.padsOnAtStart = true;
        s.durationSeconds = 300;
        // Five rhythms of 60 s each over 300 s. No CPR is given and no events are passed, so the
        // analysis sees only the ECG and ICG.
        s.rhythm = {{0.0, Rhythm::Sinus, 72},   {60.0, Rhythm::VentricularFibrillation},
                    {120.0, Rhythm::Asystole},  {180.0, Rhythm::VentricularTachycardia, 170},
                    {240.0, Rhythm::PulselessElectrical, 40}};
        s.actions.push_back({s.durationSeconds, ActionKind::PowerOff});
        sim::SyntheticIncident incident;
        sim::SignalPlan plan;
        std::string error;
        ASSERT_TRUE(sim::buildIncident(shippedCatalogue(), s, incident, &error, &plan)) << error;
        CaseInput input;
        input.name = "rhythms";
        input.ecg = &incident.ecg;
        input.icg = &incident.icg;
        const CaseAnalysis found = analyseCase(input);
        for (const RhythmWindow& w : found.rhythm) {
            // Windows across a change of rhythm belong to neither.
            if (plan.rhythmAt(w.start + 0.01).rhythm != plan.rhythmAt(w.end - 0.01).rhythm) continue;
            // Both probes sit 0.01 s inside the window, so a window whose edge falls exactly on a
            // change is not given the neighbouring rhythm.
            const Rhythm r = plan.rhythmAt(w.start + 0.01).rhythm;
            // VT and PEA share one tally.
            Tally& t = r == Rhythm::Sinus ? sinus
                       : r == Rhythm::VentricularFibrillation ? vf
                       : r == Rhythm::Asystole ? asystole
                                                : otherOrganised;
            ++t.windows;
            // The comparison adds 1 when the window is labelled fibrillation.
            t.fibrillation += w.label == RhythmLabel::Fibrillation;
        }
    }
    std::cout << "fibrillation called: VF " << vf.fibrillation << "/" << vf.windows << ", sinus " << sinus.fibrillation
              << "/" << sinus.windows << ", VT and PEA " << otherOrganised.fibrillation << "/" << otherOrganised.windows
              << ", asystole " << asystole.fibrillation << "/" << asystole.windows << '\n';
    // Needs more than 30 VF windows across the three seeds before the 90 % share is judged.
    ASSERT_GT(vf.windows, 30);
    EXPECT_GE(vf.share(), 0.90);
    EXPECT_LE(sinus.share(), 0.01);
    EXPECT_LE(otherOrganised.share(), 0.05);
    EXPECT_LE(asystole.share(), 0.05);
}

} // namespace
} // namespace velyra::analysis
