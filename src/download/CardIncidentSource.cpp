#include "download/CardIncidentSource.h"
#include "wxUtility/BoundedProgress.h"

#include "events/StartUpTime.h"

#include "download/CardFile.h"
#include "download/HxuCardLayout.h"
#include "download/UserNotices.h"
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

using namespace hxu;

struct CardIncidentSource::Codes {
    int year = 0, second = 0, serialFirst = 0, serialLast = 0;
};

namespace {

constexpr double kEcgRate = 170.66;

bool findCodes(const EventCatalogue& catalogue, int& year, int& second, int& serialFirst, int& serialLast) {
    const char* const kRequired[] = {"EV_START_UP_YEAR", "EV_SN_1", "EV_SN_8", "EV_START_UP_SECOND",
                                     "EV_AUTOSTART", "EV_BASIC_ST_PASSED"};
    for (const char* mnemonic : kRequired)
        if (!catalogue.findMnemonic(mnemonic)) return false;
    year = catalogue.findMnemonic("EV_START_UP_YEAR")->code();
    second = catalogue.findMnemonic("EV_START_UP_SECOND")->code();
    serialFirst = catalogue.findMnemonic("EV_SN_1")->code();
    serialLast = catalogue.findMnemonic("EV_SN_8")->code();
    return true;
}

// Card sector numbers are 32-bit; converted to file sectors they may fall
// outside int, which the list keeps, so they are pinned to its range.
int toFileSector(uint32_t cardSector, std::int64_t first) {
    const long long s = static_cast<long long>(cardSector) - first;
    return static_cast<int>(std::clamp<long long>(s, INT_MIN, INT_MAX));
}



class ProgressOpen {
public:
    ProgressOpen(ProgressReporter& progress, const wxString& title, const wxString& message, int range,
                 bool cancellable)
        : progress_(progress) {
        progress_.open(title, message, range, cancellable);
    }
    ~ProgressOpen() { close(); }
    void close() {
        if (open_) progress_.close();
        open_ = false;
    }

private:
    ProgressReporter& progress_;
    bool open_ = true;
};

wxString cardCaption() { return _("Memory Card"); }

} // namespace

// One list build: the card's files, what "config.dat" says, and what the
// build found that the user must hear about.
struct CardIncidentSource::Build {
    Build(const wxString& folder, ProgressReporter& progress)
        : data(cardPath(folder, kDataFile)), events(cardPath(folder, kEventsFile)),
          config(cardPath(folder, kConfigFile)), progress(progress, kBuildRange) {}

    CardFile data, events, config;
    std::array<uint8_t, kConfigSize> configBytes{};
    BoundedProgress progress;
    bool beyondFiles = false;
};

CardIncidentSource::CardIncidentSource(const EventCatalogue& catalogue) : catalogue_(catalogue) {}
CardIncidentSource::~CardIncidentSource() = default;

void CardIncidentSource::setSourceId(const wxString& id) {
    for (IncidentInfo& info : incidents_) info.setSourceId(id);
}

int CardIncidentSource::analyseAutostart() const {
    const EventCodeEntry* play = catalogue_.findMnemonic("EV_SPK_PLAY");
    if (!play) return -1;
    for (const RawEvent& e : working_) {
        if (e.code != play->code()) continue;
        switch (e.parameter) {
        case 18: wxLogMessage("Device service found - autostart failed"); return 0;
        case 25: wxLogMessage("Low Battery found - autostart failed"); return 0;
        case 54: wxLogMessage("QRS found - autoStart passed"); return 1;
        default: break;
        }
    }
    return -1;
}

