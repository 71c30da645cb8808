#include "security/PasswordPromptDialog.h"

#include "security/ChooseOwnPasswordDialog.h"
#include "security/Password.h"
#include "support/ModalExpectations.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

namespace velyra {
namespace {

using test::ModalExpectations;
using Expected = ModalExpectations::Expected;

class PasswordPrompt : public ::testing::Test {
protected:
    void SetUp() override {
        delete wxConfigBase::Set(
            new wxFileConfig("velyra", "", dir_.path() + "/settings.ini", "", wxCONFIG_USE_LOCAL_FILE));
    }
    void TearDown() override {
        ModalExpectations::instance().verify();
        delete wxConfigBase::Set(nullptr);
    }
    // Runs the event loop until the button is enabled again; the time it took.
    static double pumpUntilEnabled(wxWindow* button, double limitSeconds) {
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        while (!button->IsEnabled() && elapsed() < limitSeconds) {
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return elapsed();
    }

    test::TempWorkDir dir_;
};

// After a wrong entry, Confirm waits out the delay on a timer of the event
// loop (the window stays alive), showing the countdown; then the right one passes.
TEST_F(PasswordPrompt, WrongThenRightPasswordInTheSamePrompt) {
    PasswordPromptDialog prompt(nullptr, wxID_ANY, "Password Protection");
    EXPECT_TRUE(prompt.passwordField()->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(prompt.confirmButton()->IsEnabled());
    prompt.passwordField()->SetValue("kumquat");
    ModalExpectations::instance().expect({"Info", "Incorrect Password Entered", wxID_OK, {}});
    EXPECT_FALSE(prompt.AcceptEntered());
    EXPECT_EQ("kumquat", prompt.passwordField()->GetValue()); // the field keeps its text
    EXPECT_FALSE(prompt.confirmButton()->IsEnabled());
    EXPECT_EQ("Wrong password. Try again in 1 s.", prompt.waitText()->GetLabel());

    prompt.passwordField()->SetValue("kumquats");
    EXPECT_FALSE(prompt.AcceptEntered()) << "not even checked before the delay is over";
    const double waited = pumpUntilEnabled(prompt.confirmButton(), 5);
    EXPECT_TRUE(prompt.confirmButton()->IsEnabled());
    EXPECT_GT(waited, 0.5);
    EXPECT_EQ("", prompt.waitText()->GetLabel());
    EXPECT_TRUE(prompt.AcceptEntered());
    EXPECT_TRUE(prompt.acceptedBuiltIn());
}

// A prompt opened while an earlier one's delay runs starts with the countdown.
TEST_F(PasswordPrompt, DelayOutlivesThePromptThatCausedIt) {
    {
        PasswordPromptDialog first(nullptr, wxID_ANY, "Password Protection");
        first.passwordField()->SetValue("nope");
        ModalExpectations::instance().expect({"Info", "Incorrect Password Entered", wxID_OK, {}});
        EXPECT_FALSE(first.AcceptEntered());
    }
    PasswordPromptDialog second(nullptr, wxID_ANY, "Password Protection");
    EXPECT_FALSE(second.confirmButton()->IsEnabled());
    EXPECT_TRUE(second.waitText()->GetLabel().StartsWith("Wrong password. Try again in ")) << second.waitText()->GetLabel();
    pumpUntilEnabled(second.confirmButton(), 5);
    second.passwordField()->SetValue("kumquats");
    EXPECT_TRUE(second.AcceptEntered());
}

// The build's default password opens the way, and the user is asked to
// choose their own; a password of the user's own is not questioned.
TEST_F(PasswordPrompt, BuiltInPasswordLeadsToChoosingOnesOwn) {
    PasswordPromptDialog prompt(nullptr, wxID_ANY, "Password Protection");
    prompt.passwordField()->SetValue("kumquats");
    ModalExpectations::instance().expect(Expected{"Choose Your Password", "", wxID_OK, [](wxDialog* d) {
        auto* choose = dynamic_cast<ChooseOwnPasswordDialog*>(d);
        ASSERT_NE(nullptr, choose);
        choose->newPasswordField()->SetValue("lime");
        choose->confirmPasswordField()->SetValue("lime");
        ModalExpectations::instance().expect({"Info", "Password successfully changed", wxID_OK, {}});
        EXPECT_TRUE(choose->Apply());
    }});
    EXPECT_TRUE(prompt.Confirm());
    ModalExpectations::instance().verify();
    EXPECT_TRUE(CheckPassword(wxConfigBase::Get(), "lime"));
    EXPECT_FALSE(CheckPassword(wxConfigBase::Get(), "kumquats"));

    PasswordPromptDialog again(nullptr, wxID_ANY, "Password Protection");
    again.passwordField()->SetValue("lime");
    EXPECT_TRUE(again.Confirm()); // no dialog expected: none may come
}

TEST_F(PasswordPrompt, ChoosingOnesOwnRefusesWhatWouldNotProtect) {
    ChooseOwnPasswordDialog choose(nullptr);
    struct Case {
        const char* password;
        const char* confirmation;
        const char* message;
    };
    const Case refused[] = {
        {"", "", "Please enter new password"},
        {"lime", "lemon", "New passwords do not match"},
        {"kumquats", "kumquats", "Choose a password other than the built-in one."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.password);
        choose.newPasswordField()->SetValue(c.password);
        choose.confirmPasswordField()->SetValue(c.confirmation);
        ModalExpectations::instance().expect({"Info", c.message, wxID_OK, {}});
        EXPECT_FALSE(choose.Apply());
        EXPECT_EQ(PasswordCheck::RightBuiltIn, VerifyPassword(wxConfigBase::Get(), "kumquats"));
    }
}

} // namespace
} // namespace velyra
