/*
 * Moves downloaded records into the local repository in three steps that share one mutex and one
 * condition variable. stage() queues a record for a writer thread. That thread checks the record's
 * key, file kinds, SHA-256 digests and field text, writes its files into a RecordStaging folder,
 * checks that the record loads, and appends it to staged_ or its refusal to refused_. prepare()
 * queues a marker on which the writer waits for the staged files to reach the disk, and settle()
 * waits until the queue is drained and the writer is idle. commit() then takes the prepared (or
 * all) staged records, adds them to the index, saves the index once and moves each record's files
 * into place, undoing a record whose move fails.
 */
#include "central/PulledRecords.h"

#include "central/LocalRecordFiles.h"
#include "security/Sha256.h"
#include "storage/FileDurability.h"
#include "storage/NewFile.h"
#include "storage/RecordCheck.h"
#include "storage/RecordEntry.h"
#include "storage/RecordFieldCheck.h"
#include "storage/RecordStaging.h"
#include "storage/RecordTypeName.h"
#include "wxUtility/Utf8Text.h"
#include "storage/RecordsIndex.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>

namespace velyra::central {

namespace {

// Conversions between wxString and UTF-8 std::string; passing the std::string's size keeps any
// embedded zero bytes.
std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString wx(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// Added to the staging folders that are waited on before the index names any staged record.
const char kRepositoryFolder[] = "Repository";

} // namespace

// One record written to its staging folder and checked. It holds the paths written, the index
// entry to add, the server's record type (replaced at commit when it cannot be created here) and
// the byte count that bytes_ sums.
struct PulledRecords::Staged {
    std::unique_ptr<RecordStaging> staging;
    std::vector<wxString> files;
    RecordEntry entry;
    wxString type;
    std::size_t bytes = 0;
};

// leftovers_ is taken once, when this object is built. The writer thread starts at once and runs
// write() until destruction.
PulledRecords::PulledRecords(RecordsIndex& index) : index_(index), leftovers_(KeysBeingStaged()) {
    writer_ = std::thread([this] { write(); });
}

// Setting stopping_ and clearing handed_ under the lock makes the writer return at its next wait.
// A record it is already staging finishes first, because join waits for the thread to end.
PulledRecords::~PulledRecords() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        handed_.clear();
    }
    changed_.notify_all();
    writer_.join();
}

// Runs on the caller's thread before the record is handed over. Interrupted saves are recovered
// only for keys that had staging folders when this object was built.
Status PulledRecords::checkFree(const std::string& key) {
    // The server's own checks are not ours to rely on: a name becomes a path here.
    if (!IsRecordKey(wx(key))) return Status::of(Outcome::Refused, key + ": not a record name; nothing was changed");
    // Leftovers of an interrupted save or pull of this key first.
    if (leftovers_.count(wx(key))) RecoverInterruptedSaves(index_, wx(key));
    // Files of the key in Repository that the index does not list, still present after any
    // recovery, refuse the key rather than be overwritten.
    if (!ExistingRecordFiles(wx(key)).empty())
        return Status::of(Outcome::Refused, key + ": the local repository holds files of this key that the records "
                                                  "index does not list; nothing was changed");
    return Status::success();
}

// Moves the row and files into the queue and wakes the writer. Only settle() reports the outcome,
// and only for refusals.
void PulledRecords::stage(SharedRecordRow row, std::vector<SharedRecordFile> files) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handed_.push_back({std::move(row), std::move(files)});
    }
    changed_.notify_all();
}

// The writer's loop takes handed records one at a time, in order, and releases the lock while it
// works so that stage() and the getters are not held up. busy_ covers the time between popping a
// record and finishing it, so settle() cannot return while the last record is still being written.
void PulledRecords::write() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !handed_.empty(); });
        // Stopping wins over queued work; the destructor has cleared the queue in any case.
        if (stopping_) return;
        Handed record = std::move(handed_.front());
        handed_.pop_front();
        busy_ = true;
        lock.unlock();
        // A durability marker stages nothing and adds no refusal; it only records how many staged
        // records reached the disk.
        if (record.makeDurable) {
            makeDurable();
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            continue;
        }
        const Status status = stageNow(record);
        const std::string key = record.row.key;
        // The record's file bytes are freed here, before the lock is taken again, so that work
        // stays outside the lock.
        record = Handed();
        lock.lock();
        // Only refusals are kept here. A staged record shows up in count() and gets its result at
        // commit().
        if (!status.ok()) refused_.push_back({key, {}, status});
        busy_ = false;
        changed_.notify_all();
    }
}

