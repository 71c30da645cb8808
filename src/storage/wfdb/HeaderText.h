#pragma once

#include "storage/wfdb/SignalInfo.h"

#include <string>
#include <vector>

namespace velyra::wfdb {

// The text of a WFDB header for an ordinary (one-segment) record: a record
// line "name nsig freq [nsamp [time [date]]]" and one line per signal
// "file fmt gain(baseline)/units adcres adczero initval cksum bsize desc".
struct Header {
    struct Signal {
        SignalInfo info;
        bool hasChecksum = false; // readers only verify what the header states
    };

    wxString record;
    double frequency = 250.0; // the WFDB default when the header gives none
    long length = 0;          // samples per signal; 0 when not stated
    std::string baseTime;     // "HH:MM:SS DD/MM/YYYY" as written, or empty
    std::vector<Signal> signals;
};

// Lines end in CR LF and numbers are written the way the WFDB library prints
// them (%.12g, independent of the C locale); text fields are UTF-8.
std::string formatHeader(const Header& header);

// False when the text is not such a header: no record line, a multi-segment
// record, a missing signal line, or a field that is not a number where one must be.
bool parseHeader(const std::string& text, Header& header);

// Numbers as WFDB writes them: %.12g in the C locale whatever the program's locale.
std::string formatNumber(double value);

} // namespace velyra::wfdb
