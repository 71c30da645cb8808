#pragma once

#include <wx/string.h>

#include <vector>

namespace velyra {

// One diagnostic test of the ZUZ as the test list offers it.
struct DiagnosticTest {
    wxString name;
    wxString description;
    int number; // the ZUZ's test number; -1 runs the five icon tests in turn
};

// The ten tests in list order, names and descriptions translated.
std::vector<DiagnosticTest> makeDiagnosticTests();

} // namespace velyra
