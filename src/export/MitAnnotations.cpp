#include "export/MitAnnotations.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>

namespace velyra {
namespace {

constexpr int kSkip = 59;
constexpr int kAux = 63;
constexpr int64_t kLongestShortInterval = 1023;
constexpr std::size_t kMaxAux = 255;

void putWord(std::vector<uint8_t>& out, unsigned word) {
    out.push_back(static_cast<uint8_t>(word & 0xff));
    out.push_back(static_cast<uint8_t>((word >> 8) & 0xff));
}

void putAnnotationWord(std::vector<uint8_t>& out, int code, unsigned interval) {
    putWord(out, (static_cast<unsigned>(code) << 10) | (interval & 0x3ff));
}

void putSkip(std::vector<uint8_t>& out, uint32_t interval) {
    putAnnotationWord(out, kSkip, 0);
    putWord(out, interval >> 16);
    putWord(out, interval & 0xffff);
}

void putAux(std::vector<uint8_t>& out, const std::string& text) {
    std::size_t length = std::min(text.size(), kMaxAux);
    // A cut inside a UTF-8 sequence would leave a broken character.
    while (length < text.size() && length > 0 && (static_cast<uint8_t>(text[length]) & 0xc0) == 0x80) --length;
    putAnnotationWord(out, kAux, static_cast<unsigned>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    if (length % 2) out.push_back(0);
}

} // namespace

std::vector<uint8_t> encodeMitAnnotations(const std::vector<MitAnnotation>& annotations, double timeResolution) {
    std::vector<uint8_t> out;
    if (timeResolution > 0) {
        // "%.12g" as the reference writes it, with a point in every locale.
        std::ostringstream note;
        note.imbue(std::locale::classic());
        note << "## time resolution: " << std::setprecision(12) << timeResolution;
        putAnnotationWord(out, MitAnnotation::kNote, 0);
        putAux(out, note.str());
        // A word of zeroes would end the file: the null annotation at sample 0
        // is a SKIP of -1 and an interval of 1.
        putSkip(out, 0xffffffffu);
        putAnnotationWord(out, 0, 1);
    }
    int64_t previous = 0;
    for (const MitAnnotation& a : annotations) {
        const int64_t interval = std::max<int64_t>(0, a.sample - previous);
        if (interval > kLongestShortInterval) {
            putSkip(out, static_cast<uint32_t>(interval));
            putAnnotationWord(out, a.code, 0);
        } else {
            putAnnotationWord(out, a.code, static_cast<unsigned>(interval));
        }
        previous += interval;
        if (!a.aux.empty()) putAux(out, a.aux);
    }
    putWord(out, 0);
    return out;
}

} // namespace velyra
