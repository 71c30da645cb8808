#include "devices/zuz/DiagnosticTestRun.h"

#include "devices/zuz/PadTester.h"
#include "management/FSTCanvas.h"
#include "support/TestLog.h"

#include <gtest/gtest.h>

#include <wx/msgdlg.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velyra {
namespace {

using test::LogLines;

// A ZUZ whose answers the test scripts.
class ScriptedPad : public PadTester {
public:
    bool isPresent() override { return presentChecks++ < presentFor; }
    int runTest(int testNumber, int seconds) override {
        tests.push_back(testNumber);
        EXPECT_EQ(5, seconds);
        if (whileTesting) whileTesting(testNumber);
        const auto scripted = results.find(testNumber);
        return scripted == results.end() ? 100 : scripted->second;
    }
    int readBatteryLevel(int& level) override {
        const int read = batteryReads++;
        if (read == failBatteryRead) return 103;
        level = battery(read);
        return 100;
    }
    int readChargeLevel(int& level) override {
        level = charge;
        return chargeResult;
    }
    int powerDown() override {
        ++powerDowns;
        return powerDownResult;
    }

    std::map<int, int> results;
    std::function<void(int)> whileTesting;
    std::function<int(int)> battery = [](int) { return 700; };
    std::vector<int> tests;
    int presentFor = 1000;
    int presentChecks = 0;
    int batteryReads = 0;
    int failBatteryRead = -1;
    int charge = 520;
    int chargeResult = 100;
    int powerDowns = 0;
    int powerDownResult = 100;
};

// Records what the run shows; boxes are answered at once.
class RecordingView : public DiagnosticTestView {
public:
    void setImage(int index) override { images.push_back(index); }
    void setStatus(const wxString& text, int field) override {
        (field == 0 ? field0 : field1).push_back(text.ToStdString());
    }
    void pause(int milliseconds) override {
        EXPECT_EQ(100, milliseconds);
        ++pauses;
    }
    bool confirm(const wxString& message, const wxString& caption) override {
        boxes.push_back(caption.ToStdString() + ": " + message.ToStdString());
        return answerYes;
    }
    void showBox(const wxString& message, const wxString& caption, long style) override {
        boxes.push_back(caption.ToStdString() + ": " + message.ToStdString());
        boxStyles.push_back(style);
    }
    void showCommunicationsError() override { boxes.push_back("Communications Error"); }

    std::vector<int> images;
    std::vector<std::string> field0, field1;
    std::vector<std::string> boxes;
    std::vector<long> boxStyles;
    int pauses = 0;
    bool answerYes = true;
};

DiagnosticTest testNumbered(int number) {
    for (const DiagnosticTest& test : makeDiagnosticTests())
        if (test.number == number) return test;
    ADD_FAILURE() << "no test " << number;
    return {};
}

class DiagnosticTestRunTest : public ::testing::Test {
protected:
    int start(int number) { return run.start(testNumbered(number)); }

    ScriptedPad pad;
    RecordingView view;
    DiagnosticTestRun run{pad, view};
    LogLines log;
};

TEST_F(DiagnosticTestRunTest, IconTestShowsItsPictureAndCountsDown) {
    EXPECT_EQ(100, start(3));
    EXPECT_EQ(std::vector<int>{3}, pad.tests);
    EXPECT_EQ((std::vector<int>{FSTCanvas::LedShock, FSTCanvas::LedNone}), view.images);
    EXPECT_EQ((std::vector<std::string>{"5 sec remaining", "4 sec remaining", "3 sec remaining", "2 sec remaining",
                                        "1 sec remaining", "Lights up the shock key icons"}),
              view.field1);
    EXPECT_EQ(50, view.pauses);
    EXPECT_EQ(std::vector<std::string>{"Test finished"}, view.field0);
    EXPECT_TRUE(log.has(wxLOG_Info, "Test Passed"));
    EXPECT_EQ(0, pad.powerDowns);
}

TEST_F(DiagnosticTestRunTest, AllIconsStopAtTheFirstFailureAfterItsCountdown) {
    pad.results[3] = 102;
    EXPECT_EQ(102, start(-1));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), pad.tests);
    EXPECT_EQ("25 sec remaining", view.field1.front());
    EXPECT_EQ("11 sec remaining", view.field1[14]);
    EXPECT_EQ(15u + 2u, view.field1.size()); // the countdowns, the description, "Device fault!"
    EXPECT_EQ(std::vector<std::string>{"Test failed"}, view.field0);
    EXPECT_EQ("Device fault!", view.field1.back());
    EXPECT_TRUE(log.has(wxLOG_Error, "Device fault!"));
}

TEST_F(DiagnosticTestRunTest, ZuzGoneDuringTheCountdownIsACommunicationFailure) {
    pad.presentFor = 2;
    EXPECT_EQ(103, start(5));
    EXPECT_EQ(20, view.pauses);
    EXPECT_EQ(std::vector<std::string>{"Test failed - Communications Error"}, view.field0);
    EXPECT_EQ("Check all connections and try again", view.field1.back());
    EXPECT_TRUE(log.has(wxLOG_Error, "Communications failed during test.\nPlease re-make connections and try again."));
}

