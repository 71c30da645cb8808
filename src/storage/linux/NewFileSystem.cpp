#include "storage/NewFile.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velyra {
namespace {

std::string native(const wxString& path) { return std::string(path.fn_str()); }

wxString systemError(const wxString& path, int error) {
    return path + ": " + wxString(std::strerror(error), wxConvLocal);
}

void tell(wxString* problem, const wxString& text) {
    if (problem) *problem = text;
}

// The folder a path lies in, when its owner shares it on purpose (set-group-ID).
bool sharedFolder(const wxString& path, struct stat& folder) {
    wxString parent = wxFileName(path).GetPath();
    if (parent.empty()) parent = ".";
    return ::stat(native(parent).c_str(), &folder) == 0 && (folder.st_mode & S_ISGID);
}

// The group's permissions a folder shared on purpose passes on to what is made in it.
mode_t sharedBits(const wxString& path, bool folder) {
    struct stat st;
    if (!sharedFolder(path, st)) return 0;
    return folder ? (st.st_mode & (S_IRWXG | S_ISGID)) : (st.st_mode & (S_IRGRP | S_IWGRP));
}

// In a folder shared on purpose, a file of its group is a colleague's, not a stranger's.
bool ownOrSharedWithUs(const wxString& path, const struct stat& file) {
    struct stat folder;
    return file.st_uid == ::geteuid() || (sharedFolder(path, folder) && file.st_gid == folder.st_gid);
}

wxString notPlainFile(const wxString& path) {
    return wxString::Format(_("%s is not a plain file; Velyra does not write to it."), path);
}

int createNew(const wxString& path, wxString* problem) {
    const int fd = ::open(native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        tell(problem, IsLink(path) ? LinkRefusal(path) : systemError(path, error));
        return -1;
    }
    // The umask took bits from the mode asked for; the shared group's are given back.
    ::fchmod(fd, 0600 | sharedBits(path, false));
    return fd;
}

} // namespace

bool CreateNewFile(const wxString& path, wxFile& file, wxString* problem) {
    const int fd = createNew(path, problem);
    if (fd < 0) return false;
    if (file.IsOpened()) file.Close();
    file.Attach(fd);
    return true;
}

std::FILE* CreateNewStream(const wxString& path, wxString* problem) {
    const int fd = createNew(path, problem);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "wb");
    if (!stream) ::close(fd);
    return stream;
}

std::FILE* OpenOwnFileForWriting(const wxString& path, bool append, wxString* problem) {
    // Not blocking on a pipe someone put there: the checks below refuse it.
    const int fd = ::open(native(path).c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0), 0600);
    if (fd < 0) {
        const int error = errno;
        struct stat st;
        if (error == ELOOP || IsLink(path))
            tell(problem, LinkRefusal(path));
        else if (::lstat(native(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            tell(problem, notPlainFile(path)); // a pipe without a reader, a folder
        else
            tell(problem, systemError(path, error));
        return nullptr;
    }
    struct stat st;
    wxString refusal;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        refusal = notPlainFile(path);
    else if (!ownOrSharedWithUs(path, st))
        refusal = wxString::Format(_("%s belongs to another user; Velyra does not write to it."), path);
    else if (st.st_nlink != 1)
        refusal = wxString::Format(_("%s has other names (hard links); Velyra does not write to it."), path);
    if (!refusal.empty()) {
        ::close(fd);
        tell(problem, refusal);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::fchmod(fd, 0600 | sharedBits(path, false));
    if (!append && ::ftruncate(fd, 0) != 0) {
        tell(problem, systemError(path, errno));
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, append ? "ab" : "wb");
    if (!stream) ::close(fd);
    return stream;
}

namespace {

bool isFolder(const wxString& path) {
    struct stat st;
    return ::lstat(native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeOne(const wxString& path, wxString* problem) {
    if (::mkdir(native(path).c_str(), 0700) != 0) {
        const int error = errno;
        if (error == EEXIST && isFolder(path)) return true;
        tell(problem, IsLink(path) ? LinkRefusal(path) : systemError(path, error));
        return false;
    }
    // Through the folder itself, not its name, which could be swapped meanwhile.
    const int fd = ::open(native(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, 0700 | sharedBits(path, true));
        ::close(fd);
    }
    return true;
}

} // namespace

bool MakePrivateFolder(const wxString& path, bool withParents, wxString* problem) {
    if (withParents) {
        wxFileName name = wxFileName::DirName(path);
        name.MakeAbsolute();
        const wxArrayString parts = name.GetDirs();
        wxString at = name.GetVolume().empty() ? wxString() : name.GetVolume() + wxFileName::GetVolumeSeparator();
        at += wxFILE_SEP_PATH;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            at += parts[i];
            // Existing folders above, links among them, are the user's own choice.
            if (!wxFileName::DirExists(at) && !makeOne(at, problem)) return false;
            at += wxFILE_SEP_PATH;
        }
    }
    return makeOne(path, problem);
}

bool IsOwnPrivateFolder(const wxString& path) {
    struct stat st;
    return ::lstat(native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

wxString MakeUniquePrivateFolder(const wxString& stem) {
    std::string pattern = native(stem) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return wxString();
    return wxString(pattern.c_str(), *wxConvFileName);
}

bool IsLink(const wxString& path) {
    struct stat st;
    return ::lstat(native(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace velyra
