#pragma once

#include "events/VoiceTimeline.h"
#include "viewer/EcgRowSource.h"

#include <wx/cmndata.h>
#include <wx/dialog.h>

#include <array>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSizer;
class wxListCtrl;
class wxListEvent;
class wxMediaCtrl;
class wxMouseEvent;
class wxPreviewFrame;
class wxScrollBar;
class wxScrollEvent;
class wxSearchCtrl;
class wxSlider;
class wxTimer;
class wxTimerEvent;
class wxStaticText;
class wxTextCtrl;

namespace velyra {

namespace analysis {
struct CaseAnalysis;
}
class CaseTimelinePanel;
class CprSummaryPanel;
class EcgStripView;
class Incident;
class RecordsIndex;
struct RecordEntry;

// The modal window in which the user looks at one incident: its events, its
// ECG as rows of strips (three 10-second rows at first), its voice, the
// patient details; saves, prints.
class EventViewerDialog : public wxDialog {
public:
    enum {
        ID_SCROLL = 6000, ID_EVENT_LIST = 6001, ID_SAVE = 6002, ID_PRINT = 6003, ID_PREVIEW = 6004, ID_BACK = 6005,
        ID_PLAY = 6006, ID_STOP = 6007, ID_SHOW_IMPEDANCE = 6008, ID_STANDARD_EXPORT = 6009, ID_CASE_REPORT = 6010,
        ID_EVENT_SEARCH = 6030, ID_VOICE_POSITION = 6031, ID_VOICE_TIMER = 6032,
        ID_TIME_IN = 6011, ID_TIME_OUT = 6012, ID_GAIN_UP = 6013, ID_GAIN_DOWN = 6014, ID_PAPER = 6015,
        ID_SPEED = 6016, ID_GAIN = 6017, ID_GRID = 6018, ID_CALIBRATE = 6019, ID_CLEAR_CALIPERS = 6020
    };

    // Takes the incident; its display cache and event list must be ready.
    EventViewerDialog(std::unique_ptr<Incident> incident, RecordsIndex* index, wxWindow* parent,
                      const wxString& eventDateText, const wxString& title);
    ~EventViewerDialog() override;

    void SetSourceId(const wxString& id) { sourceId_ = id; }
    void EnableSave(bool on);

    void ShowRows(int t);
    void FillPatientStrip();
    const Incident& incident() const { return *incident_; }
    bool hasControls() const { return eventList_ != nullptr; }
    int firstShownSecond() const;
    // The strips: zoom, calipers, the playhead and clicks for the voice.
    EcgStripView* strips() const { return strips_; }
    // The heart rate readout under the strips.
    wxString HeartRateText() const;
    wxMediaCtrl* voicePlayer() const { return player_; }
    wxListCtrl* eventList() const { return eventList_; }
    wxScrollBar* scrollBar() const { return scroll_; }
    // The saved-state entry the printout gets.
    RecordEntry PrintEntry() const;
    // The Print Preview window, shown at its working size over this dialog;
    // null (after a box) when no preview can be made.
    wxPreviewFrame* ShowPrintPreview();
    wxString PrintTitle() const;

    // Exposed so that tests drive them as the buttons do.
    void OnSave(wxCommandEvent& event);
    // Shows the rows of event number item (its place in the incident's event list).
    void SelectEvent(int item);

    // The event list shows the events holding every word of the search text.
    void SetEventSearch(const wxString& text);
    wxSearchCtrl* eventSearch() const { return eventSearch_; }
    // The event a row of the list shows, -1 for none.
    int EventAt(long row) const;

    // The voice on the incident's time axis; its slider and elapsed time.
    const VoiceTimeline& voiceTimeline() const { return voiceTimeline_; }
    wxSlider* voiceSlider() const { return voiceSlider_; }
    wxStaticText* voiceElapsed() const { return voiceElapsed_; }
    // Moves the voice to a player position (ms), as the slider does; the strips follow.
    void SetVoicePosition(long positionMs);
    // Plays the voice from a moment of the incident (a click on a strip).
    void PlayFrom(double secondsFromIncidentStart);
    // The strips keep the moment the voice plays in view.
    void FollowVoice(double secondsFromIncidentStart);