TEST_F(DiagnosticTestRunTest, BeepMarkerRunsThroughTheText) {
    std::vector<std::string> ticks;
    pad.whileTesting = [&](int) {
        ASSERT_NE(nullptr, run.timer());
        EXPECT_EQ(6027, run.timer()->GetId());
        for (int i = 0; i < 6; ++i) {
            run.beepTick();
            ticks.push_back(run.beepText().ToStdString());
        }
    };
    EXPECT_EQ(100, start(6));
    EXPECT_EQ(25, view.pauses);
    const std::vector<std::string> shown(view.field1.begin(), view.field1.begin() + 7);
    EXPECT_EQ((std::vector<std::string>{"|....BEEP.....", ".|...BEEP.....", "..|..BEEP.....", "...|.BEEP.....",
                                        "....|BEEP.....", ".....BEEP.....", ".....BEEP|...."}),
              shown);
    EXPECT_EQ((std::vector<std::string>{".....BEEP.|...", ".....BEEP..|..", ".....BEEP...|.", ".....BEEP....|",
                                        ".....BEEP....|", ".....BEEP....|"}),
              ticks);
    EXPECT_EQ(nullptr, run.timer());
}

TEST_F(DiagnosticTestRunTest, KeyTestsReportThePressTheTimeOutOrTheLink) {
    struct Case {
        int test;
        int linkResult;
        int result;
        const char* firstPrompt;
        const char* status;
        const char* box;
        int powerDowns;
    };
    const Case cases[] = {
        {7, 100, 7, "5 sec remaining...", "Shock key pressed", nullptr, 0},
        {8, 100, 8, "Push key now... 5 sec remaining", "On/Off key pressed", nullptr, 1},
        {7, 104, 104, "5 sec remaining...", "Test timed out", nullptr, 0},
        {7, 7, 103, "5 sec remaining...", "Test failed - Communications Error", "Communications Error", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test * 1000 + c.linkResult);
        ScriptedPad keyPad;
        RecordingView keyView;
        DiagnosticTestRun keyRun(keyPad, keyView);
        keyPad.results[c.test] = c.linkResult;
        keyPad.whileTesting = [&](int) {
            EXPECT_EQ(6028, keyRun.timer()->GetId());
            keyRun.keyTick();
        };
        LogLines keyLog;
        EXPECT_EQ(c.result, keyRun.start(testNumbered(c.test)));
        EXPECT_EQ(c.test == 7 ? FSTCanvas::LedShockNow : FSTCanvas::OnOffNow, keyView.images.front());
        EXPECT_EQ(c.firstPrompt, keyView.field1[0]);
        EXPECT_EQ("Push key now... 4 sec remaining", keyView.field1[1]);
        EXPECT_EQ(c.status, keyView.field0.back());
        EXPECT_EQ(c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}, keyView.boxes);
        EXPECT_EQ(c.powerDowns, keyPad.powerDowns);
        EXPECT_EQ(c.result == 104 ? 1 : 0, keyLog.count(wxLOG_Warning));
    }
}

TEST_F(DiagnosticTestRunTest, FailedPowerDownIsLogged) {
    pad.powerDownResult = 103;
    EXPECT_EQ(8, start(8));
    EXPECT_TRUE(log.has(wxLOG_Warning, "Failed to power down ZUZ!"));
}

