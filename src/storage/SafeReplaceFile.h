#pragma once

#include <wx/file.h>
#include <wx/string.h>

#include <cstddef>
#include <string>

namespace velyra {

// Writes a new version of a file as "<target>.tmp" beside it and renames it
// over the target only once it is complete and on disk, so a crash or a full
// disk while writing leaves the previous version whole. Without Commit the
// temporary file is removed.
class SafeReplaceFile {
public:
    explicit SafeReplaceFile(const wxString& target);
    ~SafeReplaceFile();
    SafeReplaceFile(const SafeReplaceFile&) = delete;
    SafeReplaceFile& operator=(const SafeReplaceFile&) = delete;

    bool isOpened() const { return file_.IsOpened(); }
    const wxString& target() const { return target_; }
    static wxString tempPathFor(const wxString& target) { return target + ".tmp"; }

    // For a stream layered on top. Commit cannot see a write that failed
    // through it: the caller checks its stream and discards instead.
    wxFile& file() { return file_; }

    bool write(const void* data, std::size_t size);
    // Keeps the target's permissions; false leaves the target as it was.
    bool commit();
    void discard();

    // The whole content in one go.
    static bool writeWhole(const wxString& target, const std::string& content);

private:
    wxString target_;
    wxString temp_;
    wxFile file_;
    bool failed_ = false;
    bool done_ = false;
};

} // namespace velyra
