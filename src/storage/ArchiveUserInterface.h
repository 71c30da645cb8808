#pragma once

#include <wx/string.h>

namespace velyra {

class ProgressReporter;

// What archive export and import show the user. The program implements it
// with its file dialogs, message boxes and progress dialog on the parent
// window; tests and the command line implement it without a display.
class ArchiveUserInterface {
public:
    enum class Icon { Information, Warning, Error };

    virtual ~ArchiveUserInterface() = default;

    // A save-file dialog that does not ask before overwriting. Empty when cancelled.
    virtual wxString chooseSaveFile(const wxString& message, const wxString& defaultName, const wxString& filter) = 0;
    // An open-file dialog for an existing file. Empty when cancelled.
    virtual wxString chooseOpenFile(const wxString& message, const wxString& filter) = 0;
    // A modal message box with an OK button.
    virtual void showMessage(const wxString& text, const wxString& caption, Icon icon) = 0;
    // An application-modal progress dialog; the archiver opens it without a
    // cancel button and closes it itself.
    virtual ProgressReporter& progress() = 0;
};

} // namespace velyra