// Every content check runs before anything is written. Once the staging folder exists, a failure
// returns with the Staged object, and its RecordStaging, owned only locally, so it is dropped;
// only a record that passes every check reaches staged_.
Status PulledRecords::stageNow(Handed& handed) {
    const SharedRecordRow& row = handed.row;
    const wxString key = wx(row.key);
    // The key is checked again on this thread because it becomes file names inside the staging
    // folder.
    if (!IsRecordKey(key)) return Status::of(Outcome::Refused, row.key + ": not a record name; nothing was changed");
    const std::vector<std::string>& kinds = LocalRecordFiles::extensions();
    for (const SharedRecordFile& file : handed.files) {
        // Only extensions that LocalRecordFiles lists are written. Each file's content must hash
        // to the SHA-256 sent by the server, compared as 32 raw bytes.
        if (std::find(kinds.begin(), kinds.end(), file.extension) == kinds.end())
            return Status::of(Outcome::Refused, row.key + ": a file of an unknown kind; nothing was changed");
        if (Sha256Digest(file.content) != file.sha256)
            return Status::of(Outcome::Refused, row.key + "." + file.extension +
                                                    ": the stored file does not match its SHA-256; nothing was written");
    }
    // The same bounds as a record typed here: a field the index could not
    // read back, or one that is no text, is never taken.
    for (const std::string* text : {&row.recordType, &row.surname, &row.forename, &row.dateOfBirth, &row.patientId,
                                    &row.eventDateTime, &row.sourceId})
        if (!IsUtf8Text(*text))
            return Status::of(Outcome::Refused, row.key + ": a field is not valid UTF-8 text; nothing was written");
    RecordEntry fields;
    fields.key = key;
    fields.surname = wx(row.surname);
    fields.forename = wx(row.forename);
    fields.dateOfBirth = wx(row.dateOfBirth);
    fields.patientId = wx(row.patientId);
    fields.eventDateTime = wx(row.eventDateTime);
    fields.sourceId = wx(row.sourceId);
    // FirstOverlongField gives the index of the first field over its limit, or a negative value
    // when all fit. That index names the field and its limit in the message.
    if (const int field = FirstOverlongField(fields); field >= 0)
        return Status::of(Outcome::Refused, row.key + ": its " + RecordFieldName(field) + " is longer than " +
                                                std::to_string(RecordFieldLimit(field)) +
                                                " characters; nothing was written");
    auto record = std::make_unique<Staged>();
    record->staging = std::make_unique<RecordStaging>(key);
    if (!record->staging->isReady()) return Status::of(Outcome::LocalFailure, "cannot create a folder in Repository");
    std::size_t size = 0;
    for (const SharedRecordFile& file : handed.files) {
        // Each file is named key.extension inside the staging folder; for example, key K and
        // extension dat give K.dat.
        const wxString path = record->staging->path(key + "." + wx(file.extension));
        wxLogNull quiet;
        wxFile out;
        // A short write counts as a failure like a failed create; wxLogNull keeps wx from logging
        // its own messages for these failures.
        if (!CreateNewFile(path, out) || out.Write(file.content.data(), file.content.size()) != file.content.size())
            return Status::of(Outcome::LocalFailure, "cannot write " + utf8(path));
        // The disk starts writing this file now, so the later single wait for the whole batch
        // finds much of the work already done.
        StartWritingToDisk(out.fd());
        out.Close();
        record->files.push_back(path);
        size += file.content.size();
    }
    // As an imported record: one that the program could not open is not kept.
    wxString why;
    // The record must load from its staging folder, as an imported record must, before it is kept.
    if (!CheckRecordLoads(record->staging->folder(), key, why))
        return Status::of(Outcome::Refused, row.key + ": the record does not load (" + utf8(why) +
                                                "); nothing was written");
    record->type = wx(row.recordType);
    record->entry = std::move(fields);
    record->bytes = size;
    // bytes_ and staged_ change together under the lock, so bytes() matches the records held in
    // staged_.
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_ += size;
    staged_.push_back(std::move(record));
    return Status::success();
}

namespace {

// The files and their folders on disk before the index names them.
bool waitUntilStagedOnDisk(const std::vector<wxString>& files, const std::vector<wxString>& stagingFolders) {
    // Repository is placed first in the folder list, ahead of each record's staging folder, and
    // every staged file is passed as well.
    std::vector<wxString> folders = {kRepositoryFolder};
    folders.insert(folders.end(), stagingFolders.begin(), stagingFolders.end());
    return WaitUntilOnDisk(files, folders);
}

} // namespace

// The marker goes behind any records still queued, so the writer makes durable exactly the records
// handed over up to this call.
void PulledRecords::prepare() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Handed marker;
        marker.makeDurable = true;
        handed_.push_back(std::move(marker));
    }
    changed_.notify_all();
}

// Takes a snapshot of the staged records' files under the lock and waits for the disk without the
// lock, so staging can go on. Records staged during the wait lie beyond prepared_ and wait for a
// later batch. A failed wait still sets prepared_, with preparedOnDisk_ false, so commit() fails
// that batch.
void PulledRecords::makeDurable() {
    std::vector<wxString> files, folders;
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        count = staged_.size();
        for (const auto& record : staged_) {
            files.insert(files.end(), record->files.begin(), record->files.end());
            folders.push_back(record->staging->folder());
        }
    }
    const bool onDisk = waitUntilStagedOnDisk(files, folders);
    std::lock_guard<std::mutex> lock(mutex_);
    prepared_ = count;
    preparedOnDisk_ = onDisk;
}