int CardIncidentSource::buildFromCard(const wxString& folder, ProgressReporter& progress) {
    Codes codes;
    if (!findCodes(catalogue_, codes.year, codes.second, codes.serialFirst, codes.serialLast)) {
        wxLogWarning("couldn't find required mnemonic in zeloptions");
        return kMissing;
    }
    int result;
    bool beyondFiles = false, noEvents = false;
    {
        ProgressOpen open(progress, _("Progress..."), _("Building event list"), kBuildRange, false);
        incidents_.clear();
        working_.clear();
        twoSectors_ = false;
        listFromDataCell_ = false;
        mark_ = CardMark();
        Build build(folder, progress);
        tablePosition_ = kTableFirstEntry;
        if (!build.data.exists() || !build.config.exists()) return kMissing;
        const std::size_t got = build.config.readHead(build.configBytes.data(), kConfigSize);
        if (got < kConfigSize) wxLogWarning("config.dat holds %d bytes, fewer than %d", int(got), int(kConfigSize));
        noEvents = !build.events.exists();
        if (noEvents) wxLogWarning("events.dat not found: the incidents are listed without their start-up records");
        build.progress.advance(10);

        result = scanTable(build);
        if (result == kDone) {
            for (std::size_t i = 0; i < incidents_.size() && result == kDone; ++i)
                result = examine(build, i, codes);
        }
        beyondFiles = build.beyondFiles;
    }
    if (notices_ && noEvents && !incidents_.empty())
        notices_->warning(_("The memory card has no \"events.dat\". Its incidents are listed without their dates, "
                            "times and serial numbers, and cannot be read."),
                          cardCaption());
    if (notices_ && beyondFiles)
        notices_->warning(_("The memory card's incident table points beyond the end of its files. The incidents "
                            "concerned are listed with the part the card holds."),
                          cardCaption());
    return result;
}

// Reads the table downward from the last sector of "data.dat" into the list.
int CardIncidentSource::scanTable(Build& build) {
    const std::int64_t last = build.data.sectorCount() - 1;
    mark_.dataSize = build.data.size();
    mark_.eventsSize = build.events.exists() ? build.events.size() : -1;
    std::copy_n(build.configBytes.begin() + kConfigEcgFillMark, 8, mark_.fillMarks.begin());
    std::copy_n(build.configBytes.begin() + kConfigSerial, kSerialLength, mark_.serial.begin());
    tableSector_ = last;
    mark_.lowestTableSector = last < 0 ? 0 : last;

    // The table lies above the ECG in use, which bounds a table without its end.
    const int ecgFill = toFileSector(readBe32(&build.configBytes[kConfigEcgFillMark]), kFirstDataCardSector);
    const std::int64_t floor = ecgFill >= 0 && ecgFill < last ? ecgFill + 1 : 0;

    uint8_t* sector = sector_.data();
    const bool hasTable = last >= 0 && build.data.readSector(last, sector) == SectorRead::Ok &&
                          std::memcmp(sector, "FAT", 3) == 0;
    bool ended = !hasTable;
    if (hasTable) mark_.table.assign(sector, sector + kSectorSize);
    int lastEvt = 0, lastEcg = 0, lastFlags = 0;
    while (!ended) {
        for (int k = 0; k < kTableEntriesPerSector; ++k) {
            tablePosition_ = kTableFirstEntry + k * kTableEntrySize;
            const uint8_t* entry = sector + tablePosition_;
            const uint32_t eventCardSector = readBe32(entry);
            if (eventCardSector == 0) {
                ended = true;
                break;
            }
            const int evt = toFileSector(eventCardSector, kFirstEventCardSector);
            const int ecg = toFileSector(readBe32(entry + 4), kFirstDataCardSector);
            const int flags = readBe16(entry + 8);
            if (!incidents_.empty() && evt == lastEvt && ecg == lastEcg && flags == lastFlags) {
                wxLogWarning("Duplicate FAT Table Entry!");
                continue;
            }
            incidents_.emplace_back(evt, ecg, flags);
            lastEvt = evt;
            lastEcg = ecg;
            lastFlags = flags;
        }
        if (ended) break;
        if (tableSector_ - 1 < floor) {
            wxLogWarning("The incident table has no end before the ECG sectors in use");
            break;
        }
        --tableSector_;
        tablePosition_ = kTableFirstEntry;
        if (build.data.readSector(tableSector_, sector) != SectorRead::Ok) break;
        mark_.table.insert(mark_.table.end(), sector, sector + kSectorSize);
        mark_.lowestTableSector = tableSector_;
        build.progress.advance(10);
    }
    mark_.examined.assign(incidents_.size(), {});

    if (incidents_.empty()) {
        wxLogWarning("No FAT Incidents found");
        return kNoIncidents;
    }
    return kDone;
}

