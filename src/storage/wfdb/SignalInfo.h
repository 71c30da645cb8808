#pragma once

#include <wx/string.h>

namespace velyra::wfdb {

// What a header says about one signal, as the WFDB library's WFDB_Siginfo
// carries it: filled by the caller before writing, by isigopen when reading.
struct SignalInfo {
    wxString fname;     // signal file, shared by the signals of one group
    wxString desc;      // free text up to the end of the header line
    wxString units;     // physical units, e.g. "mV"
    double gain = 0.0;  // ADC units per physical unit
    int initval = 0;    // value of the first sample
    int group = 0;      // signals of one group are multiplexed in one file
    int fmt = 0;        // storage format; only 8 is implemented
    int spf = 1;        // samples per frame
    int bsize = 0;      // block size
    int adcres = 0;     // ADC resolution in bits
    int adczero = 0;    // ADC output for 0 V input
    int baseline = 0;   // ADC output for 0 physical units
    long nsamp = 0;     // samples per signal; 0 when unknown
    int cksum = 0;      // 16-bit sum of all samples, signed
};

} // namespace velyra::wfdb
