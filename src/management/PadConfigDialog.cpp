#include "management/PadConfigDialog.h"

#include "devices/zuz/PadLink.h"
#include "resources/Pictures.h"
#include "security/PasswordPromptDialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace velyra {
namespace {

constexpr int kBorder = 5;

} // namespace

wxBEGIN_EVENT_TABLE(PadConfigDialog, wxDialog)
    EVT_BUTTON(wxID_OK, PadConfigDialog::OnOk)
    EVT_BUTTON(wxID_CANCEL, PadConfigDialog::OnCancel)
wxEND_EVENT_TABLE()

PadConfigDialog::PadConfigDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, _("ZUZ Configuration")) {
    SetIcons(Pictures::windowIcons());
    auto* top = new wxBoxSizer(wxVERTICAL);
    const auto group = [&](const wxString& caption, int orientation) {
        auto* box = new wxStaticBoxSizer(orientation, this, caption);
        top->Add(box, 0, wxEXPAND | wxALL, kBorder);
        return box;
    };

    wxStaticBoxSizer* speaker = group(_("Speaker Volume"), wxHORIZONTAL);
    const struct { int id; const char* label; } volumes[] = {
        {ID_LOW, wxTRANSLATE("Low")}, {ID_MED, wxTRANSLATE("Med")}, {ID_HIGH, wxTRANSLATE("High")},
        {ID_MAX, wxTRANSLATE("Max")}};
    for (int i = 0; i < 4; ++i) {
        volume_[i] = new wxRadioButton(speaker->GetStaticBox(), volumes[i].id, wxGetTranslation(volumes[i].label),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        speaker->Add(volume_[i], 1, wxALL, kBorder);
    }

    wxStaticBoxSizer* language = group(_("Language Selection"), wxVERTICAL);
    languages_ = new wxComboBox(language->GetStaticBox(), ID_LANGUAGE, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, 0, nullptr, wxCB_READONLY);
    language->Add(languages_, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* metronome = group(_("Metronome Settings"), wxHORIZONTAL);
    enable_ = new wxRadioButton(metronome->GetStaticBox(), ID_ENABLE, _("Enable"), wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP);
    disable_ = new wxRadioButton(metronome->GetStaticBox(), ID_DISABLE, _("Disable"));
    metronome->Add(enable_, 1, wxALL, kBorder);
    metronome->Add(disable_, 1, wxALL, kBorder);

    wxStaticBoxSizer* energy = group(_("Energy Sequence"), wxHORIZONTAL);
    for (wxTextCtrl*& field : energies_) {
        field = new wxTextCtrl(energy->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                               wxSize(50, -1), wxTE_READONLY | wxTE_CENTRE);
        field->SetBackgroundColour(GetBackgroundColour());
        energy->Add(field, 0, wxALL, kBorder);
    }

    wxStaticBoxSizer* software = group(_("Software Version"), wxHORIZONTAL);
    version_ = new wxStaticText(software->GetStaticBox(), wxID_ANY, wxEmptyString);
    software->Add(version_, 1, wxALL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("Ok")), 0, wxALL, kBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, kBorder);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kBorder);
    SetSizerAndFit(top);
    CentreOnParent();
}

void PadConfigDialog::SetSoftwareVersion(const wxString& text) {
    version_->SetLabel(text);
    Layout();
}

void PadConfigDialog::SetVolume(int volume) {
    if (volume >= padconfig::VolumeLow && volume <= padconfig::VolumeMax) volume_[volume - 1]->SetValue(true);
}

int PadConfigDialog::Volume() const {
    for (int i = 0; i < 4; ++i)
        if (volume_[i]->GetValue()) return i + 1;
    return padconfig::VolumeNone;
}

void PadConfigDialog::SetMetronome(bool enabled) { (enabled ? enable_ : disable_)->SetValue(true); }
bool PadConfigDialog::MetronomeEnabled() const { return enable_->GetValue(); }

void PadConfigDialog::DisableMetronome() {
    disable_->SetValue(true);
    enable_->Disable();
    disable_->Disable();
}

void PadConfigDialog::SetEnergies(const std::array<wxString, 3>& texts) {
    for (int i = 0; i < 3; ++i) energies_[i]->ChangeValue(texts[i]);
}

std::array<wxString, 3> PadConfigDialog::Energies() const {
    return {energies_[0]->GetValue(), energies_[1]->GetValue(), energies_[2]->GetValue()};
}

wxString PadConfigDialog::SoftwareVersion() const { return version_->GetLabel(); }

void PadConfigDialog::SetLanguages(const padconfig::LanguageList& list) {
    languages_->Clear();
    languageNumbers_.clear();
    if (!list.available) {
        languages_->Append(_("Not available"));
        languages_->SetSelection(0);
        languages_->Disable();
        return;
    }
    for (const wxString& label : list.labels) languages_->Append(label);
    languageNumbers_ = list.numbers;
    if (list.selection >= 0) languages_->SetSelection(list.selection);
}

void PadConfigDialog::RememberInitialValues() {
    initialVolume_ = Volume();
    initialMetronome_ = MetronomeEnabled();
    initialLanguage_ = languages_->GetSelection();
}

void PadConfigDialog::SetTarget(PadLink& link, padconfig::Sector& sector, bool legacy) {
    link_ = &link;
    sector_ = &sector;
    legacy_ = legacy;
}

void PadConfigDialog::OnOk(wxCommandEvent&) { EndModal(Confirm()); }

int PadConfigDialog::Confirm() {
    if (Volume() == initialVolume_ && MetronomeEnabled() == initialMetronome_ &&
        languages_->GetSelection() == initialLanguage_)
        return wxID_CANCEL;
    PasswordPromptDialog prompt(this, wxID_ANY, _("Password Protection"));
    prompt.SetIcons(Pictures::windowIcons());
    if (prompt.ShowModal() != wxID_OK) return wxID_CANCEL;
    writeFailed_ = !Write();
    return wxID_OK;
}

bool PadConfigDialog::Write() {
    if (!link_ || !sector_) return false;
    // The number of the chosen label itself: the list may skip numbers of other voice chips.
    const int selection = languages_->GetSelection();
    const int language =
        selection >= 0 && selection < static_cast<int>(languageNumbers_.size()) ? languageNumbers_[selection] : 0;
    return padconfig::writeConfiguration(*link_, *sector_, legacy_, Volume(), MetronomeEnabled(), language);
}

void PadConfigDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

} // namespace velyra
