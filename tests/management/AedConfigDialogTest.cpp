#include "management/AedConfigDialog.h"

#include "support/TestLog.h"

#include <gtest/gtest.h>

#include <wx/gauge.h>
#include <wx/slider.h>

namespace velyra {
namespace {

TEST(AedConfigDialog, BacklightTexts) {
    AedConfigDialog dialog(nullptr, false);
    struct Case { int stored; int shown; const char* text; };
    for (const Case c : {Case{3601, 3601, "Always on"}, {59, 59, "0 min 59 sec"}, {3600, 3600, "60 min 0 sec"},
                         {0, 0, "0 min 0 sec"}, {-1, 3600, "60 min 0 sec"}, {3602, 3600, "60 min 0 sec"}}) {
        dialog.SetBacklight(c.stored);
        EXPECT_EQ(c.shown, dialog.Backlight()) << c.stored;
        EXPECT_EQ(c.text, dialog.BacklightText()) << c.stored;
    }
    // Moving the slider updates the text.
    dialog.backlightSlider()->SetValue(125);
    wxCommandEvent moved(wxEVT_SLIDER, AedConfigDialog::ID_BACKLIGHT);
    dialog.GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ("2 min 5 sec", dialog.BacklightText());
}

TEST(AedConfigDialog, CapacityTexts) {
    struct Case { int remaining; const char* text; int gauge; bool enabled; };
    for (const Case c : {Case{10856000, "100%", 10856000, true}, {108559, "0%", 108559, true},
                         {5428000, "50%", 5428000, true}, {-1, "Unknown", 0, false}, {10856001, "Unknown", 0, false}}) {
        AedConfigDialog dialog(nullptr, false);
        EXPECT_EQ("50%", dialog.CapacityText());
        dialog.SetCapacity(c.remaining);
        EXPECT_EQ(c.text, dialog.CapacityText()) << c.remaining;
        EXPECT_EQ(c.gauge, dialog.capacityGauge()->GetValue()) << c.remaining;
        EXPECT_EQ(c.enabled, dialog.capacityGauge()->IsEnabled()) << c.remaining;
        EXPECT_TRUE(dialog.CapacityShown());
    }
    AedConfigDialog rechargeable(nullptr, true);
    EXPECT_FALSE(rechargeable.CapacityShown());
    EXPECT_EQ(0, rechargeable.capacityGauge()->GetValue());
}

TEST(AedConfigDialog, UnknownVolumeShowsMax) {
    AedConfigDialog dialog(nullptr, false);
    test::LogLines log;
    dialog.SetVolume(9);
    EXPECT_EQ(4, dialog.Volume());
    EXPECT_EQ((std::vector<std::string>{"Unknown speaker volume setting (9)", "Setting speaker volume to 4 "}),
              log.at(wxLOG_Error));
    dialog.SetVolume(2);
    EXPECT_EQ(2, dialog.Volume());
}

} // namespace
} // namespace velyra
