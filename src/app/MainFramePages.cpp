// Building the main window: header column, page stack and its fixed size.
#include "app/MainFrame.h"

#include "app/MainFrameIds.h"
#include "app/MyStaticBitmap.h"
#include "app/UserHelp.h"
#include "management/FSTCanvas.h"
#include "resources/Pictures.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/srchctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>

namespace velyra {
namespace {

// Spacing, in pixels, around every control and page in this window.
constexpr int kBorder = 5;
const wxColour kDeviceButtonColour(84, 180, 207);
// Resizable and maximisable; the size the pages need stays the least.
const long kFrameStyle = wxDEFAULT_FRAME_STYLE;

// Indexed by HeaderPicture up to HeaderPicture::Count. With four names here, Count must not exceed
// four.
const char* const kHeaderPictures[] = {"velyraBM", "padBM", "aedBM", "hxu2BM"};
// The order sets the image indices in rowImages_: 0 blank, 1 tick, 2 cross, 3 clock, 4 clockFail.
const char* const kRowImages[] = {"blank", "tick", "cross", "clock", "clockFail"};

// The label belongs to the parent's window tree. Only its font is changed, to the bold form of its
// default.
wxStaticText* heading(wxWindow* parent, const wxString& text) {
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    wxFont font = label->GetFont();
    font.MakeBold();
    label->SetFont(font);
    return label;
}

} // namespace

void MainFrame::BuildWindow() {
    // Two status fields: field 0 carries messages, and field 1 carries details such as a test
    // description or the erase countdown.
    CreateStatusBar(2);
    SetStatusText(_("Welcome to Velyra"), 0);
    SetIcons(Pictures::windowIcons());
    Centre();

    // All pages share one panel. panelSizer_ holds the header column first, then every page's
    // sizer, and ShowPage keeps one page visible at a time.
    panel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    panelSizer_ = new wxBoxSizer(wxHORIZONTAL);
    BuildHeaderColumn(panelSizer_);
    BuildPages();
    panel_->SetSizer(panelSizer_);
    // Fitting the frame needs a sizer of its own around the panel.
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel_, 1, wxEXPAND);
    SetSizer(frameSizer);
    // A window manager learns its frame's size once the window is up, and may
    // take that room from the page (the last command came out squeezed): the
    // page gets back the height and width it needs, whenever it lacks them.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping lets the default size handling run. CallAfter defers the check until that
        // handling has finished.
        event.Skip();
        CallAfter([this] {
            if (IsMaximized() || IsFullScreen() || !GetSizer()) return;
            const wxSize need = GetSizer()->GetMinSize();
            const wxSize have = GetClientSize();
            // Only a frame smaller than its sizer's minimum is grown. For example, a need of
            // 400x300 with 380x320 available becomes 400x320.
            if (have.x >= need.x && have.y >= need.y) return;
            // Compared before growing: a frame still at its fitted size takes the grown size as
            // its new fitted and minimum size. A size the user chose is enlarged without becoming
            // the minimum.
            const bool fitted = GetSize() == fittedSize_;
            SetClientSize(wxSize(std::max(have.x, need.x), std::max(have.y, need.y)));
            if (fitted) {
                fittedSize_ = GetSize();
                SetMinSize(fittedSize_);
            }
            Layout();
            panel_->Layout();
        });
    });
    // F1 on any page: the user's help.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // F1 with no modifier opens the help. Every other key is skipped on so that the focused
        // control still receives it.
        if (event.GetKeyCode() == WXK_F1 && !event.HasAnyModifiers()) ShowUserHelp(this);
        else event.Skip();
    });
}

void MainFrame::BuildHeaderColumn(wxBoxSizer* row) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new MyStaticBitmap(panel_, Pictures::get("logo")), 0, wxALL, kBorder);
    for (int i = 0; i < static_cast<int>(HeaderPicture::Count); ++i) {
        // Every header picture is created up front, and only the Product one is visible at start.
        // ShowHeader later switches between them.
        headers_[i] = new MyStaticBitmap(panel_, wxString(kHeaderPictures[i])); // rendered when first shown
        column->Add(headers_[i], 0, wxLEFT | wxRIGHT, kBorder);
        headers_[i]->Show(i == static_cast<int>(HeaderPicture::Product));
    }
    // The version line sits under the headers, centred in the column.
    column->Add(new wxStaticText(panel_, wxID_ANY, _("Version 1.0.6")), 0,
                wxALIGN_CENTRE_HORIZONTAL | wxALL, kBorder);
    row->Add(column, 0, wxEXPAND);
}

