#include "wxUtility/BigEndian.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velyra {

void writeBe32s(uint8_t* p, const int32_t* values, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); // bytes swapped in each half
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);   // then the halves
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * i), v);
    }
#endif
    for (; i < count; ++i) writeBe32(p + 4 * i, static_cast<uint32_t>(values[i]));
}

} // namespace velyra
