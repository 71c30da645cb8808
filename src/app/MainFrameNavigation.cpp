// Moving between the pages of the main window.
#include "app/MainFrame.h"

#include "app/MyStaticBitmap.h"

#include <wx/panel.h>
#include <wx/sizer.h>

namespace velyra {

// Exactly one header is visible afterwards: the one whose index matches the argument. Null entries
// are skipped.
void MainFrame::ShowHeader(HeaderPicture header) {
    for (int i = 0; i < static_cast<int>(HeaderPicture::Count); ++i)
        if (headers_[i]) headers_[i]->Show(i == static_cast<int>(header));
}

// The current page's sizer is hidden before the target's is shown. The header is switched only
// when the two states use different pictures. pageState_ changes before the frame is refitted.
void MainFrame::ShowPage(PageState target) {
    panelSizer_->Show(pages_[static_cast<int>(pageOf(pageState_))], false, true);
    panelSizer_->Show(pages_[static_cast<int>(pageOf(target))], true, true);
    ShowSavedNoMatch();
    if (headerOf(target) != headerOf(pageState_)) ShowHeader(headerOf(target));
    pageState_ = target;
    FitToShownPage();
}

void MainFrame::OnBack(wxCommandEvent&) { GoBack(); }

// The state is captured before ShowPage overwrites pageState_. Leaving an event list or the
// diagnostics page also clears both status fields.
void MainFrame::GoBack() {
    const PageState from = pageState_;
    ShowPage(backTargetOf(from));
    switch (from) {
    case PageState::PadEvents:
    case PageState::AedEvents:
    case PageState::HxuEvents:
    case PageState::DiagnosticTests:
        SetStatusText(wxEmptyString, 0);
        SetStatusText(wxEmptyString, 1);
        break;
    default:
        break;
    }
}

} // namespace velyra
