/*
 * Keeps the text as a row of pieces in which every piece before the one being filled is full, so a
 * position is found by adding capacities. Appending fills the current piece and then moves on,
 * reusing a piece kept from an earlier text before allocating a new one. Truncating only moves the
 * fill point, so the pieces past it stay allocated until releaseUnused.
 */
#include "macroscript/TextBuilder.h"

#include <algorithm>

namespace orven::macroscript {

namespace {
// A new piece holds about as much as the text so far, within these bounds:
// the memory held stays below twice the text (for texts beyond the first
// piece), and the pieces stay few.
constexpr std::size_t kFirstPiece = std::size_t{16} << 10;
constexpr std::size_t kLargestPiece = std::size_t{8} << 20;
}  // namespace

void TextBuilder::enter(std::size_t k, std::size_t before) {
    current_ = k;
    before_ = before;
    begin_ = at_ = pieces_[k].data.get();
    end_ = begin_ + pieces_[k].capacity;
}

void TextBuilder::appendInNewPieces(std::string_view text) {
    while (!text.empty()) {
        const std::size_t room = static_cast<std::size_t>(end_ - at_);
        const std::size_t n = std::min(room, text.size());
        if (n > 0) {
            std::memcpy(at_, text.data(), n);
            at_ += n;
            text.remove_prefix(n);
            if (text.empty())
                break;
        }
        // Every piece before the one being filled is full.
        const std::size_t before = size();
        // With no piece entered yet (begin_ null, pieces_ empty), the first piece is piece 0;
        // otherwise it is the next one, which may already exist from an earlier text.
        const std::size_t next = begin_ == nullptr ? 0 : current_ + 1;
        if (next == pieces_.size()) {
            Piece piece;
            // A new piece is as large as the bytes before it, within the bounds. The first and
            // second pieces are 16 KiB, then 32 KiB, 64 KiB and so on, doubling the total until
            // pieces reach 8 MiB.
            piece.capacity = std::clamp(before, kFirstPiece, kLargestPiece);
            piece.data.reset(new char[piece.capacity]);
            held_ += piece.capacity;
            pieces_.push_back(std::move(piece));
        }
        enter(next, before);
    }
}

void TextBuilder::truncate(std::size_t size) {
    if (pieces_.empty())
        return;
    // A size within the current piece only moves the fill point, and never past what was written,
    // so any size at or beyond size() leaves the text as it is.
    if (size >= before_ && begin_ != nullptr) {
        at_ = begin_ + std::min(size - before_, static_cast<std::size_t>(at_ - begin_));
        return;
    }
    std::size_t before = 0;
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
        // Earlier pieces are full, so the first piece whose end reaches size holds it; a size at a
        // piece's very end enters that piece full rather than the next one.
        if (size <= before + pieces_[k].capacity) {
            enter(k, before);
            at_ = begin_ + (size - before);
            return;
        }
        before += pieces_[k].capacity;
    }
}

void TextBuilder::releaseUnused() {
    const std::size_t keep = begin_ == nullptr ? 0 : current_ + 1;
    for (std::size_t k = keep; k < pieces_.size(); ++k)
        held_ -= pieces_[k].capacity;
    pieces_.resize(keep);
    if (keep == 1 && size() == 0) {
        // Not even the first piece is in use.
        held_ = 0;
        pieces_.clear();
        current_ = before_ = 0;
        begin_ = at_ = end_ = nullptr;
    }
}

std::vector<std::string_view> TextBuilder::pieces() const {
    std::vector<std::string_view> out;
    if (begin_ == nullptr)
        return out;
    out.reserve(current_ + 1);
    for (std::size_t k = 0; k < current_; ++k)
        out.emplace_back(pieces_[k].data.get(), pieces_[k].capacity);
    out.emplace_back(begin_, static_cast<std::size_t>(at_ - begin_));
    return out;
}

std::string TextBuilder::str() const {
    std::string out;
    copyTo(out);
    return out;
}

void TextBuilder::copyTo(std::string& out) const {
    out.clear();
    out.reserve(size());
    for (std::string_view piece : pieces())
        out.append(piece);
}

}  // namespace orven::macroscript
