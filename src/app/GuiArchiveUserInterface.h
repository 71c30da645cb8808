#pragma once

#include "app/ProgressDialogReporter.h"
#include "storage/ArchiveUserInterface.h"

class wxWindow;

namespace velyra {

// Archive export and import shown with the toolkit's file dialogs, message
// boxes and progress dialog on a parent window.
class GuiArchiveUserInterface : public ArchiveUserInterface {
public:
    explicit GuiArchiveUserInterface(wxWindow* parent) : parent_(parent), progress_(parent) {}

    wxString chooseSaveFile(const wxString& message, const wxString& defaultName, const wxString& filter) override;
    wxString chooseOpenFile(const wxString& message, const wxString& filter) override;
    void showMessage(const wxString& text, const wxString& caption, Icon icon) override;
    ProgressReporter& progress() override { return progress_; }

private:
    wxWindow* parent_;
    ProgressDialogReporter progress_;
};

} // namespace velyra
