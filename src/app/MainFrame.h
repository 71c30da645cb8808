#pragma once

#include "app/ListSort.h"
#include "app/PageState.h"
#include "devices/zuz/DiagnosticTests.h"

#include <wx/colour.h>
#include <wx/frame.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

class wxBitmapButton;
class wxBoxSizer;
class wxComboBox;
class wxConfigBase;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class wxSearchCtrl;
class wxStaticText;
class wxProgressDialog;
class wxTimer;
class wxTimerEvent;

namespace velyra {

class CardIncidentSource;
class DeviceChangeSource;
class EventCatalogue;
class FSTCanvas;
class GuiUserNotices;
class GuiWaitNotifier;
struct RecordEntry;
class IncidentInfo;
class PadIncidentSource;
class PadLink;
class RecordsIndex;
class MyStaticBitmap;
class WaitNotifier;
class SavedRecordsSharing;

// The program's only top-level window: a header column and one page out of a
// stack of pages. Owns the long-lived objects of the run.
class MainFrame : public wxFrame {
public:
    MainFrame(wxWindow* parent, const wxString& interfaceCode, wxWindowID id, const wxString& title,
              const wxPoint& pos, const wxSize& size, long style);
    ~MainFrame() override;

    wxString SelectCatalogueFile() const;
    // The same, listing every path looked at.
    wxString SelectCatalogueFile(std::vector<wxString>* tried) const;
    // Refused while the exit guard says a device must not be left as it is.
    void ExitApplication();
    // Refuses while a Data-Cell is powered in a parallel-port reader, after saying so.
    bool ExitGuardRefuses();

    PageState pageState() const { return pageState_; }
    void ShowPage(PageState target);
    const EventCatalogue& catalogue() const { return *catalogue_; }
    const std::vector<DiagnosticTest>& diagnosticTests() const { return tests_; }
    const wxColour& savedRowColour() const { return savedRowColour_; }
    HeaderPicture shownHeader() const;
    RecordsIndex& records() { return *records_; }
    wxListCtrl* savedList() const { return savedList_; }

    // Folders tried first when looking for the HXU card (from the command line).
    void SetCardFolders(const std::vector<wxString>& folders) { cardFolders_ = folders; }
    const wxString& cardDrive() const { return cardDrive_; }
    wxListCtrl* eventList() const { return eventList_; }
    CardIncidentSource& cardSource() { return *cardSource_; }

    // How the window's device links wait: the event loop keeps running.
    WaitNotifier& waitNotifier();
    // Replaces the ZUZ connection made at start-up (an emulated ZUZ, or none).
    void SetPadLink(std::unique_ptr<PadLink> link);
    // How a ZUZ plugged in later is connected (an emulated one in tests).
    void SetPadLinkFactory(std::function<std::unique_ptr<PadLink>()> factory) { padLinkFactory_ = std::move(factory); }
    // The set of attached devices changed: drop a gone ZUZ, connect a new one.
    void OnDevicesChanged();
    // Where device changes come from (the udev monitor; a script in tests).
    void SetDeviceChangeSource(std::unique_ptr<DeviceChangeSource> source);
    // Every queued change, in order, as the watch timer does at rest.
    void ActOnDeviceChanges();
    PadLink* padLink() const { return padLink_.get(); }
    // How the emulated ZUZ of the demo is switched on again after a test
    // switched it off (a real one has its key).
    void SetPadSwitchOn(std::function<void()> switchOn) { padSwitchOn_ = std::move(switchOn); }
    bool padSwitchedOff() const { return padSwitchedOff_; }
    FSTCanvas* frontPanel() const { return fstCanvas_; }
    wxComboBox* testChoice() const { return testChoice_; }
    // The selected diagnostic test from Start to its reported outcome.
    void RunSelectedTest();
    // The ZUZ's configuration dialog, from reading the ZUZ to writing it.
    void EditPadConfiguration();
    // The AED's settings on its Data-Cell, read, shown and written back.
    void EditAedConfiguration();

