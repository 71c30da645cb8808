#pragma once

#include "download/HxuConfiguration.h"

#include <wx/dialog.h>

namespace velyra {

// Read-only view of the HXU card's configuration and battery estimate.
class HxuConfigView : public wxDialog {
public:
    enum { ID_CLOSE = 5101 };
    HxuConfigView(wxWindow* parent, const HxuConfiguration& values);

private:
    void OnClose(wxCommandEvent&) { EndModal(wxID_OK); }
    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
