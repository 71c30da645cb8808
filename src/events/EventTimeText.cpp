#include "events/EventTimeText.h"

#include <cmath>

namespace velyra {

wxString EventTimeText(int samples, double rate, bool withMilliseconds) {
    const float s = static_cast<float>(samples) / static_cast<float>(rate);
    const int hh = static_cast<int>(std::trunc(s / 3600.0f));
    const int mm = static_cast<int>(std::trunc(s / 60.0f)) - 60 * hh;
    const int ss = static_cast<int>(std::trunc(s)) - 60 * mm - 3600 * hh;
    const int ms = static_cast<int>(std::trunc((s - std::trunc(s)) * 1000.0f));
    wxString text = wxString::Format("%02d : %02d : %02d", hh, mm, ss);
    if (withMilliseconds) text << wxString::Format(".%03d", ms);
    return text;
}

} // namespace velyra
