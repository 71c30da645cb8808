#include "simulation/DeviceRecords.h"

#include <algorithm>
#include <cmath>

namespace velyra::sim {
namespace {

void add(LogRecords& records, double seconds, const char* mnemonic, int32_t parameter = 0) {
    records.push_back({seconds, mnemonic, parameter, {}});
}

void addSub(LogRecords& records, double seconds, const char* mnemonic, const char* subCode) {
    records.push_back({seconds, mnemonic, 0, subCode});
}

// The tim13 layout: hours, minutes, seconds in the upper three bytes.
int32_t timeOfDay(const wxDateTime& t) {
    return static_cast<int32_t>((static_cast<uint32_t>(t.GetHour()) << 24) |
                                (static_cast<uint32_t>(t.GetMinute()) << 16) |
                                (static_cast<uint32_t>(t.GetSecond()) << 8));
}

// wxDateTime counts from Sunday = 0; the device from Monday = 1.
int isoWeekDay(const wxDateTime& t) {
    return (static_cast<int>(t.GetWeekDay()) + 6) % 7 + 1;
}

void appendFault(double seconds, LogRecords& records, SignalPlan& plan) {
    addSub(records, seconds, "EV_DEVICE_ERROR", "ERR_ECG_AMPLIFIER");
    add(records, seconds, "EV_SERVICE_REQUIRED");
    appendPrompt(seconds, "SPK_SERVICE_DEVICE", records, plan);
}

} // namespace

void appendPrompt(double seconds, const std::string& mnemonic, LogRecords& records, SignalPlan& plan) {
    records.push_back({seconds, "EV_SPK_PLAY", 0, mnemonic});
    plan.prompts.push_back({seconds, mnemonic});
}

void appendStartUp(const Scenario& s, LogRecords& records, SignalPlan& plan) {
    const wxDateTime& t = s.start;
    const DeviceSettings& set = s.settings;
    add(records, 0, "EV_POWER_ON");
    add(records, 0, "EV_START_UP_YEAR", t.GetYear() - 2000);
    add(records, 0, "EV_START_UP_MONTH", static_cast<int>(t.GetMonth()) + 1);
    add(records, 0, "EV_START_UP_DAY", t.GetDay());
    add(records, 0, "EV_START_UP_WEEKDAY", isoWeekDay(t));
    add(records, 0, "EV_START_UP_HOUR", t.GetHour());
    add(records, 0, "EV_START_UP_MINUTE", t.GetMinute());
    add(records, 0, "EV_START_UP_SECOND", t.GetSecond());
    add(records, 0, "EV_AUTOSTART", s.autostart ? static_cast<int32_t>(s.autostartFlags) : 0);
    // Sector numbers are the packer's to fill in (setSectorParameters).
    add(records, 0, "EV_START_UP_ECG_SECTOR");
    add(records, 0, "EV_START_UP_SPEECH_SECTOR");
    add(records, 0, "EV_START_UP_EVENT_SECTOR");
    static const char* const kSerial[] = {"EV_SN_1", "EV_SN_2", "EV_SN_3", "EV_SN_4",
                                          "EV_SN_5", "EV_SN_6", "EV_SN_7", "EV_SN_8"};
    for (int i = 0; i < 8; ++i) add(records, 0, kSerial[i], s.serial[i] - '0');
    add(records, 0, "EV_SW_VERSION_MAJOR", set.softwareMajor);
    add(records, 0, "EV_SW_VERSION_MINOR", set.softwareMinor);
    add(records, 0, "EV_SW_VERSION_BUILD", set.softwareBuild);
    add(records, 0, "EV_BASIC_ST_PASSED", s.selfTestPassed ? 1 : 0);
    add(records, 0, "EV_START_UP_LANGUAGE", set.language);
    add(records, 0, "EV_START_UP_VOLUME", set.volume);
    add(records, 0, "EV_START_UP_METRONOME", set.metronome ? 1 : 0);
    add(records, 0, "EV_START_UP_CPR_DURATION", set.cprDurationSeconds);
    add(records, 0, "EV_START_UP_CPR_RATE", set.cprRate);
    add(records, 0, "EV_START_UP_BATTERY", set.batteryPercent);
    add(records, 0, "EV_RTC_TIME", timeOfDay(t));
    if (s.withVoice) add(records, 0, "EV_VOICE_REC_START");

    // A user start reports its faults at once; a self-test start at its end.
    if (s.autostart) return;
    if (!s.selfTestPassed) appendFault(1.0, records, plan);
    if (set.batteryPercent < 20) {
        add(records, 1.5, "EV_LOW_BATTERY");
        appendPrompt(1.5, "SPK_LOW_BATTERY", records, plan);
    }
}

void appendSelfTest(const Scenario& s, LogRecords& records, SignalPlan& plan) {
    addSub(records, 0.2, "EV_SYS_MODE", "MODE_SELF_TEST");
    add(records, 0.3, "EV_SELF_TEST_START");
    // Battery and temperature under the test load, once a second.
    constexpr int kSteps = 12;
    for (int k = 1; k <= kSteps; ++k) {
        const double sag = k >= 6 && k <= 10 ? 900 : 150;  // the extended test's charge loads the battery
        add(records, k, "EV_BATTERY_VOLTAGE", static_cast<int32_t>(12600 - sag - 8 * k));
        add(records, k, "EV_TEMPERATURE", 21 + (k > 8 ? 1 : 0));
    }
    add(records, 12.5, "EV_BATTERY_CAPACITY", s.settings.batteryPercent);
    add(records, 12.5, "EV_ECG_TEST_PASSED", s.selfTestPassed ? 1 : 0);
    if (s.autostartFlags == kAutostartExtended) {
        constexpr double kCharge = 6.0, kDone = 10.0;
        add(records, kCharge, "EV_SYS_CHARGE");
        add(records, kDone, "EV_SYS_CHARGE_DONE");
        add(records, kDone, "EV_CHARGE_TIME", static_cast<int32_t>((kDone - kCharge) * 1000));
        add(records, kDone, "EV_CHARGE_VOLTAGE", 1400);
        add(records, kDone + 0.5, "EV_SYS_DUMP");
        add(records, kDone + 0.5, "EV_HV_TEST_PASSED", 1);
        add(records, 12.5, "EV_EXT_ST_PASSED", s.selfTestPassed ? 1 : 0);
        plan.charges.push_back({kCharge, kDone});
    }
    constexpr double kVerdict = 13.0;
    if (!s.selfTestPassed) {
        appendFault(kVerdict, records, plan);
    } else if (s.settings.batteryPercent < 20) {
        add(records, kVerdict, "EV_LOW_BATTERY");
        appendPrompt(kVerdict, "SPK_LOW_BATTERY", records, plan);
    } else {
        // The HXU lister takes this prompt as the verdict "passed".
        appendPrompt(kVerdict, "SPK_QRS_FOUND", records, plan);
    }
}

void appendSwitchOff(const Scenario& s, double end, LogRecords& records, SignalPlan& plan) {
    if (!s.autostart) appendPrompt(std::max(0.0, end - 2.0), "SPK_SWITCHING_OFF", records, plan);
    if (s.withVoice) add(records, end, "EV_VOICE_REC_STOP");
    add(records, end, "EV_END_ECG_SECTOR");
    add(records, end, "EV_END_SPEECH_SECTOR");
    add(records, end, "EV_END_EVENT_SECTOR");
    add(records, end, "EV_POWER_OFF");
}

} // namespace velyra::sim
