#include "devices/DeviceNotFoundText.h"

#include <wx/intl.h>

namespace velyra {

wxString deviceNotFoundText(MissingDevice device) {
    wxString text = _("Check all connections and select option again");
    text += "\n\n";
    switch (device) {
    case MissingDevice::Zuz:
        text += _("The ZUZ was not found: check that its USB adapter is plugged in and the ZUZ is switched on.");
        break;
    case MissingDevice::DataCell:
        text += _("The Data-Cell was not found: check that it sits in the RXU reader and that the reader is "
                  "connected.");
        break;
    case MissingDevice::HxuCard:
        text += _("The HXU memory card could not be read: check that it is in the card reader.");
        break;
    }
#if defined(__linux__)
    // A card is a mounted volume; only the USB and parallel-port devices need the rules.
    if (device != MissingDevice::HxuCard) {
        text += "\n\n";
        text += _("On Linux, a user other than root reaches the devices only after the device rules in the "
                  "program's Drivers folder are installed (run driver-launcher once as root).");
    }
#endif
    text += "\n\n";
    text += _("To see the program without hardware, start it with --demo.");
    return text;
}

} // namespace velyra
