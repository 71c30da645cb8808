#include "events/NarrowMovingAverage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define VELYRA_NARROW_LANES 1
#endif

namespace velyra {

std::optional<NarrowDivision> narrowDivisionFor(int divisor, int largest) {
    if (divisor < 1 || largest < 0 || largest > 0xFFFF) return std::nullopt;
    // m = ⌈2^(16+k) / d⌉ with the error e = m·d − 2^(16+k): ⌊s·m / 2^(16+k)⌋ = ⌊s / d⌋
    // for every s ≤ largest when largest·e < 2^(16+k).
    for (int k = 15; k >= 0; --k) {
        const uint64_t power = uint64_t{1} << (16 + k);
        const uint64_t m = (power + static_cast<uint64_t>(divisor) - 1) / static_cast<uint64_t>(divisor);
        if (m > 0xFFFF) continue;
        const uint64_t error = m * static_cast<uint64_t>(divisor) - power;
        if (static_cast<uint64_t>(largest) * error < power) return NarrowDivision{static_cast<uint16_t>(m), k};
    }
    return std::nullopt;
}

#ifdef VELYRA_NARROW_LANES

bool narrowMovingAveragesAvailable() { return true; }

void widenBytes(const uint8_t* in, int count, uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
    for (; i < count; ++i) out[i] = in[i];
    for (const int end = narrowPadded(count); i < end; ++i) out[i] = 0;
}

// The running sum is a prefix sum of new − old: within a group by three
// shifted adds, across groups by carrying the last lane. Sums wrap at 16 bits,
// which leaves every true sum (it fits) exact.
void narrowMovingAverage(const uint16_t* values, int window, int count, uint16_t sum, NarrowDivision division,
                         uint16_t* averages) {
    const __m128i multiplier = _mm_set1_epi16(static_cast<short>(division.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(division.shift);
    __m128i carry = _mm_set1_epi16(static_cast<short>(sum));
    const uint16_t* const newer = values + window;
    for (int i = 0; i < count; i += kNarrowLanes) {
        __m128i step = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(newer + i)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)));
        step = _mm_add_epi16(step, _mm_slli_si128(step, 2));
        step = _mm_add_epi16(step, _mm_slli_si128(step, 4));
        step = _mm_add_epi16(step, _mm_slli_si128(step, 8));
        const __m128i sums = _mm_add_epi16(step, carry);
        carry = _mm_shufflehi_epi16(sums, 0xFF);
        carry = _mm_unpackhi_epi64(carry, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(averages + i), _mm_srl_epi16(_mm_mulhi_epu16(sums, multiplier), shift));
    }
}

void narrowDifference(const uint16_t* minuend, const uint16_t* subtrahend, int count, int* out) {
    int i = 0;
    for (; i + kNarrowLanes <= count; i += kNarrowLanes) {
        const __m128i difference = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(minuend + i)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(subtrahend + i)));
        const __m128i sign = _mm_srai_epi16(difference, 15);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(difference, sign));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(difference, sign));
    }
    for (; i < count; ++i) out[i] = static_cast<int>(minuend[i]) - static_cast<int>(subtrahend[i]);
}

#else

bool narrowMovingAveragesAvailable() { return false; }
void widenBytes(const uint8_t*, int, uint16_t*) {}
void narrowMovingAverage(const uint16_t*, int, int, uint16_t, NarrowDivision, uint16_t*) {}
void narrowDifference(const uint16_t*, const uint16_t*, int, int*) {}

#endif

} // namespace velyra
