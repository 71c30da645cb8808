#pragma once

#include "storage/RecordEntry.h"

#include <wx/string.h>

#include <cstddef>

namespace velyra {

// The bounds every way into the records index keeps (the patient-details
// dialog, velyra-cli, archive import, shared-repository pull), so that no
// entry taken is ever a line the index cannot read back.

// The most characters field i of an entry may hold (RecordEntry's order).
std::size_t RecordFieldLimit(int field);
// The first field of the entry longer than its limit, or -1.
int FirstOverlongField(const RecordEntry& entry);
// What the user is told about an over-long field (translated), e.g. "The
// surname can hold at most 200 characters."
wxString OverlongFieldMessage(int field);
// The field's name in log and console lines ("surname", "patient ID", ...).
const char* RecordFieldName(int field);

} // namespace velyra
