#include "app/DeletedRecordsDialog.h"
#include "app/MainFrameIds.h"
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "export/StandardExportDialog.h"
#include "security/PasswordPromptDialog.h"
#include "storage/RecordsIndex.h"
#include "support/MainFrameFixture.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/progdlg.h>
#include <wx/radiobox.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace velyra {
namespace {

using test::ModalExpectations;
using Expected = ModalExpectations::Expected;

class SavedRecordsPage : public test::MainFrameFixture {
protected:
    // A record saved as the viewer saves one: repository files, then the index.
    void saveRecord(const wxString& key, const wxString& surname, const wxString& forename) {
        Incident incident(frame_->catalogue(), key);
        incident.ecg().assign(3000, 128);
        incident.rawEvents().push_back({7, 0, 100});
        ASSERT_GE(incident.saveToRepository(), 0);
        RecordEntry entry;
        entry.key = key;
        entry.recordName = frame_->records().GetNextRecordName("Subject");
        entry.surname = surname;
        entry.forename = forename;
        entry.patientId = "ID-" + key.Right(2);
        ASSERT_EQ(0, frame_->records().AddRecord(entry));
        frame_->FillSavedRecordsList();
    }
    wxListCtrl& list() { return *frame_->savedList(); }
    void select(std::initializer_list<int> rows) {
        for (long i = 0; i < list().GetItemCount(); ++i) list().SetItemState(i, 0, wxLIST_STATE_SELECTED);
        for (int r : rows) list().SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    static Expected passwordPrompt(const wxString& password) {
        return Expected{"Password Protection", "", wxID_OK, [password](wxDialog* d) {
                            auto* prompt = static_cast<PasswordPromptDialog*>(d);
                            prompt->passwordField()->SetValue(password);
                            ASSERT_TRUE(prompt->AcceptEntered());
                        }};
    }
};

TEST_F(SavedRecordsPage, ListsRecordsInSavingOrder) {
    saveRecord("AED11", "Doe", "");
    saveRecord("AED22", "Roe", "Ann");
    frame_->ShowPage(PageState::SavedRecords);
    ASSERT_EQ(2, list().GetItemCount());
    EXPECT_EQ("Subject0001", list().GetItemText(0, 0));
    EXPECT_EQ(" Doe", list().GetItemText(0, 3)); // empty forename: a blank, then the surname
    EXPECT_EQ("Ann Roe", list().GetItemText(1, 3));
    EXPECT_EQ("ID-22", list().GetItemText(1, 1));

    ModalExpectations::instance().expect({"Selection Error", "Please select a single event to view", wxID_OK, {}});
    select({0, 1});
    frame_->ViewSelectedRecord();

    // Viewing opens the record read-only with its name as title.
    ModalExpectations::instance().expect(Expected{"Subject0002", "", wxID_CANCEL, {}});
    frame_->ViewRecord(1);
}

// Every progress dialog shown, by its message, in order.
class ProgressDialogsShown : public wxEventFilter {
public:
    ProgressDialogsShown() { wxEvtHandler::AddFilter(this); }
    ~ProgressDialogsShown() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            if (auto* dialog = dynamic_cast<wxGenericProgressDialog*>(event.GetEventObject()))
                messages.push_back(dialog->GetMessage());
        return Event_Skip;
    }
    std::vector<wxString> messages;
};

// Formatting a long recording for display takes seconds: the user sees the
// same progress as after a download, not a window that does not answer.
TEST_F(SavedRecordsPage, OpeningARecordShowsTheFormattingProgress) {
    saveRecord("AED11", "Doe", "");
    ProgressDialogsShown shown;
    bool viewerAfterProgress = false;
    ModalExpectations::instance().expect(Expected{"Subject0001", "", wxID_CANCEL, [&](wxDialog*) {
                                                      viewerAfterProgress = !shown.messages.empty();
                                                  }});
    frame_->ViewRecord(0);
    ModalExpectations::instance().verify();
    EXPECT_EQ(std::vector<wxString>{"Formatting ECG data for display"}, shown.messages);
    EXPECT_TRUE(viewerAfterProgress);
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(nullptr, dynamic_cast<wxGenericProgressDialog*>(window)) << "a progress dialog stays open";
}

// Delete names what will go before the password, moves the records with all
// their files into the repository's trash, and leaves the selection where it was.
TEST_F(SavedRecordsPage, DeletesSelectedRecordsIntoTheTrash) {
    for (const char* key : {"AED11", "AED22", "AED33", "AED44"}) saveRecord(key, "Doe", "Jo");
    wxRemoveFile("Repository/AED33.header"); // removed by hand

    select({0, 2, 3});
    ModalExpectations::instance().expect(
        {"Delete Records", "Delete 3 records: Subject0001 (Jo Doe), Subject0003 (Jo Doe), Subject0004 (Jo Doe)?",
         wxID_YES, {}});
    ModalExpectations::instance().expect(passwordPrompt("kumquats"));
    ModalExpectations::instance().expect({"Information", "Deletion successful", wxID_OK, {}});
    frame_->DeleteSelectedRecords();
    ModalExpectations::instance().verify();

    ASSERT_EQ(1, list().GetItemCount());
    EXPECT_EQ("Subject0002", list().GetItemText(0, 0));
    EXPECT_EQ(wxLIST_STATE_SELECTED, list().GetItemState(0, wxLIST_STATE_SELECTED));
    for (const char* key : {"AED11", "AED44"})
        for (const char* ext : {".header", ".dat", ".evt"}) {
            EXPECT_FALSE(dir_->exists(std::string("Repository/") + key + ext)) << key << ext;
            EXPECT_TRUE(dir_->exists(std::string("Repository/Trash/") + key + ext)) << key << ext;
        }
    EXPECT_TRUE(dir_->exists("Repository/AED22.dat"));
    EXPECT_TRUE(dir_->exists("Repository/Trash/AED33.dat")); // a record's files go together, header or not
    EXPECT_EQ(-1, frame_->records().FindRecord("AED33"));
}

TEST_F(SavedRecordsPage, DeleteAnsweredNoLeavesEverythingAndAsksNoPassword) {
    for (const char* key : {"AED11", "AED22"}) saveRecord(key, "Roe", "");
    select({1});
    ModalExpectations::instance().expect({"Delete Records", "Delete 1 record: Subject0002 (Roe)?", wxID_NO, {}});
    frame_->DeleteSelectedRecords();
    ModalExpectations::instance().verify();
    EXPECT_EQ(2, list().GetItemCount());
    EXPECT_TRUE(dir_->exists("Repository/AED22.header"));
}

// The selection stays in its place: the record after the deleted one is
// selected, not the first of the list; the deleted one comes back from the trash.
TEST_F(SavedRecordsPage, SelectionStaysInPlaceAndTheTrashRestores) {
    for (const char* key : {"AED11", "AED22", "AED33", "AED44", "AED55"}) saveRecord(key, "Doe", "Jo");
    select({2});
    ModalExpectations::instance().expect({"Delete Records", "", wxID_YES, {}});
    ModalExpectations::instance().expect(passwordPrompt("kumquats"));
    ModalExpectations::instance().expect({"Information", "Deletion successful", wxID_OK, {}});
    frame_->DeleteSelectedRecords();
    ModalExpectations::instance().verify();
    ASSERT_EQ(4, list().GetItemCount());
    EXPECT_EQ(wxLIST_STATE_SELECTED, list().GetItemState(2, wxLIST_STATE_SELECTED));
    EXPECT_EQ("Subject0004", list().GetItemText(2, 0));
    EXPECT_EQ(0, list().GetItemState(0, wxLIST_STATE_SELECTED));

    ModalExpectations::instance().expect(Expected{"Deleted Records", "", wxID_CANCEL, [](wxDialog* d) {
        auto* trash = dynamic_cast<DeletedRecordsDialog*>(d);
        ASSERT_NE(nullptr, trash);
        ASSERT_EQ(1, trash->list()->GetItemCount());
        EXPECT_EQ("Subject0003", trash->list()->GetItemText(0, 0));
        trash->list()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        trash->RestoreSelected();
        EXPECT_EQ(0, trash->list()->GetItemCount());
    }});
    frame_->ShowDeletedRecords();
    ModalExpectations::instance().verify();
    EXPECT_EQ(5, list().GetItemCount());
    EXPECT_GE(frame_->records().FindRecord("AED33"), 0);
    EXPECT_TRUE(dir_->exists("Repository/AED33.header"));
}

TEST_F(SavedRecordsPage, ExportThenImportRenumbers) {
    saveRecord("AED11", "Doe", "Jo");
    saveRecord("AED22", "Roe", "Ann");
    const wxString archive = wxString(dir_->path()) + "/two.vlr";
    auto chooseFile = [archive](wxDialog* d) { static_cast<wxFileDialog*>(d)->SetPath(archive); };

    select({1});
    ModalExpectations::instance().expect(Expected{"", "", wxID_OK, chooseFile});
    frame_->ExportSelectedRecords();
    ModalExpectations::instance().verify();
    ASSERT_TRUE(wxFileExists(archive));

    // The record leaves this repository, then comes back from the archive.
    frame_->records().RemoveRecord("AED22");
    for (const char* ext : {".header", ".dat", ".evt"}) wxRemoveFile(wxString("Repository/AED22") + ext);
    frame_->FillSavedRecordsList();
    ModalExpectations::instance().expect(Expected{"", "", wxID_OK, chooseFile});
    ModalExpectations::instance().expect(Expected{"Success", "", wxID_OK, {}});
    frame_->ImportArchive();
    ASSERT_EQ(2, list().GetItemCount());
    EXPECT_EQ("Ann Roe", list().GetItemText(1, 3));
    EXPECT_TRUE(dir_->exists("Repository/AED22.dat"));
}

// Export... writes the chosen format for every selected record; a record that
// cannot be written is named in one error box and leaves nothing behind.
TEST_F(SavedRecordsPage, StandardExportOfSelectedRecords) {
    saveRecord("AED11", "Doe", "Jo");
    saveRecord("AED22", "Roe", "Ann");
    const wxString out = wxString(dir_->path()) + "/out";
    ASSERT_TRUE(wxMkdir(out));
    dir_->write("out/AED22.edf/keep", "taken by a folder");
    auto choose = [out](int format) {
        return [out, format](wxDialog* d) {
            auto* dialog = static_cast<StandardExportDialog*>(d);
            dialog->formatChoice()->SetSelection(format);
            dialog->folderPicker()->SetPath(out);
            ASSERT_EQ(wxID_OK, dialog->Confirm());
        };
    };
    select({0, 1});
    ModalExpectations::instance().expect(Expected{"Export Records", "", wxID_OK, choose(1)}); // WFDB
    ModalExpectations::instance().expect(Expected{"Export Records", "6 file(s) written to " + out, wxID_OK, {}});
    wxCommandEvent exportEvent(wxEVT_BUTTON, ID_SAVED_STANDARD_EXPORT);
    frame_->ProcessWindowEvent(exportEvent);
    ModalExpectations::instance().verify();
    for (const char* file : {"out/AED11.hea", "out/AED11.dat", "out/AED11.atr", "out/AED22.atr"})
        EXPECT_TRUE(dir_->exists(file)) << file;

    ModalExpectations::instance().expect(Expected{"Export Records", "", wxID_OK, choose(0)}); // EDF+
    ModalExpectations::instance().expect(Expected{"Export Error", "", wxID_OK, {}});
    frame_->ProcessWindowEvent(exportEvent);
    const auto shown = ModalExpectations::instance().shown();
    ModalExpectations::instance().verify();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(wxNOT_FOUND, shown.back().message.Find("AED22: "));
    EXPECT_EQ(wxNOT_FOUND, shown.back().message.Find("AED11"));
    EXPECT_TRUE(dir_->exists("out/AED11.edf"));
    EXPECT_EQ(std::set<std::string>{"AED22.edf"}, dir_->entries("out", "AED22.edf")) << "the folder alone";

    // The case report asks for the folder only.
    ModalExpectations::instance().expect(Expected{"Case Report", "", wxID_OK, [out](wxDialog* d) {
                                                      auto* dialog = static_cast<StandardExportDialog*>(d);
                                                      EXPECT_EQ(nullptr, dialog->formatChoice());
                                                      dialog->folderPicker()->SetPath(out);
                                                  }});
    ModalExpectations::instance().expect(Expected{"Case Report", "2 file(s) written to " + out, wxID_OK, {}});
    wxCommandEvent reportEvent(wxEVT_BUTTON, ID_SAVED_CASE_REPORT);
    frame_->ProcessWindowEvent(reportEvent);
    ModalExpectations::instance().verify();
    EXPECT_TRUE(dir_->exists("out/AED22_report.pdf"));
}

// A header click orders the rows by that column (again: the other way); the
// filter keeps the rows holding every word typed; the commands still act on
// the record each row shows.
TEST_F(SavedRecordsPage, ColumnClickSortsAndTheFilterFinds) {
    saveRecord("AED11", "Roe", "Jo");
    saveRecord("AED22", "doe", "Ann");
    saveRecord("HXU33", "Moe", "Al");
    frame_->ShowPage(PageState::SavedRecords);
    EXPECT_FALSE(frame_->savedNoMatch()->IsShown()); // showing the page showed it once
    const auto names = [this] {
        std::vector<wxString> shown;
        for (long i = 0; i < list().GetItemCount(); ++i) shown.push_back(list().GetItemText(i, 0));
        return shown;
    };
    const auto clickColumn = [this](int column) {
        wxListEvent click(wxEVT_LIST_COL_CLICK, ID_SAVED_LIST);
        click.m_col = column;
        list().GetEventHandler()->ProcessEvent(click);
    };
    clickColumn(3); // patient name: by surname, case ignored
    EXPECT_EQ((std::vector<wxString>{"Subject0002", "Subject0003", "Subject0001"}), names());
    clickColumn(3);
    EXPECT_EQ((std::vector<wxString>{"Subject0001", "Subject0003", "Subject0002"}), names());
    clickColumn(1); // patient ID, a new column: ascending
    EXPECT_EQ((std::vector<wxString>{"Subject0001", "Subject0002", "Subject0003"}), names());
    EXPECT_NE(std::string::npos, dir_->read("logFile.txt").find("Column is: 3"));

    clickColumn(3);
    frame_->savedFilter()->SetValue("OE"); // as typed; the order stays
    EXPECT_EQ((std::vector<wxString>{"Subject0002", "Subject0003", "Subject0001"}), names());
    frame_->savedFilter()->SetValue("al moe"); // every word
    EXPECT_EQ((std::vector<wxString>{"Subject0003"}), names());
    frame_->SetSavedFilter("hxu"); // the device
    ASSERT_EQ((std::vector<wxString>{"Subject0003"}), names());
    select({0});
    ModalExpectations::instance().expect(Expected{"Subject0003", "", wxID_CANCEL, {}});
    frame_->ViewSelectedRecord();
    ModalExpectations::instance().verify();

    // Deleting from a sorted, filtered list removes the record shown, not the one at its place in the index.
    frame_->SetSavedFilter("ann");
    select({0});
    ModalExpectations::instance().expect({"Delete Records", "Delete 1 record: Subject0002 (Ann doe)?", wxID_YES, {}});
    ModalExpectations::instance().expect(passwordPrompt("kumquats"));
    ModalExpectations::instance().expect({"Information", "Deletion successful", wxID_OK, {}});
    frame_->DeleteSelectedRecords();
    ModalExpectations::instance().verify();
    EXPECT_EQ(-1, frame_->records().FindRecord("AED22"));
    EXPECT_EQ(0, list().GetItemCount());
    frame_->SetSavedFilter("");
    EXPECT_EQ((std::vector<wxString>{"Subject0003", "Subject0001"}), names()); // still by surname: Moe, Roe
}

// The Find box matches letters without their accents and case, and says so
// when it finds nothing.
TEST_F(SavedRecordsPage, FindIgnoresAccentsAndSaysWhenNothingMatches) {
    saveRecord("AED11", wxString::FromUTF8("Öztürk"), wxString::FromUTF8("Çelik"));
    saveRecord("AED22", wxString::FromUTF8("Müller"), "Ann");
    frame_->ShowPage(PageState::SavedRecords);
    EXPECT_FALSE(frame_->savedNoMatch()->IsShown()); // showing the page showed it once
    const auto names = [this] {
        std::vector<wxString> shown;
        for (long i = 0; i < list().GetItemCount(); ++i) shown.push_back(list().GetItemText(i, 0));
        return shown;
    };
    const struct {
        const char* typed;
        std::vector<wxString> shown;
        bool noMatch;
    } cases[] = {
        {"ozturk", {"Subject0001"}, false},
        {"OZTURK celik", {"Subject0001"}, false},
        {"muller", {"Subject0002"}, false},
        {"", {"Subject0001", "Subject0002"}, false},
        {"schmidt", {}, true},
        {"   ", {"Subject0001", "Subject0002"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        frame_->savedFilter()->SetValue(wxString::FromUTF8(c.typed)); // as typed
        EXPECT_EQ(c.shown, names());
        EXPECT_EQ(c.noMatch, frame_->savedNoMatch()->IsShown());
    }
    EXPECT_EQ("No records match", frame_->savedNoMatch()->GetLabel());
}

// The window can be made larger and maximised; the list takes the room, and
// the size the page needs stays the least the window can have.
TEST_F(SavedRecordsPage, ResizingGrowsTheListAndKeepsTheLeastSize) {
    saveRecord("AED11", "Roe", "Jo");
    frame_->ShowPage(PageState::SavedRecords);
    const auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxYield();
            wxMilliSleep(5);
        }
    };
    settle();
    const wxSize fitted = frame_->GetSize();
    const wxSize listBefore = list().GetSize();
    EXPECT_EQ(fitted, frame_->GetMinSize());
    // Every column in view at the least size, none cut at the list's edge.
    int columns = 0;
    for (int c = 0; c < list().GetColumnCount(); ++c) columns += list().GetColumnWidth(c);
    EXPECT_LE(columns, list().GetClientSize().x);

    frame_->SetSize(fitted + wxSize(300, 200));
    settle();
    EXPECT_GE(list().GetSize().x, listBefore.x + 250);
    EXPECT_GE(list().GetSize().y, listBefore.y + 150);
    // Another page and back: the window keeps the size the user gave it.
    frame_->ShowPage(PageState::Home);
    frame_->ShowPage(PageState::SavedRecords);
    settle();
    EXPECT_EQ(fitted + wxSize(300, 200), frame_->GetSize());

    frame_->SetSize(wxSize(100, 100));
    settle();
    EXPECT_GE(frame_->GetSize().x, fitted.x);
    EXPECT_GE(frame_->GetSize().y, fitted.y);
}

} // namespace
} // namespace velyra
