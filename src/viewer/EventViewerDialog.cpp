#include "viewer/EventViewerDialog.h"

#include "analysis/CaseAnalysis.h"
#include "events/EcgDisplayCache.h"
#include "events/EventTimeText.h"
#include "events/Incident.h"
#include "export/StandardExportDialog.h"
#include "resources/Pictures.h"
#include "storage/AuFile.h"
#include "storage/PatientDetailsDialog.h"
#include "storage/ProgramTempFolder.h"
#include "storage/RecordSave.h"
#include "storage/RecordsIndex.h"
#include "app/UserHelp.h"
#include "viewer/CaseReviewPanels.h"
#include "viewer/CaseTimelineDrawing.h"
#include "viewer/EcgStripView.h"
#include "viewer/ScreenCalibrationDialog.h"
#include "viewer/StripScaleSettings.h"
#include "viewer/EcgPrintout.h"
#include "viewer/EventDisplayText.h"
#include "wxUtility/ListText.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/confbase.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/mediactrl.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/srchctrl.h>
#include <wx/timer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace velyra {

wxBEGIN_EVENT_TABLE(EventViewerDialog, wxDialog)
    EVT_BUTTON(EventViewerDialog::ID_SAVE, EventViewerDialog::OnSave)
    EVT_BUTTON(EventViewerDialog::ID_PRINT, EventViewerDialog::OnPrint)
    EVT_BUTTON(EventViewerDialog::ID_PREVIEW, EventViewerDialog::OnPrintPreview)
    EVT_BUTTON(EventViewerDialog::ID_STANDARD_EXPORT, EventViewerDialog::OnStandardExport)
    EVT_BUTTON(EventViewerDialog::ID_CASE_REPORT, EventViewerDialog::OnStandardExport)
    EVT_BUTTON(EventViewerDialog::ID_BACK, EventViewerDialog::OnBack)
    EVT_LIST_ITEM_SELECTED(EventViewerDialog::ID_EVENT_LIST, EventViewerDialog::OnEventSelected)
    EVT_LIST_ITEM_ACTIVATED(EventViewerDialog::ID_EVENT_LIST, EventViewerDialog::OnEventSelected)
    EVT_COMMAND_SCROLL(EventViewerDialog::ID_SCROLL, EventViewerDialog::OnScroll)
    EVT_BUTTON(EventViewerDialog::ID_PLAY, EventViewerDialog::OnPlay)
    EVT_BUTTON(EventViewerDialog::ID_STOP, EventViewerDialog::OnStop)
    EVT_CHECKBOX(EventViewerDialog::ID_SHOW_IMPEDANCE, EventViewerDialog::OnShowImpedance)
    EVT_COMMAND_SCROLL(EventViewerDialog::ID_VOICE_POSITION, EventViewerDialog::OnVoiceSlider)
    EVT_TIMER(EventViewerDialog::ID_VOICE_TIMER, EventViewerDialog::OnVoiceTimer)
    EVT_BUTTON(EventViewerDialog::ID_TIME_IN, EventViewerDialog::OnStripControl)
    EVT_BUTTON(EventViewerDialog::ID_TIME_OUT, EventViewerDialog::OnStripControl)
    EVT_BUTTON(EventViewerDialog::ID_GAIN_UP, EventViewerDialog::OnStripControl)
    EVT_BUTTON(EventViewerDialog::ID_GAIN_DOWN, EventViewerDialog::OnStripControl)
    EVT_BUTTON(EventViewerDialog::ID_CLEAR_CALIPERS, EventViewerDialog::OnStripControl)
    EVT_CHECKBOX(EventViewerDialog::ID_PAPER, EventViewerDialog::OnStripControl)
    EVT_CHECKBOX(EventViewerDialog::ID_GRID, EventViewerDialog::OnStripControl)
    EVT_CHOICE(EventViewerDialog::ID_SPEED, EventViewerDialog::OnStripControl)
    EVT_CHOICE(EventViewerDialog::ID_GAIN, EventViewerDialog::OnStripControl)
    EVT_BUTTON(EventViewerDialog::ID_CALIBRATE, EventViewerDialog::OnCalibrate)
    EVT_CHAR_HOOK(EventViewerDialog::OnCharHook)
wxEND_EVENT_TABLE()

