#include "export/MitAnnotations.h"

#include <algorithm>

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

} // namespace

std::vector<uint8_t> encodeMitAnnotations(const std::vector<MitAnnotation>& annotations) {
    std::vector<uint8_t> out;
    int64_t previous = 0;
    for (const MitAnnotation& a : annotations) {
        const int64_t interval = std::max<int64_t>(0, a.sample - previous);
        if (interval > kLongestShortInterval) {
            const auto skip = static_cast<uint32_t>(interval);
            putAnnotationWord(out, kSkip, 0);
            putWord(out, skip >> 16);
            putWord(out, skip & 0xffff);
            putAnnotationWord(out, a.code, 0);
        } else {
            putAnnotationWord(out, a.code, static_cast<unsigned>(interval));
        }
        previous += interval;
        if (!a.aux.empty()) {
            std::size_t length = std::min(a.aux.size(), kMaxAux);
            // A cut inside a UTF-8 sequence would leave a broken character.
            while (length < a.aux.size() && length > 0 && (static_cast<uint8_t>(a.aux[length]) & 0xc0) == 0x80)
                --length;
            putAnnotationWord(out, kAux, static_cast<unsigned>(length));
            out.insert(out.end(), a.aux.begin(), a.aux.begin() + static_cast<std::ptrdiff_t>(length));
            if (length % 2) out.push_back(0);
        }
    }
    putWord(out, 0);
    return out;
}

} // namespace velyra