// Records the page in pages_ at its Page index and appends it to panelSizer_. Each page stays
// visible until SizeWindow or ShowPage hides it.
wxBoxSizer* MainFrame::NewPage(Page page) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    pages_[static_cast<int>(page)] = sizer;
    panelSizer_->Add(sizer, 1, wxEXPAND | wxALL, kBorder);
    return sizer;
}

// The default size loads the picture at its natural size; any other size asks Pictures for a
// scaled one. The button is returned so the caller can colour or disable it.
wxBitmapButton* MainFrame::AddCommand(wxSizer* sizer, int id, const char* picture,
                                      const wxString& label, const wxSize& pictureSize) {
    const wxBitmap bitmap = pictureSize == wxDefaultSize ? Pictures::get(picture)
                                                         : Pictures::get(picture, pictureSize);
    auto* pair = new wxBoxSizer(wxHORIZONTAL);
    auto* button = new wxBitmapButton(panel_, id, bitmap);
    pair->Add(button, 0, wxALIGN_CENTRE_VERTICAL | wxALL, kBorder);
    pair->Add(new wxStaticText(panel_, wxID_ANY, label), 0, wxALIGN_CENTRE_VERTICAL | wxALL, kBorder);
    sizer->Add(pair, 0, wxALL, kBorder);
    return button;
}

void MainFrame::AddBack(wxSizer* page, int id) { AddCommand(page, id, "btn_back", _("Back")); }

// BuildDiagnosticsPage reads tests_, so tests_ must already be filled, and be non-empty, before
// this runs.
void MainFrame::BuildPages() {
    BuildHomePage();
    BuildDevicePages();
    BuildEventListPage();
    BuildSettingsPages();
    BuildDiagnosticsPage();
    BuildSavedRecordsPage();
}

void MainFrame::BuildHomePage() {
    wxBoxSizer* page = NewPage(Page::Home);
    auto* password = new wxBitmapButton(panel_, ID_EDIT_PASSWORD, Pictures::get("btn_password"));
    password->SetToolTip(_("Edit Password"));
    page->Add(password, 0, wxALIGN_RIGHT | wxALL, kBorder);
    AddCommand(page, ID_HOME_PAD, "btn_zuz", _("Quorvane ZUZ"))->SetForegroundColour(kDeviceButtonColour);
    AddCommand(page, ID_HOME_AED, "btn_aed", _("Quorvane AED"))->SetForegroundColour(kDeviceButtonColour);
    AddCommand(page, ID_HOME_HXU, "btn_hxu", _("Quorvane HXU"))->SetForegroundColour(kDeviceButtonColour);
    AddCommand(page, ID_HOME_SAVED, "btn_saved", _("Manage Saved Events"));
    AddCommand(page, ID_HOME_EXIT, "btn_exit", _("Exit Velyra"));
}

void MainFrame::BuildDevicePages() {
    wxBoxSizer* pad = NewPage(Page::Pad);
    AddCommand(pad, ID_PAD_DATA, "btn_data", _("ZUZ Data"));
    AddCommand(pad, ID_PAD_SETTINGS, "btn_settings", _("Change ZUZ Settings"));
    AddBack(pad, ID_BACK_PAD_HXU);

    wxBoxSizer* aed = NewPage(Page::Aed);
    AddCommand(aed, ID_AED_DATA, "btn_data", _("AED Data"));
    AddCommand(aed, ID_AED_SETTINGS, "btn_settings", _("Change AED Settings"));
    AddBack(aed, ID_BACK_AED);

    wxBoxSizer* hxu = NewPage(Page::Hxu);
    AddCommand(hxu, ID_HXU_DATA, "btn_data", _("HXU Data"));
    AddCommand(hxu, ID_HXU_SETTINGS, "btn_settings", _("HXU Settings"));
    AddBack(hxu, ID_BACK_PAD_HXU);
}

