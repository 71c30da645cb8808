#include "simulation/SyntheticIncident.h"

#include "simulation/ScenarioTimeline.h"

namespace velyra::sim {
namespace {

Scenario base(DeviceKind device, const std::string& serial, const wxDateTime& start) {
    Scenario s(device);
    s.serial = serial;
    s.start = start;
    // Incidents of one demo device should not all look alike.
    unsigned seed = 17;
    for (char c : serial) seed = seed * 31 + static_cast<unsigned char>(c);
    if (start.IsValid()) seed ^= static_cast<unsigned>(start.GetTicks());
    s.seed = seed;
    return s;
}

void act(Scenario& s, double at, ActionKind kind, int value = 0) {
    s.actions.push_back({at, kind, value});
}

void say(Scenario& s, double at, const char* prompt) {
    s.actions.push_back({at, ActionKind::VoicePrompt, 0, prompt});
}

// What the device says from switch-on until the pads are on.
void openingPrompts(Scenario& s, double padsOn) {
    say(s, 0.8, "SPK_CALL_EMERGENCY");
    say(s, 4.0, "SPK_REMOVE_CLOTHING");
    say(s, 7.5, "SPK_ATTACH_PADS");
    act(s, padsOn, ActionKind::PadsOn);
    say(s, padsOn + 0.5, "SPK_PRESS_PADS");
}

// A CPR period with the device's coaching: thirty compressions, a pause for
// two breaths, again, until the period ends.
void cprPeriod(Scenario& s, double start, double seconds) {
    const double end = start + seconds;
    const double thirty = 30 * 60.0 / s.settings.cprRate;
    act(s, start, ActionKind::CprStart);
    say(s, start + 2.0, "SPK_PUSH_HARD_FAST");
    say(s, start + 4.5, "SPK_FOLLOW_BEAT");
    double cycle = start + kCprReactionSeconds;
    for (int n = 0;; ++n) {
        const double breaths = cycle + thirty - 0.5;
        if (breaths + 0.5 + kBreathPauseSeconds > end - 3.0) break;
        say(s, breaths, "SPK_GIVE_BREATHS");
        cycle = breaths + 0.5 + kBreathPauseSeconds;
        say(s, cycle, n % 2 ? "SPK_GOOD_COMPRESSIONS" : "SPK_CONTINUE_CPR");
    }
    act(s, end, ActionKind::CprEnd);
}

// Analysis to shock: advised, charged to the energy, delivered; returns the shock's time.
double shockSequence(Scenario& s, double analyse, int joules) {
    act(s, analyse, ActionKind::Analyse);
    const double charge = analyse + kAnalysisSeconds + 1.5;
    act(s, charge, ActionKind::SetEnergy, joules);
    act(s, charge, ActionKind::Charge);
    const double shock = charge + chargeSeconds(joules) + 3.5;
    act(s, shock, ActionKind::Shock, joules);
    return shock;
}

// No shock advised for a patient with circulation: check, keep watching.
void aftercare(Scenario& s, double analyse) {
    act(s, analyse, ActionKind::Analyse);
    const double checked = analyse + kAnalysisSeconds + 2.5;
    act(s, checked, ActionKind::CheckPatient);
    say(s, checked + 2.5, "SPK_CHECK_BREATHING");
    say(s, checked + 5.5, "SPK_KEEP_PADS_ON");
    act(s, checked + 9.0, ActionKind::Monitor);
}

} // namespace

Scenario typicalRescue(DeviceKind device, const std::string& serial, const wxDateTime& start) {
    Scenario s = base(device, serial, start);
    s.durationSeconds = 250;
    openingPrompts(s, 12.0);
    const double firstShock = shockSequence(s, 24.0, 150);
    cprPeriod(s, firstShock + 2.5, 120);
    const double secondShock = shockSequence(s, firstShock + 124.0, 200);
    cprPeriod(s, secondShock + 2.5, 30);
    aftercare(s, secondShock + 34.0);
    act(s, s.durationSeconds, ActionKind::PowerOff);
    s.rhythm = {{0.0, Rhythm::Sinus, 92},
                {21.0, Rhythm::VentricularFibrillation},
                {secondShock, Rhythm::Asystole},           // the heart is stunned for a moment
                {secondShock + 3.0, Rhythm::Sinus, 64},
                {secondShock + 30.0, Rhythm::Sinus, 78}};
    return s;
}

Scenario selfTestStart(DeviceKind device, const std::string& serial, const wxDateTime& start, bool passed) {
    Scenario s = base(device, serial, start);
    s.autostart = true;
    s.autostartFlags = kAutostartDaily;
    s.selfTestPassed = passed;
    s.durationSeconds = 16;
    act(s, s.durationSeconds, ActionKind::PowerOff);
    return s;
}

Scenario noShockRescue(DeviceKind device, const std::string& serial, const wxDateTime& start) {
    Scenario s = base(device, serial, start);
    s.durationSeconds = 190;
    openingPrompts(s, 11.5);
    act(s, 15.0, ActionKind::Analyse);
    cprPeriod(s, 15.0 + kAnalysisSeconds + 2.0, 120);
    aftercare(s, 145.5);
    act(s, s.durationSeconds, ActionKind::PowerOff);
    s.rhythm = {{0.0, Rhythm::Asystole},
                {95.0, Rhythm::PulselessElectrical, 36},
                {132.0, Rhythm::Sinus, 56},
                {165.0, Rhythm::Sinus, 70}};
    return s;
}

IcgStyle recordedStyle(double compressionOhms, double noiseOhms) {
    IcgStyle style;
    style.compressionAmplitude = compressionOhms * kIcgUnitsPerOhm;
    style.noise = noiseOhms * kIcgUnitsPerOhm / 0.35;
    style.drift = 0.1 * kIcgUnitsPerOhm / 1.5;
    style.ventilationAmplitude = 1.0 * kIcgUnitsPerOhm;
    style.respirationAmplitude = 0.3 * kIcgUnitsPerOhm;  // 0.6 ohm peak to peak
    style.respirationHz = 0.3;
    style.respirationAlways = true;
    style.padsOffAtRail = true;
    return style;
}

} // namespace velyra::sim
