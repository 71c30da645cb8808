#include "simulation/ScenarioTimeline.h"

#include "simulation/DeviceRecords.h"
#include "simulation/SynthRandom.h"

#include <algorithm>
#include <cmath>

namespace velyra::sim {
namespace {

constexpr int kDefaultEnergy = 150;
constexpr int kDefaultPadImpedance = 85;
constexpr double kSelfTestSeconds = 14.0;
constexpr double kCprRateReportSeconds = 30.0;

void add(LogRecords& records, double seconds, const char* mnemonic, int32_t parameter = 0) {
    records.push_back({seconds, mnemonic, parameter, {}});
}

void addSub(LogRecords& records, double seconds, const char* mnemonic, std::string subCode) {
    records.push_back({seconds, mnemonic, 0, std::move(subCode)});
}

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string energyCode(int joules) {
    return "ELEVEL_" + std::to_string(joules) + "J";
}

bool shockable(const RhythmSegment& r) {
    return r.rhythm == Rhythm::VentricularFibrillation ||
           (r.rhythm == Rhythm::VentricularTachycardia && r.rate >= 150);
}

const char* noShockCode(const RhythmSegment& r) {
    return r.rhythm == Rhythm::Asystole ? "AL_ASYSTOLE" : "AL_NO_SHOCK";
}

struct CprPeriod {
    double start;  // the CPR prompt
    double end;
    int rate;
};

// Plays the actions in time order, keeping what the device remembers between them.
class ActionPlayer {
public:
    ActionPlayer(const Scenario& s, LogRecords& records, SignalPlan& plan, double end)
        : s_(s), records_(records), plan_(plan), end_(end) {}

    void play(const std::vector<Action>& actions) {
        for (const Action& a : actions) playOne(a, actions);
        if (padsOnSince_ >= 0) plan_.padsOn.push_back({padsOnSince_, end_});
        if (cprSince_ >= 0) cpr_.push_back({cprSince_, end_, cprRate_});
        scheduleCompressions();
    }

private:
    void playOne(const Action& a, const std::vector<Action>& all) {
        const double t = a.atSeconds;
        switch (a.kind) {
        case ActionKind::PadsOn:
            padImpedance_ = a.value > 0 ? a.value : kDefaultPadImpedance;
            add(records_, t, "EV_PADS_ON");
            addSub(records_, t, "EV_PADS_TYPE", "PADS_ADULT");
            add(records_, t, "EV_PADS_IMPEDANCE", padImpedance_);
            if (padsOnSince_ < 0) padsOnSince_ = t;
            break;
        case ActionKind::PadsOff:
            add(records_, t, "EV_PADS_OFF");
            appendPrompt(t + 0.5, "SPK_CHECK_PADS", records_, plan_);
            if (padsOnSince_ >= 0) plan_.padsOn.push_back({padsOnSince_, t});
            padsOnSince_ = -1;
            break;
        case ActionKind::Analyse: {
            add(records_, t, "EV_SYS_ANALYSE");
            addSub(records_, t, "EV_ALGO_CHANGE", "AL_ANALYSING");
            appendPrompt(t, "SPK_DONT_TOUCH_ANALYSING", records_, plan_);
            const double done = t + kAnalysisSeconds;
            if (done > end_ || explicitResultWithin(all, t, done)) break;
            const RhythmSegment r = plan_.rhythmAt(t);
            if (shockable(r)) shockAdvised(done);
            else noShockAdvised(done, r);
            break;
        }
        case ActionKind::ShockAdvised:
            shockAdvised(t);
            break;
        case ActionKind::NoShockAdvised:
            noShockAdvised(t, plan_.rhythmAt(t));
            break;
        case ActionKind::Charge: {
            const int joules = useEnergy(t, a.value);
            const double done = t + chargeSeconds(joules);
            add(records_, t, "EV_SYS_CHARGE");
            appendPrompt(t, "SPK_CHARGING", records_, plan_);
            plan_.charges.push_back({t, std::min(done, end_)});
            if (done > end_) break;
            add(records_, done, "EV_SYS_CHARGE_DONE");
            add(records_, done, "EV_CHARGE_TIME", static_cast<int32_t>(std::lround((done - t) * 1000)));
            add(records_, done, "EV_CHARGE_VOLTAGE", chargeVolts(joules));
            appendPrompt(done, "SPK_STAND_CLEAR", records_, plan_);
            if (done + 1.5 <= end_) appendPrompt(done + 1.5, "SPK_PRESS_SHOCK", records_, plan_);
            break;
        }
        case ActionKind::Shock: {
            const int joules = useEnergy(t, a.value);
            const int volts = chargeVolts(joules);
            add(records_, t, "EV_SYS_SHOCK_BUTTON");
            add(records_, t, "EV_SYS_SHOCK");
            add(records_, t, "EV_SHOCK_ENERGY", joules);
            add(records_, t, "EV_SHOCK_IMPEDANCE", padImpedance_);
            add(records_, t, "EV_SHOCK_PEAK_CURRENT", volts * 10 / padImpedance_);
            add(records_, t, "EV_SHOCK_DURATION", 9000 + 40 * padImpedance_);
            plan_.shocks.push_back(t);
            if (t + 0.6 <= end_) appendPrompt(t + 0.6, "SPK_SHOCK_DELIVERED", records_, plan_);
            break;
        }
        case ActionKind::Dump:
            add(records_, t, "EV_SYS_DUMP");
            appendPrompt(t, "SPK_SHOCK_CANCELLED", records_, plan_);
            break;
        case ActionKind::CprStart:
            cprRate_ = a.value > 0 ? a.value : s_.settings.cprRate;
            add(records_, t, "EV_SYS_CPR");
            if (s_.settings.metronome) add(records_, t, "EV_METRONOME_ON");
            appendPrompt(t, "SPK_BEGIN_CPR", records_, plan_);
            if (cprSince_ < 0) cprSince_ = t;
            break;
        case ActionKind::CprEnd:
            if (s_.settings.metronome) add(records_, t, "EV_METRONOME_OFF");
            add(records_, t, "EV_SYS_CPR_END");
            appendPrompt(t, "SPK_STOP_CPR", records_, plan_);
            if (cprSince_ >= 0) cpr_.push_back({cprSince_, t, cprRate_});
            cprSince_ = -1;
            break;
        case ActionKind::CheckPatient:
            add(records_, t, "EV_SYS_CHKPAT");
            appendPrompt(t, "SPK_CHECK_PATIENT", records_, plan_);
            break;
        case ActionKind::Monitor:
            add(records_, t, "EV_SYS_MONITOR");
            appendPrompt(t, "SPK_MONITOR_MODE", records_, plan_);
            break;
        case ActionKind::Manual:
            add(records_, t, "EV_SYS_MANUAL");
            appendPrompt(t, "SPK_MANUAL_MODE", records_, plan_);
            break;
        case ActionKind::VoicePrompt:
            if (!a.prompt.empty()) {
                appendPrompt(t, a.prompt, records_, plan_);
            } else {
                add(records_, t, "EV_SPK_PLAY", a.value);
                plan_.prompts.push_back({t, {}, a.value});
            }
            break;
        case ActionKind::SetEnergy:
            useEnergy(t, a.value);
            break;
        case ActionKind::PowerOff:
            break;  // the switch-off records close the log
        }
    }