bool CardIncidentSource::readWorkingSector(Build& build, std::int64_t sector, std::vector<uint8_t>& seen) {
    if (build.events.readSector(sector, sector_.data()) != SectorRead::Ok) return false;
    readEventSector(sector_.data(), working_);
    seen.insert(seen.end(), sector_.begin(), sector_.end());
    return true;
}

// Sets the ranges of list entry i and reads its start time, serial and
// self-test verdict from its first event sectors.
int CardIncidentSource::examine(Build& build, std::size_t i, const Codes& codes) {
    const std::size_t n = incidents_.size();
    const int step = std::max(0, (990 - build.progress.value()) / static_cast<int>(n));
    build.progress.advance(step);
    working_.clear();
    twoSectors_ = false;
    IncidentInfo& info = incidents_[i];

    bool room = true;
    info.setIsHxu(true);
    long long evtLast, ecgLast;
    if (i + 1 < n) {
        const IncidentInfo& next = incidents_[i + 1];
        room = static_cast<long long>(next.evtSector()) - 1 - info.evtSector() >= 1;
        evtLast = next.evtSector() - 1LL;
        ecgLast = next.ecgSector() - 1LL;
    } else {
        build.progress.advance(10);
        evtLast = toFileSector(readBe32(&build.configBytes[kConfigEventFillMark]), kFirstEventCardSector);
        ecgLast = toFileSector(readBe32(&build.configBytes[kConfigEcgFillMark]), kFirstDataCardSector);
    }

    // Keep each range inside its file: what lies beyond is not the incident's.
    const auto keepInside = [&](const char* what, const char* file, int first, long long& last, long long count) {
        if (first >= 0 && first < count && last < count) return;
        wxLogWarning("Incident %d: %s sectors %d to %lld go beyond the %lld %s", int(i), what, first,
                     std::max<long long>(first, last), count, file);
        build.beyondFiles = true;
        last = first >= 0 && first < count ? count - 1 : first;
    };
    if (build.events.exists())
        keepInside("event", "sectors of events.dat", info.evtSector(), evtLast, build.events.sectorCount());
    keepInside("ECG", "ECG sectors of data.dat", info.ecgSector(), ecgLast, mark_.lowestTableSector);
    info.setEvtEnd(static_cast<int>(std::clamp<long long>(evtLast, INT_MIN, INT_MAX)));
    info.setEcgEnd(static_cast<int>(std::clamp<long long>(ecgLast, INT_MIN, INT_MAX)));

    std::vector<uint8_t>& seen = mark_.examined[i];
    if (!readWorkingSector(build, info.evtSector(), seen)) return kDone;
    info.setFirstEventSector(sector_.data(), sector_.size());
    int verdict = analyseAutostart();

    const int t = findCode(working_, codes.year, 0, 39);
    if (t < 0) {
        wxLogWarning("expected EV_START_UP_YEAR not found in first 40 events");
        return kDone;
    }
    if (working_[t + 6].code != codes.second) {
        wxLogWarning("expected EV_START_UP_SECOND not found");
        return kDone;
    }
    info.setStartTime(startUpTimeOf(working_, t));
    const int highByte = (info.spkSector() >> 8) & 0xFF;
    const bool autostart = highByte == 0x01 || highByte == 0x11;
    info.setAutostart(autostart);

    int s = findCode(working_, codes.serialFirst, 0, 39);
    if (s < 0 || autostart) {
        if (!room) {
            wxLogWarning("FAT table indicates next incident begins before all parameters have been found");
            return kInconsistentTable;
        }
        if (readWorkingSector(build, info.evtSector() + 1L, seen)) {
            twoSectors_ = true;
            verdict = analyseAutostart();
        }
        s = findCode(working_, codes.serialFirst, s >= 0 ? s : 39, 64);
        if (s < 0) {
            wxLogWarning("expected EV_SN_1 not found in first 65 events");
            return kDone;
        }
        if (s + 7 >= static_cast<int>(working_.size()) || working_[s + 7].code != codes.serialLast) {
            wxLogWarning("expected EV_SN_8 not found");
            return kDone;
        }
        // The third sector only while it is still this incident's: the next
        // one's prompts must not decide this one's self-test.
        if (verdict == -1 && twoSectors_ && info.evtSector() + 2L <= info.evtEnd() &&
            readWorkingSector(build, info.evtSector() + 2L, seen))
            verdict = analyseAutostart();
    }
    info.setSerial(safeSerialText(&build.configBytes[kConfigSerial], kSerialLength));
    if (autostart && verdict >= 0) info.setSelfTestPassed(verdict == 1);
    return kDone;
}

