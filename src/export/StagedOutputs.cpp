#include "export/StagedOutputs.h"

#include "storage/NewFile.h"

#include <wx/filefn.h>
#include <wx/log.h>

namespace velyra {

StagedOutputs::~StagedOutputs() {
    if (committed_) return;
    wxLogNull quiet;
    for (const Entry& e : entries_)
        if (wxFileExists(e.temp)) wxRemoveFile(e.temp);
}

bool StagedOutputs::stage(const wxString& target, wxFile& file) {
    if (IsLink(target)) {
        problem_ = LinkRefusal(target);
        return false;
    }
    wxString temp;
    wxLogNull quiet;
    // A fresh name cannot be a planted link: a failure here is the folder's, which the caller words.
    if (!CreateUniqueFile(target + ".", ".part", file, temp)) return false;
    entries_.push_back({target, temp});
    return true;
}

wxString StagedOutputs::stage(const wxString& target) {
    wxFile file;
    return stage(target, file) ? entries_.back().temp : wxString();
}

bool StagedOutputs::commit() {
    wxLogNull quiet;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Checked again: a link put there while writing is refused, not silently replaced.
        const bool link = IsLink(entries_[i].target);
        if (link) problem_ = LinkRefusal(entries_[i].target);
        if (link || !wxFileExists(entries_[i].temp) || !wxRenameFile(entries_[i].temp, entries_[i].target, true)) {
            for (std::size_t j = 0; j < i; ++j) wxRemoveFile(entries_[j].target);
            return false;
        }
    }
    committed_ = true;
    return true;
}

} // namespace velyra
