#include "storage/SafeReplaceFile.h"

#include "storage/NewFile.h"

#include <wx/filefn.h>
#include <wx/log.h>

namespace velyra {

SafeReplaceFile::SafeReplaceFile(const wxString& target) : target_(target) {
    if (IsLink(target_)) {
        problem_ = LinkRefusal(target_);
        return;
    }
    // The callers log their own line; the toolkit's system-error lines would only repeat it.
    wxLogNull quiet;
    // A fresh name cannot be a planted link: a failure here is the folder's, which the caller words.
    CreateUniqueFile(target_ + ".", ".tmp", file_, temp_);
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
    // A link put there while writing: the rename would replace the link, but
    // the user is told rather than the link silently dropped.
    if (IsLink(target_)) {
        problem_ = LinkRefusal(target_);
        discard();
        return false;
    }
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
    if (!temp_.empty() && wxFileExists(temp_)) wxRemoveFile(temp_);
}

bool SafeReplaceFile::writeWhole(const wxString& target, const std::string& content) {
    SafeReplaceFile file(target);
    const bool ok = file.write(content.data(), content.size()) && file.commit();
    if (!ok && !file.problem().empty()) wxLogError("%s", file.problem());
    return ok;
}

} // namespace velyra