// Also waits for any pending durability marker. It then hands over the refusals gathered since the
// last call and clears them.
std::vector<PulledRecords::Entered> PulledRecords::settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return handed_.empty() && !busy_; });
    std::vector<Entered> refused;
    refused.swap(refused_);
    return refused;
}

std::size_t PulledRecords::count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return staged_.size();
}

std::size_t PulledRecords::bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

// Settling first means no record is still being written while the tail is cut.
void PulledRecords::discardFrom(std::size_t position) {
    settle(); // the records refused meanwhile are among those discarded
    std::lock_guard<std::mutex> lock(mutex_);
    // A prepared count never covers removed records; for example, prepared_ 40 and position 32
    // leave 32.
    prepared_ = std::min(prepared_, position);
    while (staged_.size() > position) {
        bytes_ -= staged_.back()->bytes;
        staged_.pop_back();
    }
}

// Takes the first prepared_ records when a batch was prepared; otherwise it takes every staged
// record and waits for their disk here. Records staged after the prepared ones stay for the next
// commit. Each result follows the refusals returned by settle().
std::vector<PulledRecords::Entered> PulledRecords::commit() {
    std::vector<Entered> results = settle();
    std::vector<std::unique_ptr<Staged>> batch;
    bool prepared = false, onDisk = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        prepared = prepared_ > 0;
        onDisk = preparedOnDisk_;
        const std::size_t count = prepared ? prepared_ : staged_.size();
        for (std::size_t i = 0; i < count; ++i) {
            bytes_ -= staged_[i]->bytes;
            batch.push_back(std::move(staged_[i]));
        }
        staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(count));
        prepared_ = 0;
    }
    // Appends a LocalFailure result for every record of the batch, after those already gathered,
    // and returns them all.
    const auto failAll = [&](const std::string& why) {
        for (const auto& record : batch) results.push_back({utf8(record->entry.key), {}, Status::of(Outcome::LocalFailure, utf8(record->entry.key) + ": " + why)});
        return results;
    };
    if (batch.empty()) return results;

    if (!prepared) {
        std::vector<wxString> files, folders;
        for (const auto& record : batch) {
            files.insert(files.end(), record->files.begin(), record->files.end());
            folders.push_back(record->staging->folder());
        }
        onDisk = waitUntilStagedOnDisk(files, folders);
    }
    // No record enters the index unless all the batch's files and folders were made durable.
    if (!onDisk) return failAll("cannot write the files to the disk");

    std::vector<bool> indexed(batch.size(), false);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // An empty next name is taken to mean the index does not yet know the type. Such a type
        // whose name checkRecordTypeName rejects becomes the translated Subject type instead, with
        // a log message.
        Staged& record = *batch[i];
        // A type new here is created only as the New Record Type entry would create it.
        if (index_.GetNextRecordName(record.type).empty() &&
            checkRecordTypeName(record.type) != RecordTypeNameProblem::None) {
            wxLogMessage("%s", "The shared record " + record.entry.key + " has the record type \"" + record.type +
                                   "\", which cannot be created here; it is entered as " + _("Subject"));
            record.type = _("Subject");
        }
        // The type is added when still unknown, and the record takes that type's next name.
        if (index_.GetNextRecordName(record.type).empty()) index_.AddRecordType(record.type);
        record.entry.recordName = index_.GetNextRecordName(record.type);
        // AddRecord returning 0 marks the record indexed; a refused one is reported below and its
        // files are not moved.
        indexed[i] = index_.AddRecord(record.entry) == 0;
    }
    // There is one save for the whole batch. If it fails, the records just added are removed, the
    // index is saved again, and the whole batch fails while its files are still in staging.
    if (!index_.Save()) {
        for (std::size_t i = 0; i < batch.size(); ++i)
            if (indexed[i]) index_.RemoveRecord(batch[i]->entry.key);
        index_.Save();
        return failAll("the files were fetched but the records index could not be saved; nothing was kept");
    }
    // Indexed: from here a killed process has its files moved into place by the next start.
    bool undone = false;
    // Files move only after the save. When a record's move fails, the files already moved are
    // deleted, its index entry is removed, and the index is saved once more after the loop.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Staged& record = *batch[i];
        const std::string key = utf8(record.entry.key);
        if (!indexed[i]) {
            results.push_back({key, {}, Status::of(Outcome::LocalFailure, key + ": the records index refused the record")});
            continue;
        }
        std::vector<wxString> moved;
        if (!record.staging->commit(&moved)) {
            wxLogNull quiet;
            for (const wxString& file : moved) wxRemoveFile(file);
            index_.RemoveRecord(record.entry.key);
            undone = true;
            results.push_back({key, {}, Status::of(Outcome::LocalFailure, key + ": cannot move the files into Repository")});
            continue;
        }
        results.push_back({key, utf8(record.entry.recordName), Status::success()});
    }
    if (undone) index_.Save();
    return results;
}

} // namespace velyra::central
