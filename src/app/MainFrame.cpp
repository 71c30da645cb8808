#include "app/MainFrame.h"

#include "events/CatalogueFileChoice.h"
#include "app/CommunicationsError.h"
#include "app/GuiUserNotices.h"
#include "app/GuiWaitNotifier.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/platform/DeviceChangeMonitor.h"
#include "devices/zuz/PadLink.h"
#include "download/CardIncidentSource.h"
#include "download/PadIncidentSource.h"
#include "app/MainFrameIds.h"
#include "app/SavedRecordsSharing.h"
#include "app/MyStaticBitmap.h"
#include "app/ProgramLog.h"
#include "events/EventCatalogue.h"
#include "resources/Pictures.h"
#include "security/ChangeSettingsDialog.h"
#include "security/PasswordStore.h"
#include "storage/NewFile.h"
#include "storage/ProgramFolders.h"
#include "storage/RecordTrash.h"
#include "storage/RecordsIndex.h"
#include "storage/TrashRetention.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

namespace velyra {

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_CLOSE(MainFrame::OnClose)
    EVT_BUTTON(ID_HOME_EXIT, MainFrame::OnExitButton)
    EVT_BUTTON(ID_EDIT_PASSWORD, MainFrame::OnEditPassword)
    EVT_BUTTON(ID_HOME_PAD, MainFrame::OnHomePad)
    EVT_BUTTON(ID_HOME_AED, MainFrame::OnHomeAed)
    EVT_BUTTON(ID_HOME_HXU, MainFrame::OnHomeHxu)
    EVT_BUTTON(ID_HOME_SAVED, MainFrame::OnHomeSaved)
    EVT_BUTTON(ID_PAD_SETTINGS, MainFrame::OnPadSettings)
    EVT_BUTTON(ID_AED_SETTINGS, MainFrame::OnAedSettings)
    EVT_BUTTON(ID_PAD_DIAGNOSTICS, MainFrame::OnRunDiagnostics)
    EVT_COMBOBOX(ID_TEST_CHOICE, MainFrame::OnTestSelected)
    EVT_BUTTON(ID_TEST_START, MainFrame::OnTestStart)
    EVT_BUTTON(ID_AED_TIME, MainFrame::OnAedTime)
    EVT_BUTTON(ID_PAD_TIME, MainFrame::OnPadTime)
    EVT_BUTTON(ID_PAD_CONFIG, MainFrame::OnPadConfig)
    EVT_BUTTON(ID_AED_CONFIG, MainFrame::OnAedConfig)
    EVT_BUTTON(ID_BACK_PAD_HXU, MainFrame::OnBack)
    EVT_BUTTON(ID_BACK_AED, MainFrame::OnBack)
    EVT_BUTTON(ID_BACK_EVENTS, MainFrame::OnBack)
    EVT_BUTTON(ID_BACK_AED_SETTINGS, MainFrame::OnBack)
    EVT_BUTTON(ID_BACK_PAD_SETTINGS, MainFrame::OnBack)
    EVT_BUTTON(ID_BACK_DIAGNOSTICS, MainFrame::OnBack)
    EVT_BUTTON(ID_BACK_SAVED, MainFrame::OnBack)
    EVT_BUTTON(ID_PAD_DATA, MainFrame::OnPadData)
    EVT_BUTTON(ID_AED_DATA, MainFrame::OnAedData)
    EVT_BUTTON(ID_EVENTS_ERASE, MainFrame::OnEventsErase)
    EVT_BUTTON(ID_EVENTS_SAVE_ALL, MainFrame::OnEventsSaveAll)
    EVT_TIMER(ID_TIMER_ERASE, MainFrame::OnEraseTick)
    EVT_TIMER(ID_TIMER_DEVICE_WATCH, MainFrame::OnDeviceWatch)
    EVT_BUTTON(ID_HXU_DATA, MainFrame::OnHxuData)
    EVT_BUTTON(ID_HXU_SETTINGS, MainFrame::OnHxuSettings)
    EVT_BUTTON(ID_EVENTS_VIEW, MainFrame::OnEventsView)
    EVT_LIST_ITEM_ACTIVATED(ID_EVENT_LIST, MainFrame::OnEventActivated)
    EVT_BUTTON(ID_SAVED_VIEW, MainFrame::OnSavedView)
    EVT_BUTTON(ID_SAVED_EXPORT, MainFrame::OnSavedExport)
    EVT_BUTTON(ID_SAVED_IMPORT, MainFrame::OnSavedImport)
    EVT_BUTTON(ID_SAVED_DELETE, MainFrame::OnSavedDelete)
    EVT_BUTTON(ID_SAVED_STANDARD_EXPORT, MainFrame::OnSavedStandardExport)
    EVT_BUTTON(ID_SAVED_CASE_REPORT, MainFrame::OnSavedCaseReport)
    EVT_LIST_ITEM_ACTIVATED(ID_SAVED_LIST, MainFrame::OnSavedActivated)
    EVT_LIST_COL_CLICK(ID_SAVED_LIST, MainFrame::OnSavedColumnClick)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(wxWindow* parent, const wxString& interfaceCode, wxWindowID id,
                     const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style),
      interfaceCode_(interfaceCode),
      savedRowColour_(107, 142, 35) {
    OpenProgramLog();
    tests_ = makeDiagnosticTests();
    if (!wxConfigBase::Get(false)) wxConfigBase::Set(OpenPasswordStore(wxTheApp->GetAppName()).release());
    config_ = wxConfigBase::Get();
    waits_ = std::make_unique<GuiWaitNotifier>();
    padLink_ = std::make_unique<PadLink>(PadLink::kConnect, PadLinkSeams{nullptr, nullptr, waits_.get()});
    if (!padLink_->isConnected()) padLink_.reset();
    LoadCatalogue();
    notices_ = std::make_unique<GuiUserNotices>(this);
    cardSource_ = std::make_unique<CardIncidentSource>(*catalogue_);
    cardSource_->setNotices(notices_.get());
    padSource_ = std::make_unique<PadIncidentSource>(*catalogue_);
    padSource_->setLink(padLink_.get());
    records_ = std::make_unique<RecordsIndex>();
    {
        // Deleted records past the settings' retention go for good at start.
        RecordTrash trash(*records_);
        EmptyExpiredTrash(trash, config_);
    }
    StartDeviceWatch();
    BuildWindow();
    FillSavedRecordsList();
    SizeWindow();
    // The size was found before the window existed on the screen, with the
    // toolkit's guesses of the frame and status bar; once shown, the real
    // ones are known, and the last command must not end up squeezed.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown() || laidOutOnScreen_) return;
        laidOutOnScreen_ = true;
        CallAfter([this] {
            FitToShownPage();
            panel_->Refresh();
        });
    });
}

