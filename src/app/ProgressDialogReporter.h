#pragma once

#include "wxUtility/ProgressReporter.h"

#include <wx/progdlg.h>

#include <memory>

namespace velyra {

// Core progress shown in the toolkit's application-modal progress dialog.
// Core code may report every sample; the dialog is redrawn only when the
// shown percentage changes or the work ends, so the values shown are the same.
class ProgressDialogReporter : public ProgressReporter {
public:
    explicit ProgressDialogReporter(wxWindow* parent) : parent_(parent) {}
    ~ProgressDialogReporter() override { close(); }

    void open(const wxString& title, const wxString& message, int range, bool cancellable) override;
    bool update(int value, const wxString* message = nullptr) override;
    void close() override;

    int redraws() const { return redraws_; }

private:
    wxWindow* parent_;
    std::unique_ptr<wxProgressDialog> dialog_;
    int range_ = 1;
    int lastPercent_ = -1;
    int redraws_ = 0;
};

} // namespace velyra
