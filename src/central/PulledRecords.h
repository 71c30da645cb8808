#pragma once

#include "central/SharedRecord.h"
#include "central/SharedStatus.h"

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

namespace velyra {
class RecordsIndex;
class RecordStaging;
} // namespace velyra

namespace velyra::central {

// Records downloaded from the shared repository on their way into the local
// one. Each is written into a staging folder of its own as it arrives, the
// disk starting on it at once; a batch is then waited for on disk once,
// entered in the records index with one save and moved into place. A
// process killed at any moment leaves staging folders that the next loading
// of the index removes (not yet indexed) or completes (indexed): never a
// half record, never an index entry without its files.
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
    // Writes the record's files into its staging folder; LocalFailure leaves nothing.
    Status stage(const SharedRecordRow& row, const std::vector<SharedRecordFile>& files);

    std::size_t count() const { return staged_.size(); }
    // Removes the records staged from this position on (their download was never committed).
    void discardFrom(std::size_t position);
    std::size_t bytes() const { return bytes_; }

    // Makes the staged records durable, enters them in the index under the
    // next names of their types (saved once) and moves their files into
    // place. Each record's result, in staging order; nothing stays staged.
    std::vector<Entered> commit();

private:
    struct Staged;

    RecordsIndex& index_;
    std::vector<std::unique_ptr<Staged>> staged_;
    std::size_t bytes_ = 0;
};

} // namespace velyra::central
