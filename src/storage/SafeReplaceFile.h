#pragma once

#include <wx/file.h>
#include <wx/string.h>

#include <cstddef>
#include <string>

namespace velyra {

// Writes a new version of a file under a fresh unpredictable name beside it
// ("<target>.<letters>.tmp", created as NewFile.h creates every file) and
// renames it over the target only once it is complete and on disk, so a crash
// or a full disk while writing leaves the previous version whole. A link
// standing at the target's name is refused, not replaced. Without Commit the
// temporary file is removed.
class SafeReplaceFile {
public:
    explicit SafeReplaceFile(const wxString& target);
    ~SafeReplaceFile();
    SafeReplaceFile(const SafeReplaceFile&) = delete;
    SafeReplaceFile& operator=(const SafeReplaceFile&) = delete;

    bool isOpened() const { return file_.IsOpened(); }
    const wxString& target() const { return target_; }
    const wxString& tempPath() const { return temp_; }
    // Why the file could not be created or put in place, for the user.
    const wxString& problem() const { return problem_; }

    // For a stream layered on top. Commit cannot see a write that failed
    // through it: the caller checks its stream and discards instead.
    wxFile& file() { return file_; }

    bool write(const void* data, std::size_t size);
    // The new version has the private mode of every file the program
    // creates, whatever the old one's; false leaves the target as it was.
    bool commit();
    void discard();

    // The whole content in one go; a refusal is logged.
    static bool writeWhole(const wxString& target, const std::string& content);

private:
    wxString target_;
    wxString temp_;
    wxString problem_;
    wxFile file_;
    bool failed_ = false;
    bool done_ = false;
};

} // namespace velyra
