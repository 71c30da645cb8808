#pragma once

#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <vector>

class wxDialog;

namespace velyra::test {

// Answers modal dialogs in tests. Each expected dialog is checked for its
// caption (and message, for message boxes) and answered; a dialog nobody
// expected fails the test and is cancelled instead of waiting for ever.
class ModalExpectations : public wxModalDialogHook {
public:
    struct Expected {
        wxString caption;
        wxString message; // empty: not checked
        int answer = wxID_OK;
        std::function<void(wxDialog*)> fill; // sets controls before the answer
    };
    struct Shown {
        wxString caption;
        wxString message;
    };

    static ModalExpectations& instance();

    void expect(Expected expected) { expected_.push_back(std::move(expected)); }
    // Fails the test for every expected dialog that never came; clears everything.
    void verify();
    const std::vector<Shown>& shown() const { return shown_; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::deque<Expected> expected_;
    std::vector<Shown> shown_;
};

// The "Communications Error" box of a device that was not found: the fixed
// first line, the device named (`devicePhrase`, e.g. "The ZUZ was not found"),
// the access hint on Linux and the demo hint.
ModalExpectations::Expected deviceNotFoundBox(const wxString& devicePhrase);

} // namespace velyra::test
