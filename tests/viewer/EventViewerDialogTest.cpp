/*
 * Exercises EventViewerDialog over incidents built in memory: a flat ECG at level 128 plus chosen
 * raw events, formatted for display so the dialog finds its cache. The tests cover the viewer's
 * logging, print preview, scrolling, event list and search, key routing, shortcuts, help, patient
 * strip, saving and voice playback. Modal dialogs are met through ModalExpectations: each expect
 * queues a dialog's title and text with the button that answers it, and verify checks them
 * afterwards.
 */
#include "viewer/EventViewerDialog.h"

#include "events/Incident.h"
#include "events/TestCatalogue.h"
#include "storage/AuFile.h"
#include "storage/PatientDetailsDialog.h"
#include "storage/RecordsIndex.h"
#include "support/KeyPress.h"
#include "support/ModalExpectations.h"
#include "viewer/EcgStripView.h"

#include "support/TestLog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/mediactrl.h>
#include <wx/print.h>
#include <wx/slider.h>
#include <wx/srchctrl.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace velyra {
namespace {

using namespace test;

class ViewerFixture : public ::testing::Test {
protected:
    TempWorkDir dir_;
    std::unique_ptr<EventCatalogue> catalogue_ = loadTestCatalogue(dir_);
    RecordsIndex index_;

