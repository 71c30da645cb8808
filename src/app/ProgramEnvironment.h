#pragma once

namespace velyra {

// How the program sets up the C library and the toolkit for itself, before the
// toolkit starts (from the application object's constructor). The benchmarks
// call it too, so that they measure the program as it runs.
void PrepareProgramEnvironment();

} // namespace velyra