EventViewerDialog::EventViewerDialog(std::unique_ptr<Incident> incident, RecordsIndex* index, wxWindow* parent,
                                     const wxString& eventDateText, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      incident_(std::move(incident)),
      index_(index),
      eventDateText_(eventDateText) {
    SetIcons(Pictures::windowIcons());
    rows_ = std::make_unique<EcgRowSource>(*incident_);
    if (rows_->sampleCount() <= 0) {
        wxLogError("Couldn't locate cache file: %s", incident_->displayCachePath());
        wxLogMessage("Check you called filterecg()!");
        return;
    }
    BuildControls();
    SetEscapeId(ID_BACK);
    FillPatientStrip();
    ShowRows(0);
    strips_->SetFocus();
    Centre(wxBOTH);
    StartAnalysis();
}

EventViewerDialog::~EventViewerDialog() {
    // The worker reads the incident: it must be done before the incident goes.
    if (worker_.joinable()) worker_.join();
    if (voiceTimer_) voiceTimer_->Stop();
    if (player_) player_->Stop();
    if (!wavCopy_.empty()) wxRemoveFile(wavCopy_);
}

void EventViewerDialog::BuildControls() {
    auto* main = new wxBoxSizer(wxVERTICAL);

    // Buttons, and the voice player when there is a voice.
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    // Columns as wide as their own labels: six equal ones overflow in long languages.
    auto* grid = new wxFlexGridSizer(1, 6, 0, 8);
    const struct { int id; const char* picture; wxString label; } buttons[] = {
        {ID_SAVE, "viewer_save", _("Save")},
        {ID_PRINT, "viewer_print", _("Print")},
        {ID_PREVIEW, "viewer_preview", _("Print Preview")},
        {ID_STANDARD_EXPORT, "btn_saveall", _("Export...")},
        {ID_CASE_REPORT, "viewer_print", _("Case Report...")},
        {ID_BACK, "viewer_back", _("Back")},
    };
    for (const auto& b : buttons) {
        auto* cell = new wxBoxSizer(wxVERTICAL);
        auto* button = new wxBitmapButton(this, b.id, Pictures::get(b.picture, wxSize(32, 32)));
        auto* label = new wxStaticText(this, wxID_ANY, b.label);
        cell->Add(button, 0, wxALIGN_CENTRE_HORIZONTAL);
        cell->Add(label, 0, wxALIGN_CENTRE_HORIZONTAL);
        grid->Add(cell, 0, wxALIGN_CENTRE);
        if (b.id == ID_SAVE) {
            saveButton_ = button;
            saveLabel_ = label;
        }
    }
    bar->Add(grid, 0, wxALL, 5);

    const wxString voice = incident_->voiceFilePath();
    if (!voice.empty()) AddVoicePlayer(bar, voice);
    main->Add(bar);
    main->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    // Patient strip.
    auto* strip = new wxBoxSizer(wxHORIZONTAL);
    eventDate_ = new wxStaticText(this, wxID_ANY, eventDateText_);
    eventDate_->SetBackgroundColour(wxColour(192, 192, 192));
    strip->Add(eventDate_, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    const wxString labels[4] = {_("ID: "), _("Surname: "), _("Forename: "), _("D.O.B.: ")};
    for (int i = 0; i < 4; ++i) {
        stripLabels_[i] = new wxStaticText(this, wxID_ANY, labels[i]);
        stripFields_[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(90, 20), wxTE_READONLY);
        strip->Add(stripLabels_[i], 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
        strip->Add(stripFields_[i], 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    }
    main->Add(strip, 0, wxTOP | wxBOTTOM, 5);
    main->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    AddCaseReview(main);

    // Event list with its search box, plot column, scroll bar.
    auto* area = new wxBoxSizer(wxHORIZONTAL);
    auto* events = new wxBoxSizer(wxVERTICAL);
    eventSearch_ = new wxSearchCtrl(this, ID_EVENT_SEARCH);
    eventSearch_->ShowCancelButton(true);
    eventSearch_->SetDescriptiveText(_("Search events"));
    eventSearch_->SetToolTip(_("Lists the events holding every word typed"));
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { FillEventList(); }, ID_EVENT_SEARCH);
    Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, [this](wxCommandEvent&) { SetEventSearch(wxEmptyString); }, ID_EVENT_SEARCH);
    events->Add(eventSearch_, 0, wxEXPAND | wxBOTTOM, 3);
    eventList_ = new wxListCtrl(this, ID_EVENT_LIST, wxDefaultPosition, wxSize(200, 350),
                                wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    eventList_->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 230);
    for (const EventItem& event : incident_->events())
        eventTexts_.push_back("(" + EventTimeText(event.time(), kEcgSampleRate, true) + ")  " + EventDisplayText(event));
    FillEventList();
    // The column as wide as the longest line, so that no label is cut; the
    // list as wide as its column up to a limit that leaves the strips their
    // room. Beyond it a line shows whole in its tooltip.
    if (!eventTexts_.empty()) eventList_->SetColumnWidth(0, wxLIST_AUTOSIZE);
    const int column = std::max(230, eventList_->GetColumnWidth(0));
    eventList_->SetColumnWidth(0, column);
    const int widest = FromDIP(460);
    const int listWidth = std::min(widest, column + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 8);
    eventList_->SetMinSize(wxSize(std::max(200, listWidth), 350));
    eventList_->Bind(wxEVT_MOTION, &EventViewerDialog::OnEventListMotion, this);
    for (wxWindow* part : eventList_->GetChildren()) part->Bind(wxEVT_MOTION, &EventViewerDialog::OnEventListMotion, this);
    events->Add(eventList_, 1, wxEXPAND);
    area->Add(events, 0, wxEXPAND | wxRIGHT, 10);

    auto* plots = new wxBoxSizer(wxVERTICAL);
    strips_ = new EcgStripView(this, *incident_);
    strips_->SetScale(LoadStripScale(wxConfigBase::Get(false), this));
    strips_->OnViewChanged([this] { StripsChanged(); });
    // A plain click on a strip plays the voice from there (a drag measures).
    strips_->OnTimeClicked([this](double t) { PlayFrom(t); });
    plots->Add(BuildStripControls(), 0, wxEXPAND | wxBOTTOM, 4);
    plots->Add(strips_, 1, wxEXPAND);
    area->Add(plots, 1, wxEXPAND);

    scroll_ = new wxScrollBar(this, ID_SCROLL, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    area->Add(scroll_, 0, wxEXPAND);
    main->Add(area, 1, wxEXPAND | wxALL, 5);

    SetSizerAndFit(main);
    ApplyScaleControls();
    StripsChanged();
}

wxSizer* EventViewerDialog::BuildStripControls() {
    // Two short rows, so the strips keep the viewer's width in long languages.
    auto* rows = new wxBoxSizer(wxVERTICAL);
    auto* zoom = new wxBoxSizer(wxHORIZONTAL);
    auto* scale = new wxBoxSizer(wxHORIZONTAL);
    const auto small = [this](wxSizer* bar, int id, const wxString& label, const wxString& tip) {
        auto* button = new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        button->SetToolTip(tip);
        bar->Add(button, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 2);
    };
    zoom->Add(new wxStaticText(this, wxID_ANY, _("Time scale")), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 3);
    small(zoom, ID_TIME_OUT, "-", _("Longer rows (zoom out)"));
    small(zoom, ID_TIME_IN, "+", _("Shorter rows (zoom in)"));
    zoom->Add(new wxStaticText(this, wxID_ANY, _("Amplitude")), 0, wxALIGN_CENTRE_VERTICAL | wxLEFT | wxRIGHT, 3);
    small(zoom, ID_GAIN_DOWN, "-", _("Smaller amplitude"));
    small(zoom, ID_GAIN_UP, "+", _("Larger amplitude"));
    auto* clear = new wxButton(this, ID_CLEAR_CALIPERS, _("Clear calipers"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    zoom->Add(clear, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 10);
    heartRate_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
    zoom->Add(heartRate_, 1, wxALIGN_CENTRE_VERTICAL | wxLEFT, 10);

    paper_ = new wxCheckBox(this, ID_PAPER, _("Paper scale"));
    paper_->SetToolTip(_("True size on this screen: paper speed in mm/s, gain in mm/mV"));
    scale->Add(paper_, 0, wxALIGN_CENTRE_VERTICAL);
    speed_ = new wxChoice(this, ID_SPEED);
    for (const char* s : {"12.5 mm/s", "25 mm/s", "50 mm/s"}) speed_->Append(s);
    scale->Add(speed_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 4);
    gain_ = new wxChoice(this, ID_GAIN);
    for (const char* g : {"5 mm/mV", "10 mm/mV", "20 mm/mV"}) gain_->Append(g);
    scale->Add(gain_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 4);
    auto* calibrate = new wxButton(this, ID_CALIBRATE, _("Calibrate..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    scale->Add(calibrate, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 4);
    grid_ = new wxCheckBox(this, ID_GRID, _("Grid"));
    scale->Add(grid_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 10);
    rows->Add(zoom, 0, wxEXPAND | wxBOTTOM, 2);
    rows->Add(scale, 0, wxEXPAND);
    return rows;
}

void EventViewerDialog::ApplyScaleControls() {
    if (!strips_ || !paper_ || !speed_ || !gain_ || !grid_) return;
    const StripScreenScale& s = strips_->scale();
    paper_->SetValue(s.paper);
    speed_->SetSelection(s.mmPerSecond <= 12.5 ? 0 : s.mmPerSecond <= 25 ? 1 : 2);
    gain_->SetSelection(s.mmPerMillivolt <= 5 ? 0 : s.mmPerMillivolt <= 10 ? 1 : 2);
    speed_->Enable(s.paper);
    gain_->Enable(s.paper);
    grid_->SetValue(s.grid);
}

void EventViewerDialog::OnStripControl(wxCommandEvent& event) {
    const double middle = strips_->viewport().first() + strips_->viewport().shownSeconds() / 2;
    switch (event.GetId()) {
    case ID_TIME_IN: strips_->ZoomTime(1, middle); break;
    case ID_TIME_OUT: strips_->ZoomTime(-1, middle); break;
    case ID_GAIN_UP: strips_->ZoomAmplitude(1); break;
    case ID_GAIN_DOWN: strips_->ZoomAmplitude(-1); break;
    case ID_CLEAR_CALIPERS: strips_->ClearCalipers(); break;
    default: {
        StripScreenScale scale = strips_->scale();
        scale.paper = paper_->GetValue();
        scale.grid = grid_->GetValue();
        const double speeds[] = {12.5, 25, 50}, gains[] = {5, 10, 20};
        scale.mmPerSecond = speeds[std::max(0, speed_->GetSelection())];
        scale.mmPerMillivolt = gains[std::max(0, gain_->GetSelection())];
        strips_->SetScale(scale);
        SaveStripScale(wxConfigBase::Get(false), scale);
        break;
    }
    }
    ApplyScaleControls();
}

void EventViewerDialog::OnCalibrate(wxCommandEvent&) {
    ScreenCalibrationDialog dialog(this, strips_->scale().pixelsPerMm);
    if (dialog.ShowModal() != wxID_OK) return;
    const double ppm = dialog.CalibratedPixelsPerMm();
    if (ppm <= 0) return;
    SaveCalibratedPixelsPerMm(wxConfigBase::Get(false), ppm);
    StripScreenScale scale = strips_->scale();
    scale.pixelsPerMm = ppm;
    strips_->SetScale(scale);
}

void EventViewerDialog::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_F1 && !event.HasAnyModifiers()) {
        ShowUserHelp(this);
        return;
    }
    if (event.GetModifiers() == wxMOD_CONTROL && (key == 'S' || key == 'P')) {
        ClickIfEnabled(key == 'S' ? ID_SAVE : ID_PRINT);
        return;
    }
    // A text field keeps every key it is typed: the search box's letters are
    // not the strips' N, P and S, nor its Left and Right theirs. Esc empties
    // the search box before it closes the window (the dialog's escape button).
    // The key comes from the window that has the focus.
    wxWindow* focus = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!focus) focus = FindFocus();
    if (key == WXK_ESCAPE && eventSearch_ && focus == eventSearch_ && !eventSearch_->IsEmpty()) {
        SetEventSearch(wxEmptyString);
        return;
    }
    const bool stripsHaveKeys = strips_ && (focus == strips_ || focus == this || !focus);
    if (!stripsHaveKeys || key == WXK_ESCAPE || event.ControlDown() || event.AltDown() || !strips_->HandleKey(key))
        event.Skip();
}

void EventViewerDialog::ClickIfEnabled(int id) {
    wxWindow* button = FindWindow(id);
    if (!button || !button->IsEnabled() || !button->IsShown()) return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void EventViewerDialog::StripsChanged() {
    if (!strips_ || !scroll_ || !heartRate_) return;
    const StripViewport& v = strips_->viewport();
    const int position = static_cast<int>(std::lround(v.first() / v.secondsPerRow()));
    scroll_->SetScrollbar(position, v.rows(), v.rowCount() + 1, v.rows());
    timeline_->SetShownSpan(v.first(), std::min(v.duration(), v.first() + v.shownSeconds()));
    heartRate_->SetLabel(HeartRateText());
    ApplyScaleControls();
}

wxString EventViewerDialog::HeartRateText() const {
    const double rate = strips_ ? strips_->VisibleHeartRate() : 0;
    if (!review_) return wxEmptyString;
    return rate > 0 ? wxString::Format(_("Heart rate: %.0f /min"), rate) : _("Heart rate: -");
}

int EventViewerDialog::firstShownSecond() const {
    return strips_ ? static_cast<int>(std::floor(strips_->viewport().first() + 1e-9)) : 0;
}

void EventViewerDialog::AddCaseReview(wxSizer* main) {
    auto* review = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    timeline_ = new CaseTimelinePanel(this);
    timeline_->OnTimeChosen([this](double t) { ShowRowsAround(t); });
    left->Add(timeline_, 1, wxEXPAND);
    if (incident_->hasIcg()) {
        showImpedance_ = new wxCheckBox(this, ID_SHOW_IMPEDANCE, _("Show impedance"));
        left->Add(showImpedance_, 0, wxTOP, 3);
    }
    review->Add(left, 1, wxEXPAND | wxRIGHT, 8);
    summary_ = new CprSummaryPanel(this);
    review->Add(summary_, 0, wxEXPAND);
    main->Add(review, 0, wxEXPAND | wxALL, 5);
    main->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
}

void EventViewerDialog::StartAnalysis() {
    if (!hasControls()) return;
    worker_ = std::thread([this] {
        auto review = std::make_unique<analysis::CaseAnalysis>(analysis::analyseIncident(*incident_));
        {
            std::lock_guard<std::mutex> lock(reviewLock_);
            finished_ = std::move(review);
        }
        // Pending calls die with the window; the destructor joins first.
        CallAfter([this] { ApplyAnalysis(); });
    });
}

void EventViewerDialog::WaitForAnalysis() {
    if (worker_.joinable()) worker_.join();
    ApplyAnalysis();
}

void EventViewerDialog::ApplyAnalysis() {
    {
        std::lock_guard<std::mutex> lock(reviewLock_);
        if (!finished_) return;
        review_ = std::move(finished_);
    }
    timeline_->SetReview(review_.get());
    summary_->SetReview(review_.get());
    ShowReviewOnRows();
    Layout();
}

void EventViewerDialog::ShowReviewOnRows() {
    if (!hasControls()) return;
    strips_->SetReview(review_ ? &review_->compressions : nullptr, review_ ? &review_->beats : nullptr);
    StripsChanged();
}

void EventViewerDialog::ShowRowsAround(double t) {
    if (!hasControls()) return;
    strips_->ShowAround(t);
}

void EventViewerDialog::ShowImpedance(bool on) {
    if (!hasControls() || !incident_->hasIcg()) return;
    if (showImpedance_) showImpedance_->SetValue(on);
    strips_->ShowImpedance(on);
}

bool EventViewerDialog::impedanceShown() const { return strips_ && strips_->impedanceShown(); }

void EventViewerDialog::OnShowImpedance(wxCommandEvent& event) { ShowImpedance(event.IsChecked()); }

void EventViewerDialog::AddVoicePlayer(wxSizer* bar, const wxString& voice) {
    // The toolkit's GStreamer player refuses Sun audio at 4096 samples/s
    // while reporting success, so it plays a WAV copy of the same samples.
    wxFile copy;
    const bool made = CreateProgramTempFile("SavVlrWAV", ".wav", copy, wavCopy_);
    if (!made || !writeWavFromAu(voice, copy) || !copy.Close()) {
        wxLogWarning("Couldn't prepare the voice recording %s for playing", voice);
        return;
    }
    player_ = new wxMediaCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(180, 70), 0,
                              wxMEDIABACKEND_GSTREAMER);
    auto* controls = new wxBoxSizer(wxVERTICAL);
    // Where the backend draws no controls of its own (GStreamer), the voice
    // needs buttons of ours, and the empty video area is not shown.
    if (player_->ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT)) {
        controls->Add(player_, 0);
        AddVoicePosition(controls);
        bar->Add(controls, 0, wxALIGN_CENTRE_VERTICAL);
    } else {
        player_->Hide();
        controls->Add(new wxStaticText(this, wxID_ANY, _("Voice recording")), 0, wxALIGN_CENTRE_HORIZONTAL | wxBOTTOM, 2);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        playButton_ = new wxButton(this, ID_PLAY, _("Play"));
        buttons->Add(playButton_, 0, wxRIGHT, 2);
        buttons->Add(new wxButton(this, ID_STOP, _("Stop")));
        controls->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);
        AddVoicePosition(controls);
        bar->Add(controls, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 10);
    }
    player_->Load(wavCopy_);
}

void EventViewerDialog::AddVoicePosition(wxSizer* controls) {
    // The WAV copy: a 44-byte header, then one byte per sample.
    const wxULongLong bytes = wxFileName::GetSize(wavCopy_);
    const long samples = bytes == wxInvalidSize || bytes < 44 ? 0 : static_cast<long>((bytes - 44).GetValue());
    voiceTimeline_ = VoiceTimeline(samples);
    const long length = voiceTimeline_.lengthMs();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    voiceSlider_ = new wxSlider(this, ID_VOICE_POSITION, 0, 0, std::max(1L, length), wxDefaultPosition,
                                wxSize(FromDIP(200), -1));
    voiceSlider_->SetToolTip(_("Position in the voice recording; the strips follow it"));
    // As wide as its longest text from the start, so the slider does not jump while it plays.
    voiceElapsed_ = new wxStaticText(this, wxID_ANY, ElapsedText(length, length));
    voiceElapsed_->SetMinSize(voiceElapsed_->GetBestSize());
    voiceElapsed_->SetLabel(ElapsedText(0, length));
    row->Add(voiceSlider_, 1, wxALIGN_CENTRE_VERTICAL);
    row->Add(voiceElapsed_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 4);
    controls->Add(row, 0, wxEXPAND | wxTOP, 2);
    voiceTimer_ = std::make_unique<wxTimer>(this, ID_VOICE_TIMER);
}

void EventViewerDialog::ShowVoicePosition(long positionMs) {
    if (!voiceSlider_) return;
    voiceSlider_->SetValue(static_cast<int>(positionMs));
    voiceElapsed_->SetLabel(ElapsedText(positionMs, voiceTimeline_.lengthMs()));
}

void EventViewerDialog::SetVoicePosition(long positionMs) {
    if (!voiceSlider_) return;
    positionMs = std::clamp(positionMs, 0L, voiceTimeline_.lengthMs());
    if (player_) player_->Seek(positionMs);
    ShowVoicePosition(positionMs);
    FollowVoice(voiceTimeline_.SecondsAt(positionMs));
}

void EventViewerDialog::PlayFrom(double secondsFromIncidentStart) {
    if (!player_ || !voiceSlider_) return;
    SetVoicePosition(voiceTimeline_.PositionAt(secondsFromIncidentStart));
    if (player_->GetState() != wxMEDIASTATE_PLAYING && player_->Play()) {
        if (playButton_) playButton_->SetLabel(_("Pause"));
        voiceTimer_->Start(100);
    }
}

void EventViewerDialog::FollowVoice(double secondsFromIncidentStart) {
    if (!hasControls()) return;
    // The rows move only when the moment leaves them; it then comes to the middle row.
    const StripViewport& v = strips_->viewport();
    if (secondsFromIncidentStart < v.first() || secondsFromIncidentStart >= v.first() + v.shownSeconds())
        ShowRowsAround(secondsFromIncidentStart);
    strips_->SetPlayhead(secondsFromIncidentStart);
}

void EventViewerDialog::OnVoiceSlider(wxScrollEvent& event) { SetVoicePosition(event.GetPosition()); }

void EventViewerDialog::OnVoiceTimer(wxTimerEvent&) {
    if (!player_) return;
    const long position = static_cast<long>(player_->Tell());
    ShowVoicePosition(position);
    FollowVoice(voiceTimeline_.SecondsAt(position));
    if (player_->GetState() != wxMEDIASTATE_PLAYING) {
        voiceTimer_->Stop();
        if (playButton_) playButton_->SetLabel(_("Play"));
    }
}

void EventViewerDialog::OnPlay(wxCommandEvent&) {
    if (!player_) return;
    if (player_->GetState() == wxMEDIASTATE_PLAYING) {
        player_->Pause();
        playButton_->SetLabel(_("Play"));
        if (voiceTimer_) voiceTimer_->Stop();
    } else if (player_->Play()) {
        playButton_->SetLabel(_("Pause"));
        if (voiceTimer_) voiceTimer_->Start(100);
    }
}

void EventViewerDialog::OnStop(wxCommandEvent&) {
    if (!player_) return;
    player_->Stop();
    playButton_->SetLabel(_("Play"));
    if (voiceTimer_) voiceTimer_->Stop();
    ShowVoicePosition(0);
}

void EventViewerDialog::EnableSave(bool on) {
    if (saveButton_) saveButton_->Enable(on);
    if (saveLabel_) saveLabel_->Enable(on);
}

void EventViewerDialog::ShowRows(int t) {
    if (!hasControls()) return;
    const double row = strips_->viewport().secondsPerRow();
    strips_->ShowFrom(std::floor(std::max(0, t) / row) * row);
}

void EventViewerDialog::OnScroll(wxScrollEvent& event) {
    strips_->ShowFrom(event.GetPosition() * strips_->viewport().secondsPerRow());
}

void EventViewerDialog::SelectEvent(int item) {
    const auto& events = incident_->events();
    if (item < 0 || item >= static_cast<int>(events.size())) return;
    // The event's row is shown second of the rows.
    strips_->ShowAround(events[item].time() / kEcgSampleRate);
}

void EventViewerDialog::OnEventSelected(wxListEvent& event) { SelectEvent(EventAt(event.GetIndex())); }

int EventViewerDialog::EventAt(long row) const {
    if (!eventList_ || row < 0 || row >= eventList_->GetItemCount()) return -1;
    return static_cast<int>(eventList_->GetItemData(row));
}

void EventViewerDialog::FillEventList() {
    const wxString search = eventSearch_ ? eventSearch_->GetValue() : wxString();
    eventList_->Freeze();
    eventList_->DeleteAllItems();
    long row = 0;
    for (int i = 0; i < static_cast<int>(eventTexts_.size()); ++i) {
        if (!MatchesAllWords({eventTexts_[i]}, search)) continue;
        eventList_->InsertItem(row, eventTexts_[i]);
        eventList_->SetItemData(row, i);
        ++row;
    }
    eventList_->Thaw();
    tipRow_ = -1;
}

void EventViewerDialog::SetEventSearch(const wxString& text) {
    if (!eventSearch_) return;
    eventSearch_->ChangeValue(text);
    FillEventList();
}

void EventViewerDialog::OnEventListMotion(wxMouseEvent& event) {
    event.Skip();
    auto* over = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!over) return;
    int flags = 0;
    const long row = eventList_->HitTest(eventList_->ScreenToClient(over->ClientToScreen(event.GetPosition())), flags);
    if (row == tipRow_) return;
    tipRow_ = row;
    const int at = EventAt(row);
    over->SetToolTip(at >= 0 ? eventTexts_[at] : wxString());
}

void EventViewerDialog::FillPatientStrip() {
    if (!hasControls()) return;
    for (int i = 0; i < 4; ++i) {
        stripLabels_[i]->Hide();
        stripFields_[i]->Hide();
    }
    const int n = index_ ? index_->FindRecord(incident_->name()) : -1;
    if (n >= 0) {
        const RecordEntry& entry = index_->GetRecords()[n];
        eventDate_->SetLabel(entry.eventDateTime);
        stripFields_[0]->SetValue(entry.patientId);
        stripFields_[1]->SetValue(entry.surname);
        stripFields_[2]->SetValue(entry.forename);
        stripFields_[3]->SetValue(entry.dateOfBirth);
        sourceId_ = entry.sourceId;
    }
    for (int i = 0; i < 4; ++i) {
        const bool shown = !stripFields_[i]->GetValue().empty();
        stripLabels_[i]->Show(shown);
        stripFields_[i]->Show(shown);
    }
    Layout();
}

void EventViewerDialog::OnSave(wxCommandEvent&) {
    const wxString name = incident_->name();
    if (wxFileExists(wxFileName("Repository", name + ".header").GetFullPath())) {
        const SaveMessage exists = DescribeSave(SaveResult::AlreadyExists, name, wxString());
        wxMessageBox(exists.text, exists.caption, wxOK | wxICON_ERROR, this);
        return;
    }
    PatientDetailsDialog details(this, *index_, eventDateText_, _("Enter Patient Details"));
    if (details.ShowModal() != wxID_OK) return;

    RecordEntry entry = details.MakeEntry(name, sourceId_);
    const wxString type = details.ChosenType();
    const SaveResult result = SaveIncidentRecord(*incident_, *index_, type, entry);
    const SaveMessage message = DescribeSave(result, name, type);
    if (result != SaveResult::Saved) {
        // Nothing of the record stays behind, so Save stays offered.
        wxMessageBox(message.text, message.caption,
                     wxOK | (result == SaveResult::AlreadyExists ? wxICON_ERROR : wxICON_WARNING), this);
        return;
    }
    SetTitle(entry.recordName);
    FillPatientStrip();
    EnableSave(false);
    wxMessageBox(message.text, message.caption, wxOK | wxICON_INFORMATION, this);
}

RecordEntry EventViewerDialog::PrintEntry() const {
    RecordEntry entry;
    entry.key = incident_->name();
    entry.recordName = GetTitle();
    if (hasControls()) {
        entry.patientId = stripFields_[0]->GetValue();
        entry.surname = stripFields_[1]->GetValue();
        entry.forename = stripFields_[2]->GetValue();
        entry.dateOfBirth = stripFields_[3]->GetValue();
        entry.eventDateTime = eventDate_->GetLabel();
    }
    return entry;
}

wxString EventViewerDialog::PrintTitle() const {
    return GetTitle() == _("*Untitled") ? _("Untitled Velyra Printout") : GetTitle();
}

void EventViewerDialog::OnPrint(wxCommandEvent&) {
    if (!hasControls()) return;
    wxPrintDialogData dialogData(printData_);
    wxPrinter printer(&dialogData);
    WaitForAnalysis();
    EcgPrintout printout(this, *incident_, PrintEntry(), PrintTitle(), review_.get());
    printout.SetCalipers(strips_->calipers());
    if (printer.Print(this, &printout, true)) {
        printData_ = printer.GetPrintDialogData().GetPrintData();
        return;
    }
    if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
        wxMessageBox(_("There was a problem printing.\nPerhaps your current printer is not set correctly?"),
                     _("Printing"), wxOK);
    else
        wxMessageBox(_("You canceled printing"), _("Printing"), wxOK);
}

void EventViewerDialog::OnPrintPreview(wxCommandEvent&) { ShowPrintPreview(); }

wxPreviewFrame* EventViewerDialog::ShowPrintPreview() {
    if (!hasControls()) return nullptr;
    const RecordEntry entry = PrintEntry();
    const wxString title = PrintTitle();
    WaitForAnalysis();
    wxPrintDialogData dialogData(printData_);
    auto* shown = new EcgPrintout(this, *incident_, entry, title, review_.get());
    auto* printed = new EcgPrintout(this, *incident_, entry, title, review_.get());
    shown->SetCalipers(strips_->calipers());
    printed->SetCalipers(strips_->calipers());
    auto* preview = new wxPrintPreview(shown, printed, &dialogData);
    if (!preview->IsOk()) {
        delete preview;
        wxMessageBox(_("There was a problem previewing.\nPerhaps your current printer is not set correctly?"),
                     _("Previewing"), wxOK);
        return nullptr;
    }
    auto* frame = new wxPreviewFrame(preview, this, _("Velyra Print Preview"), wxDefaultPosition, wxDefaultSize);
    frame->Initialize();
    // Initialize fits the frame to its sizer, whose page canvas asks for no
    // room: without a size of its own the frame can come up as the control
    // bar alone. The size is set after it, and kept as the least.
    wxSize size = frame->FromDIP(wxSize(600, 650));
    size.x = std::max(size.x, frame->GetBestSize().x);  // the whole control bar, in any language
    frame->SetMinSize(size);
    frame->SetSize(size);
    frame->CentreOnParent(wxBOTH);
    frame->Show();
    return frame;
}

void EventViewerDialog::OnBack(wxCommandEvent&) { EndModal(wxID_CANCEL); }

// Exports work on saved records: their repository files are what the report's
// checksums name and what a reader can be sent.
void EventViewerDialog::OnStandardExport(wxCommandEvent& event) {
    const bool caseReport = event.GetId() == ID_CASE_REPORT;
    if (!index_ || index_->FindRecord(incident_->name()) < 0) {
        wxMessageBox(_("Please save the record before exporting it."), caseReport ? _("Case Report") : _("Export Records"),
                     wxOK | wxICON_INFORMATION, this);
        return;
    }
    RunStandardExport(this, *index_, incident_->catalogue(), {incident_->name()}, caseReport);
}

} // namespace velyra
