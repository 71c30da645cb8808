#include "security/PasswordPromptDialog.h"

#include "support/ModalExpectations.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace velyra {
namespace {

TEST(PasswordPromptDialog, WrongThenRightPasswordInTheSamePrompt) {
    test::TempWorkDir dir;
    auto* config = new wxFileConfig("velyra", "", dir.path() + "/settings.ini", "", wxCONFIG_USE_LOCAL_FILE);
    delete wxConfigBase::Set(config);

    PasswordPromptDialog prompt(nullptr, wxID_ANY, "Password Protection");
    EXPECT_TRUE(prompt.passwordField()->HasFlag(wxTE_PASSWORD));
    prompt.passwordField()->SetValue("kumquat");
    test::ModalExpectations::instance().expect({"Info", "Incorrect Password Entered", wxID_OK, {}});
    EXPECT_FALSE(prompt.AcceptEntered());
    EXPECT_EQ("kumquat", prompt.passwordField()->GetValue()); // the field keeps its text
    prompt.passwordField()->SetValue("kumquats");
    EXPECT_TRUE(prompt.AcceptEntered());
    test::ModalExpectations::instance().verify();

    delete wxConfigBase::Set(nullptr);
}

} // namespace
} // namespace velyra
