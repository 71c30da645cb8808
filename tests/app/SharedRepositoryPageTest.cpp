// The saved-records page's shared-repository column and commands, and the
// fetch dialog's filters, without a server: what the user is told when no
// server is set or none answers, and what the filters ask for.
#include "app/MainFrameIds.h"
#include "app/SavedRecordsSharing.h"
#include "app/SharedAuditDialog.h"
#include "app/SharedFetchDialog.h"
#include "events/Incident.h"
#include "storage/RecordsIndex.h"
#include "support/MainFrameFixture.h"
#include "support/SilentServer.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>

#include <algorithm>
#include <functional>

namespace velyra {
namespace {

using test::ModalExpectations;
using Expected = ModalExpectations::Expected;

class SharedRepositoryPage : public test::MainFrameFixture {
protected:
    void SetUp() override {
        test::MainFrameFixture::SetUp();
        previous_ = wxConfigBase::Set(
            new wxFileConfig("velyra", "", dir_->path() + "/settings.ini", "", wxCONFIG_USE_LOCAL_FILE));
        Incident incident(frame_->catalogue(), "AED12345678010326143005");
        incident.ecg().assign(3000, 128);
        incident.rawEvents().push_back({7, 0, 100});
        ASSERT_GE(incident.saveToRepository(), 0);
        RecordEntry entry;
        entry.key = "AED12345678010326143005";
        entry.recordName = frame_->records().GetNextRecordName("Subject");
        ASSERT_EQ(0, frame_->records().AddRecord(entry));
        frame_->FillSavedRecordsList();
        frame_->ShowPage(PageState::SavedRecords);
    }
    void TearDown() override {
        delete wxConfigBase::Set(previous_);
        test::MainFrameFixture::TearDown();
    }
    void selectFirst() { frame_->savedList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED); }

    wxConfigBase* previous_ = nullptr;
};

TEST_F(SharedRepositoryPage, ShowsTheSharedColumnAndTheCommands) {
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(frame_->savedList()->GetColumn(4, heading));
    EXPECT_EQ("Shared", heading.GetText());
    EXPECT_EQ("", frame_->savedList()->GetItemText(0, 4)); // not connected: unknown, not "Not uploaded"
    const std::pair<int, const char*> buttons[] = {
        {ID_SAVED_UPLOAD, "Upload"}, {ID_SAVED_FETCH, "Fetch from shared repository..."},
        {ID_SAVED_REVIEWED, "Mark reviewed"}, {ID_SAVED_AUDIT, "Audit trail..."}};
    for (const auto& [id, label] : buttons) {
        auto* button = dynamic_cast<wxButton*>(shownControl(id));
        ASSERT_NE(nullptr, button) << label;
        EXPECT_EQ(label, button->GetLabel());
    }
}

TEST_F(SharedRepositoryPage, CommandsSayWhatIsMissing) {
    ModalExpectations::instance().expect({"No Record(s) selected", "Please select record(s) to upload", wxID_OK, {}});
    click(ID_SAVED_UPLOAD);
    ModalExpectations::instance().expect(
        {"No Record(s) selected", "Please select record(s) to mark as reviewed", wxID_OK, {}});
    click(ID_SAVED_REVIEWED);
    selectFirst();
    ModalExpectations::instance().expect(
        {"Shared Repository",
         "No shared repository is set for this workstation.\nSet its connection in Change Settings.", wxID_OK, {}});
    click(ID_SAVED_UPLOAD);
    ModalExpectations::instance().verify();
}

TEST_F(SharedRepositoryPage, AServerThatDoesNotAnswerIsReportedClearly) {
    wxConfigBase::Get()->Write("/SharedRepository/Server", wxString("host=" + dir_->path() + "/no-server dbname=velyra"));
    selectFirst();
    ModalExpectations::instance().expect({"Shared Repository", "", wxID_OK, {}});
    click(ID_SAVED_FETCH);
    const auto& shown = ModalExpectations::instance().shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().message.StartsWith(
        "The shared repository cannot be reached, or the connection to it was lost.\n"))
        << shown.back().message;
    EXPECT_NE(wxNOT_FOUND, shown.back().message.Find("cannot connect to the shared repository"));
    ModalExpectations::instance().verify();
}

