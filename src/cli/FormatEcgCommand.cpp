#include "cli/FormatEcgCommand.h"

#include "events/EcgDisplayCache.h"
#include "wxUtility/ProgressReporter.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace velyra::cli {

int runFormatEcg(const Args& input) {
    Args args = input;
    const bool help = takeFlag(args, "--help") || takeFlag(args, "-h");
    if (!help) refuseUnknownOptions(args);
    if (args.size() != 2 || help) {
        (help ? std::cout : std::cerr) << "usage: velyra-cli format-ecg IN.u8 OUT.sig\n"
                     "Filters a raw ECG (unsigned 8-bit, 170.66 samples/s) for display and writes\n"
                     "the display cache: big-endian 32-bit values, the first 88 samples left out.\n";
        return help ? kOk : fail(kUsage, "format-ecg takes IN.u8 and OUT.sig");
    }
    std::ifstream in(shellPath(args[0]), std::ios::binary);
    if (!in) return fail(kUnreadable, "cannot read " + args[0]);
    const std::vector<uint8_t> ecg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SilentProgress progress;
    if (!writeEcgDisplayCache(ecg, wxString::FromUTF8(shellPath(args[1]).c_str()), progress))
        return fail(kUnreadable, "cannot write " + args[1]);
    std::cout << "samples\t" << ecg.size() << "\nvalues\t" << (ecg.size() > 88 ? ecg.size() - 88 : 0) << '\n';
    return kOk;
}

} // namespace velyra::cli