bool CardIncidentSource::isSameCard(int index, CardFile& data, CardFile& events, CardFile& config) {
    if (data.size() != mark_.dataSize || (events.exists() ? events.size() : -1) != mark_.eventsSize) return false;
    std::array<uint8_t, kConfigSize> configBytes{};
    config.readHead(configBytes.data(), kConfigSize);
    if (!std::equal(mark_.fillMarks.begin(), mark_.fillMarks.end(), configBytes.begin() + kConfigEcgFillMark) ||
        !std::equal(mark_.serial.begin(), mark_.serial.end(), configBytes.begin() + kConfigSerial))
        return false;
    const std::int64_t last = data.sectorCount() - 1;
    for (std::size_t k = 0; k * kSectorSize < mark_.table.size(); ++k) {
        if (data.readSector(last - static_cast<std::int64_t>(k), sector_.data()) != SectorRead::Ok ||
            !std::equal(sector_.begin(), sector_.end(), mark_.table.begin() + k * kSectorSize))
            return false;
    }
    const std::vector<uint8_t>& seen = mark_.examined[index];
    const std::int64_t first = incidents_[index].evtSector();
    for (std::size_t k = 0; k * kSectorSize < seen.size(); ++k) {
        if (events.readSector(first + static_cast<std::int64_t>(k), sector_.data()) != SectorRead::Ok ||
            !std::equal(sector_.begin(), sector_.end(), seen.begin() + k * kSectorSize))
            return false;
    }
    return true;
}

int CardIncidentSource::readFromCard(int index, Incident& incident, const wxString& folder,
                                     ProgressReporter& progress) {
    if (index < 0 || index >= static_cast<int>(incidents_.size())) return kMissing;
    CardFile data(cardPath(folder, kDataFile)), events(cardPath(folder, kEventsFile));
    CardFile config(cardPath(folder, kConfigFile));
    if (!events.exists() || !data.exists()) return kMissing;
    // Reading on would give this list's name to another card's recording.
    if (!isSameCard(index, data, events, config)) {
        wxLogError("This is not the same card that was used to build list");
        return kNotSameCard;
    }
    const IncidentInfo& info = incidents_[index];
    const long long span = (static_cast<long long>(info.evtEnd()) - info.evtSector()) +
                           (static_cast<long long>(info.ecgEnd()) - info.ecgSector());
    const int range = static_cast<int>(std::min<long long>(span, INT_MAX));
    bool truncated = false;
    std::int64_t eventSectors = 0, ecgSectors = 0;
    {
        ProgressOpen open(progress, _("Progress..."), _("Retrieving data from Memory Card"), range, true);
        BoundedProgress value(progress, std::max(range, 0));
        incident.clear();
        incident.setStartTime(info.startTime());
        RawEventList& raw = incident.rawEvents();
        uint8_t* sector = sector_.data();
        for (std::int64_t s = info.evtSector(); s <= info.evtEnd(); ++s) {
            const SectorRead r = events.readSector(s, sector);
            if (r == SectorRead::BeyondEnd) {
                truncated = true;
                break;
            }
            if (r != SectorRead::Ok) return kMissing;
            readEventSector(sector, raw);
            ++eventSectors;
            if (!value.advance(1)) return kCancelled;
        }
        wxLogMessage("Is an ICG incident");
        SampleBuffer& ecg = incident.ecg();
        SampleBuffer& icg = incident.icg();
        for (std::int64_t s = info.ecgSector(); s <= info.ecgEnd(); ++s) {
            // The table's sectors are never ECG.
            const SectorRead r = s < mark_.lowestTableSector ? data.readSector(s, sector) : SectorRead::BeyondEnd;
            if (r == SectorRead::BeyondEnd) {
                truncated = true;
                break;
            }
            if (r != SectorRead::Ok) return kMissing;
            for (int k = 0; k < kSamplesPerDataSector; ++k) {
                ecg.push_back(sector[2 * k]);
                icg.push_back(sector[2 * k + 1]);
            }
            ++ecgSectors;
            if (!value.advance(1)) return kCancelled;
        }
    }
    if (eventSectors == 0 || ecgSectors == 0) {
        wxLogWarning("Incident %d lies beyond the end of the card's files", index);
        if (notices_)
            notices_->warning(_("This incident's data lies beyond the end of the memory card's files and cannot be "
                                "read."),
                              cardCaption());
        return kMissing;
    }
    if (truncated) {
        wxLogWarning("Incident %d read up to the end of the card's files", index);
        if (notices_)
            notices_->warning(_("Part of this incident lies beyond the end of the memory card's files. Only the part "
                                "the card holds has been read."),
                              cardCaption());
    }
    return kDone;
}

