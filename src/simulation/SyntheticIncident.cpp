#include "simulation/SyntheticIncident.h"

#include "events/EventCatalogue.h"
#include "events/EventItem.h"
#include "simulation/EcgSynth.h"
#include "simulation/IcgSynth.h"
#include "simulation/ScenarioTimeline.h"
#include "simulation/VoiceSynth.h"

#include <cmath>

namespace velyra::sim {
namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

const EventCodeEntry* findSubCodeByMnemonic(const EventCatalogue& catalogue, const std::string& table,
                                            const std::string& mnemonic) {
    for (const EventCodeEntry& e : catalogue.entries())
        if (!e.isEvent() && e.tableName() == table && e.mnemonic() == mnemonic) return &e;
    return nullptr;
}

const EventCodeEntry* findEventByMnemonic(const EventCatalogue& catalogue, const std::string& mnemonic) {
    for (const EventCodeEntry& e : catalogue.entries())
        if (e.isEvent() && e.mnemonic() == mnemonic) return &e;
    return nullptr;
}

bool resolve(const EventCatalogue& catalogue, const LogRecord& record, RawEvent& raw, std::string* error) {
    const EventCodeEntry* event = findEventByMnemonic(catalogue, record.mnemonic);
    if (!event) return fail(error, "the catalogue lacks " + record.mnemonic);
    raw.code = event->code();
    raw.time = toSamples(record.seconds);
    raw.parameter = record.parameter;
    const bool table = event->paramKind() == EventCodeEntry::ParamKind::Table;
    if (!record.subCode.empty()) {
        const EventCodeEntry* sub = table ? findSubCodeByMnemonic(catalogue, event->tableName(), record.subCode) : nullptr;
        if (!sub) return fail(error, "the catalogue lacks " + record.subCode + " for " + record.mnemonic);
        raw.parameter = sub->code();
    } else if (table && event->tableName() != kTimeOfDayTable &&
               !catalogue.findSubCode(event->tableName(), record.parameter)) {
        return fail(error, "the catalogue has no sub-code " + std::to_string(record.parameter) + " for " + record.mnemonic);
    }
    return true;
}

std::vector<SpokenPrompt> spokenPrompts(const EventCatalogue& catalogue, const SignalPlan& plan) {
    const EventCodeEntry* play = findEventByMnemonic(catalogue, "EV_SPK_PLAY");
    std::vector<SpokenPrompt> spoken;
    if (!play) return spoken;
    for (const PromptPlay& p : plan.prompts) {
        const EventCodeEntry* sub = p.mnemonic.empty() ? catalogue.findSubCode(play->tableName(), p.code)
                                                       : findSubCodeByMnemonic(catalogue, play->tableName(), p.mnemonic);
        spoken.push_back({p.at, sub ? sub->text() : p.mnemonic, sub ? sub->mnemonic() : p.mnemonic});
    }
    return spoken;
}

SectorRecords findSectorRecords(const LogRecords& records) {
    SectorRecords s;
    struct Slot { const char* mnemonic; int SectorRecords::*index; };
    static const Slot kSlots[] = {
        {"EV_START_UP_ECG_SECTOR", &SectorRecords::ecgStart}, {"EV_START_UP_SPEECH_SECTOR", &SectorRecords::speechStart},
        {"EV_START_UP_EVENT_SECTOR", &SectorRecords::eventStart}, {"EV_END_ECG_SECTOR", &SectorRecords::ecgEnd},
        {"EV_END_SPEECH_SECTOR", &SectorRecords::speechEnd}, {"EV_END_EVENT_SECTOR", &SectorRecords::eventEnd}};
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        for (const Slot& slot : kSlots)
            if (records[i].mnemonic == slot.mnemonic && s.*slot.index < 0) s.*slot.index = i;
    return s;
}

} // namespace

int32_t toSamples(double seconds) {
    return static_cast<int32_t>(std::lround(seconds * kEcgRate));
}

bool buildIncident(const EventCatalogue& catalogue, const Scenario& scenario, SyntheticIncident& out,
                   std::string* error, SignalPlan* planOut) {
    LogRecords records;
    SignalPlan plan;
    if (!playScenario(scenario, records, plan, error)) return false;

    SyntheticIncident built;
    built.events.reserve(records.size());
    for (const LogRecord& record : records) {
        RawEvent raw;
        if (!resolve(catalogue, record, raw, error)) return false;
        built.events.push_back(raw);
    }
    built.sectorRecords = findSectorRecords(records);
    built.durationSeconds = plan.durationSeconds;
    built.startFlags = scenario.autostart ? static_cast<uint16_t>((scenario.autostartFlags & 0xFF) << 8) : 0;
    built.ecg = synthesiseEcg(plan, scenario.seed);
    if (scenario.withIcg) built.icg = synthesiseIcg(plan, scenario.seed);
    if (scenario.withVoice) built.voice = synthesiseVoice(plan, spokenPrompts(catalogue, plan), scenario.seed);
    out = std::move(built);
    if (planOut) *planOut = std::move(plan);
    return true;
}

void setSectorParameters(SyntheticIncident& incident, const SectorNumbers& sectors) {
    const auto set = [&](int index, uint32_t value) {
        if (index >= 0 && index < static_cast<int>(incident.events.size()))
            incident.events[index].parameter = static_cast<int32_t>(value);
    };
    const SectorRecords& r = incident.sectorRecords;
    set(r.ecgStart, sectors.ecgStart);
    set(r.ecgEnd, sectors.ecgEnd);
    set(r.speechStart, sectors.speechStart);
    set(r.speechEnd, sectors.speechEnd);
    set(r.eventStart, sectors.eventStart);
    set(r.eventEnd, sectors.eventEnd);
}

} // namespace velyra::sim
