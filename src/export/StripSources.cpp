#include "export/StripSources.h"

#include "analysis/CaseAnalysis.h"
#include "events/EcgDisplayCache.h"
#include "events/EventItem.h"
#include "events/Incident.h"
#include "export/EventText.h"

namespace velyra {

std::vector<StripEvent> stripEvents(const Incident& incident) {
    std::vector<StripEvent> events;
    for (const EventItem& event : incident.events())
        events.push_back({event.time() / kEcgSampleRate, eventLabelUtf8(event), event.style()});
    return events;
}

std::vector<std::pair<double, double>> startupTransients(const Incident& incident) {
    std::vector<std::pair<double, double>> spans;
    bool switchOn = false;
    for (const analysis::LoggedEvent& e : analysis::loggedEvents(incident)) {
        const bool on = e.mnemonic == "EV_POWER_ON";
        switchOn = switchOn || on;
        if (on || e.mnemonic == "EV_PADS_ON") spans.emplace_back(e.seconds, e.seconds + 1);
    }
    if (!switchOn) spans.insert(spans.begin(), {0.0, 1.0});
    return spans;
}

std::vector<float> rawMillivolts(const std::vector<uint8_t>& raw) {
    std::vector<float> mv(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) mv[i] = static_cast<float>((raw[i] - 128) / 43.0);
    return mv;
}

std::vector<float> rawUnits(const std::vector<uint8_t>& raw) { return std::vector<float>(raw.begin(), raw.end()); }

} // namespace velyra
