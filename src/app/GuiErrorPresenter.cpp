#include "app/GuiErrorPresenter.h"

#include <wx/msgdlg.h>

namespace velyra {

void GuiErrorPresenter::showError(const wxString& message, const wxString& caption) {
    wxMessageBox(message, caption, wxOK | wxICON_ERROR, parent_);
}

} // namespace velyra
