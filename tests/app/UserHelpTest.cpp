#include "app/UserHelp.h"

#include "support/KeyPress.h"
#include "support/MainFrameFixture.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

namespace velyra {
namespace {

using test::ModalExpectations;

TEST(UserHelp, TheReadmesMarkedSectionsAsPlainText) {
    const struct { const char* name; const char* readme; const char* help; } kCases[] = {
        {"no marks", "# Velyra\n\nBuilding.\n", ""},
        {"one section", "# Velyra\n<!-- help -->\n## Running\n\n**Esc** closes `it`.\n<!-- /help -->\n## Dev\n",
         "Running\n\nEsc closes it.\n"},
        {"two sections, CRLF", "<!-- help -->\r\n### A\r\n<!-- /help -->\r\nx\r\n<!-- help -->\r\nB\r\n<!-- /help -->\r\n",
         "A\nB\n"},
        {"code kept as it is, indented", "<!-- help -->\n```\nvelyra --demo **x**\n```\n<!-- /help -->\n",
         "    velyra --demo **x**\n"},
        {"left open", "<!-- help -->\nC #1\n\n\n", "C #1\n"},
        {"lines of a paragraph joined, items and rows kept", "<!-- help -->\n## H\na\nb\n\n- c\n  d\n- e\n| f |\n| g |\n",
         "H\na b\n\n- c   d\n- e\n| f |\n| g |\n"},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.help, userHelpText(c.readme)) << c.name;
}

class UserHelpWindow : public test::MainFrameFixture {};

TEST_F(UserHelpWindow, F1OnTheMainWindowShowsTheShippedReadmesUserSections) {
    dir_->write("README.md", test::readFile(VELYRA_DATA_DIR "/../README.md"));
    wxString shown;
    ModalExpectations::instance().expect({"Velyra Help", "", wxID_CANCEL, [&shown](wxDialog* help) {
        for (wxWindow* child : help->GetChildren())
            if (auto* text = dynamic_cast<wxTextCtrl*>(child)) shown = text->GetValue();
    }});
    EXPECT_TRUE(test::pressKey(frame_, WXK_F1));
    ModalExpectations::instance().verify();
    for (const char* part : {"What it is", "Trying it without hardware", "The viewer's strips", "F1 opens this help"})
        EXPECT_NE(wxNOT_FOUND, shown.Find(part)) << part;
    for (const char* part : {"<!--", "**", "The command-line companion", "## "})
        EXPECT_EQ(wxNOT_FOUND, shown.Find(part)) << part;
    // Other keys stay the page's.
    EXPECT_FALSE(test::pressKey(frame_, 'H'));
}

TEST_F(UserHelpWindow, WithoutTheReadmeABoxNamesWhereItWasLookedFor) {
    wxString message;
    ModalExpectations::instance().expect({"Velyra Help", "", wxID_OK, [&message](wxDialog* box) {
        if (auto* m = dynamic_cast<wxMessageDialog*>(box)) message = m->GetMessage();
    }});
    EXPECT_TRUE(test::pressKey(frame_, WXK_F1));
    ModalExpectations::instance().verify();
    EXPECT_TRUE(message.StartsWith("The help (README.md) was not found in:\n")) << message;
    const wxString folder = wxFileName(wxString::FromUTF8(dir_->path()), "").GetDirs().Last();
    EXPECT_NE(wxNOT_FOUND, message.Find(folder + "/README.md")) << message;
}

} // namespace
} // namespace velyra
