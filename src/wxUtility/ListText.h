#pragma once

#include <wx/string.h>

#include <vector>

namespace velyra {

// How lists find and order their rows, the same in the window and on the
// command line.

// True when every blank-separated word of filter occurs in at least one of
// the fields, ignoring case and accents ("ozturk" finds "Öztürk";
// LetterFolding.h). An empty or blank filter matches everything.
bool MatchesAllWords(const std::vector<wxString>& fields, const wxString& filter);

// Orders texts as people read them: case ignored, runs of digits by their
// value ("Subject9" before "Subject10", "ID 007" beside "ID 7"). Negative,
// zero or positive like strcmp; texts equal but for case fall back to their
// exact code points so the order is total.
int CompareNatural(const wxString& a, const wxString& b);

} // namespace velyra
