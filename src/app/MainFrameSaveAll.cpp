// The ZUZ event list's Save All command: the last memory image, archived.
#include "app/MainFrame.h"

#include "devices/zuz/PadLink.h"
#include "storage/NewFile.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <vector>

namespace velyra {
namespace {

const char* const kArchiveFolder = "ZUZ BIN";

// The whole image as one zip entry "log.bin"; false when any part of it failed.
bool writeArchive(const wxString& path, const std::vector<char>& image) {
    wxString problem;
    std::FILE* created = CreateNewStream(path, &problem);
    if (!created) {
        wxLogError("%s", problem);
        return false;
    }
    wxFFileOutputStream file(created);
    if (!file.IsOk()) return false;
    wxZipOutputStream zip(file);
    bool ok = zip.PutNextEntry("log.bin", wxDateTime::Now());
    if (ok && !image.empty()) ok = zip.WriteAll(image.data(), image.size());
    ok = zip.CloseEntry() && ok;
    ok = zip.Close() && ok;
    return file.Close() && ok;
}

bool readWhole(const wxString& path, std::vector<char>& bytes) {
    wxFFile in(path, "rb");
    if (!in.IsOpened()) return false;
    const wxFileOffset length = in.Length();
    if (length < 0) return false;
    bytes.resize(static_cast<std::size_t>(length));
    return bytes.empty() || in.Read(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace

void MainFrame::OnEventsSaveAll(wxCommandEvent&) { SaveAll(); }

void MainFrame::SaveAll() {
    wxLogMessage("Saving to ZUZ BIN");
    if (!wxDirExists(kArchiveFolder) && !MakePrivateFolder(kArchiveFolder)) {
        wxLogError("Failed to create ZUZ BIN Directory");
        return;
    }
    const wxString serial = padLink_ ? padLink_->getSerialNumber() : wxString("Unknown");
    const wxString source = serial + ".bin";
    if (!wxFileExists(source)) {
        wxLogError("Error - file does not exist");
        wxMessageBox(_("File ") + source + _(" does not exists.\nCannot complete save all"), _("File Error"),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    wxString name;
    wxString path;
    for (int n = 0;; ++n) {
        name = wxString::Format("%s_%d.bin", serial, n);
        path = wxFileName(kArchiveFolder, name).GetFullPath();
        if (!wxFileName::Exists(path)) break;
    }

    std::vector<char> image;
    if (!readWhole(source, image) || !writeArchive(path, image)) {
        // The memory image stays: it may be the only copy of the ZUZ's records.
        wxRemoveFile(path);
        wxLogError("Failed to write %s", path);
        wxMessageBox(_("The ZUZ memory could not be saved to the ZUZ BIN directory.\nThe memory image ") + source +
                         _(" has been kept."),
                     _("File Error"), wxOK | wxICON_ERROR, this);
        return;
    }
    wxMessageBox(_("File ") + name + _(" successfully saved to ZUZ BIN directory"), _("Save All Complete"),
                 wxOK | wxICON_INFORMATION, panel_);
    wxRemoveFile(source);
}

} // namespace velyra
