#pragma once

#include "events/RawEvent.h"

#include <wx/datetime.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velyra {
class EventCatalogue;
}

namespace velyra::sim {

struct SignalPlan;

// Synthetic incidents for the device emulators and the demo mode: the event
// log a device writes during one use, with the ECG, ICG and voice it records.

enum class DeviceKind { Zuz, Aed, Hxu };

enum class Rhythm { Sinus, VentricularFibrillation, VentricularTachycardia, Asystole, PulselessElectrical };

// The patient's rhythm from startSeconds until the next segment starts.
// rate: beats per minute of the organised rhythms (sinus, VT, PEA).
struct RhythmSegment {
    double startSeconds;
    Rhythm rhythm;
    int rate = 75;
};

enum class ActionKind {
    PadsOn, PadsOff,
    Analyse,                        // result kAnalysisSeconds later, from the rhythm at the action's time
    ShockAdvised, NoShockAdvised,   // an explicit result; replaces the pending automatic one
    Charge, Shock, Dump,
    CprStart, CprEnd,
    CheckPatient, Monitor, Manual,
    VoicePrompt, SetEnergy,
    PowerOff                        // ends the recording at its time
};

// What the user or the device does. Each action writes the records a device
// writes for it, including the prompts the device speaks in response
// (analysing, shock advised, charging, stand clear, shock delivered, begin and
// stop CPR, check patient, ...). Coaching prompts are VoicePrompt actions.
struct Action {
    Action(double at, ActionKind what, int v = 0, std::string promptMnemonic = {})
        : atSeconds(at), kind(what), value(v), prompt(std::move(promptMnemonic)) {}

    double atSeconds;
    ActionKind kind;
    // Joules for SetEnergy, Charge and Shock (0: the energy in force, else 150 J);
    // compressions per minute for CprStart (0: the device setting); pad
    // impedance in ohms for PadsOn (0: 85); the prompt's sub-code for a
    // VoicePrompt without a mnemonic.
    int value;
    // VoicePrompt: the prompt's mnemonic in the catalogue (SPK_...); preferred to value.
    std::string prompt;
};

// The settings a device logs at every start-up.
struct DeviceSettings {
    int language = 1;
    int volume = 3;               // 1 low .. 4 max
    bool metronome = true;
    int cprDurationSeconds = 120;
    int cprRate = 110;            // compressions per minute
    int batteryPercent = 87;
    int softwareMajor = 2;
    int softwareMinor = 4;
    int softwareBuild = 17;
};

// Automatic starts: 0x01 a daily self-test, 0x11 one with the extended
// (high-voltage) test. The value is EV_AUTOSTART's parameter and the high byte
// of the HXU incident table's start flags.
constexpr unsigned kAutostartDaily = 0x01;
constexpr unsigned kAutostartExtended = 0x11;

// Device timing the timeline follows.
constexpr double kAnalysisSeconds = 7.0;        // Analyse to its result
constexpr double kCprReactionSeconds = 2.0;     // CPR prompt to the first compression
constexpr double kBreathPauseSeconds = 5.0;     // compressions stop after "give two breaths"

// The impedance channel's scale: 194 ADC units per ohm, 8 bits around 128,
// so a swing of more than about 0.65 ohm from the level reaches a rail.
constexpr double kIcgUnitsPerOhm = 194.0;

// How the impedance shows the rescuer, for measuring a compression detector
// over the range real recordings hold. The defaults are the demo incidents'
// (small swings that never clip); recordedStyle() gives what out-of-hospital
// recordings measure.
struct IcgStyle {
    double compressionAmplitude = 24.0; // ADC units, the mean depth of a compression's swing
    double polarity = 1.0;              // -1: the whole impedance swing inverted (pads or device)
    double noise = 1.0;                 // scales the white noise (0.35 units at 1)
    double drift = 1.0;                 // scales the slow baseline drift (1.5 units at 1)
    double ventilationAmplitude = 14.0; // ADC units, a breath's rise
    double respirationAmplitude = 3.0;  // ADC units, the breathing of a perfusing patient
    double respirationHz = 0.22;
    bool respirationAlways = false;     // breathing (or an agonal / ventilator wave) whatever the rhythm
    bool padsOffAtRail = false;         // pads off reads as the upper rail, as open pads do; else 128
};

// The style of real recordings at the channel's scale: compressions of
// `compressionOhms` (0.5-5 ohm, so most clip), white noise of `noiseOhms`
// (0.03-0.1 ohm), breaths of 1 ohm, a respiration wave of 0.6 ohm at 0.3 Hz
// in every rhythm, a baseline wander of 0.1 ohm (standard deviation), pads
// off at the rail.
IcgStyle recordedStyle(double compressionOhms, double noiseOhms);

struct Scenario {
    Scenario() : Scenario(DeviceKind::Aed) {}
    // ICG and voice follow what the kind records: ZUZ and HXU record ICG, the AED voice.
    explicit Scenario(DeviceKind kind)
        : device(kind), withIcg(kind != DeviceKind::Aed), withVoice(kind == DeviceKind::Aed) {}

