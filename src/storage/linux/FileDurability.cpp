#include "storage/FileDurability.h"

#include <fcntl.h>
#include <unistd.h>

namespace velyra {

void StartWritingToDisk(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

namespace {

bool flush(const wxString& path, int openFlags, bool wholeFileSystem) {
    const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | openFlags);
    if (fd < 0) return false;
    const bool flushed = (wholeFileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
    ::close(fd);
    return flushed;
}

} // namespace

bool WaitUntilOnDisk(const std::vector<wxString>& files, const std::vector<wxString>& folders) {
    // Reports write errors of the whole file system since Linux 5.8.
    if (!folders.empty()) return flush(folders.front(), O_DIRECTORY, true);
    for (const wxString& file : files)
        if (!flush(file, 0, false)) return false;
    return true;
}

} // namespace velyra