    // The resuscitation review runs on a worker thread from the window's
    // opening; null until it is done. WaitForAnalysis blocks until then.
    const analysis::CaseAnalysis* review() const { return review_.get(); }
    void WaitForAnalysis();
    // Shows the rows around second t, t in the middle row where it can be.
    void ShowRowsAround(double t);
    void ShowImpedance(bool on);
    bool impedanceShown() const;
    CaseTimelinePanel* timeline() const { return timeline_; }
    CprSummaryPanel* cprSummary() const { return summary_; }
    wxCheckBox* impedanceToggle() const { return showImpedance_; }

private:
    void BuildControls();
    void OnPrint(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnBack(wxCommandEvent& event);
    void OnStandardExport(wxCommandEvent& event);
    void OnEventSelected(wxListEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnPlay(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void AddVoicePlayer(wxSizer* bar, const wxString& voice);
    void AddCaseReview(wxSizer* main);
    void StartAnalysis();
    void ApplyAnalysis();
    void ShowReviewOnRows();
    void OnShowImpedance(wxCommandEvent& event);
    void FillEventList();
    void OnEventListMotion(wxMouseEvent& event);
    void OnVoiceSlider(wxScrollEvent& event);
    void OnVoiceTimer(wxTimerEvent& event);
    void ShowVoicePosition(long positionMs);
    void AddVoicePosition(wxSizer* controls);
    wxSizer* BuildStripControls();
    void OnStripControl(wxCommandEvent& event);
    void OnCalibrate(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // As a click on an enabled, shown button does: the keys that stand for buttons.
    void ClickIfEnabled(int id);
    void StripsChanged();
    void ApplyScaleControls();

    std::unique_ptr<Incident> incident_;
    RecordsIndex* index_;
    wxString eventDateText_;
    wxString sourceId_;
    wxPrintData printData_;
    std::unique_ptr<EcgRowSource> rows_;
    wxString wavCopy_; // what the media player plays

    wxListCtrl* eventList_ = nullptr;
    wxSearchCtrl* eventSearch_ = nullptr;
    std::vector<wxString> eventTexts_; // each event's line, time and whole label
    long tipRow_ = -1;
    wxScrollBar* scroll_ = nullptr;
    wxBitmapButton* saveButton_ = nullptr;
    wxStaticText* saveLabel_ = nullptr;
    wxStaticText* eventDate_ = nullptr;
    std::array<wxStaticText*, 4> stripLabels_{};
    std::array<wxTextCtrl*, 4> stripFields_{}; // ID, surname, forename, D.O.B.
    EcgStripView* strips_ = nullptr;
    wxCheckBox* paper_ = nullptr;
    wxChoice* speed_ = nullptr;
    wxChoice* gain_ = nullptr;
    wxCheckBox* grid_ = nullptr;
    wxStaticText* heartRate_ = nullptr;
    wxMediaCtrl* player_ = nullptr;
    wxButton* playButton_ = nullptr;
    VoiceTimeline voiceTimeline_{0};
    wxSlider* voiceSlider_ = nullptr;
    wxStaticText* voiceElapsed_ = nullptr;
    std::unique_ptr<wxTimer> voiceTimer_;

    std::unique_ptr<analysis::CaseAnalysis> review_;
    std::unique_ptr<analysis::CaseAnalysis> finished_;  // handed over from the worker under reviewLock_
    std::mutex reviewLock_;
    std::thread worker_;
    CaseTimelinePanel* timeline_ = nullptr;
    CprSummaryPanel* summary_ = nullptr;
    wxCheckBox* showImpedance_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

} // namespace velyra
