#include "app/GuiArchiveUserInterface.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace velyra {
namespace {

// GTK's chooser reports no path for a name set but not yet typed into it.
wxString chosenPath(const wxFileDialog& dialog) {
    const wxString path = dialog.GetPath();
    if (!path.empty() || dialog.GetFilename().empty()) return path;
    return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

} // namespace

wxString GuiArchiveUserInterface::chooseSaveFile(const wxString& message, const wxString& defaultName,
                                                 const wxString& filter) {
    wxFileDialog dialog(parent_, message, wxEmptyString, defaultName, filter, wxFD_SAVE);
    return dialog.ShowModal() == wxID_OK ? chosenPath(dialog) : wxString();
}

wxString GuiArchiveUserInterface::chooseOpenFile(const wxString& message, const wxString& filter) {
    wxFileDialog dialog(parent_, message, wxEmptyString, wxEmptyString, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? chosenPath(dialog) : wxString();
}

void GuiArchiveUserInterface::showMessage(const wxString& text, const wxString& caption, Icon icon) {
    const long iconStyle = icon == Icon::Error ? wxICON_ERROR : icon == Icon::Warning ? wxICON_WARNING
                                                                                      : wxICON_INFORMATION;
    wxMessageBox(text, caption, wxOK | iconStyle, parent_);
}

} // namespace velyra
