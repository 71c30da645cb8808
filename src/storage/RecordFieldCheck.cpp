#include "storage/RecordFieldCheck.h"

#include "storage/RecordLimits.h"

#include <wx/intl.h>

namespace velyra {

std::size_t RecordFieldLimit(int field) {
    switch (field) {
    case 0: return limits::kKeyLength;
    case 1: return limits::kTypeNameChars + 4;
    case 6: return limits::kEventDateChars;
    case 7: return limits::kSourceIdChars;
    default: return limits::kPatientFieldChars;
    }
}

namespace {

// Characters as the user counts them: on Windows a wxString holds UTF-16,
// where a letter beyond the first plane takes two units.
std::size_t characterCount(const wxString& text) {
    std::size_t count = 0;
    for (wxString::const_iterator c = text.begin(); c != text.end(); ++c)
        if ((*c).GetValue() < 0xDC00 || (*c).GetValue() > 0xDFFF) ++count;
    return count;
}

} // namespace

int FirstOverlongField(const RecordEntry& entry) {
    for (int i = 0; i < RecordEntry::kFieldCount; ++i)
        if (characterCount(entry.field(i)) > RecordFieldLimit(i)) return i;
    return -1;
}

const char* RecordFieldName(int field) {
    static const char* const kNames[RecordEntry::kFieldCount] = {
        "key", "record name", "surname", "forename", "date of birth", "patient ID", "event date and time",
        "source identity"};
    return field >= 0 && field < RecordEntry::kFieldCount ? kNames[field] : "";
}

wxString OverlongFieldMessage(int field) {
    const int limit = static_cast<int>(RecordFieldLimit(field));
    switch (field) {
    case 0: return wxString::Format(_("The record key can hold at most %d characters."), limit);
    case 1: return wxString::Format(_("The record name can hold at most %d characters."), limit);
    case 2: return wxString::Format(_("The surname can hold at most %d characters."), limit);
    case 3: return wxString::Format(_("The forename can hold at most %d characters."), limit);
    case 4: return wxString::Format(_("The date of birth can hold at most %d characters."), limit);
    case 5: return wxString::Format(_("The patient ID can hold at most %d characters."), limit);
    case 6: return wxString::Format(_("The event date and time can hold at most %d characters."), limit);
    case 7: return wxString::Format(_("The source identity can hold at most %d characters."), limit);
    }
    return wxString();
}

} // namespace velyra