namespace {

// Calls `sector` for each complete sector of "events.dat", in file order,
// until it returns false. Reads in large pieces: the whole file is wanted.
template <typename Visit>
void forEachEventSector(const wxString& folder, Visit sector) {
    CardFile events(cardPath(folder, kEventsFile));
    constexpr std::int64_t kPiece = 128;
    std::vector<uint8_t> buffer(kPiece * kSectorSize);
    const std::int64_t count = events.sectorCount();
    for (std::int64_t first = 0; first < count; first += kPiece) {
        const std::int64_t n = std::min(kPiece, count - first);
        if (!events.readAt(static_cast<long long>(first) * kSectorSize, buffer.data(),
                           static_cast<std::size_t>(n) * kSectorSize))
            return;
        for (std::int64_t k = 0; k < n; ++k)
            if (!sector(buffer.data() + k * kSectorSize)) return;
    }
}

} // namespace

int CardIncidentSource::cardHasPadsOn(const wxString& folder) {
    const EventCodeEntry* padsOn = catalogue_.findMnemonic("EV_PADS_ON");
    if (!padsOn) {
        wxLogWarning("couldn't find required mnemonic for EV_PADS_ON in zeloptions");
        return -1;
    }
    int found = 0;
    RawEventList records;
    forEachEventSector(folder, [&](const uint8_t* sector) {
        records.clear();
        readEventSector(sector, records);
        if (findCode(records, padsOn->code(), 0, kEventsPerSector) >= 0) found = 1;
        return found == 0;
    });
    return found;
}

float CardIncidentSource::cardUsage(const wxString& folder) {
    const EventCodeEntry* start = catalogue_.findMnemonic("EV_START_UP_ECG_SECTOR");
    if (!start) {
        wxLogWarning("couldn't find required mnemonic for EV_START_UP_ECG_SECTOR in zeloptions");
        return -1.0f;
    }
    const EventCodeEntry* end = catalogue_.findMnemonic("EV_END_SPEECH_SECTOR");
    if (!end) {
        wxLogWarning("couldn't find required mnemonic for EV_END_SPEECH_SECTOR in zeloptions");
        return -1.0f;
    }
    double startSeconds = 0, endSeconds = 0, total = 0;
    RawEventList records;
    forEachEventSector(folder, [&](const uint8_t* sector) {
        records.clear();
        readEventSector(sector, records);
        const int s = findCode(records, start->code(), 0, kEventsPerSector);
        if (s >= 0) startSeconds = records[s].time / kEcgRate;
        const int e = findCode(records, end->code(), 0, kEventsPerSector);
        if (e >= 0) {
            endSeconds = records[e].time / kEcgRate;
            total += endSeconds - startSeconds;
        }
        return true;
    });
    return total < 2160 ? 0.0f : static_cast<float>(total * 5 / 2160);
}

} // namespace velyra