void MainFrame::BuildEventListPage() {
    wxBoxSizer* page = NewPage(Page::EventList);
    page->Add(heading(panel_, _("Please select an event to download")), 0, wxALL, kBorder);

    // The four column widths add to 257, within the 258-pixel list.
    eventList_ = new wxListCtrl(panel_, ID_EVENT_LIST, wxDefaultPosition, wxSize(258, 180),
                                wxLC_REPORT | wxLC_SINGLE_SEL);
    eventList_->InsertColumn(0, _("   #"), wxLIST_FORMAT_LEFT, 40);
    eventList_->InsertColumn(1, _("Date"), wxLIST_FORMAT_LEFT, 77);
    eventList_->InsertColumn(2, _("Time"), wxLIST_FORMAT_LEFT, 70);
    eventList_->InsertColumn(3, _("Duration"), wxLIST_FORMAT_LEFT, 70);
    // SetImageList does not take ownership, so the frame owns the list through rowImages_, and it
    // must outlive eventList_.
    rowImages_ = std::make_unique<wxImageList>(16, 16, true);
    for (const char* name : kRowImages) rowImages_->Add(Pictures::get(name, wxSize(16, 16)));
    eventList_->SetImageList(rowImages_.get(), wxIMAGE_LIST_SMALL);
    page->Add(eventList_, 1, wxEXPAND | wxALL, kBorder);
    // Column clicks are bound for this list's id only.
    Bind(wxEVT_LIST_COL_CLICK, &MainFrame::OnEventColumnClick, this, ID_EVENT_LIST);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Save All starts disabled; this page does not enable it again.
    AddCommand(buttons, ID_EVENTS_SAVE_ALL, "btn_saveall", _("Save All"))->Disable();
    AddCommand(buttons, ID_EVENTS_VIEW, "btn_view", _("View"));
    AddCommand(buttons, ID_EVENTS_ERASE, "btn_erase", _("Erase"));
    AddBack(buttons, ID_BACK_EVENTS);
    page->Add(buttons, 0);
}

void MainFrame::BuildSettingsPages() {
    wxBoxSizer* aed = NewPage(Page::AedSettings);
    AddCommand(aed, ID_AED_TIME, "btn_clock", _("Check/Set AED Time"));
    AddCommand(aed, ID_AED_CONFIG, "btn_config", _("Edit AED Configuration"));
    AddBack(aed, ID_BACK_AED_SETTINGS);

    wxBoxSizer* pad = NewPage(Page::PadSettings);
    AddCommand(pad, ID_PAD_TIME, "btn_clock", _("Check/Set ZUZ Time"));
    AddCommand(pad, ID_PAD_DIAGNOSTICS, "btn_diagnostics", _("Run Diagnostic Tests"));
    AddCommand(pad, ID_PAD_CONFIG, "btn_config", _("Edit ZUZ Configuration"));
    AddBack(pad, ID_BACK_PAD_SETTINGS);
}

void MainFrame::BuildDiagnosticsPage() {
    wxBoxSizer* page = NewPage(Page::Diagnostics);
    page->Add(heading(panel_, _("Select a test...")), 0, wxALL, kBorder);

    wxArrayString names;
    for (const DiagnosticTest& test : tests_) names.Add(test.name);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // names[0] is read directly, so an empty tests_ has no valid first entry to show.
    testChoice_ = new wxComboBox(panel_, ID_TEST_CHOICE, names[0], wxDefaultPosition, wxDefaultSize,
                                 names, wxCB_READONLY);
    testChoice_->SetSelection(0);
    row->Add(testChoice_, 1, wxALIGN_CENTRE_VERTICAL | wxALL, kBorder);
    row->Add(new wxButton(panel_, ID_TEST_START, _("Start")), 0, wxALIGN_CENTRE_VERTICAL | wxALL, kBorder);
    page->Add(row, 0, wxEXPAND);

    // The canvas is the surface that RunSelectedTest hands to GuiDiagnosticTestView.
    fstCanvas_ = new FSTCanvas(panel_, wxID_ANY);
    page->Add(fstCanvas_, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, kBorder);
    AddBack(page, ID_BACK_DIAGNOSTICS);
}

