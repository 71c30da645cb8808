#include "support/ModalExpectations.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/msgdlg.h>

namespace velyra::test {

ModalExpectations& ModalExpectations::instance() {
    static ModalExpectations hook;
    return hook;
}

int ModalExpectations::Enter(wxDialog* dialog) {
    Shown seen{dialog->GetTitle(), wxString()};
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
        seen.caption = box->GetCaption();
        seen.message = box->GetMessage();
    }
    shown_.push_back(seen);

    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected dialog \"" << seen.caption << "\": " << seen.message;
        return wxID_CANCEL;
    }
    Expected expected = std::move(expected_.front());
    expected_.pop_front();
    EXPECT_EQ(expected.caption, seen.caption);
    if (!expected.message.empty()) {
        EXPECT_EQ(expected.message, seen.message);
    }
    if (expected.fill) expected.fill(dialog);
    return expected.answer;
}

void ModalExpectations::verify() {
    for (const Expected& e : expected_) ADD_FAILURE() << "dialog \"" << e.caption << "\" was never shown";
    expected_.clear();
    shown_.clear();
}

ModalExpectations::Expected deviceNotFoundBox(const wxString& devicePhrase) {
    return {"Communications Error", "", wxID_OK, [devicePhrase](wxDialog* dialog) {
                auto* box = dynamic_cast<wxMessageDialog*>(dialog);
                ASSERT_NE(nullptr, box);
                const wxString text = box->GetMessage();
                EXPECT_TRUE(text.StartsWith("Check all connections and select option again\n\n")) << text;
                EXPECT_TRUE(text.Contains(devicePhrase)) << text;
#if defined(__linux__)
                EXPECT_TRUE(text.Contains("Drivers")) << text;
#endif
                EXPECT_TRUE(text.Contains("--demo")) << text;
            }};
}

} // namespace velyra::test
