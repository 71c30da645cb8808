/*
 * Reads and writes the trash retention setting in a wxConfigBase, falling back to RecordTrash's
 * default, and empties the trash by that setting.
 */
#include "storage/TrashRetention.h"

#include "storage/RecordTrash.h"

#include <wx/confbase.h>

namespace velyra {
namespace {

const char kKey[] = "/Records/TrashRetentionDays";

} // namespace

int TrashRetentionDays(wxConfigBase* config) {
    long days = RecordTrash::kDefaultRetentionDays;
    if (config) config->Read(kKey, &days, static_cast<long>(RecordTrash::kDefaultRetentionDays));
    // A null store, a value below 1 or above kLongestTrashRetentionDays (say 0 or 5000) all give
    // the default of 30 days.
    return days >= 1 && days <= kLongestTrashRetentionDays ? static_cast<int>(days) : RecordTrash::kDefaultRetentionDays;
}

bool SetTrashRetentionDays(wxConfigBase* config, int days) {
    if (!config || days < 1 || days > kLongestTrashRetentionDays) return false;
    // A refused value writes nothing; a written one counts only once the store has flushed it.
    return config->Write(kKey, static_cast<long>(days)) && config->Flush();
}

int EmptyExpiredTrash(RecordTrash& trash, wxConfigBase* config) {
    // The cutoff is measured from the current time, emptyOlderThan's default `now`.
    return trash.emptyOlderThan(TrashRetentionDays(config));
}

} // namespace velyra
