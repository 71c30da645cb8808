#include "management/AedConfigDialog.h"

#include "resources/Pictures.h"
#include "security/PasswordPromptDialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace velyra {
namespace {

constexpr int kBorder = 5;
constexpr int kPercentUnit = 108560; // 1% of the capacity

} // namespace

wxBEGIN_EVENT_TABLE(AedConfigDialog, wxDialog)
    EVT_SLIDER(AedConfigDialog::ID_BACKLIGHT, AedConfigDialog::OnSlider)
    EVT_BUTTON(wxID_OK, AedConfigDialog::OnOk)
    EVT_BUTTON(wxID_CANCEL, AedConfigDialog::OnCancel)
wxEND_EVENT_TABLE()

AedConfigDialog::AedConfigDialog(wxWindow* parent, bool rechargeable)
    : wxDialog(parent, wxID_ANY, _("AED Configuration")) {
    SetIcons(Pictures::windowIcons());
    auto* top = new wxBoxSizer(wxVERTICAL);
    const auto group = [&](const wxString& caption) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, caption);
        top->Add(box, 0, wxEXPAND | wxALL, kBorder);
        return box;
    };
    const auto radio = [](wxStaticBoxSizer* box, int id, const wxString& label, bool first) {
        auto* button = new wxRadioButton(box->GetStaticBox(), id, label, wxDefaultPosition, wxDefaultSize,
                                         first ? wxRB_GROUP : 0);
        box->Add(button, 1, wxALL, kBorder);
        return button;
    };

    wxStaticBoxSizer* volume = group(_("Volume Settings"));
    volume_[0] = radio(volume, ID_LOW, _("Low"), true);
    volume_[1] = radio(volume, ID_MED, _("Med"), false);
    volume_[2] = radio(volume, ID_HIGH, _("High"), false);
    volume_[3] = radio(volume, ID_MAX, _("Max"), false);

    wxStaticBoxSizer* recording = group(_("Audio Recording"));
    recordingOn_ = radio(recording, ID_RECORDING_ON, _("Enable"), true);
    recordingOff_ = radio(recording, ID_RECORDING_OFF, _("Disable"), false);

    wxStaticBoxSizer* backlight = group(_("Backlight Duration"));
    // 200 pixels wide; the height is the toolkit's own (GTK draws nothing in 20).
    slider_ = new wxSlider(backlight->GetStaticBox(), ID_BACKLIGHT, 0, 0, kBacklightAlwaysOn, wxDefaultPosition,
                           wxSize(200, -1), wxSL_HORIZONTAL);
    backlightText_ = new wxStaticText(backlight->GetStaticBox(), ID_BACKLIGHT_TEXT, wxEmptyString);
    backlight->Add(slider_, 0, wxALL, kBorder);
    backlight->Add(backlightText_, 1, wxALIGN_CENTRE_VERTICAL | wxALL, kBorder);

    wxStaticBoxSizer* selfTest = group(_("Run Self Test On Startup"));
    selfTestOn_ = radio(selfTest, ID_SELF_TEST_ON, _("Enable"), true);
    selfTestOff_ = radio(selfTest, ID_SELF_TEST_OFF, _("Disable"), false);

    wxStaticBoxSizer* metronome = group(_("Metronome Settings"));
    metronomeOn_ = radio(metronome, ID_METRONOME_ON, _("Enable"), true);
    metronomeOff_ = radio(metronome, ID_METRONOME_OFF, _("Disable"), false);

    wxStaticBoxSizer* capacity = group(_("Battery Capacity"));
    capacityBox_ = capacity->GetStaticBox();
    gauge_ = new wxGauge(capacityBox_, ID_CAPACITY, kCapacity, wxDefaultPosition, wxSize(230, 15),
                         wxGA_HORIZONTAL | wxGA_SMOOTH);
    gauge_->SetValue(kCapacity / 2);
    capacityText_ = new wxStaticText(capacityBox_, wxID_ANY, "50%");
    capacity->Add(gauge_, 0, wxALIGN_CENTRE_VERTICAL | wxALL, kBorder);
    capacity->Add(capacityText_, 1, wxALIGN_CENTRE_VERTICAL | wxALL, kBorder);
    if (rechargeable) {
        // A rechargeable Data-Cell has no capacity to show.
        gauge_->SetValue(0);
        top->Hide(capacity);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("Ok")), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, kBorder);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kBorder);
    SetSizerAndFit(top);
    CentreOnParent();
}

