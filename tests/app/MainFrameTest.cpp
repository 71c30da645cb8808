#include "app/MainFrameIds.h"
#include "app/MyStaticBitmap.h"
#include "resources/Pictures.h"
#include "events/EventCatalogue.h"
#include "management/FSTCanvas.h"
#include "support/MainFrameFixture.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <set>

namespace velyra {
namespace {

using test::MainFrameFixture;
using test::ModalExpectations;

std::set<wxString> shownLabels(wxWindow* root) {
    std::set<wxString> labels;
    for (wxWindow* child : root->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->IsShown()) labels.insert(text->GetLabel());
        for (const wxString& l : shownLabels(child)) labels.insert(l);
    }
    return labels;
}

TEST_F(MainFrameFixture, StartsOnTheHomePageAndCanBeResized) {
    EXPECT_EQ(PageState::Home, frame_->pageState());
    EXPECT_EQ(HeaderPicture::Product, frame_->shownHeader());
    EXPECT_EQ(" Velyra", frame_->GetTitle());
    EXPECT_EQ("Welcome to Velyra", frame_->GetStatusBar()->GetStatusText(0));
    // Resizable and maximisable, never below the size its pages need.
    EXPECT_TRUE(frame_->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(frame_->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_EQ(frame_->GetSize(), frame_->GetMinSize());
    EXPECT_TRUE(frame_->catalogue().isLoaded());

    const std::set<wxString> labels = shownLabels(frame_);
    for (const char* label : {"Quorvane ZUZ", "Quorvane AED", "Quorvane HXU", "Manage Saved Events",
                              "Exit Velyra", "Version 1.0.6"})
        EXPECT_EQ(1u, labels.count(label)) << label;
    EXPECT_EQ("Edit Password", frame_->FindWindow(ID_EDIT_PASSWORD)->GetToolTipText());
}

// Each home command, the Exit button last of all, wholly inside the window as
// first shown, in every language. The process tests run this under a real
// window manager too, which frames the window only once it is shown.
TEST(MainFrameFirstShow, HomeCommandsAreWhollyShownInEveryLanguage) {
    test::TempWorkDir dir;
    dir.write("ZelOptions/en_zeloptions.conf", test::readFile(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf"));
    for (const wxLanguage language : {wxLANGUAGE_ENGLISH, wxLANGUAGE_FRENCH, wxLANGUAGE_GERMAN, wxLANGUAGE_ITALIAN,
                                      wxLANGUAGE_SPANISH, wxLANGUAGE_PORTUGUESE_BRAZILIAN, wxLANGUAGE_TURKISH,
                                      wxLANGUAGE_RUSSIAN}) {
        wxLocale locale;
        {
            wxLogNull quiet;  // the system locale may be missing; the catalogue still loads
            locale.Init(language, wxLOCALE_DONT_LOAD_DEFAULT);
        }
        wxLocale::AddCatalogLookupPathPrefix(VELYRA_RUN_DIR "/Languages");
        locale.AddCatalog("vlrmsgs");
        auto* frame = new MainFrame(nullptr, "en", wxID_ANY, " Velyra", wxDefaultPosition, wxDefaultSize,
                                    wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);
        frame->Centre(wxBOTH);
        frame->Show();
        // Time for a window manager to frame the window and the program to answer.
        for (int i = 0; i < 80; ++i) {
            wxYield();
            wxMilliSleep(10);
        }
        const wxRect client(wxPoint(0, 0), frame->GetClientSize());
        for (int id : {ID_HOME_PAD, ID_HOME_AED, ID_HOME_HXU, ID_HOME_SAVED, ID_HOME_EXIT}) {
            wxWindow* button = frame->FindWindow(id);
            ASSERT_NE(nullptr, button);
            const wxRect at(frame->ScreenToClient(button->GetScreenPosition()), button->GetSize());
            EXPECT_TRUE(client.Contains(at)) << locale.GetCanonicalName() << " " << id;
            EXPECT_GE(at.height, button->GetBestSize().y) << locale.GetCanonicalName() << " " << id;
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

TEST_F(MainFrameFixture, ZuzSettingsDiagnosticsAndBackThreeTimes) {
    const wxSize size = frame_->GetSize();
    click(ID_HOME_PAD);
    EXPECT_EQ(PageState::Pad, frame_->pageState());
    EXPECT_EQ(HeaderPicture::Pad, frame_->shownHeader());
    click(ID_PAD_SETTINGS);
    EXPECT_EQ(PageState::PadSettings, frame_->pageState());

    // No ZUZ is attached: the tests cannot be reached by the button.
    ModalExpectations::instance().expect(test::deviceNotFoundBox("The ZUZ was not found"));
    click(ID_PAD_DIAGNOSTICS);
    EXPECT_EQ(PageState::PadSettings, frame_->pageState());

    frame_->ShowPage(PageState::DiagnosticTests);
    frame_->SetStatusText("Test finished", 0);
    EXPECT_EQ(HeaderPicture::Pad, frame_->shownHeader());
    EXPECT_EQ(size, frame_->GetSize());

    const struct { PageState page; HeaderPicture header; } steps[] = {
        {PageState::PadSettings, HeaderPicture::Pad},
        {PageState::Pad, HeaderPicture::Pad},
        {PageState::Home, HeaderPicture::Product},
    };
    for (const auto& step : steps) {
        click(frame_->pageState() == PageState::DiagnosticTests ? ID_BACK_DIAGNOSTICS
              : frame_->pageState() == PageState::PadSettings  ? ID_BACK_PAD_SETTINGS
                                                                : ID_BACK_PAD_HXU);
        EXPECT_EQ(step.page, frame_->pageState());
        EXPECT_EQ(step.header, frame_->shownHeader());
    }
    EXPECT_EQ("", frame_->GetStatusBar()->GetStatusText(0)); // cleared leaving the tests
    EXPECT_EQ(size, frame_->GetSize());
}

TEST_F(MainFrameFixture, EveryPageKeepsTheWindowSizeAndHasItsCommands) {
    const wxSize size = frame_->GetSize();
    const struct { PageState page; HeaderPicture header; std::vector<int> ids; std::vector<const char*> labels; } pages[] = {
        {PageState::Pad, HeaderPicture::Pad, {ID_PAD_DATA, ID_PAD_SETTINGS, ID_BACK_PAD_HXU}, {"ZUZ Data", "Change ZUZ Settings", "Back"}},
        {PageState::Aed, HeaderPicture::Aed, {ID_AED_DATA, ID_AED_SETTINGS, ID_BACK_AED}, {"AED Data", "Change AED Settings"}},
        {PageState::Hxu, HeaderPicture::Hxu, {ID_HXU_DATA, ID_HXU_SETTINGS, ID_BACK_PAD_HXU}, {"HXU Data", "HXU Settings"}},
        {PageState::AedEvents, HeaderPicture::Aed, {ID_EVENT_LIST, ID_EVENTS_SAVE_ALL, ID_EVENTS_VIEW, ID_EVENTS_ERASE, ID_BACK_EVENTS},
         {"Please select an event to download", "Save All", "View", "Erase"}},
        {PageState::AedSettings, HeaderPicture::Aed, {ID_AED_TIME, ID_AED_CONFIG, ID_BACK_AED_SETTINGS},
         {"Check/Set AED Time", "Edit AED Configuration"}},
        {PageState::PadSettings, HeaderPicture::Pad, {ID_PAD_TIME, ID_PAD_DIAGNOSTICS, ID_PAD_CONFIG, ID_BACK_PAD_SETTINGS},
         {"Check/Set ZUZ Time", "Run Diagnostic Tests", "Edit ZUZ Configuration"}},
        {PageState::DiagnosticTests, HeaderPicture::Pad, {ID_TEST_CHOICE, ID_TEST_START, ID_BACK_DIAGNOSTICS}, {"Select a test..."}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(static_cast<int>(p.page));
        frame_->ShowPage(p.page);
        EXPECT_EQ(size, frame_->GetSize());
        EXPECT_EQ(p.header, frame_->shownHeader());
        for (int id : p.ids) EXPECT_NE(nullptr, shownControl(id)) << id;
        const std::set<wxString> labels = shownLabels(frame_);
        for (const char* label : p.labels) EXPECT_EQ(1u, labels.count(label)) << label;
        EXPECT_EQ(0u, labels.count("Quorvane ZUZ")); // home is hidden
    }

    frame_->ShowPage(PageState::SavedRecords);
    EXPECT_GE(frame_->GetSize().x, size.x);
    EXPECT_GE(frame_->GetSize().y, size.y);
    auto* list = dynamic_cast<wxListCtrl*>(shownControl(ID_SAVED_LIST));
    ASSERT_NE(nullptr, list);
    // The four record columns, then the record's state in the shared repository.
    ASSERT_EQ(5, list->GetColumnCount());
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(3, column);
    EXPECT_EQ("Patient Name", column.GetText());
    list->GetColumn(4, column);
    EXPECT_EQ("Shared", column.GetText());
}

TEST_F(MainFrameFixture, EventListStartsWithSaveAllDisabledAndBackClearsTheStatus) {
    frame_->ShowPage(PageState::Hxu);
    frame_->ShowPage(PageState::HxuEvents);
    EXPECT_FALSE(shownControl(ID_EVENTS_SAVE_ALL)->IsEnabled());
    auto* list = dynamic_cast<wxListCtrl*>(shownControl(ID_EVENT_LIST));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(4, list->GetColumnCount());
    EXPECT_EQ(5, list->GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount());

    frame_->SetStatusText("12 incidents", 0);
    frame_->SetStatusText("card", 1);
    click(ID_BACK_EVENTS);
    EXPECT_EQ(PageState::Hxu, frame_->pageState());
    EXPECT_EQ(HeaderPicture::Hxu, frame_->shownHeader());
    EXPECT_EQ("", frame_->GetStatusBar()->GetStatusText(0));
    EXPECT_EQ("", frame_->GetStatusBar()->GetStatusText(1));
}

TEST_F(MainFrameFixture, DiagnosticsPageListsTheTenTestsAndDescribesTheSelection) {
    frame_->ShowPage(PageState::DiagnosticTests);
    auto* choice = dynamic_cast<wxComboBox*>(shownControl(ID_TEST_CHOICE));
    ASSERT_NE(nullptr, choice);
    ASSERT_EQ(10u, choice->GetCount());
    EXPECT_EQ(0, choice->GetSelection());
    EXPECT_EQ("All LED icons", choice->GetString(0));
    EXPECT_EQ("Capacitor charge-up", choice->GetString(9));

    choice->SetSelection(6);
    wxCommandEvent event(wxEVT_COMBOBOX, ID_TEST_CHOICE);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ("Plays the audible beep", frame_->GetStatusBar()->GetStatusText(1));
}

TEST_F(MainFrameFixture, FrontPanelShowsItsTenPictures) {
    frame_->ShowPage(PageState::DiagnosticTests);
    FSTCanvas* canvas = nullptr;
    for (wxWindow* panel : frame_->GetChildren())
        for (wxWindow* w : panel->GetChildren())
            if (!canvas) canvas = dynamic_cast<FSTCanvas*>(w);
    ASSERT_NE(nullptr, canvas);
    EXPECT_EQ(FSTCanvas::LedNone, canvas->image());
    EXPECT_EQ(canvas->GetSize(), canvas->shownBitmap().GetSize());

    // Each index shows its own picture; out-of-range ones fall back.
    std::vector<wxImage> images;
    for (int i = 0; i < FSTCanvas::ImageCount; ++i) {
        canvas->setImage(i);
        images.push_back(canvas->shownBitmap().ConvertToImage());
    }
    for (int i = 0; i < FSTCanvas::ImageCount; ++i)
        for (int j = i + 1; j < FSTCanvas::ImageCount; ++j)
            EXPECT_NE(0, memcmp(images[i].GetData(), images[j].GetData(), images[i].GetWidth() * images[i].GetHeight() * 3))
                << i << " and " << j << " look the same";
    canvas->setImage(12);
    EXPECT_EQ(0, memcmp(images[FSTCanvas::LedNone].GetData(), canvas->shownBitmap().ConvertToImage().GetData(),
                        images[0].GetWidth() * images[0].GetHeight() * 3));
    canvas->setImage(-3);
    EXPECT_EQ(0, memcmp(images[FSTCanvas::Beep].GetData(), canvas->shownBitmap().ConvertToImage().GetData(),
                        images[0].GetWidth() * images[0].GetHeight() * 3));
}

TEST_F(MainFrameFixture, ExitClosesTheLogAndTheWindow) {
    wxLogError("Failed to power down ZUZ!");
    click(ID_HOME_EXIT);
    wxTheApp->ProcessIdle();
    frame_ = nullptr; // destroyed by the exit sequence
    const std::string log = dir_->read("logFile.txt");
    EXPECT_NE(std::string::npos, log.find("Error: Failed to power down ZUZ!\n"));
    EXPECT_EQ(nullptr, wxTheApp->GetTopWindow());
}

TEST(MyStaticBitmap, ScalesOnlyWhenASizeIsGiven) {
    wxFrame frame(nullptr, wxID_ANY, "t");
    const wxBitmap picture(wxImage(40, 20));
    MyStaticBitmap plain(&frame, picture);
    MyStaticBitmap scaled(&frame, picture, wxID_ANY, wxDefaultPosition, wxSize(10, 5));
    EXPECT_EQ(wxSize(40, 20), plain.GetSize());
    EXPECT_EQ(wxSize(10, 5), scaled.GetSize());
    EXPECT_EQ(wxSize(10, 5), scaled.shownBitmap().GetSize());
    EXPECT_TRUE(wxClassInfo::FindClass("MyStaticBitmap"));
    EXPECT_TRUE(wxClassInfo::FindClass("FSTCanvas"));
}

// A picture named rather than given is rendered only when shown, yet takes its
// own size at once and shows exactly the picture the bitmap would have held.
TEST(MyStaticBitmap, NamedPictureHasItsSizeAtOnceAndItsPixelsWhenShown) {
    wxFrame frame(nullptr, wxID_ANY, "t");
    MyStaticBitmap named(&frame, wxString("padBM"));
    EXPECT_EQ(Pictures::nativeSize("padBM"), named.GetSize());
    EXPECT_EQ(Pictures::nativeSize("padBM"), named.GetMinSize());
    const wxImage expected = Pictures::get("padBM").ConvertToImage();
    const wxImage shown = named.shownBitmap().ConvertToImage();
    ASSERT_EQ(expected.GetSize(), shown.GetSize());
    EXPECT_EQ(0, memcmp(expected.GetData(), shown.GetData(), expected.GetWidth() * expected.GetHeight() * 3));
}

} // namespace
} // namespace velyra
