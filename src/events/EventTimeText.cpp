#include "events/EventTimeText.h"

#include <cmath>

namespace velyra {

wxString EventTimeText(int samples, double rate, bool withMilliseconds) {
    // In double: a float loses whole seconds beyond a few hours of samples.
    const double s = std::fabs(static_cast<double>(samples) / rate);
    const long long whole = static_cast<long long>(std::trunc(s));
    const long long hh = whole / 3600;
    const long long mm = whole / 60 - 60 * hh;
    const long long ss = whole - 60 * mm - 3600 * hh;
    const int ms = static_cast<int>(std::trunc((s - std::trunc(s)) * 1000.0));
    wxString text = wxString::Format("%s%02lld : %02lld : %02lld", samples < 0 ? "-" : "", hh, mm, ss);
    if (withMilliseconds) text << wxString::Format(".%03d", ms);
    return text;
}

} // namespace velyra
