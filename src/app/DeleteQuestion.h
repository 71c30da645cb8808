#pragma once

#include "storage/RecordEntry.h"

#include <wx/string.h>

#include <vector>

namespace velyra {

// "Delete N records: <names, patients>?": what the user is asked before the
// password, naming each record and its patient (the first ten, then how
// many more).
wxString DeleteQuestion(const std::vector<RecordEntry>& entries);

} // namespace velyra
