// The character stream from which module files (and the files that embed
// modules) are read: lines with either line end, single characters, and
// skips up to a delimiter that stop at the end of the input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace orven::model::persistence {

class TextReader {
  public:
    static constexpr int kEnd = -1;
    // The longest line (and the longest text up to a delimiter) that is
    // read: a longer one ends the input, so that no single line of a file
    // can take more memory than this.
    static constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

    // Reads an open file from its current position (the reader owns it).
    explicit TextReader(platform::File file);
    // Reads a text held in memory (not copied; it must outlive the reader).
    explicit TextReader(std::string_view text);
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The next line without its line end (a carriage return before the line
    // feed is dropped); false at the end of the input.
    bool getLine(std::string& line);
    // The same as a view, into the read buffer where the line lies whole in
    // it; valid until the next read.
    bool getLine(std::string_view& line);
    // What is read but not yet consumed (read first when nothing is), at
    // most kMaxLineBytes; empty at the end of the input. Valid until the
    // next read.
    std::string_view buffered() {
        if (pos_ == size_ && !refill())
            return {};
        const std::size_t n = size_ - pos_ < kMaxLineBytes ? size_ - pos_ : kMaxLineBytes;
        return std::string_view(data_ + pos_, n);
    }
    // Consumes n characters of what buffered() showed.
    void consume(std::size_t n) { pos_ += n; }
    // The next character, or kEnd.
    int get() {
        if (pos_ == size_ && !refill())
            return kEnd;
        return static_cast<unsigned char>(data_[pos_++]);
    }
    int peek() {
        if (pos_ == size_ && !refill())
            return kEnd;
        return static_cast<unsigned char>(data_[pos_]);
    }
    // Moves past the next occurrence of c; false when the input ends first.
    bool skipPast(char c);
    // Collects the characters up to the next c (not included) and moves past
    // c; false when the input ends first.
    bool readUntil(char c, std::string& out);
    // Collects up to and including the next c.
    bool readThrough(char c, std::string& out);
    // Skips the rest of the current line, its line end included.
    void skipLine();
    // Bytes consumed from the start of the input.
    std::uint64_t offset() const { return base_ + pos_; }
    bool atEnd() { return peek() == kEnd; }
    // False when reading the file failed (as opposed to reaching its end).
    bool failed() const { return failed_; }
    // Whether reading stopped at a line longer than kMaxLineBytes.
    bool lineTooLong() const { return tooLong_; }

  private:
    bool refill();
    // Notes an over-long line: the input ends there.
    bool stopTooLong();

    platform::File file_;
    bool fromFile_ = false;
    bool failed_ = false;
    bool tooLong_ = false;
    std::vector<char> buffer_;
    std::string longLine_;  // a line that lies in more than one read
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::uint64_t base_ = 0;
};

// A line without its leading tabs and spaces.
std::string_view trimLeading(std::string_view line);

}  // namespace orven::model::persistence
