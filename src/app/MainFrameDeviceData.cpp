// The device pages' data commands: incident lists, download and view.
#include "app/MainFrame.h"

#include "app/CommunicationsError.h"
#include "app/GuiErrorPresenter.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/datacell/DataCellSettings.h"
#include "app/GuiUserNotices.h"
#include "app/ListColumns.h"
#include "app/MainFrameIds.h"
#include "app/ProgressDialogReporter.h"
#include "devices/platform/CardVolumes.h"
#include "devices/zuz/PadLink.h"
#include "download/CardIncidentSource.h"
#include "download/HxuConfiguration.h"
#include "download/PadIncidentSource.h"
#include "events/IncidentListOrder.h"
#include "events/Incident.h"
#include "management/HxuConfigView.h"
#include "resources/Pictures.h"
#include "storage/RecordsIndex.h"
#include "viewer/EventViewerDialog.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

#include <iterator>

namespace velyra {

namespace {
enum RowImage { kBlank = 0, kTick = 1, kClock = 3, kClockFail = 4 };
}

const std::vector<IncidentInfo>& MainFrame::CurrentIncidents() const {
    return pageState_ == PageState::PadEvents ? padSource_->incidents() : cardSource_->incidents();
}

void MainFrame::FillEventList(const std::vector<IncidentInfo>& infos) {
    eventList_->DeleteAllItems();
    const wxDateTime midnight = wxDateTime::Today();
    static const IncidentColumn kColumns[] = {IncidentColumn::Number, IncidentColumn::Date, IncidentColumn::Time,
                                              IncidentColumn::Duration};
    const IncidentColumn column = eventSort_.active() && eventSort_.column < static_cast<int>(std::size(kColumns))
                                      ? kColumns[eventSort_.column]
                                      : IncidentColumn::Number;
    long row = 0;
    // The number stays the incident's place on the device, whatever the order shown.
    for (int at : OrderIncidents(infos, column, !eventSort_.active() || eventSort_.ascending)) {
        const IncidentInfo& info = infos[at];
        eventList_->InsertItem(row, wxString::Format("%d", at + 1), kBlank);
        eventList_->SetItemData(row, at);
        const wxDateTime& start = info.startTime();
        eventList_->SetItem(row, 1, start.IsValid() ? start.Format("%d %b %Y") : wxString());
        eventList_->SetItem(row, 2, start.IsValid() ? start.Format("%X") : wxString());
        eventList_->SetItem(row, 3, (midnight + wxTimeSpan::Seconds(info.durationSeconds())).Format("%X"));
        MarkSavedRow(row, info);
        ++row;
    }
    ShowListSort(eventList_, eventSort_);
    WidenColumnsToFit(eventList_);
}

int MainFrame::IncidentAt(long row) const {
    if (row < 0 || row >= eventList_->GetItemCount()) return -1;
    return static_cast<int>(eventList_->GetItemData(row));
}

void MainFrame::SortEventList(int column) {
    if (column < 0 || column >= eventList_->GetColumnCount()) return;
    // The selected incident stays selected in its new place.
    const int selected = IncidentAt(eventList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    eventSort_.Click(column);
    FillEventList(CurrentIncidents());
    if (selected >= 0) {
        const long row = eventList_->FindItem(-1, static_cast<wxUIntPtr>(selected));
        if (row >= 0) eventList_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

void MainFrame::OnEventColumnClick(wxListEvent& event) { SortEventList(event.GetColumn()); }

void MainFrame::MarkSavedRow(long row, const IncidentInfo& info) {
    if (records_->FindRecord(info.name()) >= 0) {
        eventList_->SetItemImage(row, kTick);
        eventList_->SetItemTextColour(row, savedRowColour_);
    }
    if (info.autostart()) eventList_->SetItemImage(row, info.selfTestPassed() ? kClock : kClockFail);
}

bool MainFrame::FindCardDrive() {
    cardDrive_ = findCardVolume(defaultCardVolumeSearch(cardFolders_));
    if (!cardDrive_.empty()) return true;
    wxMessageBox(_("Cannot find Card.\nPlease check connections and try again"), _("Card Reader"),
                 wxOK | wxICON_WARNING, this);
    return false;
}

void MainFrame::ShowHxuEvents() {
    ProgressDialogReporter progress(this);
    if (cardDrive_.empty() || cardSource_->buildFromCard(cardDrive_, progress) < 0) {
        progress.close();
        ShowCommunicationsError(this, MissingDevice::HxuCard);
        return;
    }
    progress.close();
    wxString serial;
    if (!readHxuSerial(cardDrive_, serial)) {
        ShowCommunicationsError(this, MissingDevice::HxuCard);
        return;
    }
    cardSource_->setSourceId(serial);
    FillEventList(cardSource_->incidents());
    ShowPage(PageState::HxuEvents);
    FindWindow(ID_EVENTS_ERASE)->Disable();
    FindWindow(ID_EVENTS_SAVE_ALL)->Disable();
}

void MainFrame::ShowAedEvents() {
    DataCellLink link;
    GuiErrorPresenter errors(this);
    if (!link.open(&errors, false)) return;
    cardSource_->setDevice(&link);

    DataCellSettings settings(link);
    bool rechargeable = false;
    settings.isRechargeable(rechargeable);
    const bool erasable = rechargeable || link.hasRechargeableMarker();

    ProgressDialogReporter progress(this);
    const int built = cardSource_->buildFromDataCell(progress);
    progress.close();
    if (built < 0) {
        link.close();
        cardSource_->setDevice(nullptr);
        ShowCommunicationsError(this, MissingDevice::DataCell);
        return;
    }
    wxString battery;
    settings.getBatterySerial(battery);
    link.close();
    cardSource_->setDevice(nullptr); // the link ends with this command
    cardSource_->setSourceId(battery);

    FillEventList(cardSource_->incidents());
    ShowPage(PageState::AedEvents);
    FindWindow(ID_EVENTS_ERASE)->Enable(erasable);
    FindWindow(ID_EVENTS_SAVE_ALL)->Disable();
}

void MainFrame::ShowPadEvents() {
    if (!PadReady()) return;
    ProgressDialogReporter progress(this);
    if (!padLink_ || padSource_->buildFromPad(progress) < 0) {
        progress.close();
        ShowCommunicationsError(this, MissingDevice::Zuz);
        return;
    }
    progress.close();
    FillEventList(padSource_->incidents());
    ShowPage(PageState::PadEvents);
    FindWindow(ID_EVENTS_ERASE)->Enable();
    FindWindow(ID_EVENTS_SAVE_ALL)->Enable();
}

void MainFrame::ViewSelectedEvent() {
    const int row = IncidentAt(eventList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    if (row < 0) {
        wxMessageBox(_("Please select a single event to view"), _("Selection Error"), wxOK | wxICON_WARNING, this);
        return;
    }
    DownloadAndView(row);
}

void MainFrame::DownloadAndView(int row) {
    const std::vector<IncidentInfo>& infos = CurrentIncidents();
    if (row < 0 || row >= static_cast<int>(infos.size())) return;
    const IncidentInfo info = infos[row];

    std::unique_ptr<DataCellLink> link;
    GuiErrorPresenter errors(this);
    if (pageState_ == PageState::AedEvents) {
        link = std::make_unique<DataCellLink>();
        if (!link->open(&errors, false)) return;
        cardSource_->setDevice(link.get());
    }
    auto incident = std::make_unique<Incident>(*catalogue_, info.name());

    ProgressDialogReporter progress(this);
    int result = -1;
    if (pageState_ == PageState::HxuEvents) result = cardSource_->readFromCard(row, *incident, cardDrive_, progress);
    else if (pageState_ == PageState::PadEvents) result = padSource_->readFromPad(row, *incident, progress);
    else if (pageState_ == PageState::AedEvents) result = cardSource_->readFromDataCell(row, *incident, progress);
    progress.close();
    if (link) {
        link->close();
        cardSource_->setDevice(nullptr);
    }
    if (result < 0) {
        ShowCommunicationsError(this, pageState_ == PageState::PadEvents   ? MissingDevice::Zuz
                                      : pageState_ == PageState::AedEvents ? MissingDevice::DataCell
                                                                           : MissingDevice::HxuCard);
        return;
    }
    if (result == 1) return; // cancelled by the user
    incident->formatEcgForDisplay(&progress);
    progress.close();
    incident->buildEventList();
    if (pageState_ != PageState::PadEvents) incident->writeTemporaryVoiceFile();

    const wxDateTime& start = info.startTime();
    const wxString dateText =
        start.IsValid() ? start.Format("%d %b %Y ") + start.Format("%X") + start.Format(" %Z") : wxString();
    const bool saved = records_->FindRecord(info.name()) >= 0;
    EventViewerDialog viewer(std::move(incident), records_.get(), this, dateText, _("*Untitled"));
    if (saved) viewer.EnableSave(false);
    viewer.SetSourceId(info.sourceId());
    viewer.ShowModal();

    FillSavedRecordsList();
    if (const long shown = eventList_->FindItem(-1, static_cast<wxUIntPtr>(row)); shown >= 0) MarkSavedRow(shown, info);
}

void MainFrame::OpenHxuConfiguration() {
    HxuConfiguration values;
    if (cardDrive_.empty() || !HxuConfiguration::load(cardDrive_, *cardSource_, wxDateTime::Today(), values)) {
        ShowCommunicationsError(this, MissingDevice::HxuCard);
        return;
    }
    HxuConfigView view(this, values);
    view.ShowModal();
}

void MainFrame::OnAedData(wxCommandEvent&) { ShowAedEvents(); }
void MainFrame::OnPadData(wxCommandEvent&) { ShowPadEvents(); }
void MainFrame::OnHxuData(wxCommandEvent&) { ShowHxuEvents(); }
void MainFrame::OnHxuSettings(wxCommandEvent&) { OpenHxuConfiguration(); }
void MainFrame::OnEventsView(wxCommandEvent&) { ViewSelectedEvent(); }
void MainFrame::OnEventActivated(wxListEvent& event) { DownloadAndView(IncidentAt(event.GetIndex())); }

} // namespace velyra
