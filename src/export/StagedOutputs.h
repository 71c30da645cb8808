#pragma once

#include <wx/file.h>
#include <wx/string.h>

#include <vector>

namespace velyra {

// The files of one export, written first under fresh unpredictable names
// beside their targets ("<target>.<letters>.part", created as NewFile.h
// creates every file) and renamed only when all are complete, so a failed
// export leaves neither a half-written file nor part of a set (a header
// without its signals). A link standing at a target's name is refused.
class StagedOutputs {
public:
    StagedOutputs() = default;
    ~StagedOutputs();
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;

    // Creates the temporary file of the target, open for writing through file.
    bool stage(const wxString& target, wxFile& file);
    // The same for a library that opens the file by its name: the temporary
    // file is created empty and its path returned; empty on failure.
    wxString stage(const wxString& target);
    // Renames every staged file onto its target. False when one cannot be
    // renamed; the targets renamed before it are removed again.
    bool commit();
    // Why staging or committing failed, for the user; empty otherwise.
    const wxString& problem() const { return problem_; }

private:
    struct Entry {
        wxString target, temp;
    };
    std::vector<Entry> entries_;
    wxString problem_;
    bool committed_ = false;
};

} // namespace velyra
