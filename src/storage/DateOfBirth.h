#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

namespace velyra {

// A patient's date of birth is typed as day, month and four-digit year,
// "DD/MM/YYYY" (one-digit days and months are taken too).
//
// The text to store for what was typed: empty for a blank entry, else the date
// written as DD/MM/YYYY. Empty too, with `valid` false, for anything that is
// not a real date between 1 January 1900 and `today`.
wxString normaliseDateOfBirth(const wxString& typed, const wxDateTime& today, bool& valid);

} // namespace velyra
