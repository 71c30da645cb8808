#include "app/PrerenderedCheckMarks.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace velyra {
namespace {

TEST(PrerenderedCheckMarks, FitTheDefaultThemeOnUnscaledScreensOnly) {
    const struct { const char* theme; double scale; bool fit; } cases[] = {
        {"Adwaita", 1, true},         {"Adwaita:dark", 1, true},   {"Adwaita", 2, false},
        {"Adwaita:dark", 1.5, false}, {"HighContrast", 1, false},  {"Adwaita-dark", 1, false},
        {"Breeze", 1, false},         {"", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fit, PrerenderedCheckMarksFit(c.theme, c.scale)) << c.theme << " at scale " << c.scale;
}

bool svgRendererLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("librsvg") != std::string::npos;
}

wxImage grab(wxWindow* window) {
    const wxRect r = window->GetScreenRect();
    wxBitmap bitmap(r.width, r.height);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// What is written to standard error meanwhile: the toolkit reports there a
// picture it cannot load, and draws nothing in its place.
class StandardErrorCapture {
public:
    StandardErrorCapture() : file_(std::tmpfile()), saved_(dup(2)) {
        std::fflush(stderr);
        dup2(fileno(file_), 2);
    }
    ~StandardErrorCapture() { std::fclose(file_); }
    std::string finish() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::rewind(file_);
        std::string text;
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* file_;
    int saved_;
};

// Long enough for the theme's transitions (200 ms) to end.
void settle(wxWindow* window) {
    for (int i = 0; i < 25; ++i) {
        window->Refresh();
        window->Update();
        wxTheApp->Yield();
        wxMilliSleep(20);
    }
}

bool samePixels(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

TEST(PrerenderedCheckMarks, AreDrawnWithoutTheSvgRenderer) {
    if (svgRendererLoaded()) GTEST_SKIP() << "an earlier test in this process loaded the SVG renderer";
    ASSERT_TRUE(UsePrerenderedCheckMarks()) << "the default theme on an unscaled screen";

    StandardErrorCapture toolkitMessages;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "marks");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* ticked = new wxCheckBox(frame, wxID_ANY, "Grid");
    auto* clear = new wxCheckBox(frame, wxID_ANY, "Grid");
    auto* undetermined = new wxCheckBox(frame, wxID_ANY, "Grid", wxDefaultPosition, wxDefaultSize, wxCHK_3STATE);
    auto* chosen = new wxRadioButton(frame, wxID_ANY, "Grid", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* unchosen = new wxRadioButton(frame, wxID_ANY, "Grid");
    for (wxWindow* w : std::initializer_list<wxWindow*>{ticked, clear, undetermined, chosen, unchosen})
        sizer->Add(w, 0, wxALL, 4);
    ticked->SetValue(true);
    undetermined->Set3StateValue(wxCHK_UNDETERMINED);
    chosen->SetValue(true);
    frame->SetSizerAndFit(sizer);
    frame->Show();
    settle(frame);
    const std::string messages = toolkitMessages.finish();

    EXPECT_FALSE(svgRendererLoaded());
    EXPECT_EQ(std::string::npos, messages.find("load")) << messages;
    EXPECT_FALSE(samePixels(grab(clear), grab(ticked))) << "no tick";
    EXPECT_FALSE(samePixels(grab(clear), grab(undetermined))) << "no dash";
    EXPECT_FALSE(samePixels(grab(unchosen), grab(chosen))) << "no bullet";
    frame->Destroy();
}

} // namespace
} // namespace velyra