    std::unique_ptr<Incident> incident(const char* name, int samples, const RawEventList& events) {
        auto incident = std::make_unique<Incident>(*catalogue_, name);
        // Every sample holds 128, a flat trace; at 170.66 samples a second, 60000 samples last
        // about 351.6 s.
        incident->ecg().assign(static_cast<std::size_t>(samples), 128);
        incident->rawEvents() = events;
        incident->buildEventList();
        // Without this step the dialog finds no display cache, as the next test shows by its
        // logged error.
        incident->formatEcgForDisplay();
        return incident;
    }
};

TEST_F(ViewerFixture, WithoutADisplayCacheTheViewerStaysEmpty) {
    auto empty = std::make_unique<Incident>(*catalogue_, "AED1");
    LogLines log;
    {
        // The inner scope makes construction and destruction both finish before the log lines are
        // checked.
        EventViewerDialog viewer(std::move(empty), &index_, nullptr, "", "*Untitled");
        EXPECT_FALSE(viewer.hasControls());
    }
    EXPECT_TRUE(log.has(wxLOG_Error, "Couldn't locate cache file: AED1_ecg.sig"));
    EXPECT_TRUE(log.has(wxLOG_Message, "Check you called filterecg()!"));
}

TEST_F(ViewerFixture, PrintPreviewOpensAtItsWorkingSizeOverTheViewer) {
    auto* viewer = new EventViewerDialog(incident("AED1", 60000, {{kPadsOn, 0, 1000}}), &index_, nullptr, "",
                                         "*Untitled");
    viewer->Show();
    // Several openings: the strip came on some of them only.
    for (int i = 0; i < 3; ++i) {
        wxPreviewFrame* preview = viewer->ShowPrintPreview();
        ASSERT_NE(nullptr, preview);
        // About 100 ms of yields lets the preview reach its final size and place before it is
        // measured.
        for (int k = 0; k < 20; ++k) {
            wxYield();
            wxMilliSleep(5);
        }
        const wxSize size = preview->GetSize();
        EXPECT_GE(size.x, preview->FromDIP(600)) << i;
        EXPECT_GE(size.y, preview->FromDIP(650)) << i;
        const wxRect over = viewer->GetScreenRect();
        const wxRect at = preview->GetScreenRect();
        // The preview's horizontal centre must lie within 2 pixels of the viewer's.
        EXPECT_LE(std::abs(at.GetX() + at.GetWidth() / 2 - (over.GetX() + over.GetWidth() / 2)), 2) << i;
        preview->Destroy();
        wxTheApp->ProcessIdle();
    }
    viewer->Destroy();
    wxTheApp->ProcessIdle();
}

TEST_F(ViewerFixture, ShortRecordingCannotScroll) {
    EventViewerDialog viewer(incident("AED1", 1088, {}), &index_, nullptr, "", "*Untitled");
    ASSERT_TRUE(viewer.hasControls());
    // 1088 samples last about 6.4 s; a range of 2 below a thumb of 3 leaves the bar nothing to
    // scroll.
    EXPECT_EQ(2, viewer.scrollBar()->GetRange());
    EXPECT_EQ(3, viewer.scrollBar()->GetThumbSize());
    EXPECT_EQ(nullptr, viewer.voicePlayer());
    EXPECT_EQ("Untitled Velyra Printout", viewer.PrintTitle());
}

TEST_F(ViewerFixture, SelectingAnEventShowsItsRowSecond) {
    EventViewerDialog viewer(incident("AED1", 60000, {{kPadsOn, 0, 1000}, {kPadsOn, 0, 1706}, {kPadsOn, 0, 4000}}),
                             &index_, nullptr, "", "*Untitled");
    ASSERT_EQ(3, viewer.eventList()->GetItemCount());
    // Sample 4000 at 170.66 a second is 23.438 s.
    EXPECT_EQ("(00 : 00 : 23.438)  Pads on", viewer.eventList()->GetItemText(2));
    // Placing 23.438 s in the middle row gives a first second of 10. The events at 5.9 s and 10.0
    // s would need a start before 0, so they stay at 0. The thumb position counts 10 s rows.
    const struct { int item; int first; } cases[] = {{2, 10}, {0, 0}, {1, 0}};
    for (const auto& c : cases) {
        viewer.SelectEvent(c.item);
        EXPECT_EQ(c.first, viewer.firstShownSecond()) << c.item;
        EXPECT_EQ(c.first / 10, viewer.scrollBar()->GetThumbPosition());
    }

    // The search keeps the lines holding every word; a row chosen then is still its own event.
    viewer.SetEventSearch("23.438 PADS");
    ASSERT_EQ(1, viewer.eventList()->GetItemCount());
    // EventAt maps the filtered row back to the event's index in the full list.
    EXPECT_EQ(2, viewer.EventAt(0));
    wxListEvent chosen(wxEVT_LIST_ITEM_SELECTED, EventViewerDialog::ID_EVENT_LIST);
    chosen.m_itemIndex = 0;
    viewer.eventList()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(10, viewer.firstShownSecond());
    viewer.SetEventSearch("");
    EXPECT_EQ(3, viewer.eventList()->GetItemCount());
    // Whole lines: the column is as wide as the longest.
    EXPECT_GE(viewer.eventList()->GetColumnWidth(0), viewer.eventList()->GetTextExtent(viewer.eventList()->GetItemText(2)).x);
}

// Typing "pads on" in the event search box once lost its p, s and n to the
// strips (next event, next shock) and Left moved the strips, not the cursor.
TEST_F(ViewerFixture, TextFieldsKeepEveryKeyTheStripsTakeTheirsOnlyWithTheFocus) {
    EventViewerDialog viewer(incident("AED1", 40000, {{kPadsOn, 0, 1000}, {kShock, 0, 8000}, {kPadsOn, 0, 30000}}),
                             &index_, nullptr, "", "*Untitled");
    ASSERT_TRUE(viewer.hasControls());
    wxWindow* patientField = nullptr;
    // The first text control among the dialog's children is taken as the patient field.
    for (wxWindow* child : viewer.GetChildren())
        if (!patientField && dynamic_cast<wxTextCtrl*>(child)) patientField = child;
    ASSERT_NE(nullptr, patientField);
    const struct { const char* name; wxWindow* from; } kTextFields[] = {
        {"event search", viewer.eventSearch()}, {"patient field", patientField},
    };
    const int kStripKeys[] = {'P', 'A', 'D', 'S', ' ', 'N', WXK_LEFT, WXK_RIGHT, WXK_HOME, WXK_END,
                              WXK_PAGEDOWN, '+', '-', WXK_DELETE, WXK_BACK};
    viewer.strips()->ShowFrom(60);
    for (const auto& field : kTextFields) {
        // Each key goes to a text field; pressKey must return false, and the strips, shown from
        // 60, must not move.
        for (int key : kStripKeys) {
            EXPECT_FALSE(pressKey(field.from, key)) << field.name << " lost key " << key;
            EXPECT_EQ(60, viewer.firstShownSecond()) << field.name << " key " << key;
        }
    }
    // With the strips (or the window itself) holding the focus the same keys move them.
    const struct { wxWindow* from; int key; int first; } kMoves[] = {
        {viewer.strips(), WXK_HOME, 0},     {viewer.strips(), WXK_RIGHT, 1}, {viewer.strips(), WXK_LEFT, 0},
        {viewer.strips(), WXK_PAGEDOWN, 10}, {&viewer, WXK_END, 204},        {&viewer, WXK_HOME, 0},
    };
    for (const auto& m : kMoves) {
        EXPECT_TRUE(pressKey(m.from, m.key)) << m.key;
        // Only End has slack: the bool makes the tolerance 30 for it and 0 otherwise. 40000
        // samples last about 234.4 s, so End lands near 204.
        EXPECT_NEAR(m.first, viewer.firstShownSecond(), 30 * (m.key == WXK_END)) << m.key;
    }
    viewer.strips()->ShowFrom(60);
    EXPECT_TRUE(pressKey(viewer.strips(), 'P'));
    // 8000 / 170.66 is 46.9 s, which lies in the middle row 40–50.
    EXPECT_EQ(30, viewer.firstShownSecond()); // the event at 46.9 s shown in the middle row
}

TEST_F(ViewerFixture, KeysForTheButtonsWorkFromAnyFieldAndEscEmptiesTheSearchFirst) {
    EventViewerDialog viewer(incident("AED1", 20000, {{kPadsOn, 0, 1000}}), &index_, nullptr, "", "*Untitled");
    ASSERT_TRUE(viewer.hasControls());
    std::vector<int> clicked;
    // Clicks on the three buttons are recorded by id, in order.
    for (int id : {int(EventViewerDialog::ID_SAVE), int(EventViewerDialog::ID_PRINT), int(EventViewerDialog::ID_BACK)})
        viewer.Bind(wxEVT_BUTTON, [&clicked](wxCommandEvent& e) { clicked.push_back(e.GetId()); }, id);

    // Ctrl+S works from the search box and Ctrl+P from the strips.
    EXPECT_TRUE(pressKey(viewer.eventSearch(), 'S', wxMOD_CONTROL));
    EXPECT_TRUE(pressKey(viewer.strips(), 'P', wxMOD_CONTROL));
    EXPECT_EQ((std::vector<int>{EventViewerDialog::ID_SAVE, EventViewerDialog::ID_PRINT}), clicked);
    // A saved record offers no Save, nor does its key.
    viewer.EnableSave(false);
    clicked.clear();
    EXPECT_TRUE(pressKey(viewer.strips(), 'S', wxMOD_CONTROL));
    EXPECT_TRUE(clicked.empty());

    viewer.SetEventSearch("pads");
    // With text in the search box, Escape only empties it and sends no Back.
    pressKey(viewer.eventSearch(), WXK_ESCAPE);
    EXPECT_EQ("", viewer.eventSearch()->GetValue());
    EXPECT_TRUE(clicked.empty());
    // Once the search is empty, Escape from the search box or from the strips clicks Back.
    for (wxWindow* from : {static_cast<wxWindow*>(viewer.eventSearch()), static_cast<wxWindow*>(viewer.strips())}) {
        clicked.clear();
        pressKey(from, WXK_ESCAPE);
        EXPECT_EQ(std::vector<int>{EventViewerDialog::ID_BACK}, clicked); // Back closes the viewer
    }
}

TEST_F(ViewerFixture, F1ShowsTheUsersHelp) {
    // The help text is read from a README.md in the work directory, copied there from the project
    // tree.
    dir_.write("README.md", readFile(VELYRA_DATA_DIR "/../README.md"));
    EventViewerDialog viewer(incident("AED1", 20000, {{kPadsOn, 0, 1000}}), &index_, nullptr, "", "*Untitled");
    wxString shown;
    // The help dialog is answered with Cancel after its text control's value is copied out.
    ModalExpectations::instance().expect({"Velyra Help", "", wxID_CANCEL, [&shown](wxDialog* help) {
        for (wxWindow* child : help->GetChildren())
            if (auto* text = dynamic_cast<wxTextCtrl*>(child)) shown = text->GetValue();
    }});
    EXPECT_TRUE(pressKey(viewer.eventSearch(), WXK_F1));
    ModalExpectations::instance().verify();
    EXPECT_NE(wxNOT_FOUND, shown.Find("The viewer's strips")) << shown;
    EXPECT_NE(wxNOT_FOUND, shown.Find("F1 opens this help")) << shown;
    // The shown help leaves out HTML comments and the command-line section.
    EXPECT_EQ(wxNOT_FOUND, shown.Find("<!--")) << shown;
    EXPECT_EQ(wxNOT_FOUND, shown.Find("The command-line companion")) << shown;
}

TEST_F(ViewerFixture, PatientStripShowsOnlyTheDetailsGiven) {
    RecordEntry entry;
    entry.key = "AED1";
    // Only ID, forename and event time are given; surname and date of birth stay empty.
    entry.recordName = index_.GetNextRecordName("Subject");
    entry.patientId = "P-17";
    entry.forename = "Ann";
    entry.eventDateTime = "31/07/2012 14:30:05";
    ASSERT_EQ(0, index_.AddRecord(entry));

    EventViewerDialog viewer(incident("AED1", 2000, {}), &index_, nullptr, "", "Subject0001");
    std::vector<wxString> shown;
    for (wxWindow* child : viewer.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->IsShown()) shown.push_back(text->GetLabel());
    const auto has = [&](const wxString& s) { return std::find(shown.begin(), shown.end(), s) != shown.end(); };
    EXPECT_TRUE(has("ID: "));
    EXPECT_TRUE(has("Forename: "));
    EXPECT_FALSE(has("Surname: "));
    EXPECT_FALSE(has("D.O.B.: "));
    EXPECT_TRUE(has("31/07/2012 14:30:05"));
    EXPECT_EQ("P-17", viewer.PrintEntry().patientId);
}

TEST_F(ViewerFixture, SavingOverAnExistingRecordIsRefused) {
    // A header file under Repository marks AED1 as already saved. Save shows the error, answered
    // with OK, and adds nothing to the index.
    dir_.write("Repository/AED1.header", "x");
    EventViewerDialog viewer(incident("AED1", 2000, {}), &index_, nullptr, "", "*Untitled");
    ModalExpectations::instance().expect(
        {"Error", "The record AED1 already exists. Save operation has been aborted", wxID_OK, {}});
    wxCommandEvent click(wxEVT_BUTTON, EventViewerDialog::ID_SAVE);
    viewer.OnSave(click);
    ModalExpectations::instance().verify();
    EXPECT_EQ(-1, index_.FindRecord("AED1"));
}

TEST_F(ViewerFixture, VoiceIsPlayableFromTheRecording) {
    auto withVoice = incident("AED1", 2000, {});
    withVoice->voice().assign(4096 * 3, 128);
    // A square wave switching between 128 and 188 every 8 samples; 3 × 4096 samples play for about
    // 3000 ms.
    for (std::size_t i = 0; i < withVoice->voice().size(); ++i) withVoice->voice()[i] = static_cast<uint8_t>(128 + 60 * ((i / 8) % 2));
    ASSERT_EQ(2, withVoice->writeTemporaryVoiceFile());
    const wxString voiceFile = withVoice->voiceFilePath();

    EventViewerDialog viewer(std::move(withVoice), &index_, nullptr, "", "*Untitled");
    wxMediaCtrl* player = viewer.voicePlayer();
    ASSERT_NE(nullptr, player);
    // Loading finishes asynchronously: wait for the length to be known.
    for (int i = 0; i < 100 && player->Length() <= 0; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
    EXPECT_NEAR(3000, player->Length(), 50);
    // The slider spans the recording; moving it moves the voice and the strips to that moment.
    EXPECT_EQ(3000, viewer.voiceTimeline().lengthMs());
    EXPECT_EQ(3000, viewer.voiceSlider()->GetMax());
    // Setting 2500 ms moves the slider, and the label shows whole seconds elapsed of the total, so
    // 2.5 s reads as 0:02.
    viewer.SetVoicePosition(2500);
    EXPECT_EQ(2500, viewer.voiceSlider()->GetValue());
    EXPECT_EQ("0:02 / 0:03", viewer.voiceElapsed()->GetLabel());
    // The temporary voice file is removed here at the end.
    wxRemoveFile(voiceFile);
}

} // namespace
} // namespace velyra

