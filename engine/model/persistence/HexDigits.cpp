/*
 * Converts bytes to lowercase hexadecimal digits and back, counts bytes of 128 or above, and
 * measures runs of lowercase digits. Each public function dispatches on a Kernel value to a
 * portable loop or, on x86-64, to an SSE2 or AVX2 loop. A vector loop handles whole blocks and
 * passes the remainder to the next narrower kernel (AVX2 to SSE2 to portable), so all kernels give
 * the same bytes. The fastest kernel is detected once into kFastest, which fastestKernel and runs
 * report. encodeLines splits its input into pieces of 32 bytes, each written after its own copy of
 * the line start.
 */
#include "model/persistence/HexDigits.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVEN_HEX_X86 1
#endif

namespace orven::model::persistence::hex {

namespace {

// Bytes of input per output line; each piece becomes 64 digits.
constexpr std::size_t kPiece = 32;
constexpr char kDigits[] = "0123456789abcdef";

// Only lowercase letters count, so an uppercase 'A' ends a digit run.
bool isDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
// Assumes c already passed isDigit: '7' gives 7 and 'c' gives 12 ('c' - 'a' + 10); other
// characters give meaningless values.
unsigned valueOf(char c) {
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'a' + 10);
}

// ---- Portable kernel

std::size_t countHighPortable(const unsigned char* in, std::size_t n) {
    // in[i] >> 7 is 1 for bytes 128-255 and 0 for the rest, so the sum is their count.
    std::size_t high = 0;
    for (std::size_t i = 0; i < n; ++i)
        high += in[i] >> 7;
    return high;
}

// High nibble first, so byte 0xa7 writes 'a' then '7'. Writes exactly 2 * n characters with no
// terminator and returns the position after them.
char* encodePortable(const unsigned char* in, std::size_t n, char* out) {
    for (std::size_t i = 0; i < n; ++i) {
        *out++ = kDigits[in[i] >> 4];
        *out++ = kDigits[in[i] & 15];
    }
    return out;
}

std::size_t digitRunPortable(const char* in, std::size_t n) {
    std::size_t i = 0;
    while (i < n && isDigit(in[i]))
        ++i;
    return i;
}

// Reads 2 * pairs characters: "3f" gives 3 * 16 + 15 = 63.
void decodePortable(const char* in, std::size_t pairs, unsigned char* out) {
    for (std::size_t i = 0; i < pairs; ++i)
        out[i] = static_cast<unsigned char>(valueOf(in[2 * i]) * 16 + valueOf(in[2 * i + 1]));
}

// Copies size characters with no terminator and returns the position after them, where the digits
// go.
char* putLineStart(const char* lineStart, std::size_t size, char* out) {
    for (std::size_t k = 0; k < size; ++k)
        out[k] = lineStart[k];
    return out + size;
}

#if ORVEN_HEX_X86

// ---- SSE2 kernel (part of every x86-64 processor)

// Digits for 16 nibbles, one per byte.
__m128i digitsOf(__m128i nibbles) {
    // Nibbles are 0-15, so the signed compare is exact; above 9 the extra 39 ('a' - '0' - 10)
    // reaches the letters: 11 gives 48 + 11 + 39 = 98, 'b'.
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
}

// 32 digits for 16 bytes.
void encode16(const unsigned char* in, char* out) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i mask = _mm_set1_epi8(0x0f);
    // The 16-bit shift pulls bits across from the neighbouring byte; masking with 0x0f keeps only
    // each byte's own high nibble.
    const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), mask);
    const __m128i low = _mm_and_si128(x, mask);
    // Interleaving high with low puts each byte's high digit first; the low half covers bytes 0-7
    // (out) and the high half bytes 8-15 (out + 16).
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digitsOf(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), digitsOf(_mm_unpackhi_epi8(high, low)));
}

// Which of 16 characters are lowercase digits, one bit each.
unsigned digitMask16(const char* in) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    // Compares are signed, so bytes 128-255 are negative and fail both ranges; bit i of the result
    // is set when character i is 0-9 or a-f.
    const __m128i number = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)),
                                         _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(c, _mm_set1_epi8('f' + 1)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(number, letter)));
}

// The 8 bytes of 16 digits, as 16-bit lanes.
__m128i pairsOf16(const char* in) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('9')), _mm_set1_epi8('a' - '0' - 10));
    // Undoes digitsOf: characters above '9' lose 39 more, so 'b' gives 98 - 48 - 39 = 11. Assumes
    // valid digits. For "a7" the lane holds 10 and 7, giving 10 * 16 + 7 = 167, 0xa7.
    const __m128i v = _mm_sub_epi8(_mm_sub_epi8(c, _mm_set1_epi8('0')), letters);
    // The first digit of a pair is the low byte of its lane.
    return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00ff)), 4),
                        _mm_srli_epi16(v, 8));
}

