#include "storage/RecordTrash.h"

#include "storage/FileDurability.h"
#include "storage/NewFile.h"
#include "storage/RecordCheck.h"
#include "storage/RecordStaging.h"
#include "storage/RecordsIndex.h"
#include "storage/SafeReplaceFile.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace velyra {

const char* const RecordTrash::kFolder = "Repository/Trash";
const char* const RecordTrash::kListFile = "Repository/Trash/trash.db";

namespace {

const char kRepository[] = "Repository";
const char* const kExtensions[] = {"header", "dat", "evt", "au", "spk"};

wxString inRepository(const wxString& name) { return wxString(kRepository) + wxFILE_SEP_PATH + name; }
wxString inTrash(const wxString& name) { return wxString(RecordTrash::kFolder) + wxFILE_SEP_PATH + name; }

bool exists(const wxString& path) { return wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW); }

// The names of the record's files found in the folder ("KEY.header", ...).
std::vector<wxString> recordFilesIn(const wxString& key, wxString (*folder)(const wxString&)) {
    std::vector<wxString> names;
    for (const char* extension : kExtensions)
        if (exists(folder(key + "." + extension))) names.push_back(key + "." + extension);
    return names;
}

// Moves without replacing: a file already at the target stays, and so does the source.
bool moveFile(const wxString& from, const wxString& to) {
    wxLogNull quiet;
    return !exists(to) && wxRenameFile(from, to, false);
}

bool ensureTrashFolder() {
    return MakePrivateFolder(RecordTrash::kFolder, true);
}

void settleOnDisk() { WaitUntilOnDisk({}, {kRepository, RecordTrash::kFolder}); }

struct ListRead {
    bool readable = true;
    std::vector<TrashedRecord> records;
};

ListRead readTrashList() {
    ListRead list;
    if (!wxFileExists(RecordTrash::kListFile)) return list;
    std::string bytes;
    if (!readWholeFile(RecordTrash::kListFile, bytes)) {
        list.readable = false;
        return list;
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line == "\r") continue;
        const std::size_t tab = line.find('\t');
        std::size_t refused = 0;
        const std::vector<RecordEntry> entries =
            tab == std::string::npos ? std::vector<RecordEntry>{} : parseRecordLines(line.substr(tab + 1), &refused);
        long long seconds = 0;
        if (entries.size() != 1 || refused != 0 || !wxString(line.substr(0, tab)).ToLongLong(&seconds)) {
            // Never rewritten with less: the trash stays as it is until the line is mended.
            wxLogError("%s holds a line that cannot be read; the trash is left untouched", RecordTrash::kListFile);
            list.readable = false;
            return list;
        }
        list.records.push_back({entries.front(), static_cast<std::time_t>(seconds)});
    }
    return list;
}

} // namespace

RecordTrash::RecordTrash(RecordsIndex& index) : index_(index) {
    RecoverInterruptedTrashMoves(index);
    listReadable_ = readList();
}

bool RecordTrash::readList() {
    ListRead list = readTrashList();
    records_ = std::move(list.records);
    return list.readable;
}

bool RecordTrash::writeList(const std::vector<TrashedRecord>& records) const {
    if (!listReadable_ || !ensureTrashFolder()) return false;
    std::string content;
    for (const TrashedRecord& r : records) content += std::to_string(static_cast<long long>(r.deletedAt)) + '\t' + formatRecordLine(r.entry);
    return SafeReplaceFile::writeWhole(kListFile, content);
}

int RecordTrash::find(const wxString& key) const {
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].entry.key == key) return static_cast<int>(i);
    return -1;
}

RecordTrash::Result RecordTrash::moveToTrash(const std::vector<wxString>& keys, std::time_t now) {
    std::vector<TrashedRecord> listed = records_;
    for (const wxString& key : keys) {
        const int at = index_.FindRecord(key);
        if (at < 0) return Result::NotFound;
        listed.erase(std::remove_if(listed.begin(), listed.end(), [&](const TrashedRecord& r) { return r.entry.key == key; }),
                     listed.end());
        listed.push_back({index_.GetRecords()[at], now});
    }
    // 1. The list: from here on, a record the index lacks belongs in the trash.
    if (!index_.RecordsReadable() || !writeList(listed)) return Result::NotWritten;
    // 2. The files.
    bool moved = true;
    for (const wxString& key : keys)
        for (const wxString& name : recordFilesIn(key, inRepository))
            if (!moveFile(inRepository(name), inTrash(name))) moved = false;
    settleOnDisk();
    // 3. The index, which decides.
    if (moved) {
        for (const wxString& key : keys) index_.RemoveRecord(key);
        if (index_.Save()) {
            records_ = std::move(listed);
            return Result::Done;
        }
        index_.Load();
    }
    RecoverInterruptedTrashMoves(index_); // the index still holds them: everything goes back
    readList();
    return Result::NotWritten;
}

