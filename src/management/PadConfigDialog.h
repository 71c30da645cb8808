#pragma once

#include "devices/zuz/PadConfiguration.h"

#include <wx/dialog.h>

#include <array>
#include <vector>

class wxComboBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace velyra {

class PadLink;

// The ZUZ's volume, voice language, metronome, energy sequence and software
// version; OK writes what changed after the password.
class PadConfigDialog : public wxDialog {
public:
    enum {
        ID_ENABLE = 6001, ID_DISABLE = 6002, ID_MAX = 6006, ID_HIGH = 6007, ID_MED = 6008, ID_LOW = 6009,
        ID_LANGUAGE = 6010,
    };

    explicit PadConfigDialog(wxWindow* parent);

    void SetSoftwareVersion(const wxString& text);
    void SetVolume(int volume);
    int Volume() const; // 1 to 4, 0 none
    void SetMetronome(bool enabled);
    bool MetronomeEnabled() const;
    // A first-version ZUZ has no metronome setting.
    void DisableMetronome();
    void SetEnergies(const std::array<wxString, 3>& texts);
    void SetLanguages(const padconfig::LanguageList& list);
    wxComboBox* languages() const { return languages_; }
    wxString SoftwareVersion() const;
    std::array<wxString, 3> Energies() const;

    // What OK compares with and writes to.
    void RememberInitialValues();
    void SetTarget(PadLink& link, padconfig::Sector& sector, bool legacy);
    bool writeFailed() const { return writeFailed_; }
    // What OK does, up to the code the dialog ends with.
    int Confirm();

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    bool Write();

    std::array<wxRadioButton*, 4> volume_{}; // Low to Max
    wxRadioButton* enable_ = nullptr;
    wxRadioButton* disable_ = nullptr;
    wxComboBox* languages_ = nullptr;
    std::array<wxTextCtrl*, 3> energies_{};
    wxStaticText* version_ = nullptr;

    int initialVolume_ = 0;
    bool initialMetronome_ = false;
    int initialLanguage_ = -1;
    PadLink* link_ = nullptr;
    padconfig::Sector* sector_ = nullptr;
    bool legacy_ = false;
    std::vector<int> languageNumbers_; // empty: no list
    bool writeFailed_ = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
