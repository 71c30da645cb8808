#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velyra {

// A WFDB annotation file in MIT format. Each annotation is a little-endian
// 16-bit word, its type code in the top 6 bits and the samples since the
// previous annotation in the low 10. A longer interval goes before it in a
// SKIP word (code 59, interval 0) followed by the interval as a 32-bit value
// in PDP-11 order (high 16-bit half first, each half little-endian). Text goes
// after its annotation in an AUX word (code 63, the low 10 bits its length)
// followed by the bytes, padded to an even count. A zero word ends the file.
struct MitAnnotation {
    static constexpr int kNote = 22; // the comment annotation: text, no beat

    int64_t sample = 0;
    int code = kNote;
    std::string aux; // up to 255 bytes; longer text is cut
};

// The file's bytes; annotations must be in time order. With a time
// resolution (the record's sampling frequency), the file begins as the
// reference library's writer begins it: a NOTE at sample 0 reading
// "## time resolution: <frequency>" and a null annotation (code 0, written
// as a SKIP back by one sample and an interval of 1) that ends this preamble,
// so that readers take the annotations that follow at sample 0 as events,
// not as more preamble.
std::vector<uint8_t> encodeMitAnnotations(const std::vector<MitAnnotation>& annotations, double timeResolution = 0);

} // namespace velyra
