// The HXU card from the home page to a saved record, as a user goes.
#include "app/MainFrameIds.h"
#include "events/EventCatalogue.h"
#include "events/Incident.h"
#include "simulation/HxuCardWriter.h"
#include "storage/PatientDetailsDialog.h"
#include "storage/RecordsIndex.h"
#include "support/MainFrameFixture.h"
#include "viewer/EventViewerDialog.h"

#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace velyra {
namespace {

using test::ModalExpectations;
using Expected = ModalExpectations::Expected;

class HxuPages : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        sim::HxuCardImage card;
        std::string error;
        ASSERT_TRUE(sim::buildDemoHxuCard(frame_->catalogue(), {}, wxDateTime(20, wxDateTime::Mar, 2026, 9, 15, 0), 4,
                                          card, &error))
            << error;
        cardFolder_ = dir_->path() + "/card";
        dir_->write("card/.keep", "");
        ASSERT_TRUE(card.write(cardFolder_, &error)) << error;
        frame_->SetCardFolders({cardFolder_});
    }
    int image(long row) {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        frame_->eventList()->GetItem(item);
        return item.GetImage();
    }
    std::string cardFolder_;
};

TEST_F(HxuPages, CardToListToViewerToSavedRecord) {
    click(ID_HOME_HXU);
    ASSERT_EQ(PageState::Hxu, frame_->pageState());
    EXPECT_EQ(wxString(cardFolder_), frame_->cardDrive());

    click(ID_HXU_DATA);
    ASSERT_EQ(PageState::HxuEvents, frame_->pageState());
    wxListCtrl& list = *frame_->eventList();
    ASSERT_EQ(4, list.GetItemCount());
    EXPECT_EQ("1", list.GetItemText(0, 0));
    EXPECT_EQ(3, image(0)); // self-test start that passed: clock
    EXPECT_EQ(4, image(2)); // one that failed
    EXPECT_EQ(0, image(1));
    EXPECT_FALSE(shownControl(ID_EVENTS_ERASE)->IsEnabled());

    // View the rescue, save it with patient details.
    Expected viewer{"*Untitled", "", wxID_CANCEL, [](wxDialog* d) {
                        auto* v = static_cast<EventViewerDialog*>(d);
                        EXPECT_FALSE(v->incident().events().empty());
                        wxCommandEvent save(wxEVT_BUTTON, EventViewerDialog::ID_SAVE);
                        v->OnSave(save);
                        EXPECT_EQ("Subject0001", v->GetTitle());
                    }};
    ModalExpectations::instance().expect(viewer);
    ModalExpectations::instance().expect(Expected{"Enter Patient Details", "", wxID_OK, [](wxDialog* d) {
                                                      auto* details = static_cast<PatientDetailsDialog*>(d);
                                                      details->field(0)->SetValue("Doe");
                                                      details->TakeValues();
                                                  }});
    ModalExpectations::instance().expect({"Save Status", "Event successfully saved", wxID_OK, {}});
    list.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    click(ID_EVENTS_VIEW);
    ModalExpectations::instance().verify();

    EXPECT_EQ(1, image(1)); // saved: tick
    EXPECT_EQ(frame_->savedRowColour(), list.GetItemTextColour(1));
    ASSERT_EQ(1u, frame_->records().GetRecords().size());
    EXPECT_EQ("Doe", frame_->records().GetRecords()[0].surname);
    EXPECT_TRUE(dir_->exists("Repository/" + std::string(frame_->records().GetRecords()[0].key.utf8_str()) + ".dat"));
}

TEST_F(HxuPages, NoCardIsReported) {
    frame_->SetCardFolders({dir_->path() + "/nowhere"});
    ModalExpectations::instance().expect(
        {"Card Reader", "Cannot find Card.\nPlease check connections and try again", wxID_OK, {}});
    EXPECT_FALSE(frame_->FindCardDrive());
}

} // namespace
} // namespace velyra
