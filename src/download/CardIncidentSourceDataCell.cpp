// The Data-Cell half of CardIncidentSource: the AED's card read block by
// block through the Data-Cell link.
#include "download/CardIncidentSource.h"
#include "wxUtility/BoundedProgress.h"

#include "events/StartUpTime.h"

#include "download/DataCellDevice.h"
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "wxUtility/BigEndian.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace velyra {
namespace {

constexpr long kTableTop = 62719;
constexpr int kSectorSize = DataCellDevice::kBlockSize;
constexpr int kFirstEntry = 8, kEntrySize = 6, kEntriesPerSector = 84;
// The table lies above everything else; below this it cannot reach.
constexpr long kTableFloor = 4;
constexpr int kEcgFillMark = 50, kEventFillMark = 52, kVoiceFillMark = 54;

// A progress dialog open for the length of one operation.
class Progress : public BoundedProgress {
public:
    Progress(ProgressReporter& progress, const wxString& title, const wxString& message, int range, bool cancellable)
        : BoundedProgress(progress, range), reporter_(progress) {
        reporter_.open(title, message, range, cancellable);
    }
    ~Progress() { reporter_.close(); }

private:
    ProgressReporter& reporter_;
};


} // namespace

struct CardIncidentSource::CellBuild {
    CellBuild(ProgressReporter& reporter)
        : progress(reporter, _("Progress..."), _("Building event list"), kBuildRange, false) {}
    Progress progress;
    int year = 0, second = 0, serialFirst = 0, serialLast = 0, autostart = 0, basicPassed = 0;
    std::size_t firstNew = 0;
    bool incremental = false;
};

int CardIncidentSource::isSameDataCell() {
    if (incidents_.empty() || !listFromDataCell_ || !device_) return 0;
    RawEventList fresh;
    const long first = incidents_.back().evtSector();
    for (long s = first; s <= first + (twoSectors_ ? 1 : 0); ++s) {
        if (!device_->readBlock(static_cast<unsigned>(s), sector_.data())) return kSameCheckFailed;
        readEventSector(sector_.data(), fresh);
    }
    if (fresh.size() != working_.size()) return 0;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (fresh[i].parameter != working_[i].parameter) return 0;
    return 1;
}

int CardIncidentSource::buildFromDataCell(ProgressReporter& progress) {
    const char* const kRequired[] = {"EV_START_UP_YEAR", "EV_START_UP_SECOND", "EV_SN_1",
                                     "EV_SN_8",          "EV_AUTOSTART",       "EV_BASIC_ST_PASSED"};
    for (const char* mnemonic : kRequired)
        if (!catalogue_.findMnemonic(mnemonic)) {
            wxLogWarning("couldn't find required mnemonic in zeloptions");
            return kMissing;
        }
    if (!device_) return kMissing;
    CellBuild build(progress);
    build.year = catalogue_.findMnemonic("EV_START_UP_YEAR")->code();
    build.second = catalogue_.findMnemonic("EV_START_UP_SECOND")->code();
    build.serialFirst = catalogue_.findMnemonic("EV_SN_1")->code();
    build.serialLast = catalogue_.findMnemonic("EV_SN_8")->code();
    build.autostart = catalogue_.findMnemonic("EV_AUTOSTART")->code();
    build.basicPassed = catalogue_.findMnemonic("EV_BASIC_ST_PASSED")->code();

    build.firstNew = incidents_.size();
    const int same = isSameDataCell();
    if (same == kSameCheckFailed) return kEventSectorFailed;
    build.incremental = same == 1;
    if (!build.incremental) {
        incidents_.clear();
        mark_ = CardMark();  // no card read may take this list for a card's
        tableSector_ = kTableTop;
        tablePosition_ = kFirstEntry;
        build.firstNew = 0;
    }
    listFromDataCell_ = true;
    const int scanned = scanDataCellTable(build);
    if (scanned != kDone) return scanned;
    if (incidents_.empty()) {
        wxLogWarning("No FAT Incidents found");
        return kNoIncidents;
    }
    const std::size_t added = incidents_.size() - build.firstNew;
    const int step = (990 - build.progress.value()) / static_cast<int>(added ? added : 1);
    for (std::size_t i = build.firstNew; i < incidents_.size(); ++i) {
        build.progress.advance(step);
        const int r = examineDataCell(build, i);
        if (r != kDone) return r;
    }
    return kDone;
}

