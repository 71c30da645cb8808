// The event list's Erase command for the ZUZ and the Data-Cell.
#include "app/MainFrame.h"

#include "app/GuiErrorPresenter.h"
#include "app/MainFrameIds.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/datacell/DataCellErase.h"
#include "devices/zuz/PadLink.h"
#include "download/CardIncidentSource.h"
#include "download/NotDownloaded.h"
#include "download/PadIncidentSource.h"
#include "resources/Pictures.h"
#include "security/PasswordPromptDialog.h"
#include "storage/RecordsIndex.h"
#include "storage/UnsavedIncidents.h"

#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include <algorithm>

namespace velyra {
namespace {

// OnEraseTick adds 10 per second from 0. After the 18 estimated seconds the bar stands at 180, one
// short of the range. A 19th tick clamps it to 181.
constexpr int kEraseProgressRange = 181;
constexpr int kEraseSeconds = 18;

} // namespace

// Counts the listed incidents that the records index does not hold as downloaded.
int MainFrame::CountNotDownloaded(const std::vector<IncidentInfo>& infos) const {
    return countNotDownloaded(infos, *records_);
}

// A count of zero asks nothing and allows the erase. A count of one gets the singular wording. Any
// answer but Yes, including closing the box, stops the erase.
bool MainFrame::ConfirmNotDownloaded(int count, const wxString& device) {
    if (count == 0) return true;
    const wxString question =
        count == 1 ? wxString::Format(_("There is 1 event in the %s memory that has not been downloaded\nContinue erase?"),
                                      device)
                   : wxString::Format(_("There are %d events in the %s memory that have not been downloaded\n"
                                        "Continue erase?"),
                                      count, device);
    return wxMessageBox(question, wxString::Format(_("%s memory erase"), device), wxYES_NO | wxICON_WARNING, this) ==
           wxYES;
}

void MainFrame::OnEventsErase(wxCommandEvent&) { EraseDevice(); }

// Both the password and the confirmation come before any device work, and cancelling either
// returns at once. The page that is showing picks the device. On any page other than the two event
// lists, nothing is erased after the prompts.
void MainFrame::EraseDevice() {
    PasswordPromptDialog prompt(this, wxID_ANY, _("Password Protection"));
    prompt.SetIcons(Pictures::windowIcons());
    if (prompt.ShowModal() != wxID_OK) return;
    if (wxMessageBox(_("Please confirm that you wish to delete the record"), _("Erase Warning"),
                     wxOK | wxCANCEL | wxICON_INFORMATION, this) != wxOK)
        return;
    if (pageState_ == PageState::PadEvents)
        ErasePad();
    else if (pageState_ == PageState::AedEvents)
        EraseDataCell();
}

void MainFrame::ErasePad() {
    // Every question before anything moves: the progress window comes only
    // once the user has agreed, over the main window.
    if (!ConfirmNotDownloaded(CountNotDownloaded(padSource_->incidents()), "ZUZ")) return;
    // Reset before the dialog opens, so a previous erase's progress does not carry into this bar.
    eraseProgress_ = 0;
    eraseDialog_ = std::make_unique<wxProgressDialog>(_("Progress..."), _("Erasing ZUZ memory"), kEraseProgressRange,
                                                      this, wxPD_APP_MODAL | wxPD_AUTO_HIDE);

    // Ticks once a second into OnEraseTick, which writes the countdown to status field 1 and moves
    // the progress bar.
    eraseTimer_ = std::make_unique<wxTimer>(this, ID_TIMER_ERASE);
    eraseCountdown_ = kEraseSeconds;
    SetStatusText(_("Erasing now...\n"), 0);
    eraseTimer_->Start(1000);
    // A ZUZ unplugged since its list was shown can only interrupt the erase.
    const int result = padLink_ ? padLink_->eraseMemory() : zuz::kCommunicationFailed;
    // Stopped and destroyed before any result box is shown, so no tick updates the dialog while
    // the user reads the result.
    eraseTimer_->Stop();
    eraseTimer_.reset();

    // Three outcomes are handled. kOk means success. kCommunicationFailed covers a lost link and
    // also a missing padLink_. Every other code is treated as a device error.
    if (result == zuz::kOk) {
        SetStatusText(_("Erase Succeeded"), 0);
        SetStatusText(wxEmptyString, 1);
        wxMessageBox(_("Events successfully erased"), _("Erase Status"), wxOK | wxICON_INFORMATION, this);
    } else if (result == zuz::kCommunicationFailed) {
        wxMessageBox(_("The erase action was interrupted and is incomplete.\n\nIt is important that the device is "
                       "successfully erased before re-use.\nPlease check connections and try again."),
                     _("Communications Error"), wxOK | wxICON_WARNING, this);
        SetStatusText(_("Erase action incomplete"), 0);
    } else {
        wxMessageBox(_("A device error occurred while erasing the memory\nIf this problem persists, device service "
                       "may be required.\n\nDO NOT USE ZUZ UNTIL SUCCESSFULLY ERASED"),
                     _("Erase Error"), wxOK | wxICON_ERROR, this);
        SetStatusText(_("Erase Error"), 0);
    }
    // On every outcome the list is emptied and a fresh read of the ZUZ is requested, so a partly
    // erased memory is shown as it now stands.
    eventList_->DeleteAllItems();
    padSource_->requestFetch();
    // The progress dialog is destroyed only after the result box has been closed.
    eraseDialog_.reset();
}

// The countdown is shown before it is decremented: the first tick reads 18 and the eighteenth
// reads 1.
void MainFrame::OnEraseTick(wxTimerEvent&) {
    SetStatusText(wxString::Format(_("%d sec remaining"), eraseCountdown_), 1);
    --eraseCountdown_;
    // An erase that outlasts the estimate stays at the end of the range.
    eraseProgress_ = std::min(eraseProgress_ + 10, kEraseProgressRange);
    if (eraseDialog_) eraseDialog_->Update(eraseProgress_);
}

// The link is local to this call, so cardSource_ holds its address only while the call runs. Every
// path out clears it again before the link is destroyed.
void MainFrame::EraseDataCell() {
    if (!ConfirmNotDownloaded(CountNotDownloaded(cardSource_->incidents()), "AED")) return;

    DataCellLink link;
    GuiErrorPresenter errors(this);
    cardSource_->setDevice(&link);
    // On a failed open, the link is detached from the source and the method returns without
    // touching the list.
    if (!link.open(&errors, false)) {
        cardSource_->setDevice(nullptr);
        return;
    }
    SetStatusText(_("Erasing now..."), 0);
    const bool erased = eraseDataCellEvents(link);
    // The list is cleared and the link closed whether or not the erase succeeded.
    eventList_->DeleteAllItems();
    link.close();
    cardSource_->setDevice(nullptr);

    if (erased) {
        SetStatusText(_("Erase Succeeded"), 0);
        wxMessageBox(_("Events Successfully Erased"), _("Erase Status"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    // Only a failure leaves the event page, and it does so before the error box appears. A success
    // stays on the now empty list.
    GoBack();
    SetStatusText(_("Erase Failed"), 0);
    wxMessageBox(_("A problem occurred during erase.\nCheck all connections and try again"), _("Erase Status"),
                 wxOK | wxICON_ERROR, this);
}

} // namespace velyra
