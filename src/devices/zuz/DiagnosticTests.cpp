#include "devices/zuz/DiagnosticTests.h"

#include <wx/intl.h>

namespace velyra {

std::vector<DiagnosticTest> makeDiagnosticTests() {
    return {
        {_("All LED icons"), _("Lights-up all icons in rotation"), -1},
        {_("Pads icon"), _("Lights up the pads icons"), 1},
        {_("Pads placement icon"), _("Lights up the pads placement icons"), 2},
        {_("Shock key icon"), _("Lights up the shock key icons"), 3},
        {_("Stand clear icon"), _("Lights up the stand clear icons"), 4},
        {_("CPR icon"), _("Lights up the CPR icons"), 5},
        {_("Audible beep"), _("Plays the audible beep"), 6},
        {_("Shock key operation"), _("Tests that the shock key works"), 7},
        {_("On/Off key operation"), _("Tests that the on/off key works"), 8},
        {_("Capacitor charge-up"), _("Performs a capacitor charge-up test"), 9},
    };
}

} // namespace velyra