void AedConfigDialog::SetVolume(int volume) {
    if (volume < 1 || volume > 4) {
        wxLogError("Unknown speaker volume setting (%d)", volume);
        wxLogError("Setting speaker volume to %d ", 4);
        volume = 4;
    }
    volume_[volume - 1]->SetValue(true);
}

int AedConfigDialog::Volume() const {
    for (int i = 0; i < 4; ++i)
        if (volume_[i]->GetValue()) return i + 1;
    return 0;
}

void AedConfigDialog::SetRecording(bool on) { (on ? recordingOn_ : recordingOff_)->SetValue(true); }
bool AedConfigDialog::Recording() const { return recordingOn_->GetValue(); }
void AedConfigDialog::SetSelfTest(bool on) { (on ? selfTestOn_ : selfTestOff_)->SetValue(true); }
bool AedConfigDialog::SelfTest() const { return selfTestOn_->GetValue(); }
void AedConfigDialog::SetMetronome(bool on) { (on ? metronomeOn_ : metronomeOff_)->SetValue(true); }
bool AedConfigDialog::Metronome() const { return metronomeOn_->GetValue(); }

void AedConfigDialog::SetBacklight(int seconds) {
    if (seconds < 0 || seconds > kBacklightAlwaysOn) seconds = 3600;
    slider_->SetValue(seconds);
    ShowBacklight(seconds);
}

int AedConfigDialog::Backlight() const { return slider_->GetValue(); }

void AedConfigDialog::ShowBacklight(int seconds) {
    backlightText_->SetLabel(seconds == kBacklightAlwaysOn
                                 ? _("Always on")
                                 : wxString::Format(_("%d min %d sec"), seconds / 60, seconds % 60));
    Layout();
}

void AedConfigDialog::OnSlider(wxCommandEvent&) { ShowBacklight(slider_->GetValue()); }

void AedConfigDialog::SetCapacity(int remaining) {
    if (remaining < 0 || remaining > kCapacity) {
        gauge_->SetValue(0);
        gauge_->Disable();
        capacityText_->SetLabel(_("Unknown"));
    } else {
        gauge_->SetValue(remaining);
        capacityText_->SetLabel(wxString::Format("%d%%", remaining / kPercentUnit));
    }
    Layout();
}

wxString AedConfigDialog::BacklightText() const { return backlightText_->GetLabel(); }
wxString AedConfigDialog::CapacityText() const { return capacityText_->GetLabel(); }
bool AedConfigDialog::CapacityShown() const { return capacityBox_->IsShown() && gauge_->IsShown(); }

void AedConfigDialog::RememberValues() {
    volumeValue_ = Volume();
    backlightValue_ = Backlight();
    recordingValue_ = Recording();
    selfTestValue_ = SelfTest();
    metronomeValue_ = Metronome();
}

int AedConfigDialog::Confirm() {
    if (Volume() == volumeValue_ && Backlight() == backlightValue_ && Recording() == recordingValue_ &&
        SelfTest() == selfTestValue_ && Metronome() == metronomeValue_)
        return wxID_CANCEL;
    PasswordPromptDialog prompt(this, wxID_ANY, _("Password Protection"));
    prompt.SetIcons(Pictures::windowIcons());
    return prompt.ShowModal() == wxID_OK ? wxID_OK : wxID_CANCEL;
}

void AedConfigDialog::OnOk(wxCommandEvent&) { EndModal(Confirm()); }
void AedConfigDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

} // namespace velyra
