// Fills a working folder with ten-minute records for the archive figures.
// usage: bench_long_records WORKDIR COUNT   prints the keys, one a line
#include "LongRecordFiles.h"

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: bench_long_records WORKDIR COUNT\n");
        return 2;
    }
    wxInitializer wx;
    for (const wxString& key : velyra::bench::writeLongRecords(argv[1], std::atoi(argv[2])))
        std::printf("%s\n", static_cast<const char*>(key.utf8_str()));
    return 0;
}