namespace velyra {
namespace {

// A repository that cannot be made: the user is told, nothing is entered.
TEST_F(ViewerFixture, FailedSaveLeavesIndexAndViewerAsTheyWere) {
    // A plain file named Repository stands where the folder would be made, so creating the folder
    // fails.
    dir_.write("Repository", "a file where the folder should be");
    EventViewerDialog viewer(incident("AED1", 2000, {}), &index_, nullptr, "", "*Untitled");
    // The patient details dialog is accepted with the values taken from its fields; the status
    // dialog then reports the failure.
    ModalExpectations::instance().expect(ModalExpectations::Expected{"Enter Patient Details", "", wxID_OK,
                                                                     [](wxDialog* d) {
                                                                         static_cast<PatientDetailsDialog*>(d)->TakeValues();
                                                                     }});
    ModalExpectations::instance().expect({"Save Status", "Event NOT saved", wxID_OK, {}});
    wxCommandEvent click(wxEVT_BUTTON, EventViewerDialog::ID_SAVE);
    viewer.OnSave(click);
    ModalExpectations::instance().verify();
    EXPECT_EQ(-1, index_.FindRecord("AED1"));
    // The title keeps its unsaved name.
    EXPECT_EQ("*Untitled", viewer.GetTitle());
}

} // namespace
} // namespace velyra
