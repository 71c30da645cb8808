#pragma once

#include <wx/string.h>

namespace velyra {

// Why a typed record-type name cannot be taken: the rules of the new-record-type
// entry, shared by the window and velyra-cli.
enum class RecordTypeNameProblem { None, Empty, LastNotLetter, NotStorable };

RecordTypeNameProblem checkRecordTypeName(const wxString& name);
// The message the entry shows for a problem (translated); empty for None.
wxString recordTypeNameMessage(RecordTypeNameProblem problem, const wxString& name);

} // namespace velyra
