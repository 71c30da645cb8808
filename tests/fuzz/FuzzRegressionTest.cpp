// Every input that once broke a parser, replayed through its fuzz target
// (tests/fuzz/regressions/<target>/<name>): it must run to its end.
#include "fuzz/FuzzTargets.h"

#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velyra {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputRunsThroughItsParser) {
    fuzz::setCataloguePath(VELYRA_DATA_DIR "/ZelOptions/en_zeloptions.conf");
    wxLogNull quiet; // the parsers' warnings about damage are expected here
    int replayed = 0;
    for (const auto& folder : fs::directory_iterator(VELYRA_FUZZ_REGRESSIONS)) {
        const fuzz::Target* target = fuzz::findTarget(folder.path().filename().string());
        ASSERT_NE(nullptr, target) << "no fuzz target named " << folder.path();
        for (const auto& file : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(file.path().string());
            std::ifstream in(file.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            test::TempWorkDir dir;
            target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace velyra