    // The device pages' data commands.
    void FillEventList(const std::vector<IncidentInfo>& infos);
    void ShowAedEvents();
    void EraseDevice();
    void SaveAll();
    // Back from the shown page, as its Back button goes.
    void GoBack();
    bool FindCardDrive();
    void ShowHxuEvents();
    void ShowPadEvents();
    void ViewSelectedEvent();
    void DownloadAndView(int row);
    void OpenHxuConfiguration();

    // The saved-records page. Its rows are the records the filter finds, in
    // the index's order or by the column last clicked; the commands name
    // records by their position in the index (ViewRecord too).
    void FillSavedRecordsList();
    void SetSavedFilter(const wxString& text);
    wxSearchCtrl* savedFilter() const { return savedFilter_; }
    wxStaticText* savedNoMatch() const { return savedNoMatch_; }
    // As a click on a column header; again on the same column reverses the order.
    void SortSavedRecords(int column);
    void SortEventList(int column);
    const ListSort& savedSort() const { return savedSort_; }
    // The index position of a row of the list, -1 for none.
    int SavedRecordAt(long row) const;
    void ViewSelectedRecord();
    void ViewRecord(int row);
    void ExportSelectedRecords();
    void ImportArchive();
    // Asks, then moves the selected records into the repository's trash.
    void DeleteSelectedRecords();
    // The trash: restore deleted records, or empty it.
    void ShowDeletedRecords();
    // The shared repository, from the saved-records page.
    void UploadSelectedRecords();
    void FetchSharedRecords();
    void MarkSelectedReviewed();
    // The shared repository's audit trail, with its hash chain checked.
    void ShowSharedAudit();
    SavedRecordsSharing& Sharing();

private:
    // Construction steps.
    void OpenProgramLog();
    void CloseProgramLog();
    void LoadCatalogue();
    void BuildWindow();
    void BuildHeaderColumn(wxBoxSizer* row);
    void BuildPages();
    void BuildHomePage();
    void BuildDevicePages();
    void BuildEventListPage();
    void BuildSettingsPages();
    void BuildDiagnosticsPage();
    void BuildSavedRecordsPage();
    void SizeWindow();

    wxBoxSizer* NewPage(Page page);
    wxBitmapButton* AddCommand(wxSizer* sizer, int id, const char* picture, const wxString& label,
                               const wxSize& pictureSize = wxDefaultSize);
    void AddBack(wxSizer* page, int id);
    void ShowHeader(HeaderPicture header);
    void ShowSavedNoMatch();

    // A test switched the ZUZ off: say so and how to go on.
    void OnPadSwitchedOff();
    void TellPadSwitchedOff();
    // A new connection to a ZUZ switched on again; false while it stays off.
    bool ReconnectSwitchedOffPad();
    // Before every ZUZ command: false (after telling the user) while the ZUZ
    // a test switched off has not been switched on again.
    bool PadReady();

    // The end of the run once the exit guard has let it pass.
    void CloseAndDestroy();

