#pragma once

#include "devices/zuz/DiagnosticTestRun.h"

class wxFrame;

namespace velyra {

class FSTCanvas;

// A test run shown in the main window: its status bar, the front-panel
// picture and message boxes; pauses keep the event loop running.
class GuiDiagnosticTestView : public DiagnosticTestView {
public:
    GuiDiagnosticTestView(wxFrame& frame, FSTCanvas& canvas) : frame_(frame), canvas_(canvas) {}

    void setImage(int index) override;
    void setStatus(const wxString& text, int field) override;
    void pause(int milliseconds) override;
    bool confirm(const wxString& message, const wxString& caption) override;
    void showBox(const wxString& message, const wxString& caption, long style) override;
    void showCommunicationsError() override;

private:
    wxFrame& frame_;
    FSTCanvas& canvas_;
};

} // namespace velyra