void MainFrame::BuildSavedRecordsPage() {
    wxBoxSizer* page = NewPage(Page::SavedRecords);
    page->Add(heading(panel_, _("Please select an event to open")), 0, wxALL, kBorder);

    auto* find = new wxBoxSizer(wxHORIZONTAL);
    find->Add(new wxStaticText(panel_, wxID_ANY, _("Find:")), 0, wxALIGN_CENTRE_VERTICAL | wxLEFT | wxRIGHT, kBorder);
    savedFilter_ = new wxSearchCtrl(panel_, ID_SAVED_FILTER);
    savedFilter_->ShowCancelButton(true);
    savedFilter_->SetDescriptiveText(_("Name, patient, ID, date or device"));
    savedFilter_->SetToolTip(_("Shows the records that hold every word typed, in any column"));
    find->Add(savedFilter_, 1, wxALIGN_CENTRE_VERTICAL | wxRIGHT, kBorder);
    // Said beside the box, so an empty list is not taken for an empty repository.
    savedNoMatch_ = new wxStaticText(panel_, wxID_ANY, _("No records match"));
    // Hidden until ShowSavedNoMatch decides to show it. ShowPage calls that method on every page
    // change.
    savedNoMatch_->Hide();
    find->Add(savedNoMatch_, 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, kBorder);
    page->Add(find, 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    // Every edit of the filter text refills the list. The cancel button goes through
    // SetSavedFilter with an empty string.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { FillSavedRecordsList(); }, ID_SAVED_FILTER);
    Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, [this](wxCommandEvent&) { SetSavedFilter(wxEmptyString); }, ID_SAVED_FILTER);

    savedList_ = new wxListCtrl(panel_, ID_SAVED_LIST, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    // A floor for the list, so the saved-records page can ask for more room than the measured
    // pages allow.
    savedList_->SetMinSize(wxSize(386, 100));
    savedList_->InsertColumn(0, _("Record Name"), wxLIST_FORMAT_LEFT, 85);
    savedList_->InsertColumn(1, _("Patient ID"), wxLIST_FORMAT_LEFT, 70);
    savedList_->InsertColumn(2, _("Date"), wxLIST_FORMAT_LEFT, 125);
    savedList_->InsertColumn(3, _("Patient Name"), wxLIST_FORMAT_LEFT, 86);
    savedList_->InsertColumn(4, _("Shared"), wxLIST_FORMAT_LEFT, 80);
    page->Add(savedList_, 1, wxEXPAND | wxALL, kBorder);

    auto* sharing = new wxBoxSizer(wxHORIZONTAL);
    sharing->Add(new wxButton(panel_, ID_SAVED_UPLOAD, _("Upload")), 0, wxALL, kBorder);
    sharing->Add(new wxButton(panel_, ID_SAVED_FETCH, _("Fetch from shared repository...")), 0, wxALL, kBorder);
    sharing->Add(new wxButton(panel_, ID_SAVED_REVIEWED, _("Mark reviewed")), 0, wxALL, kBorder);
    sharing->Add(new wxButton(panel_, ID_SAVED_TRASH, _("Deleted Records...")), 0, wxALL, kBorder);
    sharing->Add(new wxButton(panel_, ID_SAVED_AUDIT, _("Audit trail...")), 0, wxALL, kBorder);
    page->Add(sharing, 0, wxLEFT, kBorder);
    // These buttons are bound by id to lambdas, each calling the matching saved-records action.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDeletedRecords(); }, ID_SAVED_TRASH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UploadSelectedRecords(); }, ID_SAVED_UPLOAD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FetchSharedRecords(); }, ID_SAVED_FETCH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MarkSelectedReviewed(); }, ID_SAVED_REVIEWED);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowSharedAudit(); }, ID_SAVED_AUDIT);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    AddCommand(buttons, ID_SAVED_VIEW, "btn_view", _("View"));
    AddCommand(buttons, ID_SAVED_EXPORT, "btn_export", _("Export"));
    AddCommand(buttons, ID_SAVED_IMPORT, "btn_import", _("Import"));
    AddCommand(buttons, ID_SAVED_DELETE, "btn_delete", _("Delete"));
    AddBack(buttons, ID_BACK_SAVED);
    page->Add(buttons, 0);
    // The field's standard formats and the case report, for the selected records.
    auto* standard = new wxBoxSizer(wxHORIZONTAL);
    // These two commands sit on a row of their own under the main buttons.
    AddCommand(standard, ID_SAVED_STANDARD_EXPORT, "btn_saveall", _("Export..."));
    AddCommand(standard, ID_SAVED_CASE_REPORT, "viewer_print", _("Case Report..."));
    page->Add(standard, 0);
}

// One size for every page: each page (but the saved records, which may ask for
// more room) is shown alone with its header picture and the largest extent kept.
void MainFrame::SizeWindow() {
    // SavedRecords is absent from this list, so it does not set the shared minimum and can grow
    // past it.
    static const PageState kMeasured[] = {
        PageState::Home, PageState::Pad, PageState::Aed, PageState::Hxu, PageState::PadEvents,
        PageState::AedSettings, PageState::PadSettings, PageState::DiagnosticTests,
    };
    // Every page is hidden first, so each measurement below sees exactly one page.
    for (wxBoxSizer* page : pages_) panelSizer_->Show(page, false, true);

    wxSize largest(0, 0);
    for (PageState state : kMeasured) {
        wxBoxSizer* page = pages_[static_cast<int>(pageOf(state))];
        panelSizer_->Show(page, true, true);
        ShowHeader(headerOf(state));
        Layout();
        // Fit shrinks the frame to the single shown page before the panel is measured. IncTo keeps
        // the larger value in each dimension: 300x200 and 250x260 give 300x260.
        Fit();
        largest.IncTo(panel_->GetSize());
        panelSizer_->Show(page, false, true);
    }
    // Every page gets at least the largest measured extent, so moving between measured pages keeps
    // one size.
    panelSizer_->SetMinSize(largest);

    panelSizer_->Show(pages_[static_cast<int>(Page::Home)], true, true);
    ShowHeader(HeaderPicture::Product);
    pageState_ = PageState::Home;
    // The frame style is set only after all the measuring is done.
    SetWindowStyle(kFrameStyle);
    FitToShownPage();
}

void MainFrame::FitToShownPage() {
    const wxSize before = GetSize();
    // userSized is true when the frame is maximised, or when a fit has already happened and the
    // size now differs from it. An empty fittedSize_ means no fit has happened yet.
    const bool userSized = IsMaximized() || (fittedSize_ != wxSize() && before != fittedSize_);
    // Clearing the minimum lets Fit shrink the frame to a smaller page.
    SetMinSize(wxDefaultSize); // the page's own size, not the last page's
    Layout();
    if (IsMaximized()) {
        // While maximised, only the minimum follows the page; the size is left to the window
        // manager.
        SetMinSize(GetBestSize());
    } else {
        Fit();
        fittedSize_ = GetSize();
        SetMinSize(fittedSize_);
        if (userSized) {
            wxSize size = before;
            // A size the user chose is kept, but grown to hold the page: 800x600 before with a
            // 700x650 fit becomes 800x650.
            size.IncTo(fittedSize_);
            SetSize(size);
        }
    }
    Layout();
    panel_->Layout(); // the panel may keep its size, so its sizer must be told
    KeepOnScreen();
}

// A window grown for a larger page stays on its screen: it was placed for a smaller one.
void MainFrame::KeepOnScreen() {
    // Skipped while hidden or maximised. It also stops when the window lies on no known display.
    if (!IsShown() || IsMaximized()) return;
    const int display = wxDisplay::GetFromWindow(this);
    if (display == wxNOT_FOUND) return;
    const wxRect screen = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    wxRect at = GetRect();
    // Shifted left until the right edge fits, but never past the area's left edge. On a screen
    // spanning 0 to 1919, a 600-wide window at x 1500 moves to x 1320.
    if (at.GetRight() > screen.GetRight()) at.x = std::max(screen.x, screen.GetRight() - at.width + 1);
    if (at.GetBottom() > screen.GetBottom()) at.y = std::max(screen.y, screen.GetBottom() - at.height + 1);
    // Moves only when either coordinate changed.
    if (at.GetPosition() != GetPosition()) Move(at.GetPosition());
}

} // namespace velyra