    static bool explicitResultWithin(const std::vector<Action>& all, double from, double to) {
        return std::any_of(all.begin(), all.end(), [&](const Action& a) {
            return (a.kind == ActionKind::ShockAdvised || a.kind == ActionKind::NoShockAdvised) &&
                   a.atSeconds > from && a.atSeconds <= to;
        });
    }

    void shockAdvised(double t) {
        addSub(records_, t, "EV_ALGO_CHANGE", "AL_SHOCK");
        add(records_, t, "EV_SYS_ANALYSE_END");
        appendPrompt(t, "SPK_SHOCK_ADVISED", records_, plan_);
    }

    void noShockAdvised(double t, const RhythmSegment& r) {
        addSub(records_, t, "EV_ALGO_CHANGE", noShockCode(r));
        add(records_, t, "EV_SYS_NO_SHOCK");
        add(records_, t, "EV_SYS_ANALYSE_END");
        appendPrompt(t, "SPK_NO_SHOCK_ADVISED", records_, plan_);
    }

    // The energy in force for a charge or shock; a change is logged before
    // the event that uses it, so the shock's label names the right energy.
    int useEnergy(double t, int requested) {
        const int joules = requested > 0 ? requested : (energy_ > 0 ? energy_ : kDefaultEnergy);
        if (joules != energy_) addSub(records_, t, "EV_SET_ENERGY_LEVEL", energyCode(joules));
        energy_ = joules;
        return joules;
    }

