// A ZUZ that a diagnostic test switched off: telling the user, and connecting
// again once it is switched on.
#include "app/MainFrame.h"

#include "devices/zuz/PadLink.h"
#include "download/PadIncidentSource.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace velyra {
namespace {

wxString switchedOffText() {
    return _("The ZUZ is switched off: it switches itself off at the end of the On/Off key and charge-up tests.") +
           "\n\n" + _("Switch it on again with its On/Off key, then select the option again.");
}

} // namespace

void MainFrame::OnPadSwitchedOff() {
    padSwitchedOff_ = true;
    wxLogInfo("ZUZ switched off by the test");
    TellPadSwitchedOff();
}

void MainFrame::TellPadSwitchedOff() {
    if (!padSwitchOn_) {
        wxMessageBox(switchedOffText(), _("ZUZ switched off"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // The demo's ZUZ has no key to press.
    if (wxMessageBox(switchedOffText() + "\n\n" + _("Switch the demo ZUZ on again now?"), _("ZUZ switched off"),
                     wxYES_NO | wxICON_INFORMATION, this) != wxYES)
        return;
    padSwitchOn_();
    ReconnectSwitchedOffPad();
}

bool MainFrame::ReconnectSwitchedOffPad() {
    // Switched on again, the ZUZ waits for a new connection sequence; the old
    // handle is closed before a new one is opened.
    padLink_.reset();
    padSource_->setLink(nullptr);
    std::unique_ptr<PadLink> link = padLinkFactory_ ? padLinkFactory_() : nullptr;
    if (!link || !link->isConnected()) return false;
    padLink_ = std::move(link);
    padSource_->setLink(padLink_.get());
    padSwitchedOff_ = false;
    wxLogInfo("ZUZ connected again after being switched off");
    return true;
}

bool MainFrame::PadReady() {
    if (!padSwitchedOff_ || ReconnectSwitchedOffPad()) return true;
    TellPadSwitchedOff();
    return !padSwitchedOff_;
}

} // namespace velyra