// What the connection's progress window was told; it outlives the window.
struct ProgressSeen {
    wxString message;
    int range = 0;
    bool cancellable = false;
    std::vector<int> values;
};

class CountingProgress : public ProgressReporter {
public:
    CountingProgress(int cancelAt, ProgressSeen& seen) : cancelAt_(cancelAt), seen_(seen) {}
    void open(const wxString&, const wxString& message, int range, bool cancellable) override {
        seen_.message = message;
        seen_.range = range;
        seen_.cancellable = cancellable;
    }
    bool update(int value, const wxString*) override {
        seen_.values.push_back(value);
        return static_cast<int>(seen_.values.size()) != cancelAt_;
    }
    void close() override {}

private:
    int cancelAt_;
    ProgressSeen& seen_;
};

// A server that takes the connection but never answers: the window keeps
// going, shows a countdown with Cancel, and gives up at the connection
// timeout or when cancelled, long before 10 s.
TEST_F(SharedRepositoryPage, AServerThatNeverAnswersKeepsTheWindowGoingUntilCancelOrTimeout) {
    test::SilentServer server;
    ASSERT_NE(0, server.port());
    wxConfigBase::Get()->Write("/SharedRepository/Server",
                               wxString::Format("host=127.0.0.1 port=%d dbname=velyra connect_timeout=2", server.port()));
    struct Case {
        int cancelAt; // update on which the user presses Cancel; 0: never
        bool messageShown;
    };
    for (const Case c : {Case{3, false}, Case{0, true}}) {
        ProgressSeen seen;
        frame_->Sharing().setProgressFactory([&] { return std::make_unique<CountingProgress>(c.cancelAt, seen); });
        if (c.messageShown) ModalExpectations::instance().expect({"Shared Repository", "", wxID_OK, {}});
        const wxLongLong started = wxGetLocalTimeMillis();
        EXPECT_FALSE(frame_->Sharing().Connect());
        const long long took = (wxGetLocalTimeMillis() - started).GetValue();
        EXPECT_EQ("Connecting to the shared repository...", seen.message);
        EXPECT_TRUE(seen.cancellable);
        EXPECT_EQ(2000, seen.range);
        // The window was served every ~50 ms, the countdown rising, and nothing waited for 10 s.
        ASSERT_GE(seen.values.size(), c.cancelAt ? 3u : 10u);
        EXPECT_TRUE(std::is_sorted(seen.values.begin(), seen.values.end()));
        EXPECT_LT(took, c.cancelAt ? 1500 : 4000);
        if (c.messageShown) {
            const auto& messages = ModalExpectations::instance().shown();
            ASSERT_FALSE(messages.empty());
            EXPECT_TRUE(messages.back().message.StartsWith("The shared repository cannot be reached"))
                << messages.back().message;
        }
        ModalExpectations::instance().verify();
    }
}