MainFrame::~MainFrame() {
    if (deviceWatch_) deviceWatch_->Stop();
    records_.reset(); // saves the index while the log is still open
    CloseProgramLog();
}

void MainFrame::OpenProgramLog() {
    wxString problem;
    logFile_ = OpenOwnFileForWriting("logFile.txt", false, &problem);
    if (!logFile_) {
        // The toolkit's default target keeps the messages, and says why.
        wxLogError("%s", problem);
        return;
    }
    delete wxLog::SetActiveTarget(new ProgramLog(logFile_));
}

void MainFrame::CloseProgramLog() {
    if (!logFile_) return;
    delete wxLog::SetActiveTarget(nullptr);
    std::fclose(logFile_);
    logFile_ = nullptr;
}

WaitNotifier& MainFrame::waitNotifier() { return *waits_; }

wxString MainFrame::SelectCatalogueFile() const { return SelectCatalogueFile(nullptr); }

wxString MainFrame::SelectCatalogueFile(std::vector<wxString>* tried) const {
    return selectCatalogueFile(interfaceCode_, dataFolders(runningProgramFolder()), tried);
}

void MainFrame::LoadCatalogue() {
    std::vector<wxString> tried;
    const wxString path = SelectCatalogueFile(&tried);
    catalogue_ = std::make_unique<EventCatalogue>(std::string(path.mb_str(*wxConvFileName)));
    if (!path.empty() && catalogue_->isLoaded()) {
        wxLogMessage("Event catalogue %s (revision %s)", path, wxString::FromUTF8(catalogue_->revision().c_str()));
    } else {
        // The fatal box bypasses the log, so the search goes there first.
        if (path.empty())
            wxLogError("No event catalogue found in the working folder %s; tried: %s", wxGetCwd(), joinPaths(tried));
        else
            wxLogError("The event catalogue %s could not be read", path);
        // Nothing can be decoded without the catalogue: the toolkit's fatal box ends the process.
        wxLogFatalError("%s", _("Couldn't open file 'zeloptions.conf'\n\nCheck permissions and try again"));
    }
}

HeaderPicture MainFrame::shownHeader() const {
    for (int i = 0; i < static_cast<int>(HeaderPicture::Count); ++i)
        if (headers_[i] && headers_[i]->IsShown()) return static_cast<HeaderPicture>(i);
    return HeaderPicture::Product;
}

bool MainFrame::ExitGuardRefuses() {
    DataCellLink link;
    // Without a parallel port nothing can be powered from it: no probe, no wait.
    if (!link.isParallel() || !link.readerMayBePresent() || !link.open(nullptr, true)) return false;
    // A Data-Cell answers in a parallel-port reader, powered from the port.
    link.close();
    wxMessageBox(_("You must remove the battery from the RXU\n before exiting the application"), _("Warning"),
                 wxOK | wxICON_ERROR, this);
    return true;
}

void MainFrame::ExitApplication() {
    if (ExitGuardRefuses()) return;
    CloseAndDestroy();
}

void MainFrame::CloseAndDestroy() {
    CloseProgramLog();
    Destroy();
}

void MainFrame::OnClose(wxCloseEvent& event) {
    // A diagnostic test in progress still runs on this window's stack.
    if (testRunning_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    // One probe of the reader: each powers the Data-Cell and may show the box.
    if (ExitGuardRefuses() && event.CanVeto()) {
        event.Veto();
        return;
    }
    CloseAndDestroy();
}

void MainFrame::OnExitButton(wxCommandEvent&) { ExitApplication(); }

void MainFrame::OnEditPassword(wxCommandEvent&) {
    ChangeSettingsDialog dialog(this, wxID_ANY, _("Change Settings"));
    if (dialog.ShowModal() == wxID_OK && dialog.restartRequested()) ExitApplication();
}

void MainFrame::OnHomePad(wxCommandEvent&) { ShowPage(PageState::Pad); }
void MainFrame::OnHomeAed(wxCommandEvent&) { ShowPage(PageState::Aed); }

void MainFrame::OnHomeHxu(wxCommandEvent&) {
    if (FindCardDrive()) ShowPage(PageState::Hxu);
}

void MainFrame::OnHomeSaved(wxCommandEvent&) {
    ShowPage(PageState::SavedRecords);
    // The shared column fills once the page is up, when a server is set.
    CallAfter([this] {
        if (Sharing().ConnectOnce()) FillSavedRecordsList();
    });
}
void MainFrame::OnPadSettings(wxCommandEvent&) { ShowPage(PageState::PadSettings); }
void MainFrame::OnAedSettings(wxCommandEvent&) { ShowPage(PageState::AedSettings); }

} // namespace velyra
