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
namespace {
constexpr double kRowSeconds = 10.0;
constexpr double kSampleRate = analysis::kSampleRate;
} // namespace

wxBEGIN_EVENT_TABLE(CaseTimelinePanel, wxWindow)
    EVT_PAINT(CaseTimelinePanel::OnPaint)
    EVT_SIZE(CaseTimelinePanel::OnSize)
    EVT_LEFT_DOWN(CaseTimelinePanel::OnLeftDown)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(ImpedanceTracePanel, wxWindow)
    EVT_PAINT(ImpedanceTracePanel::OnPaint)
    EVT_SIZE(ImpedanceTracePanel::OnSize)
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


ImpedanceTracePanel::ImpedanceTracePanel(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(580, 50), wxSIMPLE_BORDER, "impedance") {
    SetBackgroundColour(*wxWHITE);
}

void ImpedanceTracePanel::SetRow(int t, const std::vector<uint8_t>* icg, const std::vector<double>* compressions) {
    first_ = t;
    icg_ = icg;
    compressions_ = compressions;
    Refresh();
}

void ImpedanceTracePanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    constexpr int kMargin = 15;  // as the ECG trace, so times line up
    const int pw = size.x - 2 * kMargin;
    dc.SetTextForeground(wxColour(110, 110, 110));
    dc.DrawText(_("Impedance"), 2, 0);
    if (!icg_ || icg_->empty() || pw <= 0) return;
    const long from = std::lround(first_ * kSampleRate);
    const long to = std::min<long>(static_cast<long>(icg_->size()), std::lround((first_ + kRowSeconds) * kSampleRate));
    if (from >= to) return;
    const auto [lo, hi] = std::minmax_element(icg_->begin() + from, icg_->begin() + to);
    const double range = std::max(4, *hi - *lo);
    const double mid = (*hi + *lo) / 2.0;
    const auto yOf = [&](int v) { return size.y / 2 - static_cast<int>(std::lround((v - mid) / range * (size.y - 6))); };
    dc.SetPen(wxPen(wxColour(0, 90, 200), 1));
    int px = -1, py = 0;
    for (long k = from; k < to; ++k) {
        const int x = kMargin + static_cast<int>((k - from) * pw / (kRowSeconds * kSampleRate));
        const int y = yOf((*icg_)[k]);
        if (px >= 0) dc.DrawLine(px, py, x, y);
        px = x;
        py = y;
    }
    if (!compressions_) return;
    dc.SetPen(wxPen(wxColour(200, 0, 120), 1));
    for (double c : *compressions_) {
        if (c < first_ || c >= first_ + kRowSeconds) continue;
        const int x = kMargin + static_cast<int>((c - first_) / kRowSeconds * pw);
        dc.DrawLine(x, size.y - 8, x, size.y);
    }
}

void ImpedanceTracePanel::OnSize(wxSizeEvent& event) {
    Refresh();
    event.Skip();
}

} // namespace velyra
