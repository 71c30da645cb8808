#include "download/PadIncidentSource.h"
#include "wxUtility/BoundedProgress.h"

#include "events/StartUpTime.h"

#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>

namespace velyra {
namespace {

constexpr int kSectorSize = 512;
constexpr int kSectorCount = PadDevice::kMemorySize / kSectorSize;

struct Codes {
    int year, second, serialFirst, serialLast, autostart, selfTestPassed, ecgSector;
};

bool findCodes(const EventCatalogue& catalogue, Codes& codes) {
    const struct { const char* mnemonic; int Codes::*code; } kWanted[] = {
        {"EV_START_UP_YEAR", &Codes::year},          {"EV_START_UP_SECOND", &Codes::second},
        {"EV_SN_1", &Codes::serialFirst},            {"EV_SN_8", &Codes::serialLast},
        {"EV_AUTOSTART", &Codes::autostart},         {"EV_BASIC_ST_PASSED", &Codes::selfTestPassed},
        {"EV_START_UP_ECG_SECTOR", &Codes::ecgSector}};
    for (const auto& w : kWanted) {
        const EventCodeEntry* entry = catalogue.findMnemonic(w.mnemonic);
        if (!entry) return false;
        codes.*w.code = entry->code();
    }
    return true;
}



} // namespace

PadIncidentSource::PadIncidentSource(const EventCatalogue& catalogue)
    : catalogue_(catalogue) {}

void PadIncidentSource::setLink(PadDevice* link) {
    link_ = link;
    fetchNeeded_ = true;
}

void PadIncidentSource::readSector(int sector) {
    readEventSector(image_.data() + static_cast<std::size_t>(sector) * kSectorSize, working_);
}

int PadIncidentSource::buildFromPad(ProgressReporter& progress) {
    if (!link_) return kNoLink;
    Codes code{};
    if (!findCodes(catalogue_, code)) {
        wxLogWarning("couldn't find required mnemonic in zeloptions");
        return kMissingMnemonic;
    }

    progress.open(_("Progress..."), _("Building event list"), kBuildRange, false);
    if (fetchNeeded_) {
        // Fetched aside, so a dump that breaks off leaves the last image whole.
        fetched_.resize(PadDevice::kMemorySize);
        if (link_->downloadMemory(fetched_.data(), progress)) {
            image_.swap(fetched_);
            fetchNeeded_ = false;
        } else {
            wxLogWarning("Failed download");
        }
    }
    // Until a fetch succeeds the sectors read as blank; the megabyte is taken
    // only once a ZUZ is there to read, not by every window that opens.
    if (image_.empty()) image_.assign(PadDevice::kMemorySize, 0);
    BoundedProgress bar(progress, kBuildRange, 100);  // the fetch had 0 to 100

    PadDevice::ClockMemory marks{};
    if (link_->readClockMemory(marks) != 100) {
        wxLogMessage("couldn't read RTC mem");
        progress.close();
        return kClockMemoryUnreadable;
    }
    const int ecgMark = readBe16(marks.data() + 2);
    const int eventMark = readBe16(marks.data() + 4);

    int n = eventMark + 1;
    const int step = 10 / n;
    if (n > kLastEventSector) {
        wxLogWarning("Event Sector out of range");
        n = kLastEventSector;
    }

    incidents_.clear();
    for (int s = 0; s <= n; ++s) {
        working_.clear();
        bar.advance(step);
        readSector(s);
        const int c = findCode(working_, code.year, 0, 4);
        if (c < 0) continue;

        incidents_.emplace_back(s, 0, -1);
        IncidentInfo* previous = incidents_.size() > 1 ? &incidents_[incidents_.size() - 2] : nullptr;
        IncidentInfo& info = incidents_.back();
        info.setFirstEventSector(image_.data() + static_cast<std::size_t>(s) * kSectorSize, kSectorSize);
        if (previous) previous->setEvtEnd(s - 1);

        if (working_[c + 6].code != code.second) {
            wxLogWarning("expected EV_START_UP_SECOND not found");
            continue;
        }
        info.setStartTime(startUpTimeOf(working_, c));

        if (working_[c + 7].code != code.autostart) {
            wxLogWarning("expected EV_AUTOSTART not found");
            continue;
        }
        const bool autostart = working_[c + 7].parameter != 0;
        info.setAutostart(autostart);

        const int m = findCode(working_, code.ecgSector, c + 7, 34);
        if (m < 0) {
            wxLogWarning("expected EV_START_UP_ECG_SECTOR not found");
            continue;
        }
        const int ecgStart = working_[m].parameter;
        info.setEcgSector(ecgStart);
        if (previous) previous->setEcgEnd(ecgStart > INT_MIN ? ecgStart - 1 : ecgStart); // any parameter, damaged too

        int o = findCode(working_, code.serialFirst, m, 39);
        if (o < 0 || autostart) {
            readSector(s + 1);
            o = findCode(working_, code.serialFirst, o >= 0 ? o : 39, 64);
            if (o < 0) {
                wxLogWarning("expected EV_SN_1 not found in first 65 events");
                continue;
            }
            if (working_[o + 7].code != code.serialLast) {
                wxLogWarning("expected EV_SN_8 not found");
                continue;
            }
            ++s;  // its second sector is read: the scan goes on after it
        }

        int32_t digits[8];
        for (int i = 0; i < 8; ++i) digits[i] = working_[o + i].parameter;
        info.setSerial(SerialFromEventParameters(digits, 8));

        if (autostart) {
            const int p = findCode(working_, code.selfTestPassed, o + 8, static_cast<int>(working_.size()));
            if (p >= 0) info.setSelfTestPassed(working_[p].parameter != 0);
            else wxLogWarning("expected EV_BASIC_ST_PASSED not found");
        }
    }

    if (!incidents_.empty()) {
        incidents_.back().setEcgEnd(std::min(ecgMark + kFirstEcgSector, kLastSector));
        incidents_.back().setEvtEnd(std::min(eventMark + 1, kLastEventSector));
    }
    progress.close();
    return 0;
}

int PadIncidentSource::readFromPad(int index, Incident& incident, ProgressReporter& progress) {
    if (!link_) return kNoLink;
    if (index < 0 || index >= static_cast<int>(incidents_.size())) return kBadIncident;
    const IncidentInfo& info = incidents_[index];
    const auto inImage = [](int first, int last) { return first >= 0 && first <= last && last < kSectorCount; };
    if (!inImage(info.evtSector(), info.evtEnd()) || !inImage(info.ecgSector(), info.ecgEnd())) return kBadIncident;

    const int eventSectors = info.evtEnd() - info.evtSector() + 1;
    const int ecgSectors = info.ecgEnd() - info.ecgSector() + 1;
    // One step per sector read, so the bar ends exactly full.
    progress.open(_("Progress..."), _("Retrieving data from ZUZ"), eventSectors + ecgSectors, false);
    int done = 0;

    incident.clear();
    incident.setStartTime(info.startTime());
    RawEventList& events = incident.rawEvents();
    for (int s = info.evtSector(); s <= info.evtEnd(); ++s) {
        readEventSector(image_.data() + static_cast<std::size_t>(s) * kSectorSize, events);
        progress.update(++done);
    }
    if (!info.hasIcg()) {
        wxLogError("ZUZ does not contain ICG!");
        progress.close();
        return kNoIcg;
    }
    wxLogMessage("Is an ICG incident");
    SampleBuffer& ecg = incident.ecg();
    SampleBuffer& icg = incident.icg();
    for (int s = info.ecgSector(); s <= info.ecgEnd(); ++s) {
        const uint8_t* sector = image_.data() + static_cast<std::size_t>(s) * kSectorSize;
        for (int k = 0; k < kSectorSize; k += 2) {
            ecg.push_back(sector[k]);
            icg.push_back(sector[k + 1]);
        }
        progress.update(++done);
    }
    progress.close();
    return 0;
}

} // namespace velyra
