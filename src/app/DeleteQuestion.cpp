#include "app/DeleteQuestion.h"

#include <wx/intl.h>

namespace velyra {
namespace {

constexpr std::size_t kNamed = 10;

wxString named(const RecordEntry& entry) {
    wxString patient = (entry.forename + " " + entry.surname).Strip(wxString::both);
    if (patient.empty()) patient = entry.patientId;
    return patient.empty() ? entry.recordName : entry.recordName + " (" + patient + ")";
}

} // namespace

wxString DeleteQuestion(const std::vector<RecordEntry>& entries) {
    wxString names;
    for (std::size_t i = 0; i < entries.size() && i < kNamed; ++i) names << (i ? ", " : "") << named(entries[i]);
    if (entries.size() > kNamed) {
        const int more = static_cast<int>(entries.size() - kNamed);
        names << ", " << wxString::Format(wxPLURAL("and %d more", "and %d more", more), more);
    }
    const int n = static_cast<int>(entries.size());
    return wxString::Format(wxPLURAL("Delete %d record: %s?", "Delete %d records: %s?", n), n, names);
}

} // namespace velyra
