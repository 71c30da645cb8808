#include "storage/RecordTypeName.h"

#include "storage/RecordsIndex.h"

#include <wx/intl.h>

namespace velyra {

RecordTypeNameProblem checkRecordTypeName(const wxString& name) {
    if (name.empty()) return RecordTypeNameProblem::Empty;
    // Record names are the type followed by four digits: a type ending in a
    // digit would make its names ambiguous.
    const wxUniChar last = name.Last();
    if (!((last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z'))) return RecordTypeNameProblem::LastNotLetter;
    // The index keeps types in a file of blank-separated words.
    if (!RecordsIndex::IsStorableTypeName(name)) return RecordTypeNameProblem::NotStorable;
    return RecordTypeNameProblem::None;
}

wxString recordTypeNameMessage(RecordTypeNameProblem problem, const wxString& name) {
    switch (problem) {
    case RecordTypeNameProblem::None: return wxString();
    case RecordTypeNameProblem::Empty: return _("Please enter a record type.");
    case RecordTypeNameProblem::LastNotLetter:
        return wxString(name.Last()) + _(" is not a valid last character.  The last character must be a letter.");
    case RecordTypeNameProblem::NotStorable: return _("A record type cannot contain blanks, tabs or double quotes.");
    }
    return wxString();
}

} // namespace velyra
