#pragma once

#include <wx/string.h>

namespace velyra {

// Why a typed record-type name cannot be taken: the rules of the new-record-type
// entry, shared by the window and velyra-cli.
// A type reaches the index from the entry, velyra-cli, archives and the shared
// repository alike; all of them are held to these rules before a type is created.
enum class RecordTypeNameProblem { None, Empty, LastNotLetter, NotStorable, NotPlain, TooLong };

RecordTypeNameProblem checkRecordTypeName(const wxString& name);
// The message the entry shows for a problem (translated); empty for None.
wxString recordTypeNameMessage(RecordTypeNameProblem problem, const wxString& name);

} // namespace velyra
