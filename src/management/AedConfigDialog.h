#pragma once

#include <wx/dialog.h>

#include <array>

class wxGauge;
class wxRadioButton;
class wxSlider;
class wxStaticText;
class wxStaticBox;
class wxCommandEvent;

namespace velyra {

// The AED's user settings kept on its Data-Cell, and the battery's remaining
// capacity; OK ends with OK only when something changed and the password was given.
class AedConfigDialog : public wxDialog {
public:
    enum {
        ID_BACKLIGHT_TEXT = 6000, ID_BACKLIGHT = 6001, ID_MAX = 6002, ID_HIGH = 6003, ID_MED = 6004, ID_LOW = 6005,
        ID_METRONOME_ON = 6006, ID_METRONOME_OFF = 6007, ID_RECORDING_ON = 6008, ID_RECORDING_OFF = 6009,
        ID_SELF_TEST_ON = 6010, ID_SELF_TEST_OFF = 6011, ID_CAPACITY = 6012,
    };
    static constexpr int kBacklightAlwaysOn = 3601;
    static constexpr int kCapacity = 10856000;

    AedConfigDialog(wxWindow* parent, bool rechargeable);

    // An unknown volume is logged and shown as Max.
    void SetVolume(int volume);
    int Volume() const; // 1 to 4, 0 none
    void SetRecording(bool on);
    bool Recording() const;
    // Values outside 0 to 3601 show as 3600.
    void SetBacklight(int seconds);
    int Backlight() const;
    void SetSelfTest(bool on);
    bool SelfTest() const;
    void SetMetronome(bool on);
    bool Metronome() const;
    void SetCapacity(int remaining);

    wxString BacklightText() const;
    wxString CapacityText() const;
    bool CapacityShown() const;
    wxGauge* capacityGauge() const { return gauge_; }
    wxSlider* backlightSlider() const { return slider_; }

    void RememberValues();
    // What OK does, up to the code the dialog ends with.
    int Confirm();

private:
    void ShowBacklight(int seconds);
    void OnSlider(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::array<wxRadioButton*, 4> volume_{}; // Low to Max
    wxRadioButton* recordingOn_ = nullptr;
    wxRadioButton* recordingOff_ = nullptr;
    wxSlider* slider_ = nullptr;
    wxStaticText* backlightText_ = nullptr;
    wxRadioButton* selfTestOn_ = nullptr;
    wxRadioButton* selfTestOff_ = nullptr;
    wxRadioButton* metronomeOn_ = nullptr;
    wxRadioButton* metronomeOff_ = nullptr;
    wxStaticBox* capacityBox_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxStaticText* capacityText_ = nullptr;

    int volumeValue_ = 0;
    int backlightValue_ = 0;
    bool recordingValue_ = false;
    bool selfTestValue_ = false;
    bool metronomeValue_ = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
