#pragma once

#include <wx/string.h>

namespace velyra {

// How core code shows progress of long work without knowing about windows.
// The program implements it with a progress dialog, tests with a recorder.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    virtual void open(const wxString& title, const wxString& message, int range, bool cancellable) = 0;
    // Returns false when the user cancelled. Called once per sample in hot
    // loops, so the message is a pointer: no text is built when there is none.
    virtual bool update(int value, const wxString* message = nullptr) = 0;
    virtual void close() = 0;
};

// For callers that have nobody to show progress to.
class SilentProgress : public ProgressReporter {
public:
    void open(const wxString&, const wxString&, int, bool) override {}
    bool update(int, const wxString*) override { return true; }
    void close() override {}
};

} // namespace velyra
