#include "app/ProgramEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace velyra {
namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

TEST(ProgramEnvironment, BigBlocksAWorkerThreadFreesGoBackToTheSystem) {
    PrepareProgramEnvironment();
    const long before = residentKb();
    // As the case review does with a one-hour signal: a few full-length
    // temporaries at a time, on a thread of its own.
    std::thread([] {
        constexpr std::size_t kOneHour = 614376;
        double sum = 0;
        for (int round = 0; round < 4; ++round) {
            std::vector<double> signal(kOneHour, 1.0), filtered(kOneHour, 2.0), detected(kOneHour, 3.0);
            sum += signal.back() + filtered.back() + detected.back();
        }
        EXPECT_EQ(24.0, sum);
    }).join();
    EXPECT_LT(residentKb() - before, 2048) << "kB kept after the worker freed its blocks";
}

} // namespace
} // namespace velyra
