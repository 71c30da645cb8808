#pragma once

#include "central/SharedRecord.h"
#include "central/SharedStatus.h"

#include <wx/string.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velyra {
class RecordsIndex;
class RecordStaging;
} // namespace velyra

namespace velyra::central {

// Records downloaded from the shared repository on their way into the local
// one. A writer thread checks each record handed over (names, file kinds,
// SHA-256) and writes it into a staging folder of its own, the disk starting
// on it at once, and checks that it loads, while the next record is still
// being fetched. A batch is then waited for on disk once, entered in the
// records index with one save and moved into place. A process killed at any
// moment leaves staging folders that the next loading of the index removes
// (not yet indexed) or completes (indexed): never a half record, never an
// index entry without its files.
class PulledRecords {
public:
    struct Entered {
        std::string key;
        std::string localName; // empty when it failed
        Status status;
    };

    explicit PulledRecords(RecordsIndex& index);
    // Whatever was staged and not committed is removed.
    ~PulledRecords();
    PulledRecords(const PulledRecords&) = delete;
    PulledRecords& operator=(const PulledRecords&) = delete;

    // Refused when "Repository" holds files of the key the index does not
    // list: they are somebody's and are not replaced.
    Status checkFree(const std::string& key);
    // Hands the record to the writer thread and returns at once; settle()
    // tells whether it was staged.
    void stage(SharedRecordRow row, std::vector<SharedRecordFile> files);
    // Waits until every record handed over is staged or refused; returns the
    // refused ones, in order, each with its reason. A refused record leaves nothing.
    std::vector<Entered> settle();

    // Records staged (after settle()).
    std::size_t count();
    // Removes the records staged from this position on (their download was never committed).
    void discardFrom(std::size_t position);
    std::size_t bytes();

    // Starts making the records staged so far durable, on the writer
    // thread, while the next are fetched; commit() enters them.
    void prepare();
    // Enters the prepared records, once they are durable, in the index under
    // the next names of their types (saved once) and moves their files into
    // place; with none prepared, all staged records, waiting for the disk
    // here. Each record's result, in staging order, the refused ones first.
    std::vector<Entered> commit();

private:
    struct Staged;
    struct Handed {
        SharedRecordRow row;
        std::vector<SharedRecordFile> files;
        bool makeDurable = false; // no record: the records staged before it are made durable
    };

    void write();
    void makeDurable();
    Status stageNow(Handed& record);

    RecordsIndex& index_;
    std::set<wxString> leftovers_; // keys with staging folders when the pull began
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Handed> handed_;
    bool busy_ = false;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Staged>> staged_;
    std::vector<Entered> refused_;
    std::size_t bytes_ = 0;
    std::size_t prepared_ = 0; // the first records staged, durable (or failed to be)
    bool preparedOnDisk_ = false;
    std::thread writer_;
};

} // namespace velyra::central