// The movemask takes the top bit of each of the 16 bytes, and the popcount counts them; fewer than
// 16 remaining bytes go to the portable loop.
std::size_t countHighSse2(const unsigned char* in, std::size_t n) {
    std::size_t high = 0;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        high += static_cast<std::size_t>(__builtin_popcount(_mm_movemask_epi8(x)));
    }
    return high + countHighPortable(in + i, n - i);
}

// With n = 70: two lines of 64 digits, then one line of 6 bytes (12 digits), giving 140 + 3 *
// lineStartSize characters. With n = 0 nothing is written.
char* encodeLinesSse2(const unsigned char* in, std::size_t n, const char* lineStart,
                      std::size_t lineStartSize, char* out) {
    std::size_t at = 0;
    for (; at + kPiece <= n; at += kPiece) {
        out = putLineStart(lineStart, lineStartSize, out);
        encode16(in + at, out);
        encode16(in + at + 16, out + 32);
        out += 64;
    }
    if (at < n) {
        out = putLineStart(lineStart, lineStartSize, out);
        out = encodePortable(in + at, n - at, out);
    }
    return out;
}

// ~mask has its lowest set bit at the first non-digit, and mask != 0xffff makes that bit one of
// the low 16. For mask 0x00ff, ctz gives 8, so the result is i + 8.
std::size_t digitRunSse2(const char* in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const unsigned mask = digitMask16(in + i);
        if (mask != 0xffff)
            return i + static_cast<std::size_t>(__builtin_ctz(~mask));
    }
    return i + digitRunPortable(in + i, n - i);
}

// Each step turns 32 characters into 16 bytes; the lane values are 0-255, so the saturating pack
// passes them through unchanged and in order.
void decodeSse2(const char* in, std::size_t pairs, unsigned char* out) {
    std::size_t i = 0;
    for (; i + 16 <= pairs; i += 16) {
        const __m128i bytes = _mm_packus_epi16(pairsOf16(in + 2 * i), pairsOf16(in + 2 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
    decodePortable(in + 2 * i, pairs - i, out + i);
}

// ---- AVX2 kernel (only where the processor has it)

__attribute__((target("avx2"))) __m256i digitsOf32(__m256i nibbles) {
    const __m256i letters = _mm256_and_si256(_mm256_cmpgt_epi8(nibbles, _mm256_set1_epi8(9)),
                                             _mm256_set1_epi8('a' - '0' - 10));
    return _mm256_add_epi8(_mm256_add_epi8(nibbles, _mm256_set1_epi8('0')), letters);
}

// The 32-bit movemask is made unsigned so that the popcount counts all 32 top bits; the remaining
// bytes go to the SSE2 loop.
__attribute__((target("avx2"))) std::size_t countHighAvx2(const unsigned char* in, std::size_t n) {
    std::size_t high = 0;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        high += static_cast<std::size_t>(
            __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(x))));
    }
    return high + countHighSse2(in + i, n - i);
}

__attribute__((target("avx2"))) char* encodeLinesAvx2(const unsigned char* in, std::size_t n,
                                                      const char* lineStart,
                                                      std::size_t lineStartSize, char* out) {
    const __m256i mask = _mm256_set1_epi8(0x0f);
    std::size_t at = 0;
    for (; at + kPiece <= n; at += kPiece) {
        out = putLineStart(lineStart, lineStartSize, out);
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), mask);
        const __m256i low = _mm256_and_si256(x, mask);
        // Interleaving works within each half: bytes 0-7 and 16-23 first.
        const __m256i a = _mm256_unpacklo_epi8(high, low);
        const __m256i b = _mm256_unpackhi_epi8(high, low);
        // Selector 0x20 joins the low halves of a and b (digits of bytes 0-7, then 8-15); 0x31
        // joins the high halves (bytes 16-23, then 24-31), so the 64 digits come out in input
        // order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            digitsOf32(_mm256_permute2x128_si256(a, b, 0x20)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                            digitsOf32(_mm256_permute2x128_si256(a, b, 0x31)));
        out += 64;
    }
    if (at < n) {
        out = putLineStart(lineStart, lineStartSize, out);
        out = encodePortable(in + at, n - at, out);
    }
    return out;
}

// AVX2 has no byte less-than, so the compares swap their operands; a mask that is not all ones has
// its first zero bit at the first non-digit.
__attribute__((target("avx2"))) std::size_t digitRunAvx2(const char* in, std::size_t n) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i number = _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8('0' - 1)),
                                                _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), c));
        const __m256i letter = _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8('a' - 1)),
                                                _mm256_cmpgt_epi8(_mm256_set1_epi8('f' + 1), c));
        const unsigned mask =
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(number, letter)));
        if (mask != 0xffffffffu)
            return i + static_cast<std::size_t>(__builtin_ctz(~mask));
    }
    return i + digitRunSse2(in + i, n - i);
}

