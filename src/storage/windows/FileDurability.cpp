#include "storage/FileDurability.h"

#include <fcntl.h>
#include <io.h>

namespace velyra {

void StartWritingToDisk(int) {} // the wait alone does it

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

} // namespace velyra
