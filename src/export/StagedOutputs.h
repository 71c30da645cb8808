#pragma once

#include <wx/string.h>

#include <vector>

namespace velyra {

// The files of one export, written first under temporary names beside their
// targets and renamed only when all are complete, so a failed export leaves
// neither a half-written file nor part of a set (a header without its signals).
class StagedOutputs {
public:
    StagedOutputs() = default;
    ~StagedOutputs();
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;

    // The temporary path to write the target's content to.
    wxString stage(const wxString& target);
    // Renames every staged file onto its target. False when one cannot be
    // renamed; the targets renamed before it are removed again.
    bool commit();

private:
    struct Entry {
        wxString target, temp;
    };
    std::vector<Entry> entries_;
    bool committed_ = false;
};

} // namespace velyra