__attribute__((target("avx2"))) __m256i pairsOf32(const char* in) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i letters = _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8('9')),
                                             _mm256_set1_epi8('a' - '0' - 10));
    const __m256i v = _mm256_sub_epi8(_mm256_sub_epi8(c, _mm256_set1_epi8('0')), letters);
    return _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(v, _mm256_set1_epi16(0x00ff)), 4),
                           _mm256_srli_epi16(v, 8));
}

// Each step decodes 64 characters into 32 bytes. The pack leaves quarters holding bytes 0-7,
// 16-23, 8-15 and 24-31; selector 0xd8 takes quarters 0, 2, 1 and 3.
__attribute__((target("avx2"))) void decodeAvx2(const char* in, std::size_t pairs,
                                                unsigned char* out) {
    std::size_t i = 0;
    for (; i + 32 <= pairs; i += 32) {
        // Packing works within each half; the quarters are put back in order.
        const __m256i packed =
            _mm256_packus_epi16(pairsOf32(in + 2 * i), pairsOf32(in + 2 * i + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(packed, 0xd8));
    }
    decodeSse2(in + 2 * i, pairs - i, out + i);
}

// __builtin_cpu_init must run before __builtin_cpu_supports, because this runs during static
// initialization. SSE2 is the fallback.
Kernel detect() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? Kernel::Avx2 : Kernel::Sse2;
}

#else

Kernel detect() {
    return Kernel::Portable;
}

#endif

// Set once during static initialization; every later call reads this value.
const Kernel kFastest = detect();

}  // namespace

Kernel fastestKernel() {
    return kFastest;
}

// Portable always runs; Sse2 runs exactly when an x86 kernel was detected; Avx2 runs only when it
// was detected. The final return is reached only for a value outside the enumeration.
bool runs(Kernel kernel) {
    switch (kernel) {
        case Kernel::Portable:
            return true;
        case Kernel::Sse2:
            return kFastest != Kernel::Portable;
        case Kernel::Avx2:
            return kFastest == Kernel::Avx2;
    }
    return false;
}

// In builds without the x86 kernels, requests for Sse2 or Avx2 fall through to the portable loop;
// the cast to void keeps those builds free of an unused-parameter warning.
std::size_t countHigh(const unsigned char* in, std::size_t n, Kernel kernel) {
#if ORVEN_HEX_X86
    if (kernel == Kernel::Avx2)
        return countHighAvx2(in, n);
    if (kernel == Kernel::Sse2)
        return countHighSse2(in, n);
#endif
    (void)kernel;
    return countHighPortable(in, n);
}

// The output buffer must hold 2 * n characters plus lineStartSize for each of the ceil(n / 32)
// pieces.
char* encodeLines(const unsigned char* in, std::size_t n, const char* lineStart,
                  std::size_t lineStartSize, char* out, Kernel kernel) {
#if ORVEN_HEX_X86
    if (kernel == Kernel::Avx2)
        return encodeLinesAvx2(in, n, lineStart, lineStartSize, out);
    if (kernel == Kernel::Sse2)
        return encodeLinesSse2(in, n, lineStart, lineStartSize, out);
#endif
    (void)kernel;
    // Gives the same layout as the vector loops: each line gets min(n - at, 32) bytes.
    for (std::size_t at = 0; at < n; at += kPiece) {
        out = putLineStart(lineStart, lineStartSize, out);
        out = encodePortable(in + at, n - at < kPiece ? n - at : kPiece, out);
    }
    return out;
}

std::size_t digitRun(const char* in, std::size_t n, Kernel kernel) {
#if ORVEN_HEX_X86
    if (kernel == Kernel::Avx2)
        return digitRunAvx2(in, n);
    if (kernel == Kernel::Sse2)
        return digitRunSse2(in, n);
#endif
    (void)kernel;
    return digitRunPortable(in, n);
}

// Reads 2 * pairs characters, which should be checked first, for example with digitRun; other
// characters decode to meaningless bytes.
void decodePairs(const char* in, std::size_t pairs, unsigned char* out, Kernel kernel) {
#if ORVEN_HEX_X86
    if (kernel == Kernel::Avx2)
        return decodeAvx2(in, pairs, out);
    if (kernel == Kernel::Sse2)
        return decodeSse2(in, pairs, out);
#endif
    (void)kernel;
    decodePortable(in, pairs, out);
}

}  // namespace orven::model::persistence::hex
