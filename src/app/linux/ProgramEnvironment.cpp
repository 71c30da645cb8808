#include "app/ProgramEnvironment.h"

#include <wx/utils.h>

#include <malloc.h>

namespace velyra {
namespace {

// Blocks this large are mapped on their own and given back when freed. glibc
// would otherwise raise the threshold to the largest block freed so far: after
// the case review's worker frees its first one-hour signal (5 MB of doubles),
// the next ones stay in that thread's arena, and several megabytes with them
// for as long as the program runs.
constexpr int kOwnMappingBytes = 1024 * 1024;

} // namespace

void PrepareProgramEnvironment() {
    // Nothing here draws with OpenGL; left on, the toolkit loads the GL driver
    // (on Mesa, LLVM) when it connects to the display: the largest part of the
    // start-up, and some 50 MB resident. A value the user set wins.
    if (!wxGetEnv("GDK_GL", nullptr)) wxSetEnv("GDK_GL", "disable");
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

} // namespace velyra
