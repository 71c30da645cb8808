#include "management/ClockDialog.h"

#include "devices/DeviceClock.h"
#include "devices/datacell/DataCellLink.h"
#include "devices/zuz/PadLink.h"
#include "resources/Pictures.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace velyra {
namespace {

const char* const kDateFormat = "%a %d-%b-%y";

} // namespace

wxBEGIN_EVENT_TABLE(ClockDialog, wxDialog)
    EVT_TIMER(ClockDialog::ID_TIMER, ClockDialog::OnTimer)
    EVT_BUTTON(ClockDialog::ID_SYNCHRONIZE, ClockDialog::OnSynchronize)
    EVT_BUTTON(ClockDialog::ID_CLOSE, ClockDialog::OnCloseButton)
wxEND_EVENT_TABLE()

ClockDialog::ClockDialog(wxWindow* parent, DataCellLink& cell)
    : ClockDialog(parent, _("Manage Data-Cell Clock"), &cell, nullptr) {}

ClockDialog::ClockDialog(wxWindow* parent, PadLink& pad) : ClockDialog(parent, _("Manage ZUZ Clock"), nullptr, &pad) {}

ClockDialog::ClockDialog(wxWindow* parent, const wxString& title, DataCellLink* cell, PadLink* pad)
    : wxDialog(parent, wxID_ANY, title, wxPoint(236, 128), wxSize(320, 331)),
      cell_(cell),
      pad_(pad),
      timer_(this, ID_TIMER) {
    SetIcons(Pictures::windowIcons());
    BuildControls();
    SetEscapeId(ID_CLOSE); // Esc as the Close button
    // Over the window that opened it, wherever that is on the screen.
    CentreOnParent();
    if (pad_) deviceGroup_->SetLabel(_("ZUZ Time"));
    timer_.Start(kRefreshMs);
    RefreshClocks();
}

void ClockDialog::BuildControls() {
    // The layout is drawn for an 8-point system font; a wider font (or a
    // longer translation) scales the whole layout so no label is cut.
    const wxString timeLabel = _("Time (hh:mm:ss) :");
    const wxString dateLabel = _("Date :");
    const double scale = std::max({1.0, (GetTextExtent(timeLabel).x + 4) / 98.0,
                                   (GetTextExtent(dateLabel).x + 4) / 38.0});
    const auto at = [scale](int x, int y) { return wxPoint(wxRound(x * scale), wxRound(y * scale)); };
    const auto sized = [scale](int w, int h) { return wxSize(wxRound(w * scale), wxRound(h * scale)); };
    const auto readOnly = [&](int id, const wxString& text, int x, int y) {
        return new wxTextCtrl(this, id, text, at(x, y), sized(121, 17), wxTE_READONLY);
    };
    SetSize(sized(320, 331));

    new wxStaticBox(this, ID_LOCAL_GROUP, _("Local Time"), at(16, 17), sized(278, 105));
    new wxStaticText(this, ID_PC_TIME_LABEL, timeLabel, at(29, 47), sized(98, 17));
    pcTime_ = readOnly(ID_PC_TIME, "00:00:00", 132, 47);
    new wxStaticText(this, ID_PC_DATE_LABEL, dateLabel, at(87, 82), sized(38, 17));
    pcDate_ = readOnly(ID_PC_DATE, wxEmptyString, 132, 82);

    deviceGroup_ = new wxStaticBox(this, ID_DEVICE_GROUP, _("Battery Time"), at(16, 147), sized(278, 105));
    new wxStaticText(this, ID_DEVICE_TIME_LABEL, timeLabel, at(32, 177), sized(98, 17));
    deviceTime_ = readOnly(ID_DEVICE_TIME, "00:00:00", 132, 177);
    new wxStaticText(this, ID_DEVICE_DATE_LABEL, dateLabel, at(90, 211), sized(38, 17));
    deviceDate_ = readOnly(ID_DEVICE_DATE, wxEmptyString, 132, 211);

    new wxButton(this, ID_SYNCHRONIZE, _("Synchronize"), at(57, 266), sized(110, 26));
    auto* close = new wxButton(this, ID_CLOSE, _("Close"), at(173, 266), sized(110, 25));
    close->SetFocus();
}

void ClockDialog::RefreshClocks() {
    const wxDateTime now = wxDateTime::Now();
    pcDate_->ChangeValue(now.Format(kDateFormat));
    pcTime_->ChangeValue(now.FormatTime());

    wxDateTime device;
    if (!ReadDeviceTime(device)) {
        ReportCommunicationError();
        return;
    }
    // A clock that is not ready, or has lost its time, gives none: the fields
    // stay empty until Synchronize sets it.
    deviceTime_->ChangeValue(device.IsValid() ? device.FormatTime() : wxString());
    deviceDate_->ChangeValue(device.IsValid() ? device.Format(kDateFormat) : wxString());
}

void ClockDialog::ReportCommunicationError() {
    if (errorReported_) return;
    errorReported_ = true;
    timer_.Stop(); // no further polling behind the box
    wxMessageBox(_("There was a problem communicating with the device.\n\nTry re-making the connection and try again"),
                 _("Communications Error"), wxOK | wxICON_ERROR, this);
    closing_ = true;
    if (IsModal()) EndModal(wxID_CANCEL);
}

int ClockDialog::ShowModal() {
    if (closing_) return wxID_CANCEL;
    return wxDialog::ShowModal();
}

bool ClockDialog::ReadDeviceTime(wxDateTime& local) {
    return pad_ ? readDeviceTime(*pad_, local) : readDeviceTime(*cell_, local);
}

void ClockDialog::Synchronize() {
    const wxDateTime now = wxDateTime::Now();
    const int interval = timer_.GetInterval();
    timer_.Stop();
    const bool set = pad_ ? setDeviceTime(*pad_, now) : setDeviceTime(*cell_, now);
    if (!set) {
        ReportCommunicationError();
        return;
    }
    timer_.Start(interval);
    RefreshClocks();
}

void ClockDialog::OnTimer(wxTimerEvent&) { RefreshClocks(); }
void ClockDialog::OnSynchronize(wxCommandEvent&) { Synchronize(); }

void ClockDialog::OnCloseButton(wxCommandEvent&) {
    timer_.Stop();
    if (IsModal()) EndModal(wxID_CLOSE);
}

wxString ClockDialog::deviceGroupLabel() const { return deviceGroup_->GetLabel(); }
wxString ClockDialog::deviceTime() const { return deviceTime_->GetValue(); }
wxString ClockDialog::deviceDate() const { return deviceDate_->GetValue(); }
wxString ClockDialog::pcTime() const { return pcTime_->GetValue(); }
wxString ClockDialog::pcDate() const { return pcDate_->GetValue(); }

} // namespace velyra
