#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

class wxStaticBox;
class wxTextCtrl;

namespace velyra {

class DataCellLink;
class PadLink;

// Shows the PC's local time beside a device's clock, twice a second, and
// sets the device clock to the PC's time. Holds either a Data-Cell link or
// the ZUZ link, owning neither.
class ClockDialog : public wxDialog {
public:
    enum {
        ID_LOCAL_GROUP = 1001, ID_DEVICE_GROUP = 1002, ID_CLOSE = 1003, ID_SYNCHRONIZE = 1004,
        ID_PC_TIME = 1005, ID_PC_DATE = 1006, ID_TIMER = 1007, ID_PC_TIME_LABEL = 1008,
        ID_PC_DATE_LABEL = 1009, ID_DEVICE_TIME = 1010, ID_DEVICE_DATE = 1011,
        ID_DEVICE_TIME_LABEL = 1012, ID_DEVICE_DATE_LABEL = 1013,
    };
    static constexpr int kRefreshMs = 500;

    ClockDialog(wxWindow* parent, DataCellLink& cell);
    ClockDialog(wxWindow* parent, PadLink& pad);

    // Not shown when the device failed to answer the first refresh.
    int ShowModal() override;
    // One refresh of both clocks, as each timer tick does.
    void RefreshClocks();
    // Sets the device clock to the PC's time; a failure is reported like a
    // failed refresh and closes the dialog.
    void Synchronize();

    wxTimer& timer() { return timer_; }
    wxString deviceGroupLabel() const;
    wxString deviceTime() const;
    wxString deviceDate() const;
    wxString pcTime() const;
    wxString pcDate() const;

private:
    ClockDialog(wxWindow* parent, const wxString& title, DataCellLink* cell, PadLink* pad);
    void BuildControls();
    // The device's local time (invalid when its clock holds none); false
    // when the device did not answer.
    bool ReadDeviceTime(wxDateTime& local);
    // The box, once, and the dialog closes.
    void ReportCommunicationError();
    void OnTimer(wxTimerEvent& event);
    void OnSynchronize(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);

    DataCellLink* cell_;
    PadLink* pad_;
    wxTimer timer_;
    bool errorReported_ = false;
    bool closing_ = false;
    wxStaticBox* deviceGroup_ = nullptr;
    wxTextCtrl* pcTime_ = nullptr;
    wxTextCtrl* pcDate_ = nullptr;
    wxTextCtrl* deviceTime_ = nullptr;
    wxTextCtrl* deviceDate_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
