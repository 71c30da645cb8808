#include "storage/RecordTypeName.h"

#include "storage/RecordLimits.h"
#include "storage/RecordsIndex.h"

#include <wx/intl.h>

namespace velyra {

RecordTypeNameProblem checkRecordTypeName(const wxString& name) {
    if (name.empty()) return RecordTypeNameProblem::Empty;
    if (name.length() > limits::kTypeNameChars) return RecordTypeNameProblem::TooLong;
    // Record names are the type followed by four digits: a type ending in a
    // digit would make its names ambiguous.
    const wxUniChar last = name.Last();
    if (!((last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z'))) return RecordTypeNameProblem::LastNotLetter;
    // The index keeps types in a file of blank-separated words.
    if (!RecordsIndex::IsStorableTypeName(name)) return RecordTypeNameProblem::NotStorable;
    // A type is a word, not a path, and nothing in it may steer a terminal.
    for (wxUniChar c : name) {
        const wxUint32 v = c.GetValue();
        if (v == '/' || v == '\\' || v < 0x20 || (v >= 0x7F && v < 0xA0)) return RecordTypeNameProblem::NotPlain;
    }
    return RecordTypeNameProblem::None;
}

wxString recordTypeNameMessage(RecordTypeNameProblem problem, const wxString& name) {
    switch (problem) {
    case RecordTypeNameProblem::None: return wxString();
    case RecordTypeNameProblem::Empty: return _("Please enter a record type.");
    case RecordTypeNameProblem::LastNotLetter:
        return wxString(name.Last()) + _(" is not a valid last character.  The last character must be a letter.");
    case RecordTypeNameProblem::NotStorable: return _("A record type cannot contain blanks, tabs or double quotes.");
    case RecordTypeNameProblem::NotPlain:
        return _("A record type cannot contain slashes, backslashes or control characters.");
    case RecordTypeNameProblem::TooLong:
        return wxString::Format(_("A record type can hold at most %d characters."),
                                static_cast<int>(limits::kTypeNameChars));
    }
    return wxString();
}

} // namespace velyra
