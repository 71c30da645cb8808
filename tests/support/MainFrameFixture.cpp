#include "support/MainFrameFixture.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/log.h>

namespace velyra::test {

void MainFrameFixture::SetUp() {
    dir_ = std::make_unique<TempWorkDir>();
    dir_->write("ZelOptions/en_zeloptions.conf", readFile(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf"));
    frame_ = new MainFrame(nullptr, "en", wxID_ANY, " Velyra", wxDefaultPosition, wxDefaultSize,
                           wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
    frame_->Show();
    wxYield();
}

void MainFrameFixture::TearDown() {
    if (frame_) frame_->Destroy();
    wxTheApp->ProcessIdle();
    ModalExpectations::instance().verify();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    dir_.reset();
}

wxWindow* MainFrameFixture::shownControl(int id) const {
    for (wxWindow* w = frame_->FindWindow(id); w;) {
        if (w->IsShown()) return w;
        // Look for a sibling with the same identifier that is shown.
        wxWindow* next = nullptr;
        bool passed = false;
        for (wxWindow* child : w->GetParent()->GetChildren()) {
            if (child == w) { passed = true; continue; }
            if (passed && child->GetId() == id) { next = child; break; }
        }
        w = next;
    }
    return nullptr;
}

void MainFrameFixture::click(int id) {
    wxWindow* control = shownControl(id);
    ASSERT_NE(nullptr, control) << "no shown control " << id;
    ASSERT_TRUE(control->IsEnabled()) << "control " << id << " is disabled";
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

} // namespace velyra::test
