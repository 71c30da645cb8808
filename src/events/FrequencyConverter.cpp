#include "events/FrequencyConverter.h"

#include <wx/log.h>

namespace velyra {

int FrequencyConverter::msFromFrequency(double frequency) {
    const double ms = 1000.0 / frequency;
    if (ms > 65535.0) wxLogMessage("Warning : overflow occured when converting frequency to ms");
    return static_cast<int>(ms);
}

int FrequencyConverter::samplesFromMs(int ms, double rate) {
    return static_cast<int>(static_cast<double>(ms) * rate / 1000.0);
}

} // namespace velyra
