#pragma once

#include <wx/string.h>

namespace velyra {

// Findings that the user must see, from core code that shows no window: the
// program answers with a message box (warning icon), the command-line
// companion prints to standard error. Texts arrive translated.
class UserNotices {
public:
    virtual ~UserNotices() = default;
    virtual void warning(const wxString& message, const wxString& caption) = 0;
};

} // namespace velyra
