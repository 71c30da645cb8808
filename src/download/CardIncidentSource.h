#pragma once

#include "events/IncidentInfo.h"
#include "events/RawEvent.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velyra {

class CardFile;
class DataCellDevice;
class EventCatalogue;
class Incident;
class ProgressReporter;
class UserNotices;

// The incidents of an HXU memory card, read from the card's three files in
// the folder where the card is mounted. The list rules work on event sectors
// read through SectorReader, so the Data-Cell (its card behind the reader
// link) can join as a second medium of the same object.
//
// Problems are logged; findings the user must see (parts of the card that
// its tables point to but that are not there) go to the UserNotices.
class CardIncidentSource {
public:
    static constexpr int kDone = 0;
    static constexpr int kCancelled = 1;
    static constexpr int kNoIncidents = 2;
    // A required mnemonic or card file is missing, or the incident to read is
    // not on the card (no such position, or its sectors lie beyond the files).
    static constexpr int kMissing = -1;
    // The card in the folder is not the one the list was built from.
    static constexpr int kNotSameCard = -9;
    // An incident needs a second event sector that belongs to the next one.
    static constexpr int kInconsistentTable = -12;
    // Data-Cell: an event sector, or (reading an incident) another sector,
    // could not be read; a sector failed while recognising the Data-Cell.
    static constexpr int kEventSectorFailed = -4;
    static constexpr int kSectorFailed = -5;
    static constexpr int kSameCheckFailed = -1001;

    static constexpr int kBuildRange = 1000;

    explicit CardIncidentSource(const EventCatalogue& catalogue);
    ~CardIncidentSource();

    // Null (the default): findings are only logged.
    void setNotices(UserNotices* notices) { notices_ = notices; }

    const std::vector<IncidentInfo>& incidents() const { return incidents_; }
    // Stamps every entry of the list with the identity of the card.
    void setSourceId(const wxString& id);

    // kDone, kNoIncidents, kMissing (mnemonic, "data.dat" or "config.dat")
    // or kInconsistentTable. Reads only the table, the head of "config.dat"
    // and each incident's first event sectors.
    int buildFromCard(const wxString& folder, ProgressReporter& progress);
    // kDone, kCancelled, kMissing ("events.dat" or "data.dat" missing, or
    // nothing of the incident on the card) or kNotSameCard. A range that runs
    // beyond the files is read as far as it goes, and the user is told.
    int readFromCard(int index, Incident& incident, const wxString& folder, ProgressReporter& progress);

    // 1 when the card's event log holds EV_PADS_ON, 0 when not (or without
    // "events.dat"), -1 when the catalogue lacks it.
    int cardHasPadsOn(const wxString& folder);
    // The card's recorded time as a usage figure: 0 below 2160 seconds, else
    // seconds × 5 / 2160; -1 when the catalogue lacks a needed mnemonic.
    float cardUsage(const wxString& folder);

    // The Data-Cell: its incident table from block 62719 down, each incident's
    // event, ECG and voice blocks. The link is the open Data-Cell link of
    // the operation (not owned; null between operations).
    void setDevice(DataCellDevice* link) { device_ = link; }
    // kDone, kNoIncidents, kMissing (mnemonic, or no device set),
    // kEventSectorFailed or kInconsistentTable. When the Data-Cell is the
    // one of the last build, only entries added since are read.
    int buildFromDataCell(ProgressReporter& progress);
    // kDone, kCancelled, kMissing (no such position or no device),
    // kEventSectorFailed, kSectorFailed or kNotSameCard (another Data-Cell).
    int readFromDataCell(int index, Incident& incident, ProgressReporter& progress);
    // 1 when the Data-Cell still holds the last incident's records the last
    // build read; 0 when not, or when the list is not a Data-Cell's;
    // kSameCheckFailed when a block cannot be read.
    int isSameDataCell();

    // The self-test verdict in the working events: 1 passed, 0 failed, -1 none.
    int analyseAutostart() const;
    // The records the last build examined last, and whether it read that
    // incident's second event sector.
    const RawEventList& workingEvents() const { return working_; }
    bool twoSectors() const { return twoSectors_; }

private:
    struct Codes;
    struct Build;
    int scanTable(Build& build);
    int examine(Build& build, std::size_t i, const Codes& codes);
    bool readWorkingSector(Build& build, std::int64_t sector, std::vector<uint8_t>& seen);
    bool isSameCard(int index, CardFile& data, CardFile& events, CardFile& config);
    struct CellBuild;
    int scanDataCellTable(CellBuild& build);
    int examineDataCell(CellBuild& build, std::size_t i);

    const EventCatalogue& catalogue_;
    UserNotices* notices_ = nullptr;
    std::vector<IncidentInfo> incidents_;
    RawEventList working_;
    std::array<uint8_t, 512> sector_{};
    std::int64_t tableSector_ = 0;    // file sector of data.dat being scanned
    int tablePosition_ = 8;
    bool twoSectors_ = false;
    DataCellDevice* device_ = nullptr;
    bool listFromDataCell_ = false;  // the list is a Data-Cell's, not a card's

    // What the last build saw, to recognise the card before a read: the
    // files' sizes, the table sectors scanned, the fill marks and serial of
    // "config.dat", and for each incident the event sectors examined.
    struct CardMark {
        long long dataSize = -1;
        long long eventsSize = -1;
        std::int64_t lowestTableSector = 0;
        std::vector<uint8_t> table;
        std::array<uint8_t, 8> fillMarks{};
        std::array<uint8_t, 8> serial{};
        std::vector<std::vector<uint8_t>> examined;
    };
    CardMark mark_;
};

} // namespace velyra