TEST(SharedFetchDialog, FiltersReachTheListingAndTheChosenKeysComeBack) {
    central::SharedListFilter asked;
    int listings = 0;
    SharedFetchDialog dialog(nullptr, [&](const central::SharedListFilter& filter,
                                          std::vector<central::SharedRecordRow>& rows, bool& more) {
        asked = filter;
        ++listings;
        more = filter.after.empty(); // two pages
        if (!filter.after.empty()) {
            central::SharedRecordRow c;
            c.key = "HXU3";
            c.recordName = "Subject0003";
            rows = {c};
            return central::Status::success();
        }
        central::SharedRecordRow a, b;
        a.key = "AED1";
        a.recordName = "Subject0001";
        a.reviewState = "in review";
        b.key = "ZUZ2";
        b.recordName = "Subject0002";
        b.reviewState = "reviewed";
        rows = {a, b};
        return central::Status::success();
    });
    dialog.sinceField()->SetValue("2026-03-01");
    dialog.serialField()->SetValue(" 12345678 ");
    dialog.stateChoice()->SetSelection(2); // All, New, In review, Reviewed
    ASSERT_TRUE(dialog.Search());
    EXPECT_EQ("2026-03-01", asked.since);
    EXPECT_EQ("12345678", asked.serial);
    EXPECT_EQ("in review", asked.state);
    EXPECT_EQ(central::kSharedListPageRows, asked.limit);
    EXPECT_EQ("", asked.after);
    ASSERT_EQ(2, dialog.results()->GetItemCount());
    EXPECT_EQ("In review", dialog.results()->GetItemText(0, 4));
    dialog.results()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(std::vector<std::string>{"ZUZ2"}, dialog.SelectedKeys());

    // The next page continues after the last row, with the same filters, and is added below.
    ASSERT_TRUE(dialog.moreButton()->IsEnabled());
    ASSERT_TRUE(dialog.ShowMore());
    EXPECT_EQ("ZUZ2", asked.after);
    EXPECT_EQ("12345678", asked.serial);
    ASSERT_EQ(3, dialog.results()->GetItemCount());
    EXPECT_EQ("Subject0003", dialog.results()->GetItemText(2, 0));
    EXPECT_FALSE(dialog.moreButton()->IsEnabled());
    EXPECT_EQ(std::vector<std::string>{"ZUZ2"}, dialog.SelectedKeys());

    dialog.sinceField()->SetValue("1.3.2026");
    ModalExpectations::instance().expect(
        {"Fetch from shared repository", "Please enter the date as YYYY-MM-DD, for example 2026-03-01.", wxID_OK, {}});
    EXPECT_FALSE(dialog.Search());
    EXPECT_EQ(2, listings);
    ModalExpectations::instance().verify();
}

// The audit view walks the trail's chain itself: intact, or the first row
// that does not fit once a row has been changed or removed; rows of other
// organisations count in the chain but are not listed.
TEST(SharedAuditDialog, SaysWhetherTheChainHoldsAndWhereItBreaks) {
    std::vector<central::AuditRow> trail;
    std::string previous(32, '\0');
    for (int id = 1; id <= 5; ++id) {
        central::AuditRow row{std::to_string(id), "2026-03-02T09:1" + std::to_string(id) + ":00.000000Z", "drmiller",
                              "AED12345678010326143005", "view", "", "north", previous, true, ""};
        const std::string digest = central::auditRowDigest(row);
        if (id == 2) { // another organisation's row: its digest alone
            central::AuditRow hidden;
            hidden.id = row.id;
            hidden.previousSha256 = previous;
            hidden.shown = false;
            hidden.rowSha256 = digest;
            row = hidden;
        }
        previous = digest;
        trail.push_back(row);
    }
    struct Case {
        std::function<void(std::vector<central::AuditRow>&)> change;
        const char* says;
    };
    const Case cases[] = {
        {[](auto&) {}, "The audit trail is intact: 5 rows, each chained to the one before."},
        {[](auto& t) { t[2].detail = "changed"; }, "row 4 does not fit"},
        {[](auto& t) { t.erase(t.begin() + 3); }, "row 5 does not fit"},
        {[](auto& t) { t[0].actor = "someone"; }, "row 2 does not fit"},
        {[](auto& t) { t.clear(); }, "The audit trail is empty."},
    };
    for (const Case& c : cases) {
        std::vector<central::AuditRow> rows = trail;
        c.change(rows);
        SharedAuditDialog dialog(nullptr, rows);
        EXPECT_NE(dialog.verdict()->GetLabel().Find(c.says), wxNOT_FOUND) << dialog.verdict()->GetLabel();
        const auto shown = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.shown; });
        EXPECT_EQ(dialog.list()->GetItemCount(), shown);
    }
}

} // namespace
} // namespace velyra
