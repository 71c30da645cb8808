#include "app/CommunicationsError.h"

#include <wx/wx.h>

namespace velyra {

void ShowCommunicationsError(wxWindow* parent, MissingDevice device) {
    wxMessageBox(deviceNotFoundText(device), _("Communications Error"), wxOK | wxICON_ERROR, parent);
}

} // namespace velyra
