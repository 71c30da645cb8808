#pragma once

class wxConfigBase;

namespace velyra {

class RecordTrash;

// How many days deleted records stay in the trash before they go for good:
// the setting "/Records/TrashRetentionDays" of the user's configuration
// store (the window's Change Settings sets it), 30 when unset or unusable.
int TrashRetentionDays(wxConfigBase* config);
bool SetTrashRetentionDays(wxConfigBase* config, int days);
constexpr int kLongestTrashRetentionDays = 3650;

// Empties from the trash what has been there longer than the setting; the
// number removed.
int EmptyExpiredTrash(RecordTrash& trash, wxConfigBase* config);

} // namespace velyra
