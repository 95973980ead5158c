/*
 * Reads either a file, through a 64 KiB buffer, or a text in memory, as lines or as pieces up to a
 * given character. A position moves through the current data. For a file, refill replaces the
 * buffer with the next read and adds the bytes already used to base_. A text in memory is one
 * block that refill never extends. A line or piece longer than kMaxLineBytes sets tooLong_ and
 * jumps to the end of the data; refill then refuses, so every later read finds the end.
 */
#include "model/persistence/TextReader.h"

#include <algorithm>
#include <cstring>

namespace orven::model::persistence {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

TextReader::TextReader(platform::File file)
    : file_(std::move(file)), fromFile_(true), buffer_(kBufferSize) {
    data_ = buffer_.data();
}

TextReader::TextReader(std::string_view text) : data_(text.data()), size_(text.size()) {}

// Setting pos_ to size_ marks the current data as used, so the next read must refill, and refill
// refuses.
bool TextReader::stopTooLong() {
    tooLong_ = true;
    pos_ = size_;
    return false;
}

// base_ grows by the size of the data just used, so base_ plus pos_ stays the offset in the file.
// A read of no bytes means end or error. An error sets failed_, and later calls return at once.
bool TextReader::refill() {
    if (tooLong_ || !fromFile_ || !file_ || failed_)
        return false;
    base_ += size_;
    pos_ = 0;
    size_ = file_.readSome(buffer_.data(), buffer_.size());
    if (size_ == 0) {
        if (file_.error())
            failed_ = true;
        return false;
    }
    return true;
}

bool TextReader::getLine(std::string& line) {
    std::string_view view;
    const bool got = getLine(view);
    line.assign(view);
    return got;
}

bool TextReader::getLine(std::string_view& line) {
    // A line that ends inside the buffer is shown where it lies.
    if (pos_ < size_) {
        const char* start = data_ + pos_;
        // The search is bounded to a full line plus CR and LF. Without a line feed inside that
        // window, the slower path below takes over and stops on a line that is too long.
        const std::size_t n = std::min(size_ - pos_, kMaxLineBytes + 2);
        if (const void* nl = std::memchr(start, '\n', n)) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
            // The line feed is consumed, and a carriage return before it is dropped from the line.
            pos_ += length + 1;
            if (length > 0 && start[length - 1] == '\r')
                --length;
            if (length > kMaxLineBytes)
                return stopTooLong();
            line = std::string_view(start, length);
            return true;
        }
    }
    // Otherwise it is gathered from one read after the other.
    std::string& gathered = longLine_;
    gathered.clear();
    bool any = false;
    // Pieces are appended until a line feed turns up, refilling as each buffer is used up. The
    // limit allows one extra byte for a carriage return dropped later.
    for (;;) {
        if (pos_ == size_ && !refill())
            break;
        any = true;
        const char* start = data_ + pos_;
        const void* nl = std::memchr(start, '\n', size_ - pos_);
        std::size_t n = nl != nullptr
                            ? static_cast<std::size_t>(static_cast<const char*>(nl) - start)
                            : size_ - pos_;
        if (gathered.size() + n > kMaxLineBytes + 1)  // a carriage return may end it
            return stopTooLong();
        gathered.append(start, n);
        if (nl != nullptr) {
            pos_ += n + 1;
            if (!gathered.empty() && gathered.back() == '\r')
                gathered.pop_back();
            if (gathered.size() > kMaxLineBytes)
                return stopTooLong();
            // The view points into longLine_, so it lasts only until the next read.
            line = gathered;
            return true;
        }
        pos_ = size_;
    }
    // At the end of the input, a last line without a line feed is still returned. False only when
    // no bytes were left at all.
    if (!gathered.empty() && gathered.back() == '\r')
        gathered.pop_back();
    line = gathered;
    return any;
}

// Moves past the next c, across refills. At the end of the input the position stays at the end and
// the result is false.
bool TextReader::skipPast(char c) {
    for (;;) {
        if (pos_ == size_ && !refill())
            return false;
        const char* start = data_ + pos_;
        const void* hit = std::memchr(start, c, size_ - pos_);
        if (hit != nullptr) {
            pos_ += static_cast<const char*>(hit) - start + 1;
            return true;
        }
        pos_ = size_;
    }
}

// Collects the text before c into out and consumes c without keeping it. Returns false at the end
// of the input, or when the piece grows beyond kMaxLineBytes.
bool TextReader::readUntil(char c, std::string& out) {
    out.clear();
    for (;;) {
        if (pos_ == size_ && !refill())
            return false;
        const char* start = data_ + pos_;
        const void* hit = std::memchr(start, c, size_ - pos_);
        std::size_t n = hit != nullptr
                            ? static_cast<std::size_t>(static_cast<const char*>(hit) - start)
                            : size_ - pos_;
        if (out.size() + n > kMaxLineBytes)
            return stopTooLong();
        out.append(start, n);
        if (hit != nullptr) {
            pos_ += n + 1;
            return true;
        }
        pos_ = size_;
    }
}

// Like readUntil, but c is kept at the end of out.
bool TextReader::readThrough(char c, std::string& out) {
    if (!readUntil(c, out))
        return false;
    out.push_back(c);
    return true;
}

void TextReader::skipLine() {
    skipPast('\n');
}

// Removes only leading blanks and tabs.
std::string_view trimLeading(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return line.substr(i);
}

}  // namespace orven::model::persistence
