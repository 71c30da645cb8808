// The management pages' clock buttons.
#include "app/MainFrame.h"

#include "app/CommunicationsError.h"
#include "app/GuiErrorPresenter.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/zuz/PadLink.h"
#include "management/ClockDialog.h"

#include <wx/log.h>

namespace velyra {

void MainFrame::OnAedTime(wxCommandEvent&) {
    DataCellLink link;
    GuiErrorPresenter errors(this);
    if (!link.open(&errors, false)) return;
    ClockDialog dialog(this, link);
    dialog.ShowModal();
    // The link closes as it goes, booking the time the Data-Cell was powered.
}

void MainFrame::OnPadTime(wxCommandEvent&) {
    if (!PadReady()) return;
    if (!padLink_) {
        wxLogInfo("ZUZ has not been accessed - check connections");
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    ClockDialog dialog(this, *padLink_);
    dialog.ShowModal();
}

} // namespace velyra