// Reads entries from the table position on. The position is left at the
// entry that ended the scan, where the next incremental build resumes.
int CardIncidentSource::scanDataCellTable(CellBuild& build) {
    uint8_t* sector = sector_.data();
    if (!device_->readBlock(static_cast<unsigned>(tableSector_), sector)) return kEventSectorFailed;
    build.progress.advance(10);
    bool firstLogged = false, havePrevious = false;
    int prevEvt = 0, prevEcg = 0, prevSpk = 0;
    while (std::memcmp(sector, "FAT", 3) == 0) {
        for (; tablePosition_ < kFirstEntry + kEntriesPerSector * kEntrySize; tablePosition_ += kEntrySize) {
            const uint8_t* entry = sector + tablePosition_;
            const int evt = readBe16(entry), ecg = readBe16(entry + 2), spk = readBe16(entry + 4);
            if (!firstLogged) {
                wxLogMessage("Event sector is: %d", evt);
                firstLogged = true;
            }
            if (evt == 0) return kDone;
            wxLogMessage("evt sector is: %d", evt);
            wxLogMessage("ecg sector is: %d", ecg);
            wxLogMessage("spk_sector is: %d", spk);
            if (havePrevious && evt == prevEvt && ecg == prevEcg && spk == prevSpk) {
                wxLogWarning("Duplicate FAT Table Entry!");
                continue;
            }
            incidents_.emplace_back(evt, ecg, spk);
            havePrevious = true;
            prevEvt = evt;
            prevEcg = ecg;
            prevSpk = spk;
        }
        if (tableSector_ - 1 < kTableFloor) {
            wxLogWarning("The incident table has no end");
            return kDone;
        }
        --tableSector_;
        tablePosition_ = kFirstEntry;
        if (!device_->readBlock(static_cast<unsigned>(tableSector_), sector)) return kEventSectorFailed;
        build.progress.advance(10);
    }
    return kDone;
}

int CardIncidentSource::examineDataCell(CellBuild& build, std::size_t i) {
    working_.clear();
    twoSectors_ = false;
    IncidentInfo& info = incidents_[i];
    bool room = true;
    info.setIsHxu(false);
    if (i + 1 < incidents_.size()) {
        const IncidentInfo& next = incidents_[i + 1];
        room = next.evtSector() - 1 - info.evtSector() >= 1;
        info.setEvtEnd(next.evtSector() - 1);
        info.setEcgEnd(next.ecgSector() - 1);
        info.setSpkEnd(next.spkSector() - 1);
    } else {
        uint8_t marks[kSectorSize];
        if (!device_->readBlock(0, marks)) return kEventSectorFailed;
        build.progress.advance(10);
        info.setEvtEnd(readBe16(marks + kEventFillMark) - 1);
        info.setEcgEnd(readBe16(marks + kEcgFillMark) - 1);
        info.setSpkEnd(readBe16(marks + kVoiceFillMark) - 1);
    }
    // The previous incident's ends came from the fill marks of the last build.
    if (build.incremental && i == build.firstNew && i > 0) {
        IncidentInfo& previous = incidents_[i - 1];
        previous.setEvtEnd(info.evtSector() - 1);
        previous.setEcgEnd(info.ecgSector() - 1);
        previous.setSpkEnd(info.spkSector() - 1);
    }
    if (!device_->readBlock(static_cast<unsigned>(info.evtSector()), sector_.data())) return kEventSectorFailed;
    info.setFirstEventSector(sector_.data(), sector_.size());
    readEventSector(sector_.data(), working_);

    const int t = findCode(working_, build.year, 0, 39);
    if (t < 0) {
        wxLogWarning("expected EV_START_UP_YEAR not found in first 40 events");
        return kDone;
    }
    if (working_[t + 6].code != build.second) {
        wxLogWarning("expected EV_START_UP_SECOND not found");
        return kDone;
    }
    info.setStartTime(startUpTimeOf(working_, t));
    if (working_[t + 7].code != build.autostart) {
        wxLogWarning("expected EV_AUTOSTART not found");
        return kDone;
    }
    const bool autostart = working_[t + 7].parameter != 0;
    info.setAutostart(autostart);

    int s = findCode(working_, build.serialFirst, t + 7, 39);
    if (s < 0 || autostart) {
        if (!room) {
            wxLogWarning("FAT table indicates next incident begins before all parameters have been found");
            return kInconsistentTable;
        }
        if (!device_->readBlock(static_cast<unsigned>(info.evtSector() + 1), sector_.data()))
            return kEventSectorFailed;
        twoSectors_ = true;
        readEventSector(sector_.data(), working_);
        s = findCode(working_, build.serialFirst, s >= 0 ? s : 39, 64);
        if (s < 0) {
            wxLogWarning("expected EV_SN_1 not found in first 65 events");
            return kDone;
        }
        if (s + 7 >= static_cast<int>(working_.size()) || working_[s + 7].code != build.serialLast) {
            wxLogWarning("expected EV_SN_8 not found");
            return kDone;
        }
    }
    int32_t digits[8];
    std::size_t count = 0;
    for (int k = s; k < s + 8 && k < static_cast<int>(working_.size()); ++k) digits[count++] = working_[k].parameter;
    info.setSerial(SerialFromEventParameters(digits, count));
    if (autostart) {
        const int p = findCode(working_, build.basicPassed, s + 8, static_cast<int>(working_.size()));
        if (p >= 0)
            info.setSelfTestPassed(working_[p].parameter != 0);
        else
            wxLogWarning("expected EV_BASIC_ST_PASSED not found");
    }
    return kDone;
}

