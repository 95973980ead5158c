// Hexadecimal digits of many bytes at a time, for the compact texts of
// module files. Each operation has a portable kernel and, on x86-64, an
// SSE2 kernel (always there) and an AVX2 kernel (used when the processor
// has it); all kernels give the same bytes.
#pragma once

#include <cstddef>

namespace orven::model::persistence::hex {

enum class Kernel { Portable, Sse2, Avx2 };

// The fastest kernel this processor runs (chosen once).
Kernel fastestKernel();
// Whether this processor runs the kernel.
bool runs(Kernel kernel);

// How many of the n bytes are 128 or above.
std::size_t countHigh(const unsigned char* in, std::size_t n, Kernel kernel = fastestKernel());

// The lines of a text without bytes above 127: for each piece of 32 bytes
// (the last one shorter) the line start (a line end and tabs, at most 32
// characters), then two lowercase digits per byte. Returns the end of what
// was written: n * 2 + pieces * lineStart.size() characters.
char* encodeLines(const unsigned char* in, std::size_t n, const char* lineStart,
                  std::size_t lineStartSize, char* out, Kernel kernel = fastestKernel());

// How many characters at the start of in (at most n) are lowercase digits
// (0-9, a-f).
std::size_t digitRun(const char* in, std::size_t n, Kernel kernel = fastestKernel());

// The bytes of pairs of lowercase digits: pairs bytes from 2 * pairs digits.
void decodePairs(const char* in, std::size_t pairs, unsigned char* out,
                 Kernel kernel = fastestKernel());

}  // namespace orven::model::persistence::hex
