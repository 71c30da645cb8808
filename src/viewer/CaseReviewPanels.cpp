#include "viewer/CaseReviewPanels.h"

#include "viewer/CaseTimelineDrawing.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace velyra {

wxBEGIN_EVENT_TABLE(CaseTimelinePanel, wxWindow)
    EVT_PAINT(CaseTimelinePanel::OnPaint)
    EVT_SIZE(CaseTimelinePanel::OnSize)
    EVT_LEFT_DOWN(CaseTimelinePanel::OnLeftDown)
wxEND_EVENT_TABLE()


CaseTimelinePanel::CaseTimelinePanel(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(520, 112), wxSIMPLE_BORDER, "timeline") {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(300, 112));
    SetToolTip(_("Compression rate per 10 s (blue), pauses shaded; analyses blue, shocks red; rhythm band: green "
                 "organised, red fibrillation, grey asystole, light blue compressions. Click to show that time."));
}

void CaseTimelinePanel::SetReview(const analysis::CaseAnalysis* review) {
    review_ = review;
    Refresh();
}

void CaseTimelinePanel::SetShownSpan(double from, double to) {
    shownFrom_ = from;
    shownTo_ = to;
    Refresh();
}

double CaseTimelinePanel::SecondsAt(int x) const {
    if (!review_) return -1;
    wxClientDC dc(const_cast<CaseTimelinePanel*>(this));
    const wxSize size = GetClientSize();
    return LayoutTimeline(dc, wxRect(2, 2, size.x - 4, size.y - 4), review_->durationSeconds, 1.0f).secondsAt(x);
}

void CaseTimelinePanel::ClickAt(int x) {
    const double t = SecondsAt(x);
    if (t >= 0 && chosen_) chosen_(t);
}

void CaseTimelinePanel::OnLeftDown(wxMouseEvent& event) { ClickAt(event.GetX()); }

void CaseTimelinePanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxSize size = GetClientSize();
    if (!review_) {
        dc.SetTextForeground(wxColour(110, 110, 110));
        dc.DrawText(_("Analysing the case..."), 8, size.y / 2 - dc.GetCharHeight() / 2);
        return;
    }
    DrawCaseTimeline(dc, wxRect(2, 2, size.x - 4, size.y - 4), *review_, 1.0f, shownFrom_, shownTo_);
}

void CaseTimelinePanel::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

CprSummaryPanel::CprSummaryPanel(wxWindow* parent) : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "summary") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    text_ = new wxTextCtrl(this, wxID_ANY, _("Analysing the case..."), wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxBORDER_NONE);
    text_->SetBackgroundColour(parent->GetBackgroundColour());
    wxFont font = text_->GetFont();
    font.SetPointSize(std::max(6, font.GetPointSize() - 1));
    text_->SetFont(font);
    sizer->Add(text_, 1, wxEXPAND);
    SetSizer(sizer);
    SetMinSize(wxSize(360, 130));
}

void CprSummaryPanel::SetReview(const analysis::CaseAnalysis* review) {
    wxString text;
    if (review)
        for (const wxString& line : CaseSummaryLines(*review)) text += (text.empty() ? "" : "\n") + line;
    plain_ = text;
    text_->ChangeValue(text);
    text_->ShowPosition(0);
}


} // namespace velyra
