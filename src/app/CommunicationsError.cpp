#include "app/CommunicationsError.h"

#include <wx/wx.h>

namespace velyra {

void ShowCommunicationsError(wxWindow* parent) {
    wxMessageBox(_("Check all connections and select option again"), _("Communications Error"),
                 wxOK | wxICON_ERROR, parent);
}

} // namespace velyra
