// Stands in for a driver-package installer in the wine test of the launcher:
// appends "<own file name> <working directory>" to the file named by
// LAUNCHER_TEST_RECORD and exits with the code in LAUNCHER_TEST_EXIT (or 0).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
    char module[MAX_PATH] = "";
    char folder[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    GetCurrentDirectoryA(MAX_PATH, folder);
    const char* name = std::strrchr(module, '\\');
    if (const char* record = std::getenv("LAUNCHER_TEST_RECORD")) {
        if (FILE* out = std::fopen(record, "ab")) {
            std::fprintf(out, "%s %s\n", name ? name + 1 : module, folder);
            std::fclose(out);
        }
    }
    const char* code = std::getenv("LAUNCHER_TEST_EXIT");
    return code ? std::atoi(code) : 0;
}
