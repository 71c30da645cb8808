#include "app/GuiUserNotices.h"

#include <wx/msgdlg.h>

namespace velyra {

void GuiUserNotices::warning(const wxString& message, const wxString& caption) {
    wxMessageBox(message, caption, wxOK | wxICON_WARNING, parent_);
}

} // namespace velyra