TEST_F(DiagnosticTestRunTest, ChargeTestFollowsTheBattery) {
    const std::string passedOk = "Test Passed: Charge-up test passed.\nBattery condition: OK";
    const std::string passedLow = "Test Passed: Charge-up test passed.\nBattery condition: LOW";
    const std::string failedEmpty = "Test Failed: Charge-up test failed.\nBattery condition: EMPTY";
    const std::string warning = "Warning: This test significantly depletes the battery.\nAre you sure you want to continue?";
    struct Case {
        const char* name;
        bool yes;
        std::function<int(int)> battery;
        int charge;
        int chargeTestResult;
        int result;
        const char* status;
        std::vector<std::string> boxes;
        int prompts; // pauses spent prompting for a battery
    };
    const auto constant = [](int level) { return [level](int) { return level; }; };
    const auto insertedAt = [](int read) { return [read](int r) { return r < read ? 40 : 700; }; };
    const Case cases[] = {
        {"answered No", false, constant(700), 520, 100, -97, "Charge-up test aborted", {warning}, 0},
        {"empty battery in place", true, [](int r) { return r == 0 ? 500 : 501; }, 520, 100, -99, "Battery empty",
         {warning}, 0},
        {"good battery in place", true, [](int r) { return r == 0 ? 700 : 701; }, 492, 100, -96, "Test finished",
         {warning, passedOk}, 0},
        {"inserted on the last tick", true, insertedAt(2 + 149), 491, 100, -96, "Test finished",
         {warning, passedLow}, 150},
        {"never inserted", true, constant(40), 520, 100, -98, "No battery inserted", {warning}, 150},
        {"inserted but weak", true, [](int r) { return r < 2 ? 40 : 600; }, 520, 100, -99, "Battery empty",
         {warning}, 1},
        {"charge of 391", true, constant(700), 391, 100, -96, "Test finished", {warning, passedLow}, 0},
        {"charge of 390", true, constant(700), 390, 100, -96, "Test finished", {warning, failedEmpty}, 0},
        {"charge refused", true, constant(700), 520, 102, 102, "Test failed",
         {warning, "Test Failed: Charge-up test failed.\nCheck all connections and try again"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPad chargePad;
        RecordingView chargeView;
        DiagnosticTestRun chargeRun(chargePad, chargeView);
        chargeView.answerYes = c.yes;
        chargePad.battery = c.battery;
        chargePad.charge = c.charge;
        chargePad.results[9] = c.chargeTestResult;
        LogLines chargeLog;

        EXPECT_EQ(c.result, chargeRun.start(testNumbered(9)));
        EXPECT_EQ(c.status, chargeView.field0.back());
        EXPECT_EQ(c.boxes, chargeView.boxes);
        const bool charged = c.result == -96 || c.result == c.chargeTestResult;
        EXPECT_EQ(charged ? std::vector<int>{9} : std::vector<int>{}, chargePad.tests);
        const int settle = c.yes ? 3 : 0;
        const int afterInsertion = c.prompts > 0 && c.result != -98 ? 3 : 0;
        EXPECT_EQ(settle + c.prompts + afterInsertion, chargeView.pauses);
        EXPECT_EQ(1, chargePad.powerDowns);
        EXPECT_EQ(c.result == -99 ? 1 : 0, chargeLog.count(wxLOG_Warning));
    }
}

TEST_F(DiagnosticTestRunTest, BatteryPromptAlternatesEveryThreeSeconds) {
    pad.battery = [](int) { return 40; };
    EXPECT_EQ(-98, start(9));
    EXPECT_EQ("15 sec... Insert battery...", view.field1[0]);
    EXPECT_EQ("13 sec... Insert battery...", view.field1[29]);
    EXPECT_EQ("12 sec... then press the on/off key", view.field1[30]);
    EXPECT_EQ("9 sec... Insert battery...", view.field1[60]);
    EXPECT_EQ("1 sec... Insert battery...", view.field1[149]);
    EXPECT_EQ((std::vector<int>{FSTCanvas::InsertBattery, FSTCanvas::OnOffNow, FSTCanvas::InsertBattery,
                                FSTCanvas::OnOffNow, FSTCanvas::InsertBattery, FSTCanvas::LedNone}),
              view.images);
}

TEST_F(DiagnosticTestRunTest, ChargeEstimateCountsDownAndFlashesTheIcons) {
    std::vector<int> pictures;
    std::vector<std::string> estimates;
    pad.whileTesting = [&](int) {
        EXPECT_EQ(6029, run.timer()->GetId());
        for (int i = 0; i < 16; ++i) {
            run.chargeTick();
            pictures.push_back(view.images.back());
            estimates.push_back(view.field1.back());
        }
    };
    EXPECT_EQ(-96, start(9));
    EXPECT_EQ("Estimating 15 sec remaining", view.field1[0]);
    EXPECT_EQ("Estimating 14 sec remaining", estimates[0]);
    EXPECT_EQ("Estimating 1 sec remaining", estimates[13]);
    EXPECT_EQ("Estimating 1 sec remaining", estimates[15]);
    const int none = FSTCanvas::LedNone, clear = FSTCanvas::LedClear, shock = FSTCanvas::LedShock;
    EXPECT_EQ((std::vector<int>{none, clear, none, clear, none, clear, none, shock, shock}),
              std::vector<int>(pictures.begin(), pictures.begin() + 9));
}

TEST_F(DiagnosticTestRunTest, OutcomesWithoutATestOfTheirOwn) {
    struct Case {
        int result;
        std::vector<std::string> field0;
        wxLogLevel level;
        const char* logged;
    };
    const Case cases[] = {
        {101, {"Test failed"}, wxLOG_Error, "An invalid test ID was sent to the device"},
        {-500, {}, wxLOG_Error, "An unknown error ocurred during the test"},
    };
    for (const Case& c : cases) {
        RecordingView outcomeView;
        DiagnosticTestRun outcomeRun(pad, outcomeView);
        LogLines outcomeLog;
        outcomeRun.report(c.result);
        EXPECT_EQ(c.field0, outcomeView.field0) << c.result;
        EXPECT_TRUE(outcomeLog.has(c.level, c.logged)) << c.result;
    }
}

} // namespace
} // namespace velyra