    // Handlers.
    void OnClose(wxCloseEvent& event);
    void OnExitButton(wxCommandEvent& event);
    void OnEditPassword(wxCommandEvent& event);
    void OnHomePad(wxCommandEvent& event);
    void OnHomeAed(wxCommandEvent& event);
    void OnHomeHxu(wxCommandEvent& event);
    void OnHomeSaved(wxCommandEvent& event);
    void OnPadSettings(wxCommandEvent& event);
    void OnAedSettings(wxCommandEvent& event);
    void OnRunDiagnostics(wxCommandEvent& event);
    void OnTestSelected(wxCommandEvent& event);
    void OnTestStart(wxCommandEvent& event);
    void OnAedTime(wxCommandEvent& event);
    void OnPadTime(wxCommandEvent& event);
    void OnPadConfig(wxCommandEvent& event);
    void OnAedConfig(wxCommandEvent& event);
    void EnableTestControls(bool enable);
    void OnBack(wxCommandEvent& event);
    void OnSavedView(wxCommandEvent& event);
    void OnSavedExport(wxCommandEvent& event);
    void OnSavedImport(wxCommandEvent& event);
    void OnSavedDelete(wxCommandEvent& event);
    void OnSavedStandardExport(wxCommandEvent& event);
    void OnSavedCaseReport(wxCommandEvent& event);
    void StandardExportSelected(bool caseReport);
    void OnSavedActivated(wxListEvent& event);
    void OnSavedColumnClick(wxListEvent& event);
    std::vector<int> SelectedSavedRows() const;
    // The selected records' keys in index order; none, after a box saying so, when nothing is selected.
    std::vector<wxString> SelectedSavedKeysOrSay(const wxString& warning);
    std::vector<RecordEntry> SelectedSavedEntries() const;
    void OnPadData(wxCommandEvent& event);
    void OnAedData(wxCommandEvent& event);
    void OnEventsErase(wxCommandEvent& event);
    void OnEventsSaveAll(wxCommandEvent& event);
    void OnEraseTick(wxTimerEvent& event);
    void StartDeviceWatch();
    void OnDeviceWatch(wxTimerEvent& event);
    void ErasePad();
    void EraseDataCell();
    // Patient incidents of the list that no saved record holds.
    int CountNotDownloaded(const std::vector<IncidentInfo>& infos) const;
    bool ConfirmNotDownloaded(int count, const wxString& device);
    void OnHxuData(wxCommandEvent& event);
    void OnHxuSettings(wxCommandEvent& event);
    void OnEventsView(wxCommandEvent& event);
    void OnEventActivated(wxListEvent& event);
    const std::vector<IncidentInfo>& CurrentIncidents() const;
    void MarkSavedRow(long row, const IncidentInfo& info);
    void OnEventColumnClick(wxListEvent& event);
    // The incident a row of the device list shows (rows may be sorted).
    int IncidentAt(long row) const;
    // Fits the window to the shown page as its least size; a window the user
    // made larger, or maximised, keeps its size.
    void FitToShownPage();
    void KeepOnScreen();

    wxString interfaceCode_;
    PageState pageState_ = PageState::Home;
    FILE* logFile_ = nullptr;
    std::vector<DiagnosticTest> tests_;
    wxConfigBase* config_ = nullptr;
    std::unique_ptr<EventCatalogue> catalogue_;
    std::unique_ptr<RecordsIndex> records_;
    std::unique_ptr<GuiWaitNotifier> waits_;
    std::unique_ptr<PadLink> padLink_;
    std::unique_ptr<GuiUserNotices> notices_;
    std::unique_ptr<CardIncidentSource> cardSource_;
    std::unique_ptr<PadIncidentSource> padSource_;
    std::vector<wxString> cardFolders_;
    wxString cardDrive_;
    wxColour savedRowColour_;
    std::unique_ptr<wxImageList> rowImages_;

    wxPanel* panel_ = nullptr;
    wxBoxSizer* panelSizer_ = nullptr;
    std::array<wxBoxSizer*, static_cast<int>(Page::Count)> pages_{};
    std::array<MyStaticBitmap*, static_cast<int>(HeaderPicture::Count)> headers_{};
    wxListCtrl* eventList_ = nullptr;
    wxListCtrl* savedList_ = nullptr;
    wxSearchCtrl* savedFilter_ = nullptr;
    wxStaticText* savedNoMatch_ = nullptr; // "No records match", shown while a filter finds nothing
    bool savedNoMatchWanted_ = false;
    ListSort savedSort_;
    ListSort eventSort_;
    wxSize fittedSize_;
    wxComboBox* testChoice_ = nullptr;
    FSTCanvas* fstCanvas_ = nullptr;
    bool testRunning_ = false;
    bool laidOutOnScreen_ = false;
    std::unique_ptr<wxTimer> eraseTimer_;
    std::unique_ptr<wxProgressDialog> eraseDialog_;
    int eraseCountdown_ = 0;
    int eraseProgress_ = 0;
    std::function<std::unique_ptr<PadLink>()> padLinkFactory_;
    std::function<void()> padSwitchOn_;
    bool padSwitchedOff_ = false;
    std::unique_ptr<DeviceChangeSource> deviceChanges_;
    std::unique_ptr<wxTimer> deviceWatch_;
    std::unique_ptr<SavedRecordsSharing> sharing_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
