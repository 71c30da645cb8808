// What one guess at the program's password costs: the hash a new password is
// stored as, and the check of an entered one against it. CPU time is the
// figure that matters (an attacker's core per guess); wall time follows load.
#include "security/PasswordHash.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HashPassword(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(velyra::HashPassword("correct horse battery staple"));
    state.counters["MiB"] = static_cast<double>(velyra::PasswordHashMemoryBytes() >> 20);
    state.counters["passes"] = static_cast<double>(velyra::PasswordHashOperations());
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CheckWrongPassword(benchmark::State& state) {
    const std::string stored = velyra::HashPassword("correct horse battery staple");
    for (auto _ : state) benchmark::DoNotOptimize(velyra::VerifyHashedPassword(stored, "kumquats"));
}
BENCHMARK(BM_CheckWrongPassword)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