int CardIncidentSource::readFromDataCell(int index, Incident& incident, ProgressReporter& progress) {
    if (index < 0 || index >= static_cast<int>(incidents_.size()) || !device_) return kMissing;
    const IncidentInfo info = incidents_[index];
    const long long span = (static_cast<long long>(info.evtEnd()) - info.evtSector()) +
                           (static_cast<long long>(info.ecgEnd()) - info.ecgSector()) +
                           (static_cast<long long>(info.spkEnd()) - info.spkSector());
    Progress value(progress, _("Progress..."), _("Retrieving data from DataCell"),
                   static_cast<int>(std::clamp<long long>(span, 0, INT_MAX)), true);
    const int same = isSameDataCell();
    if (same == kSameCheckFailed) return kSectorFailed;
    // Reading on would give this list's name to another Data-Cell's recording.
    if (same == 0) {
        wxLogError("This is not the same battery that was used to build list");
        return kNotSameCard;
    }
    incident.clear();
    incident.setStartTime(info.startTime());
    RawEventList& raw = incident.rawEvents();
    uint8_t* sector = sector_.data();
    for (long s = info.evtSector(); s <= info.evtEnd(); ++s) {
        if (!device_->readBlock(static_cast<unsigned>(s), sector)) return kEventSectorFailed;
        readEventSector(sector, raw);
        if (!value.advance(1)) return kCancelled;
    }
    SampleBuffer& ecg = incident.ecg();
    if (info.hasIcg()) wxLogMessage("Is an ICG incident");
    for (long s = info.ecgSector(); s <= info.ecgEnd(); ++s) {
        if (!device_->readBlock(static_cast<unsigned>(s), sector)) return kSectorFailed;
        if (info.hasIcg()) {
            SampleBuffer& icg = incident.icg();
            for (int k = 0; k < kSectorSize / 2; ++k) {
                ecg.push_back(sector[2 * k]);
                icg.push_back(sector[2 * k + 1]);
            }
        } else {
            ecg.insert(ecg.end(), sector, sector + kSectorSize);
        }
        if (!value.advance(1)) return kCancelled;
    }
    if (info.hasVoice()) {
        SampleBuffer& voice = incident.voice();
        for (long s = info.spkSector(); s <= info.spkEnd(); ++s) {
            if (!device_->readBlock(static_cast<unsigned>(s), sector)) return kSectorFailed;
            voice.insert(voice.end(), sector, sector + kSectorSize);
            if (!value.advance(1)) return kCancelled;
        }
    }
    return kDone;
}

} // namespace velyra