RecordTrash::Result RecordTrash::restore(const wxString& key, wxString* newName) {
    const int at = find(key);
    if (at < 0) return Result::NotFound;
    if (!recordFilesIn(key, inRepository).empty() || index_.FindRecord(key) >= 0) return Result::FilesInTheWay;
    if (!listReadable_ || !index_.RecordsReadable()) return Result::NotWritten;
    // 1. The files back; the list still says "deleted" until the index takes the record.
    std::vector<wxString> moved;
    bool ok = true;
    for (const wxString& name : recordFilesIn(key, inTrash)) {
        if (moveFile(inTrash(name), inRepository(name)))
            moved.push_back(name);
        else
            ok = false;
    }
    settleOnDisk();
    // 2. The index, which decides.
    RecordEntry entry = records_[at].entry;
    Result result = Result::NotWritten;
    if (ok) {
        if (index_.RestoreRecord(entry) != 0) {
            result = Result::IndexRefused;
        } else if (index_.Save()) {
            // 3. The list; a kill before this is settled by the next start.
            std::vector<TrashedRecord> listed = records_;
            listed.erase(listed.begin() + at);
            if (writeList(listed)) records_ = std::move(listed);
            if (newName) *newName = entry.recordName;
            return Result::Done;
        } else {
            index_.Load();
        }
    }
    for (const wxString& name : moved) moveFile(inRepository(name), inTrash(name));
    settleOnDisk();
    return result;
}

int RecordTrash::removeForGood(const std::vector<wxString>& keys) {
    if (keys.empty()) return 0;
    std::vector<TrashedRecord> kept;
    for (const TrashedRecord& r : records_)
        if (std::find(keys.begin(), keys.end(), r.entry.key) == keys.end()) kept.push_back(r);
    // The list first: files no one lists are removed by the next start if this stops.
    if (!writeList(kept)) return 0;
    const int removed = static_cast<int>(records_.size() - kept.size());
    records_ = std::move(kept);
    wxLogNull quiet;
    for (const wxString& key : keys)
        for (const wxString& name : recordFilesIn(key, inTrash)) wxRemoveFile(inTrash(name));
    return removed;
}

int RecordTrash::empty() {
    std::vector<wxString> keys;
    for (const TrashedRecord& r : records_) keys.push_back(r.entry.key);
    return removeForGood(keys);
}

int RecordTrash::emptyOlderThan(int days, std::time_t now) {
    std::vector<wxString> keys;
    for (const TrashedRecord& r : records_)
        if (now - r.deletedAt > static_cast<std::time_t>(days) * 24 * 3600) keys.push_back(r.entry.key);
    return removeForGood(keys);
}

void RecoverInterruptedTrashMoves(const RecordsIndex& index) {
    if (!wxDirExists(RecordTrash::kFolder) || !index.RecordsReadable()) return;
    ListRead list = readTrashList();
    if (!list.readable) return;
    std::set<wxString> listed;
    bool listChanged = false;
    std::vector<TrashedRecord> kept;
    for (const TrashedRecord& r : list.records) {
        const wxString& key = r.entry.key;
        if (index.FindRecord(key) >= 0) {
            // A delete that never reached the index, or a restore that did.
            for (const wxString& name : recordFilesIn(key, inTrash)) moveFile(inTrash(name), inRepository(name));
            wxLogMessage("%s", "Record " + key + " is in the records index: its files are back in the repository");
            listChanged = true;
            continue;
        }
        kept.push_back(r);
        listed.insert(key);
        const std::vector<wxString> left = recordFilesIn(key, inRepository);
        for (const wxString& name : left) moveFile(inRepository(name), inTrash(name));
        if (!left.empty()) wxLogMessage("%s", "Completed the interrupted move of record " + key + " into the trash");
    }
    if (listChanged) {
        std::string content;
        for (const TrashedRecord& r : kept) content += std::to_string(static_cast<long long>(r.deletedAt)) + '\t' + formatRecordLine(r.entry);
        if (!SafeReplaceFile::writeWhole(RecordTrash::kListFile, content)) wxLogError("Couldn't rewrite %s", RecordTrash::kListFile);
    }
    // Files of records no one lists: what an interrupted emptying left.
    wxDir dir;
    {
        wxLogNull quiet;
        if (!dir.Open(RecordTrash::kFolder)) return;
    }
    std::vector<wxString> strays;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name)) {
        const wxString key = name.BeforeFirst('.');
        const wxString extension = name.AfterFirst('.');
        const bool recordFile = std::any_of(std::begin(kExtensions), std::end(kExtensions),
                                            [&](const char* e) { return extension == e; });
        if (!recordFile || !IsRecordKey(key) || listed.count(key)) continue; // the list itself, among others
        if (index.FindRecord(key) >= 0)
            moveFile(inTrash(name), inRepository(name));
        else
            strays.push_back(name);
    }
    for (const wxString& stray : strays) {
        bool removed;
        {
            wxLogNull quiet;
            removed = wxRemoveFile(inTrash(stray));
        }
        if (removed) wxLogMessage("%s", "Removed " + stray + " from the trash: no deleted record holds it");
    }
    settleOnDisk();
}

} // namespace velyra
