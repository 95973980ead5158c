#include "api/Boundary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orven::api {

std::mutex EngineLock::mutex_;
__thread int EngineLock::depth_ = 0;

namespace {

// A text at least this large is written to the caller's buffer past the
// caches: it is larger than the processor's own caches, so the caller would
// find little of it there, and each line the copy would otherwise read
// before writing it is a second pass over memory.
constexpr std::size_t kStreamedText = std::size_t{4} << 20;

// memcpy, with the stores past the caches.
void streamCopy(char* out, const char* in, std::size_t n) {
#if defined(__SSE2__)
    const std::size_t head =
        std::min(n, static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(out) & 15));
    std::memcpy(out, in, head);
    out += head;
    in += head;
    n -= head;
    for (; n >= 64; n -= 64, in += 64, out += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 48), d);
    }
#endif
    std::memcpy(out, in, n);
}

// Copies the bytes of text other than carriage returns to out, at most
// limit of them, run by run; returns how many were copied. A long run is
// searched and copied a block at a time, so that the copy reads what the
// search has just brought into the cache.
std::size_t copyWithoutCarriageReturns(std::string_view text, char* out, std::size_t limit,
                                       bool streamed = false) {
    constexpr std::size_t kBlock = std::size_t{64} << 10;
    std::size_t w = 0;
    std::size_t r = 0;
    while (r < text.size() && w < limit) {
        const std::size_t window = std::min(text.size() - r, kBlock);
        const void* cr = std::memchr(text.data() + r, '\r', window);
        const std::size_t end =
            cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data())
                          : r + window;
        const std::size_t n = std::min(end - r, limit - w);
        if (streamed) {
            streamCopy(out + w, text.data() + r, n);
        } else {
            std::memcpy(out + w, text.data() + r, n);
        }
        w += n;
        r = cr != nullptr ? end + 1 : end;
    }
    return w;
}

}  // namespace

std::string textIn(const char* text) {
    std::string s;
    if (text == nullptr)
        return s;
    const std::size_t n = std::strlen(text);
    s.resize(n);
    s.resize(copyWithoutCarriageReturns(std::string_view(text, n), s.data(), n));
    return s;
}

namespace {

int copyOut(const std::string_view* pieces, std::size_t count, char* buffer, int size) {
    if (buffer == nullptr || size < 0)
        return 0;
    std::size_t total = 0;
    for (std::size_t k = 0; k < count; ++k)
        total += pieces[k].size();
    const bool streamed = total >= kStreamedText;
    std::size_t w = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Size 0 means no limit.
        const std::size_t room =
            size == 0 ? pieces[k].size() : static_cast<std::size_t>(size) - 1 - w;
        w += copyWithoutCarriageReturns(pieces[k], buffer + w, room, streamed);
    }
#if defined(__SSE2__)
    if (streamed)
        _mm_sfence();  // the streamed stores are seen before the call returns
#endif
    buffer[w] = '\0';
    return static_cast<int>(w);
}

}  // namespace

int textOut(std::string_view text, char* buffer, int size) {
    return copyOut(&text, 1, buffer, size);
}

int textOut(const std::vector<std::string_view>& pieces, char* buffer, int size) {
    return copyOut(pieces.data(), pieces.size(), buffer, size);
}

void clearOut(char* buffer, int size) {
    if (buffer != nullptr && size >= 0)
        buffer[0] = '\0';
}

}  // namespace orven::api
