#include "storage/SafeReplaceFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace velyra {

SafeReplaceFile::SafeReplaceFile(const wxString& target) : target_(target), temp_(tempPathFor(target)) {
    // The callers log their own line; the toolkit's system-error lines would only repeat it.
    wxLogNull quiet;
    wxRemoveFile(temp_); // left by a crash, dangling link included
    // Exclusive creation: never write through a link someone left at that name.
    file_.Create(temp_, false, wxS_DEFAULT);
}

SafeReplaceFile::~SafeReplaceFile() { discard(); }

bool SafeReplaceFile::write(const void* data, std::size_t size) {
    if (!file_.IsOpened() || failed_) return false;
    wxLogNull quiet;
    if (size != 0 && file_.Write(data, size) != size) failed_ = true;
    return !failed_;
}

bool SafeReplaceFile::commit() {
    if (!file_.IsOpened() || failed_) {
        discard();
        return false;
    }
    wxLogNull quiet;
    // On disk before the rename, or a power cut could leave an empty file in the old one's place.
    const bool written = file_.Flush() && file_.Close();
    if (!written) {
        discard();
        return false;
    }
    wxStructStat previous;
    if (wxStat(target_, &previous) == 0) wxFileName(temp_).SetPermissions(previous.st_mode & 07777);
    done_ = true;
    if (!wxRenameFile(temp_, target_, true)) {
        wxRemoveFile(temp_);
        return false;
    }
    return true;
}

void SafeReplaceFile::discard() {
    if (done_) return;
    done_ = true;
    wxLogNull quiet;
    if (file_.IsOpened()) file_.Close();
    if (wxFileExists(temp_)) wxRemoveFile(temp_);
}

bool SafeReplaceFile::writeWhole(const wxString& target, const std::string& content) {
    SafeReplaceFile file(target);
    return file.write(content.data(), content.size()) && file.commit();
}

} // namespace velyra
