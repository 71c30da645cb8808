#include "export/StagedOutputs.h"

#include <wx/filefn.h>

namespace velyra {

StagedOutputs::~StagedOutputs() {
    if (committed_) return;
    for (const Entry& e : entries_)
        if (wxFileExists(e.temp)) wxRemoveFile(e.temp);
}

wxString StagedOutputs::stage(const wxString& target) {
    entries_.push_back({target, target + ".part"});
    if (wxFileExists(entries_.back().temp)) wxRemoveFile(entries_.back().temp);
    return entries_.back().temp;
}

bool StagedOutputs::commit() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!wxFileExists(entries_[i].temp) || !wxRenameFile(entries_[i].temp, entries_[i].target, true)) {
            for (std::size_t j = 0; j < i; ++j) wxRemoveFile(entries_[j].target);
            return false;
        }
    }
    committed_ = true;
    return true;
}

} // namespace velyra
