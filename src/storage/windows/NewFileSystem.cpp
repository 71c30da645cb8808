#include "storage/NewFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace velyra {
namespace {

// Windows keeps a user's files private through the folders' access lists
// (the profile's folders are the user's own); what is left to do here is to
// create exclusively and never through a link or junction.

void tell(wxString* problem, const wxString& text) {
    if (problem) *problem = text;
}

int createNew(const wxString& path, wxString* problem) {
    const int fd = ::_wopen(path.wc_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        const int error = errno;
        tell(problem, IsLink(path) ? LinkRefusal(path) : path + ": " + wxString(std::strerror(error)));
    }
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
    std::FILE* stream = ::_fdopen(fd, "wb");
    if (!stream) ::_close(fd);
    return stream;
}

std::FILE* OpenOwnFileForWriting(const wxString& path, bool append, wxString* problem) {
    if (IsLink(path)) {
        tell(problem, LinkRefusal(path));
        return nullptr;
    }
    std::FILE* stream = ::_wfopen(path.wc_str(), append ? L"ab" : L"wb");
    if (!stream) tell(problem, path + ": " + wxString(std::strerror(errno)));
    return stream;
}

bool MakePrivateFolder(const wxString& path, bool withParents, wxString* problem) {
    if (IsLink(path)) {
        tell(problem, LinkRefusal(path));
        return false;
    }
    if (wxDirExists(path)) return true;
    const bool made = withParents ? wxFileName::Mkdir(path, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)
                                  : wxMkdir(path, wxS_DIR_DEFAULT);
    if (!made) tell(problem, path + ": the folder cannot be created");
    return made;
}

bool IsOwnPrivateFolder(const wxString& path) { return wxDirExists(path) && !IsLink(path); }

wxString MakeUniquePrivateFolder(const wxString& stem) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const wxString folder = stem + UnpredictableLetters(8);
        if (::CreateDirectoryW(folder.wc_str(), nullptr)) return folder;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return wxString();
}

bool IsLink(const wxString& path) {
    const DWORD attributes = ::GetFileAttributesW(path.wc_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace velyra
