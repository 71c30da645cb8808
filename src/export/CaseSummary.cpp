/*
 * Reads an incident's raw event log once, in order, and fills a CaseSummary according to each
 * event's mnemonic. A "first" time keeps the earliest matching event. Each analysis starts
 * undecided, and the next verdict event fills in its outcome. Each shock takes the energy setting
 * seen most recently before it, or none.
 */
#include "export/CaseSummary.h"

#include "events/EcgDisplayCache.h"
#include "events/EventItem.h"
#include "events/Incident.h"
#include "export/ExportRecord.h"

namespace velyra {

// Divides in floating point, so fractions of a second are kept.
double sampleSeconds(int32_t samples) { return static_cast<double>(samples) / kEcgSampleRate; }

CaseSummary summariseCase(const ExportRecord& record) {
    CaseSummary summary;
    // Without an incident or raw events, every time stays −1 and both lists stay empty.
    if (!record.incident || !record.incident->hasRawEvents()) return summary;
    Incident& incident = *record.incident;

    std::string energy;
    // Every logged event counts here, listed or not: the list hides some
    // events (an analysis outcome, an energy setting) that the facts need.
    for (const RawEvent& raw : incident.rawEvents()) {
        const EventItem item = EventItem::decode(incident.catalogue(), raw);
        const std::string& m = item.mnemonic();
        auto first = [&](int32_t& slot) {
            if (slot < 0) slot = item.time();
        };
        // Only a still undecided latest analysis takes the outcome. A second verdict, or one
        // logged before any analysis, is ignored.
        auto settleAnalysis = [&](const char* outcome) {
            if (!summary.analyses.empty() && summary.analyses.back().outcome.empty())
                summary.analyses.back().outcome = outcome;
        };
        if (m == "EV_POWER_ON") {
            first(summary.switchOn);
        } else if (m == "EV_PADS_ON") {
            first(summary.padsOn);
        } else if (m == "EV_SYS_ANALYSE") {
            first(summary.firstAnalysis);
            summary.analyses.push_back({item.time(), ""});
        } else if (m == "EV_ALGO_CHANGE" && item.subMnemonic() == "AL_SHOCK") {
            settleAnalysis("shock advised");
        } else if (m == "EV_SYS_NO_SHOCK" || (m == "EV_ALGO_CHANGE" && item.subMnemonic() == "AL_NO_SHOCK")) {
            settleAnalysis("no shock advised");
        } else if (m == "EV_ANALYSIS_INTERRUPTED") {
            settleAnalysis("interrupted");
        } else if (m == "EV_SET_ENERGY_LEVEL") {
            // "ELEVEL_150J" gives "150J". A sub-mnemonic without the prefix clears the energy for
            // the shocks that follow.
            const std::string prefix = "ELEVEL_";
            energy = item.subMnemonic().compare(0, prefix.size(), prefix) == 0 ? item.subMnemonic().substr(prefix.size())
                                                                               : std::string();
        } else if (m == "EV_SYS_SHOCK") {
            first(summary.firstShock);
            // Shocks are numbered from 1 in log order.
            summary.shocks.push_back({static_cast<int>(summary.shocks.size()) + 1, item.time(), energy});
        }
    }
    return summary;
}

} // namespace velyra
