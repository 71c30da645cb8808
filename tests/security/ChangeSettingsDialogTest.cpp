#include "security/ChangeSettingsDialog.h"

#include "security/Password.h"
#include "support/ModalExpectations.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/textctrl.h>

#include <chrono>
#include <thread>

namespace velyra {
namespace {

using test::ModalExpectations;
using Expected = ModalExpectations::Expected;

const wxString kRestart =
    "Velyra will have to be restarted for language changes to take effect.\n\n Would you like to close Velyra now?";
const wxString kNotChanged = "The password has not been changed.\n Would you like to change the password?";

class SettingsDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("langChoice.txt", "English");
        delete wxConfigBase::Set(
            new wxFileConfig("velyra", "", dir_.path() + "/settings.ini", "", wxCONFIG_USE_LOCAL_FILE));
        dialog_ = std::make_unique<ChangeSettingsDialog>(nullptr, wxID_ANY, "Change Settings");
    }
    void TearDown() override {
        dialog_.reset();
        ModalExpectations::instance().verify();
        delete wxConfigBase::Set(nullptr);
    }
    void confirmRightPassword() {
        dialog_->currentPasswordField()->SetValue("kumquats");
        dialog_->Confirm();
    }
    void choose(const wxString& item) { dialog_->languageBox()->SetSelection(dialog_->languageBox()->FindString(item)); }
    static void expect(const wxString& caption, const wxString& message, int answer) {
        ModalExpectations::instance().expect(Expected{caption, message, answer, {}});
    }

    test::TempWorkDir dir_;
    std::unique_ptr<ChangeSettingsDialog> dialog_;
};

TEST_F(SettingsDialogFixture, OkWithoutConfirmingChangesNothing) {
    EXPECT_EQ("English", dialog_->currentLanguage());
    dialog_->Ok();
    EXPECT_EQ(wxID_OK, dialog_->endedWith());
    EXPECT_FALSE(dialog_->restartRequested());
    EXPECT_EQ("English", dir_.read("langChoice.txt"));
}

TEST_F(SettingsDialogFixture, LanguageChangeWithAndWithoutRestart) {
    struct Case { const char* item; int restartAnswer; const char* written; };
    for (const Case c : {Case{"French", wxID_YES, "French"}, Case{"French", wxID_NO, "French"},
                         Case{"Brazilian", wxID_YES, "Brazilian Portuguese"}}) {
        SCOPED_TRACE(std::string(c.item) + (c.restartAnswer == wxID_YES ? " restart" : " no restart"));
        dir_.write("langChoice.txt", "English");
        dialog_ = std::make_unique<ChangeSettingsDialog>(nullptr, wxID_ANY, "Change Settings");
        confirmRightPassword();
        choose(c.item);
        expect("Language Change", kRestart, c.restartAnswer);
        expect("Info", kNotChanged, wxID_NO);
        dialog_->Ok();
        EXPECT_EQ(c.written, dir_.read("langChoice.txt"));
        EXPECT_EQ(wxID_OK, dialog_->endedWith());
        EXPECT_EQ(c.restartAnswer == wxID_YES, dialog_->restartRequested());
        ModalExpectations::instance().verify();
    }
}

TEST_F(SettingsDialogFixture, PasswordsMustMatchAndAnAppliedOneClosesAtOnce) {
    confirmRightPassword();
    dialog_->newPasswordField()->SetValue("lime");
    dialog_->confirmPasswordField()->SetValue("lemon");
    expect("Info", "New passwords do not match", wxID_OK);
    dialog_->ApplyPassword();
    EXPECT_TRUE(CheckPassword(wxConfigBase::Get(), "kumquats"));

    expect("Info", "New passwords do not match", wxID_OK);
    dialog_->Ok(); // no language change, mismatching passwords: stays open
    EXPECT_EQ(0, dialog_->endedWith());

    dialog_->confirmPasswordField()->SetValue("lime");
    expect("Info", "Password successfully changed", wxID_OK);
    dialog_->ApplyPassword();
    EXPECT_TRUE(dialog_->passwordChanged());
    EXPECT_TRUE(CheckPassword(wxConfigBase::Get(), "lime"));
    dialog_->Ok();
    EXPECT_EQ(wxID_OK, dialog_->endedWith());
}

TEST_F(SettingsDialogFixture, WrongPasswordAndTypedLanguagesWriteNothing) {
    dialog_->currentPasswordField()->SetValue("nope");
    expect("Info", "Incorrect password entered", wxID_OK);
    dialog_->Confirm();
    EXPECT_FALSE(dialog_->languageBox()->IsEnabled());

    // The delay after a wrong entry: Confirm waits, the dialog's loop goes on.
    EXPECT_FALSE(dialog_->confirmButton()->IsEnabled());
    confirmRightPassword();
    EXPECT_FALSE(dialog_->languageBox()->IsEnabled()) << "checked before the delay was over";
    const auto start = std::chrono::steady_clock::now();
    while (!dialog_->confirmButton()->IsEnabled() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(dialog_->confirmButton()->IsEnabled());

    confirmRightPassword();
    dialog_->languageBox()->SetValue("Klingon");
    expect("Info", "Please select a language from the list", wxID_OK);
    dialog_->ApplyLanguage();
    EXPECT_EQ("English", dir_.read("langChoice.txt"));
    EXPECT_FALSE(dialog_->restartRequested());
}

} // namespace
} // namespace velyra

namespace velyra {
namespace {

// The shared repository's connection is behind the password, and a
// connection string holding a password is never kept.
TEST_F(SettingsDialogFixture, SharedServerSettingIsBehindThePasswordAndHoldsNoPassword) {
    EXPECT_FALSE(dialog_->sharedServerField()->IsEnabled());
    confirmRightPassword();
    ASSERT_TRUE(dialog_->sharedServerField()->IsEnabled());
    struct Case {
        const char* typed;
        const char* message;
        const char* kept;
    };
    const Case cases[] = {
        {"host=db.example.org dbname=velyra sslmode=verify-full", "The shared repository setting was saved.",
         "host=db.example.org dbname=velyra sslmode=verify-full"},
        {"host=db.example.org password=secret", "The connection string must not contain a password.\nPut the password in ~/.pgpass, or enter it when asked.",
         "host=db.example.org dbname=velyra sslmode=verify-full"},
        {"postgresql://jsmith:secret@db.example.org/velyra", "The connection string must not contain a password.\nPut the password in ~/.pgpass, or enter it when asked.",
         "host=db.example.org dbname=velyra sslmode=verify-full"},
        {"colour=blue", "This is not a valid PostgreSQL connection string.",
         "host=db.example.org dbname=velyra sslmode=verify-full"},
    };
    for (const Case& c : cases) {
        dialog_->sharedServerField()->SetValue(c.typed);
        expect("Info", c.message, wxID_OK);
        dialog_->ApplySharedServer();
        ModalExpectations::instance().verify();
        EXPECT_EQ(c.kept, wxConfigBase::Get()->Read("/SharedRepository/Server", "")) << c.typed;
    }
}

} // namespace
} // namespace velyra
