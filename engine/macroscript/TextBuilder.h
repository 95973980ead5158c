// The text an expansion builds, in pieces of memory filled one after the
// other: a growing text is never copied to grow (so it never needs twice
// its size), and the pieces are kept for the next text built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orven::macroscript {

class TextBuilder {
  public:
    TextBuilder() = default;
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    std::size_t size() const { return before_ + static_cast<std::size_t>(at_ - begin_); }
    bool empty() const { return size() == 0; }

    void append(std::string_view text) {
        if (text.size() <= static_cast<std::size_t>(end_ - at_)) {
            copy(at_, text.data(), text.size());
            at_ += text.size();
        } else {
            appendInNewPieces(text);
        }
    }

    // Back to an earlier size (what was built after it goes).
    void truncate(std::size_t size);
    // Empty again; the memory stays for the next text.
    void clear() { truncate(0); }
    // Frees the memory that the text does not use.
    void releaseUnused();
    // The memory held.
    std::size_t capacity() const { return held_; }

    // The text's pieces in order (views valid until it changes).
    std::vector<std::string_view> pieces() const;
    // The whole text in one string.
    std::string str() const;
    // The whole text into out, in place of what it held.
    void copyTo(std::string& out) const;

  private:
    // Most pieces of an expansion are a few bytes long: those are copied
    // here without a call.
    static void copy(char* to, const char* from, std::size_t n) {
        if (n >= 8 && n <= 16) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + n - 8, 8);
            std::memcpy(to, &a, 8);
            std::memcpy(to + n - 8, &b, 8);
        } else if (n >= 4 && n < 8) {
            std::uint32_t a;
            std::uint32_t b;
            std::memcpy(&a, from, 4);
            std::memcpy(&b, from + n - 4, 4);
            std::memcpy(to, &a, 4);
            std::memcpy(to + n - 4, &b, 4);
        } else if (n < 4) {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        } else {
            std::memcpy(to, from, n);
        }
    }

    struct Piece {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
    };
    void appendInNewPieces(std::string_view text);
    // Makes piece k the one being filled, from its start.
    void enter(std::size_t k, std::size_t before);

    std::vector<Piece> pieces_;
    std::size_t current_ = 0;  // the piece being filled, when there is one
    std::size_t before_ = 0;   // bytes in the pieces before it
    std::size_t held_ = 0;
    char* begin_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace orven::macroscript
