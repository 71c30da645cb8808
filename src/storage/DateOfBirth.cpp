#include "storage/DateOfBirth.h"

#include <wx/arrstr.h>

namespace velyra {
namespace {

constexpr int kEarliestYear = 1900;

// A whole number of 1 to `maxDigits` ASCII digits.
bool readNumber(const wxString& text, std::size_t maxDigits, int& value) {
    if (text.empty() || text.length() > maxDigits) return false;
    value = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    return true;
}

} // namespace

wxString normaliseDateOfBirth(const wxString& typed, const wxDateTime& today, bool& valid) {
    valid = false;
    wxString text = typed;
    text.Trim(true).Trim(false);
    if (text.empty()) {
        valid = true;
        return text;
    }
    const wxArrayString parts = wxSplit(text, '/', '\0');
    int day = 0, month = 0, year = 0;
    if (parts.size() != 3 || !readNumber(parts[0], 2, day) || !readNumber(parts[1], 2, month) ||
        parts[2].length() != 4 || !readNumber(parts[2], 4, year))
        return wxString();
    if (month < 1 || month > 12 || year < kEarliestYear) return wxString();
    const auto m = static_cast<wxDateTime::Month>(month - 1);
    if (day < 1 || day > wxDateTime::GetNumberOfDays(m, year)) return wxString();
    const wxDateTime date(static_cast<wxDateTime::wxDateTime_t>(day), m, year);
    if (!date.IsValid() || date.IsLaterThan(today.GetDateOnly())) return wxString();
    valid = true;
    return wxString::Format("%02d/%02d/%04d", day, month, year);
}

} // namespace velyra
