#include "api/Boundary.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace orven::api {

std::mutex EngineLock::mutex_;
__thread int EngineLock::depth_ = 0;

namespace {

// Copies the bytes of text other than carriage returns to out, at most
// limit of them, run by run; returns how many were copied.
std::size_t copyWithoutCarriageReturns(std::string_view text, char* out, std::size_t limit) {
    std::size_t w = 0;
    std::size_t r = 0;
    while (r < text.size() && w < limit) {
        const void* cr = std::memchr(text.data() + r, '\r', text.size() - r);
        const std::size_t end =
            cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data())
                          : text.size();
        const std::size_t n = std::min(end - r, limit - w);
        std::memcpy(out + w, text.data() + r, n);
        w += n;
        r = end + 1;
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
    std::size_t w = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Size 0 means no limit.
        const std::size_t room =
            size == 0 ? pieces[k].size() : static_cast<std::size_t>(size) - 1 - w;
        w += copyWithoutCarriageReturns(pieces[k], buffer + w, room);
    }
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
