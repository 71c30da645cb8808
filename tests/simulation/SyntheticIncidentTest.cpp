#include "simulation/SyntheticIncident.h"

#include "events/EventCatalogue.h"
#include "events/EventItem.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace velyra::sim {
namespace {

constexpr double kPi = 3.14159265358979323846;

const EventCatalogue& shippedCatalogue() {
    static const EventCatalogue catalogue(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    return catalogue;
}

int code(const char* mnemonic) {
    const EventCodeEntry* e = shippedCatalogue().findMnemonic(mnemonic);
    return e ? e->code() : -1;
}

wxDateTime someStart() {
    // A Sunday, where the device's weekday numbering differs most from wx's.
    return wxDateTime(16, wxDateTime::Nov, 2025, 14, 30, 5);
}

SyntheticIncident build(const Scenario& s) {
    SyntheticIncident out;
    std::string error;
    EXPECT_TRUE(buildIncident(shippedCatalogue(), s, out, &error)) << error;
    return out;
}

const char* kindName(DeviceKind k) {
    return k == DeviceKind::Zuz ? "ZUZ" : k == DeviceKind::Aed ? "AED" : "HXU";
}

// ---------------------------------------------------------------------------
// Event logs as the incident listers read them.

struct StartCase {
    DeviceKind device;
    bool autostart;
    bool passed;
};

// Follows the listers' search windows: the year among a sector's first four
// records (ZUZ) or first 39 (Data-Cell, HXU); the serial within the first
// sector for a user start, within the first two for a self-test start.
TEST(SyntheticIncident, StartUpAndSerialBlocksSitWhereTheListersLook) {
    const StartCase cases[] = {
        {DeviceKind::Zuz, false, true}, {DeviceKind::Aed, false, true}, {DeviceKind::Hxu, false, true},
        {DeviceKind::Zuz, true, true},  {DeviceKind::Aed, true, true},  {DeviceKind::Hxu, true, true},
        {DeviceKind::Zuz, true, false}, {DeviceKind::Aed, true, false}, {DeviceKind::Hxu, true, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(std::string(kindName(c.device)) + (c.autostart ? " self-test " : " rescue ") +
                     (c.passed ? "passed" : "failed"));
        const wxDateTime start = someStart();
        const Scenario s = c.autostart ? selfTestStart(c.device, "40719253", start, c.passed)
                                       : typicalRescue(c.device, "40719253", start);
        const RawEventList ev = build(s).events;
        const RawEventList firstSector(ev.begin(), ev.begin() + std::min<std::size_t>(ev.size(), 50));

        const int t = findCode(firstSector, code("EV_START_UP_YEAR"), 0, c.device == DeviceKind::Zuz ? 4 : 39);
        ASSERT_GE(t, 0);
        ASSERT_EQ(code("EV_START_UP_SECOND"), ev[t + 6].code);
        EXPECT_EQ(25, ev[t].parameter);
        EXPECT_EQ(11, ev[t + 1].parameter);
        EXPECT_EQ(16, ev[t + 2].parameter);
        EXPECT_EQ(code("EV_START_UP_WEEKDAY"), ev[t + 3].code);
        EXPECT_EQ(7, ev[t + 3].parameter);  // Monday = 1
        EXPECT_EQ(14, ev[t + 4].parameter);
        EXPECT_EQ(30, ev[t + 5].parameter);
        EXPECT_EQ(5, ev[t + 6].parameter);
        ASSERT_EQ(code("EV_AUTOSTART"), ev[t + 7].code);
        EXPECT_EQ(c.autostart, ev[t + 7].parameter != 0);

        int from = t + 7;
        if (c.device == DeviceKind::Zuz) {
            from = findCode(firstSector, code("EV_START_UP_ECG_SECTOR"), t + 7, 34);
            ASSERT_GE(from, 0);
        }
        const int sn = findCode(firstSector, code("EV_SN_1"), from, 39);
        ASSERT_GE(sn, 0);
        ASSERT_EQ(code("EV_SN_8"), ev[sn + 7].code);
        std::string serial;
        for (int i = 0; i < 8; ++i) serial += std::to_string(ev[sn + i].parameter);
        EXPECT_EQ(s.serial, serial);

        if (!c.autostart) continue;
        // The listers always read a self-test start's second event sector: it
        // must belong to the incident.
        EXPECT_GT(ev.size(), 50u);
        const int st = findCode(ev, code("EV_BASIC_ST_PASSED"), sn + 8, static_cast<int>(ev.size()));
        ASSERT_GE(st, 0);
        EXPECT_EQ(c.passed, ev[st].parameter != 0);
        // The HXU lister decides on the first prompt 18 (service), 25 (low
        // battery) or 54 (QRS found) within the first two event sectors.
        int verdict = -1;
        for (int i = 0; i < 100 && i < static_cast<int>(ev.size()) && verdict < 0; ++i)
            if (ev[i].code == code("EV_SPK_PLAY") &&
                (ev[i].parameter == 18 || ev[i].parameter == 25 || ev[i].parameter == 54))
                verdict = ev[i].parameter;
        EXPECT_EQ(c.passed ? 54 : 18, verdict);
    }
}

TEST(SyntheticIncident, EventLogIsInTimeOrderAndEveryRecordDecodes) {
    using Make = Scenario (*)(DeviceKind, const std::string&, const wxDateTime&);
    const Make makers[] = {typicalRescue, noShockRescue,
                           [](DeviceKind d, const std::string& sn, const wxDateTime& t) { return selfTestStart(d, sn, t, true); }};
    for (Make make : makers)
        for (DeviceKind device : {DeviceKind::Zuz, DeviceKind::Aed, DeviceKind::Hxu}) {
            const Scenario s = make(device, "12345678", someStart());
            const SyntheticIncident inc = build(s);
            SCOPED_TRACE(kindName(device));
            for (std::size_t i = 0; i < inc.events.size(); ++i) {
                const EventItem item = EventItem::decode(shippedCatalogue(), inc.events[i]);
                EXPECT_FALSE(item.mnemonic().empty()) << "record " << i;
                EXPECT_NE(kUnknownSubEvent, item.subMnemonic()) << item.mnemonic() << " at " << i;
                if (i > 0) {
                    EXPECT_LE(inc.events[i - 1].time, inc.events[i].time) << "record " << i;
                }
            }
            ASSERT_FALSE(inc.events.empty());
            EXPECT_EQ(code("EV_POWER_OFF"), inc.events.back().code);
            EXPECT_EQ(toSamples(s.durationSeconds), inc.events.back().time);
        }
}

std::vector<EventItem> decodeAll(const SyntheticIncident& inc) {
    std::vector<EventItem> items;
    for (const RawEvent& e : inc.events) items.push_back(EventItem::decode(shippedCatalogue(), e));
    return items;
}

std::vector<double> actionTimes(const Scenario& s, ActionKind kind) {
    std::vector<double> times;
    for (const Action& a : s.actions)
        if (a.kind == kind) times.push_back(a.atSeconds);
    return times;
}

TEST(SyntheticIncident, TypicalRescueLogsItsAnalysesShocksAndPrompts) {
    const Scenario s = typicalRescue(DeviceKind::Aed, "12345678", someStart());
    const std::vector<EventItem> items = decodeAll(build(s));

    // Each shock at its time, with the energy in force logged before it.
    const std::vector<double> shocks = actionTimes(s, ActionKind::Shock);
    ASSERT_EQ(2u, shocks.size());
    const char* energies[] = {"ELEVEL_150J", "ELEVEL_200J"};
    std::string energy;
    std::size_t shock = 0;
    for (const EventItem& e : items) {
        if (e.mnemonic() == "EV_SET_ENERGY_LEVEL") energy = e.subMnemonic();
        if (e.mnemonic() != "EV_SYS_SHOCK") continue;
        ASSERT_LT(shock, shocks.size());
        EXPECT_EQ(toSamples(shocks[shock]), e.time());
        EXPECT_EQ(energies[shock], energy);
        ++shock;
    }
    EXPECT_EQ(2u, shock);

    // Each analysis starts at its time; VF gives AL_SHOCK, the sinus rhythm at the end does not.
    const std::vector<double> analyses = actionTimes(s, ActionKind::Analyse);
    ASSERT_EQ(3u, analyses.size());
    const char* results[] = {"AL_SHOCK", "AL_SHOCK", "AL_NO_SHOCK"};
    for (std::size_t i = 0; i < analyses.size(); ++i) {
        const auto at = [&](const char* mnemonic, const char* sub, double seconds) {
            return std::any_of(items.begin(), items.end(), [&](const EventItem& e) {
                return e.mnemonic() == mnemonic && (!sub || e.subMnemonic() == sub) && e.time() == toSamples(seconds);
            });
        };
        EXPECT_TRUE(at("EV_SYS_ANALYSE", nullptr, analyses[i])) << i;
        EXPECT_TRUE(at("EV_ALGO_CHANGE", results[i], analyses[i] + kAnalysisSeconds)) << i;
    }

    // Every coaching prompt of the scenario is played at its time, and the
    // device answers the rescue's steps with its own prompts.
    std::vector<std::pair<int32_t, std::string>> played;
    for (const EventItem& e : items)
        if (e.mnemonic() == "EV_SPK_PLAY") played.emplace_back(e.time(), e.subMnemonic());
    for (const Action& a : s.actions) {
        if (a.kind != ActionKind::VoicePrompt) continue;
        EXPECT_NE(played.end(), std::find(played.begin(), played.end(), std::make_pair(toSamples(a.atSeconds), a.prompt)))
            << a.prompt << " at " << a.atSeconds;
    }
    for (const char* prompt : {"SPK_DONT_TOUCH_ANALYSING", "SPK_SHOCK_ADVISED", "SPK_CHARGING", "SPK_STAND_CLEAR",
                               "SPK_PRESS_SHOCK", "SPK_SHOCK_DELIVERED", "SPK_BEGIN_CPR", "SPK_STOP_CPR",
                               "SPK_NO_SHOCK_ADVISED", "SPK_CHECK_PATIENT", "SPK_SWITCHING_OFF"})
        EXPECT_TRUE(std::any_of(played.begin(), played.end(), [&](const auto& p) { return p.second == prompt; })) << prompt;
}

struct AnalysisCase {
    const char* name;
    Rhythm rhythm;
    int rate;
    bool overrideNoShock;  // an explicit result during the analysis
    const char* expected;
};

TEST(SyntheticIncident, AnalysisResultFollowsTheRhythmUnlessGivenExplicitly) {
    const AnalysisCase cases[] = {
        {"VF", Rhythm::VentricularFibrillation, 0, false, "AL_SHOCK"},
        {"fast VT", Rhythm::VentricularTachycardia, 180, false, "AL_SHOCK"},
        {"sinus", Rhythm::Sinus, 75, false, "AL_NO_SHOCK"},
        {"PEA", Rhythm::PulselessElectrical, 40, false, "AL_NO_SHOCK"},
        {"asystole", Rhythm::Asystole, 0, false, "AL_ASYSTOLE"},
        {"VF, result given", Rhythm::VentricularFibrillation, 0, true, "AL_NO_SHOCK"},
    };
    for (const AnalysisCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(DeviceKind::Aed);
        s.start = someStart();
        s.durationSeconds = 30;
        s.padsOnAtStart = true;
        s.rhythm = {{0, c.rhythm, c.rate}};
        s.actions = {{5.0, ActionKind::Analyse}};
        if (c.overrideNoShock) s.actions.push_back({9.0, ActionKind::NoShockAdvised});
        std::vector<std::pair<std::string, int32_t>> results;
        for (const EventItem& e : decodeAll(build(s)))
            if (e.mnemonic() == "EV_ALGO_CHANGE" && e.subMnemonic() != "AL_ANALYSING")
                results.emplace_back(e.subMnemonic(), e.time());
        ASSERT_EQ(1u, results.size());
        EXPECT_EQ(c.expected, results[0].first);
        EXPECT_EQ(toSamples(c.overrideNoShock ? 9.0 : 5.0 + kAnalysisSeconds), results[0].second);
    }
}

TEST(SyntheticIncident, SectorBookkeepingIsLeftForThePackerToFill) {
    SyntheticIncident inc = build(typicalRescue(DeviceKind::Hxu, "12345678", someStart()));
    const SectorRecords& r = inc.sectorRecords;
    const std::pair<int, const char*> slots[] = {
        {r.ecgStart, "EV_START_UP_ECG_SECTOR"}, {r.speechStart, "EV_START_UP_SPEECH_SECTOR"},
        {r.eventStart, "EV_START_UP_EVENT_SECTOR"}, {r.ecgEnd, "EV_END_ECG_SECTOR"},
        {r.speechEnd, "EV_END_SPEECH_SECTOR"}, {r.eventEnd, "EV_END_EVENT_SECTOR"}};
    for (const auto& [index, mnemonic] : slots) {
        ASSERT_GE(index, 0) << mnemonic;
        EXPECT_EQ(code(mnemonic), inc.events[index].code);
        EXPECT_EQ(0, inc.events[index].parameter) << mnemonic;
    }
    // The card's usage figure runs from the ECG start record to the speech end record.
    EXPECT_EQ(0, inc.events[r.ecgStart].time);
    EXPECT_EQ(toSamples(inc.durationSeconds), inc.events[r.speechEnd].time);

    const RawEventList before = inc.events;
    setSectorParameters(inc, {200, 366, 0, 0, 14, 17});
    const std::pair<int, int32_t> expected[] = {{r.ecgStart, 200}, {r.ecgEnd, 366}, {r.eventStart, 14}, {r.eventEnd, 17}};
    for (const auto& [index, value] : expected) EXPECT_EQ(value, inc.events[index].parameter);
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) changed += !(before[i] == inc.events[i]);
    EXPECT_EQ(4, changed);
}

TEST(SyntheticIncident, HxuStartFlagsMarkSelfTestStarts) {
    const auto flags = [](const Scenario& s) { return build(s).startFlags; };
    Scenario extended = selfTestStart(DeviceKind::Hxu, "12345678", someStart(), true);
    extended.autostartFlags = kAutostartExtended;
    EXPECT_EQ(0x0100, flags(selfTestStart(DeviceKind::Hxu, "12345678", someStart(), true)));
    EXPECT_EQ(0x1100, flags(extended));
    EXPECT_EQ(0, flags(typicalRescue(DeviceKind::Hxu, "12345678", someStart())));
}

TEST(SyntheticIncident, RefusesWhatNoDeviceOrCatalogueCouldRecord) {
    const std::string shipped = test::readFile(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    const auto without = [&](const std::string& line) {
        std::string text = shipped;
        const std::size_t at = text.find(line);
        EXPECT_NE(std::string::npos, at) << line;
        return text.erase(at, text.find('\n', at) + 1 - at);
    };
    struct Case {
        const char* name;
        std::string catalogueText;
        std::function<void(Scenario&)> change;
        const char* mentioned;
    };
    const Case cases[] = {
        {"catalogue without a serial digit", without("event\t45\tEV_SN_5"), {}, "EV_SN_5"},
        {"catalogue without a prompt", without("voicePrompt\t13\tSPK_CHARGING"), {}, "SPK_CHARGING"},
        {"energy the device does not have", shipped, [](Scenario& s) { s.actions.push_back({60, ActionKind::Shock, 123}); }, "ELEVEL_123J"},
        {"serial with a letter", shipped, [](Scenario& s) { s.serial = "1234567X"; }, "1234567X"},
        {"action after switch-off", shipped, [](Scenario& s) { s.actions.push_back({251, ActionKind::CprStart}); }, "251"},
    };
    test::TempWorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("cat.conf", c.catalogueText);
        const EventCatalogue catalogue(dir.path() + "/cat.conf");
        Scenario s = typicalRescue(DeviceKind::Aed, "12345678", someStart());
        if (c.change) c.change(s);
        SyntheticIncident out;
        std::string error;
        EXPECT_FALSE(buildIncident(catalogue, s, out, &error));
        EXPECT_NE(std::string::npos, error.find(c.mentioned)) << error;
    }
}

// ---------------------------------------------------------------------------
// Signals.

TEST(SyntheticIncident, SignalsCoverTheRecordingAsEachDeviceRecordsThem) {
    for (DeviceKind device : {DeviceKind::Zuz, DeviceKind::Aed, DeviceKind::Hxu}) {
        SCOPED_TRACE(kindName(device));
        const Scenario s = typicalRescue(device, "12345678", someStart());
        const SyntheticIncident inc = build(s);
        const std::size_t ecgSamples = static_cast<std::size_t>(std::llround(s.durationSeconds * kEcgRate));
        EXPECT_EQ(ecgSamples, inc.ecg.size());
        EXPECT_EQ(device == DeviceKind::Aed ? 0u : ecgSamples, inc.icg.size());
        EXPECT_EQ(device == DeviceKind::Aed ? static_cast<std::size_t>(s.durationSeconds * kVoiceRate) : 0u,
                  inc.voice.size());
    }
}

std::vector<double> millivolts(const std::vector<uint8_t>& ecg, double from, double to) {
    std::vector<double> mv;
    for (std::size_t k = static_cast<std::size_t>(from * kEcgRate); k < static_cast<std::size_t>(to * kEcgRate); ++k)
        mv.push_back((ecg[k] - 128) / kUnitsPerMillivolt);
    return mv;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Peaks above half the strip's highest value, at least 0.25 s apart.
int countPeaks(const std::vector<double>& mv) {
    const double base = median(mv);
    const double threshold = base + 0.5 * (*std::max_element(mv.begin(), mv.end()) - base);
    int peaks = 0;
    std::size_t last = 0;
    for (std::size_t k = 1; k + 1 < mv.size(); ++k)
        if (mv[k] > threshold && mv[k] >= mv[k - 1] && mv[k] > mv[k + 1] && (peaks == 0 || k - last > 0.25 * kEcgRate)) {
            ++peaks;
            last = k;
        }
    return peaks;
}

// The frequency of largest amplitude between 1 and 15 Hz.
double dominantFrequency(const std::vector<double>& mv) {
    const double mean = std::accumulate(mv.begin(), mv.end(), 0.0) / mv.size();
    double best = 0, bestPower = -1;
    for (double f = 1.0; f <= 15.0; f += 0.05) {
        double re = 0, im = 0;
        for (std::size_t k = 0; k < mv.size(); ++k) {
            const double a = 2 * kPi * f * k / kEcgRate;
            re += (mv[k] - mean) * std::cos(a);
            im += (mv[k] - mean) * std::sin(a);
        }
        if (re * re + im * im > bestPower) { bestPower = re * re + im * im; best = f; }
    }
    return best;
}

double peakToPeak(const std::vector<double>& mv) {
    const auto [lo, hi] = std::minmax_element(mv.begin(), mv.end());
    return *hi - *lo;
}

struct RhythmCase {
    const char* name;
    Rhythm rhythm;
    int rate;
    std::function<void(const std::vector<double>&)> check;  // 20 s of ECG, in mV
};

TEST(SyntheticIncident, EcgShowsEachRhythmAsAMonitorWould) {
    const auto beatsAt = [](int rate) {
        return [rate](const std::vector<double>& mv) {
            const double perMinute = countPeaks(mv) * 60.0 / (mv.size() / kEcgRate);
            EXPECT_NEAR(rate, perMinute, rate * 0.08);
        };
    };
    const RhythmCase cases[] = {
        {"sinus 60", Rhythm::Sinus, 60, [&](const std::vector<double>& mv) {
             beatsAt(60)(mv);
             EXPECT_GT(peakToPeak(mv), 1.0);
             EXPECT_LT(peakToPeak(mv), 2.2);
         }},
        {"sinus 75", Rhythm::Sinus, 75, beatsAt(75)},
        {"sinus 120", Rhythm::Sinus, 120, beatsAt(120)},
        {"VT 180", Rhythm::VentricularTachycardia, 180, beatsAt(180)},
        {"PEA 40", Rhythm::PulselessElectrical, 40, beatsAt(40)},
        {"VF", Rhythm::VentricularFibrillation, 0, [](const std::vector<double>& mv) {
             const double f = dominantFrequency(mv);
             EXPECT_GE(f, 4.0);
             EXPECT_LE(f, 6.0);
             EXPECT_GT(peakToPeak(mv), 0.6);
             EXPECT_LT(peakToPeak(mv), 3.0);
         }},
        {"asystole", Rhythm::Asystole, 0, [](const std::vector<double>& mv) { EXPECT_LT(peakToPeak(mv), 0.5); }},
    };
    for (const RhythmCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(DeviceKind::Zuz);
        s.start = someStart();
        s.durationSeconds = 25;
        s.padsOnAtStart = true;
        s.rhythm = {{0, c.rhythm, c.rate}};
        const SyntheticIncident inc = build(s);
        const std::vector<double> mv = millivolts(inc.ecg, 4, 24);
        c.check(mv);
        EXPECT_NEAR(0.0, median(mv), 0.15);
        EXPECT_NEAR(128.0, median(std::vector<double>(inc.icg.begin(), inc.icg.end())), 5.0);
    }
}

TEST(SyntheticIncident, VentricularFibrillationGetsFinerOverTheMinutes) {
    Scenario s(DeviceKind::Aed);
    s.start = someStart();
    s.durationSeconds = 300;
    s.padsOnAtStart = true;
    s.rhythm = {{0, Rhythm::VentricularFibrillation}};
    const std::vector<uint8_t> ecg = build(s).ecg;
    const auto spread = [&](double from) {
        const std::vector<double> mv = millivolts(ecg, from, from + 20);
        double sq = 0;
        for (double v : mv) sq += v * v;
        return std::sqrt(sq / mv.size());
    };
    EXPECT_LT(spread(270), 0.7 * spread(5));
}

TEST(SyntheticIncident, RescueStripShowsPadsCompressionsAndShocks) {
    const Scenario s = typicalRescue(DeviceKind::Zuz, "12345678", someStart());
    const SyntheticIncident inc = build(s);
    const double padsOn = actionTimes(s, ActionKind::PadsOn).front();
    const double shock = actionTimes(s, ActionKind::Shock).front();
    const double cpr = actionTimes(s, ActionKind::CprStart).front();

    // No pads, no signal.
    for (double v : millivolts(inc.ecg, 0, padsOn)) ASSERT_EQ(0.0, v);
    for (std::size_t k = 0; k < static_cast<std::size_t>(padsOn * kEcgRate); ++k) ASSERT_EQ(128, inc.icg[k]);

    // The shock drives the amplifier to both rails, and it recovers within seconds.
    const std::vector<double> pulse = millivolts(inc.ecg, shock, shock + 0.2);
    EXPECT_EQ(127 / kUnitsPerMillivolt, *std::max_element(pulse.begin(), pulse.end()));
    EXPECT_EQ(-128 / kUnitsPerMillivolt, *std::min_element(pulse.begin(), pulse.end()));
    EXPECT_NEAR(0.0, median(millivolts(inc.ecg, shock + 3, cpr + 1)), 0.3);

    // Compressions at the metronome's rate dwarf the fibrillation beneath them.
    const std::vector<double> compressions = millivolts(inc.ecg, cpr + 3, cpr + 13);
    EXPECT_NEAR(s.settings.cprRate / 60.0, dominantFrequency(compressions), 0.15);
    EXPECT_GT(peakToPeak(compressions), 2.0);
    const auto icgSpread = [&](double from, double to) {
        return peakToPeak(std::vector<double>(inc.icg.begin() + static_cast<long>(from * kEcgRate),
                                              inc.icg.begin() + static_cast<long>(to * kEcgRate)));
    };
    EXPECT_GT(icgSpread(cpr + 3, cpr + 13), 4 * icgSpread(shock - 10, shock - 1));
}

TEST(SyntheticIncident, VoiceHoldsThePromptsInSilence) {
    const Scenario s = typicalRescue(DeviceKind::Aed, "12345678", someStart());
    const SyntheticIncident inc = build(s);
    const auto rms = [&](double from, double to) {
        double sq = 0;
        const std::size_t a = static_cast<std::size_t>(from * kVoiceRate), b = static_cast<std::size_t>(to * kVoiceRate);
        for (std::size_t k = a; k < b; ++k) sq += (inc.voice[k] - 128.0) * (inc.voice[k] - 128.0);
        return std::sqrt(sq / (b - a));
    };
    std::vector<double> prompts;
    for (const RawEvent& e : inc.events)
        if (e.code == code("EV_SPK_PLAY")) prompts.push_back(e.time / kEcgRate);
    ASSERT_GT(prompts.size(), 20u);
    for (double at : prompts) EXPECT_GT(rms(at + 0.1, at + 1.0), 8.0) << "prompt at " << at;
    // Before the first prompt nothing sounds but the microphone's noise.
    EXPECT_LT(rms(0, prompts.front()), 1.5);

    // Voiced sound: the autocorrelation peaks at a speaking pitch.
    const std::size_t a = static_cast<std::size_t>((prompts.front() + 0.3) * kVoiceRate);
    double bestLag = 0, best = -1;
    for (int lag = kVoiceRate / 260; lag <= kVoiceRate / 90; ++lag) {
        double r = 0;
        for (std::size_t k = a; k < a + 2048; ++k) r += (inc.voice[k] - 128.0) * (inc.voice[k + lag] - 128.0);
        if (r > best) { best = r; bestLag = lag; }
    }
    EXPECT_GE(kVoiceRate / bestLag, 115.0);
    EXPECT_LE(kVoiceRate / bestLag, 225.0);
}

TEST(SyntheticIncident, SameSeedSameIncident) {
    Scenario s = typicalRescue(DeviceKind::Hxu, "12345678", someStart());
    const SyntheticIncident a = build(s), b = build(s);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.ecg, b.ecg);
    EXPECT_EQ(a.icg, b.icg);
    s.seed += 1;
    const SyntheticIncident c = build(s);
    EXPECT_NE(a.ecg, c.ecg);
    s.device = DeviceKind::Aed;
    s.withVoice = true;
    EXPECT_EQ(build(s).voice, build(s).voice);
}

} // namespace
} // namespace velyra::sim
