// The fuzz targets of files: the event catalogue, saved records and their
// parts, the records index and record archives.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"

#include "events/EcgDisplayCache.h"
#include "events/EventCatalogue.h"
#include "events/EventItem.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "storage/ArchiveUserInterface.h"
#include "storage/AuFile.h"
#include "storage/OldEventFile.h"
#include "storage/RecordArchiver.h"
#include "storage/RecordCheck.h"
#include "storage/RecordEntry.h"
#include "storage/RecordsIndex.h"
#include "storage/wfdb/HeaderText.h"
#include "wxUtility/ProgressReporter.h"

#include <wx/filefn.h>

namespace velyra::fuzz {
namespace {

class ArchiveAnswers : public ArchiveUserInterface {
public:
    wxString chooseSaveFile(const wxString&, const wxString&, const wxString&) override { return "out.vlr"; }
    wxString chooseOpenFile(const wxString&, const wxString&) override { return "in.vlr"; }
    void showMessage(const wxString&, const wxString&, Icon) override {}
    ProgressReporter& progress() override { return progress_; }

private:
    SilentProgress progress_;
};

// The events a program reading the list would show: decoded, listed, timed.
void showEvents(Incident& incident) {
    if (incident.buildEventList() < 0) return;
    for (const EventItem& item : incident.events()) (void)EventTimeText(item.time(), kEcgSampleRate, true);
}

} // namespace

// Parsed from memory: the file reading around it is a plain read.
void runCatalogue(const uint8_t* data, std::size_t size) {
    // A Western or a Cyrillic code page, by the input's length: text that is
    // not UTF-8 is read in the language's.
    const EventCatalogue parsed = EventCatalogue::fromText(bytesOf(data, size), size % 2 ? "ru" : "en");
    // The catalogue's events decoded as a device log names them.
    int decoded = 0;
    for (const EventCodeEntry& entry : parsed.entries()) {
        if (!entry.isEvent()) continue;
        (void)EventItem::decode(parsed, RawEvent{entry.code(), 1, 100});
        if (++decoded == 64) break;
    }
}

void runWfdbHeader(const uint8_t* data, std::size_t size) {
    wfdb::Header header;
    if (!wfdb::parseHeader(bytesOf(data, size), header)) return;
    wfdb::Header again;
    wfdb::parseHeader(wfdb::formatHeader(header), again);
}

// A saved record: header, signal file, event file and voice file.
void runRecordFiles(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    const std::vector<std::string> parts = splitParts(data, size, 4);
    wxMkdir("Repository");
    const char* names[] = {"Repository/r.header", "Repository/r.dat", "Repository/r.evt", "Repository/r.au"};
    for (std::size_t i = 0; i < parts.size(); ++i) writeBytes(names[i], parts[i]);
    wxString why;
    CheckRecordLoads("Repository", "r", why);
    Incident incident(catalogue(), "r");
    const int loaded = incident.loadFromRepository();
    if (loaded < 0) return;
    showEvents(incident);
    if (loaded == 1) writeWavFromAu(incident.voiceFile(), "r.wav"); // the viewer's playback copy
}

// The event file of a fixed record of a few samples: a saved record's, or
// (starting 0x11 0x11) an old archive's, upgraded as an import does.
void runEventFile(const uint8_t* data, std::size_t size) {
    if (!wxFileExists("Repository/e.header")) { // once per working folder
        Incident record(catalogue(), "e");
        record.ecg().assign(16, 128);
        record.rawEvents().push_back(RawEvent{1, 0, 0});
        if (record.saveToRepository() < 0) return;
    }
    writeBytes("Repository/e.evt", bytesOf(data, size));
    if (UpgradeOldEventFile("Repository/e.evt") == OldEvents::Invalid) return;
    Incident incident(catalogue(), "e");
    if (incident.loadFromRepository() >= 0) showEvents(incident);
}

// "cache.index" and "cache.db", and the same lines as an archive's entry list.
void runRecordsIndex(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = splitParts(data, size, 2);
    writeBytes("cache.index", parts[0]);
    // Both files present: a missing one would be created, durably, at every input.
    writeBytes("cache.db", parts.size() > 1 ? parts[1] : std::string());
    {
        RecordsIndex index;
        index.GetNextRecordName(index.GetRecordTypes().IsEmpty() ? wxString("Subject") : index.GetRecordTypes()[0]);
    }
    for (const RecordEntry& entry : parseRecordLines(parts.back())) (void)formatRecordLine(entry);
}

void runArchiveImport(const uint8_t* data, std::size_t size) {
    emptyWorkingFolder();
    // An empty index of the default type, as a fresh installation has.
    writeBytes("cache.index", "Subject\t0");
    writeBytes("cache.db", std::string());
    writeBytes("in.vlr", bytesOf(data, size));
    RecordsIndex index;
    ArchiveAnswers ui;
    RecordArchiver(&index).ImportRecords(ui);
}

} // namespace velyra::fuzz