    DeviceKind device;
    std::string serial = "12345678";   // 8 digits
    wxDateTime start;                  // local start-up time
    bool autostart = false;            // automatic self-test start
    unsigned autostartFlags = kAutostartDaily;
    bool selfTestPassed = true;
    double durationSeconds = 120;
    bool padsOnAtStart = false;        // pads on from switch-on; else from the first PadsOn
    std::vector<RhythmSegment> rhythm; // none: asystole throughout
    std::vector<Action> actions;
    bool withIcg;
    bool withVoice;
    DeviceSettings settings;
    unsigned seed = 1;
    IcgStyle icg;
    // Ventilations every 6 s over running compressions (an advanced airway)
    // instead of pauses for two breaths.
    bool continuousVentilation = false;
};

// Indices in SyntheticIncident::events of the records whose parameters are
// sector numbers; -1 when not written.
struct SectorRecords {
    int ecgStart = -1;     // EV_START_UP_ECG_SECTOR
    int speechStart = -1;  // EV_START_UP_SPEECH_SECTOR
    int eventStart = -1;   // EV_START_UP_EVENT_SECTOR
    int ecgEnd = -1;       // EV_END_ECG_SECTOR
    int speechEnd = -1;    // EV_END_SPEECH_SECTOR
    int eventEnd = -1;     // EV_END_EVENT_SECTOR
};

// Sector numbers as the medium numbers them: ZUZ image sectors (ECG from 128),
// Data-Cell card blocks, HXU card sectors. Devices without voice keep 0.
struct SectorNumbers {
    uint32_t ecgStart = 0;
    uint32_t ecgEnd = 0;
    uint32_t speechStart = 0;
    uint32_t speechEnd = 0;
    uint32_t eventStart = 0;
    uint32_t eventEnd = 0;
};

struct SyntheticIncident {
    RawEventList events;            // the device's event log for this incident, in device order, times in ECG samples
    std::vector<uint8_t> ecg;       // unsigned 8-bit, 170.66 Hz, 43 units/mV around 128
    std::vector<uint8_t> icg;       // empty unless withIcg; sample for sample beside the ECG
    std::vector<uint8_t> voice;     // empty unless withVoice; unsigned 8-bit at 4096 Hz, 128 = silence
    double durationSeconds = 0;     // the recording's length (ends at a PowerOff action)
    uint16_t startFlags = 0;        // HXU incident-table start flags
    SectorRecords sectorRecords;    // sector bookkeeping written with placeholder 0
};

constexpr double kEcgRate = 170.66;
constexpr int kVoiceRate = 4096;
constexpr double kUnitsPerMillivolt = 43.0;

// Seconds from the start of the recording as an event time (ECG samples).
int32_t toSamples(double seconds);

// Fails (returns false, with a message) when the catalogue lacks a mnemonic the
// scenario needs, or the scenario is not one a device could record.
// plan, when given, receives what the signals follow (the truth a detector is measured against).
bool buildIncident(const EventCatalogue& catalogue, const Scenario& scenario, SyntheticIncident& out,
                   std::string* error = nullptr, SignalPlan* plan = nullptr);

// Only the packer knows where the incident lands on the medium: it fills the
// sector records once it has placed the event, ECG and voice sectors.
void setSectorParameters(SyntheticIncident& incident, const SectorNumbers& sectors);

// Ready-made scenarios for the demo mode and tests.
// Sinus, VF, analysis, shock 150 J, two minutes of CPR, analysis, shock 200 J,
// return of circulation, switch-off: about four minutes.
Scenario typicalRescue(DeviceKind device, const std::string& serial, const wxDateTime& start);
// An automatic self-test start: no patient, 16 s.
Scenario selfTestStart(DeviceKind device, const std::string& serial, const wxDateTime& start, bool passed);
// Asystole, no shock advised, two minutes of CPR, return of circulation.
Scenario noShockRescue(DeviceKind device, const std::string& serial, const wxDateTime& start);

} // namespace velyra::sim
