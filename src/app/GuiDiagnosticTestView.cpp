#include "app/GuiDiagnosticTestView.h"

#include "app/CommunicationsError.h"
#include "management/FSTCanvas.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace velyra {

void GuiDiagnosticTestView::setImage(int index) { canvas_.setImage(index); }

void GuiDiagnosticTestView::setStatus(const wxString& text, int field) { frame_.SetStatusText(text, field); }

void GuiDiagnosticTestView::pause(int milliseconds) {
    wxMilliSleep(milliseconds);
    if (wxTheApp) wxTheApp->Yield(true);
}

bool GuiDiagnosticTestView::confirm(const wxString& message, const wxString& caption) {
    return wxMessageBox(message, caption, wxYES_NO | wxICON_WARNING, &frame_) == wxYES;
}

void GuiDiagnosticTestView::showBox(const wxString& message, const wxString& caption, long style) {
    wxMessageBox(message, caption, style, &frame_);
}

void GuiDiagnosticTestView::showCommunicationsError() { ShowCommunicationsError(&frame_, MissingDevice::Zuz); }

} // namespace velyra