    // Compressions run from a moment after the CPR prompt to the CPR end, and
    // stop for the two breaths each "give two breaths" prompt asks for.
    void scheduleCompressions() {
        SynthRandom random(s_.seed, 11);
        for (const CprPeriod& p : cpr_) {
            std::vector<TimeSpan> pauses;
            for (const PromptPlay& pr : plan_.prompts) {
                if (pr.mnemonic != "SPK_GIVE_BREATHS" || pr.at < p.start || pr.at >= p.end) continue;
                pauses.push_back({pr.at + 0.5, pr.at + 0.5 + kBreathPauseSeconds});
                plan_.ventilations.push_back({pr.at + 1.5, std::min(pr.at + 2.7, p.end)});
                plan_.ventilations.push_back({pr.at + 3.2, std::min(pr.at + 4.4, p.end)});
            }
            if (s_.continuousVentilation)
                for (double v = p.start + kCprReactionSeconds + 3.0; v + 1.0 < p.end; v += 6.0)
                    plan_.ventilations.push_back({v, v + 1.0});
            const double period = 60.0 / p.rate;
            double t = p.start + kCprReactionSeconds;
            double nextReport = t;
            bool first = true;
            while (t < p.end) {
                const auto pause = std::find_if(pauses.begin(), pauses.end(),
                                                [t](const TimeSpan& s) { return s.contains(t); });
                if (pause != pauses.end()) { t = pause->end; continue; }
                const double dt = period * (1.0 + 0.025 * random.normal());
                plan_.compressions.push_back({t, dt});
                if (first) add(records_, t, "EV_CPR_DETECTED");
                first = false;
                if (t >= nextReport) {
                    add(records_, t, "EV_CPR_RATE", static_cast<int32_t>(std::lround(p.rate + 3 * random.normal())));
                    nextReport += kCprRateReportSeconds;
                }
                t += dt;
            }
        }
        std::sort(plan_.ventilations.begin(), plan_.ventilations.end(),
                  [](const TimeSpan& a, const TimeSpan& b) { return a.begin < b.begin; });
    }

    const Scenario& s_;
    LogRecords& records_;
    SignalPlan& plan_;
    double end_;
    int energy_ = 0;
    int padImpedance_ = kDefaultPadImpedance;
    int cprRate_ = 110;
    double padsOnSince_ = -1;
    double cprSince_ = -1;
    std::vector<CprPeriod> cpr_;
};

bool validate(const Scenario& s, double end, std::string* error) {
    if (s.serial.size() != 8 || !std::all_of(s.serial.begin(), s.serial.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fail(error, "serial \"" + s.serial + "\" is not 8 decimal digits");
    if (!s.start.IsValid()) return fail(error, "no start-up time");
    if (!(s.durationSeconds > 0)) return fail(error, "the recording has no length");
    if (s.autostart && end < kSelfTestSeconds)
        return fail(error, "an automatic start records at least " + std::to_string(int(kSelfTestSeconds)) + " s");
    for (const Action& a : s.actions)
        if (a.atSeconds < 0 || a.atSeconds > end)
            return fail(error, "an action at " + std::to_string(a.atSeconds) + " s lies outside the recording");
    return true;
}

} // namespace

double chargeSeconds(int joules) {
    return 3.0 + joules / 50.0;
}

// The capacitor (100 uF) holds the energy at this voltage.
int chargeVolts(int joules) {
    return static_cast<int>(std::lround(std::sqrt(2.0 * joules / 100e-6)));
}

bool playScenario(const Scenario& s, LogRecords& records, SignalPlan& plan, std::string* error) {
    std::vector<Action> actions = s.actions;
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.atSeconds < b.atSeconds; });
    double end = s.durationSeconds;
    for (const Action& a : actions)
        if (a.kind == ActionKind::PowerOff) { end = std::min(end, a.atSeconds); break; }
    if (!validate(s, end, error)) return false;

    records.clear();
    plan = SignalPlan();
    plan.durationSeconds = end;
    plan.metronome = s.settings.metronome;
    plan.icgStyle = s.icg;
    plan.rhythm = s.rhythm;
    std::stable_sort(plan.rhythm.begin(), plan.rhythm.end(),
                     [](const RhythmSegment& a, const RhythmSegment& b) { return a.startSeconds < b.startSeconds; });

    appendStartUp(s, records, plan);
    if (s.autostart) appendSelfTest(s, records, plan);
    ActionPlayer player(s, records, plan, end);
    if (s.padsOnAtStart) actions.insert(actions.begin(), Action{0.0, ActionKind::PadsOn});
    player.play(actions);
    appendSwitchOff(s, end, records, plan);

    // Device order is time order; records of one moment keep the order written.
    std::stable_sort(records.begin(), records.end(),
                     [](const LogRecord& a, const LogRecord& b) { return a.seconds < b.seconds; });
    std::sort(plan.prompts.begin(), plan.prompts.end(),
              [](const PromptPlay& a, const PromptPlay& b) { return a.at < b.at; });
    return true;
}

} // namespace velyra::sim
