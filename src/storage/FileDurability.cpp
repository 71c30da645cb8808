#include "storage/FileDurability.h"

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velyra {

void StartWritingToDisk(int fd) {
#ifdef __linux__
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd; // elsewhere the wait alone does it
#endif
}

#ifdef _WIN32

bool WaitUntilOnDisk(const std::vector<wxString>& files, const std::vector<wxString>&) {
    // Windows flushes a file through a descriptor open for writing; NTFS journals folder entries itself.
    for (const wxString& path : files) {
        const int fd = ::_wopen(path.wc_str(), _O_RDWR | _O_BINARY);
        if (fd < 0) return false;
        const bool flushed = ::_commit(fd) == 0;
        ::_close(fd);
        if (!flushed) return false;
    }
    return true;
}

#else

namespace {

bool flush(const wxString& path, int openFlags, bool wholeFileSystem) {
    const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | openFlags);
    if (fd < 0) return false;
#ifdef __linux__
    const bool flushed = (wholeFileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
#else
    (void)wholeFileSystem;
    const bool flushed = ::fsync(fd) == 0;
#endif
    ::close(fd);
    return flushed;
}

} // namespace

bool WaitUntilOnDisk(const std::vector<wxString>& files, const std::vector<wxString>& folders) {
#ifdef __linux__
    // Reports write errors of the whole file system since Linux 5.8.
    if (!folders.empty()) return flush(folders.front(), O_DIRECTORY, true);
#endif
    for (const wxString& file : files)
        if (!flush(file, 0, false)) return false;
    for (const wxString& folder : folders)
        if (!flush(folder, O_DIRECTORY, false)) return false;
    return true;
}

#endif

} // namespace velyra
