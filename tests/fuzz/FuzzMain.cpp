// One libFuzzer target: VELYRA_FUZZ_TARGET names the parser it drives.
#include "fuzz/FuzzTargets.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {
const velyra::fuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wxInitialize();
    wxLog::EnableLogging(false); // damaged input is logged at every step
    velyra::fuzz::setCataloguePath(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    // Each process works in a folder of its own: the parsers read and write files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velyra-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    target = velyra::fuzz::findTarget(VELYRA_FUZZ_TARGET);
    return target ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target->run(data, size);
    return 0;
}
