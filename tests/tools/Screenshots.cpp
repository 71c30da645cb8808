// Development aid: saves a PNG of the main window on every page, to look at
// what the program shows. Run under X from a working folder with ZelOptions:
//   ui_screenshots OUTDIR [LANGUAGE-CODE]
// Each page is grabbed from the X server with ImageMagick's "import".
#include "app/MainFrame.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <cstdio>

namespace {

void settle() {
    for (int i = 0; i < 60; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    }
}

void capture(wxWindow* window, const wxString& path) {
    settle();
    const wxRect rect = window->GetScreenRect();
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d %s", rect.width,
                                              rect.height, rect.x, rect.y, path);
    wxArrayString output;
    wxExecute(command, output, wxEXEC_SYNC | wxEXEC_NODISABLE);
    settle();
    std::printf("%s %dx%d\n", static_cast<const char*>(path.utf8_str()), rect.width, rect.height);
}

class ScreenshotApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) return false;
        wxInitAllImageHandlers();
        const wxString out = argv[1];
        const wxString code = argc > 2 ? argv[2] : wxString("en");
        if (code != "en") {
            const wxLanguageInfo* info = wxLocale::FindLanguageInfo(code);
            locale_.Init(info ? info->Language : wxLANGUAGE_ENGLISH);
            wxLocale::AddCatalogLookupPathPrefix("Languages");
            locale_.AddCatalog("vlrmsgs");
        }
        using velyra::PageState;
        auto* frame = new velyra::MainFrame(nullptr, code, wxID_ANY, " Velyra", wxDefaultPosition,
                                            wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
        frame->Show();
        const struct { PageState page; const char* name; } pages[] = {
            {PageState::Home, "home"}, {PageState::Pad, "zuz"}, {PageState::Aed, "aed"},
            {PageState::Hxu, "hxu"}, {PageState::HxuEvents, "events"}, {PageState::PadSettings, "zuz-settings"},
            {PageState::AedSettings, "aed-settings"}, {PageState::DiagnosticTests, "diagnostics"},
            {PageState::SavedRecords, "saved-records"},
        };
        for (const auto& p : pages) {
            frame->ShowPage(p.page);
            capture(frame, wxString::Format("%s/%s-%s.png", out, code, p.name));
        }
        frame->Destroy();
        return false;
    }

private:
    wxLocale locale_;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(ScreenshotApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
