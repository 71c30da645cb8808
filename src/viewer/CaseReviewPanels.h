#pragma once

#include "analysis/CaseAnalysis.h"

#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <vector>

class wxTextCtrl;

namespace velyra {

// The event viewer's panels of the resuscitation review.

// The whole incident on one line; a click asks the viewer to show that time.
class CaseTimelinePanel : public wxWindow {
public:
    explicit CaseTimelinePanel(wxWindow* parent);
    void SetReview(const analysis::CaseAnalysis* review);
    void SetShownSpan(double from, double to);
    void OnTimeChosen(std::function<void(double)> handler) { chosen_ = std::move(handler); }
    // The time under x, as a click there chooses it; -1 before the review is ready.
    double SecondsAt(int x) const;
    // As a click at x does.
    void ClickAt(int x);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    const analysis::CaseAnalysis* review_ = nullptr;
    double shownFrom_ = -1, shownTo_ = -1;
    std::function<void(double)> chosen_;
    wxDECLARE_EVENT_TABLE();
};

// The review's figures as text beside the timeline; it scrolls when a long
// rescue has more shocks than the lines the timeline's height gives.
class CprSummaryPanel : public wxWindow {
public:
    explicit CprSummaryPanel(wxWindow* parent);
    void SetReview(const analysis::CaseAnalysis* review);
    // The lines shown, before wrapping.
    wxString Text() const { return plain_; }

private:
    wxTextCtrl* text_;
    wxString plain_;
};

} // namespace velyra
