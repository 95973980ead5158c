/*
 * Tests the text rules at the exported interface: textIn drops every carriage return and turns
 * null into the empty text, and textOut copies a text without its carriage returns into a caller
 * buffer of size bytes, the zero byte included, where size 0 means no limit, returning the count
 * copied. textOut is checked on fixed cases and against a byte-by-byte reference on random texts,
 * whole and in pieces, and guarded is checked for turning any exception into a failure value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "api/Boundary.h"

using orven::api::textIn;
using orven::api::textOut;

TEST(Boundary, IncomingTextsLoseTheirCarriageReturns) {
    EXPECT_EQ(textIn(nullptr), "");
    // Lone carriage returns and those before '\n' alike are dropped.
    EXPECT_EQ(textIn("a\r\nb\rc\r"), "a\nbc");
    EXPECT_EQ(textIn(""), "");
}

TEST(Boundary, CopyRule) {
    struct Case {
        const char* text;
        int size;
        const char* expected;
    };
    // Size counts the zero byte: "abcdef" fits whole in 7 but is cut to "abcde" in 6.
    const Case cases[] = {
        {"abc\r\ndef", 5, "abc\n"},     // carriage return skipped, cut to size - 1
        {"abc", 1, ""},                 // size 1 gives the empty text
        {"", 8, ""},                    // empty text: a single zero byte
        {"abc\r\ndef", 0, "abc\ndef"},  // size 0: no limit
        {"abcdef", 7, "abcdef"},
        {"abcdef", 6, "abcde"},
    };
    for (const Case& c : cases) {
        char buf[32];
        // The 'X' fill shows whether textOut wrote a zero byte of its own.
        std::memset(buf, 'X', sizeof buf);
        textOut(c.text, buf, c.size);
        EXPECT_STREQ(buf, c.expected) << c.text << " size " << c.size;
    }
}

// The copies run from one carriage return to the next: the same bytes as a
// byte-by-byte copy, for texts whole or in pieces, at every size.
TEST(Boundary, CopiesMatchTheByteByByteRule) {
    auto reference = [](const std::string& text, int size) {
        std::string out;
        const std::size_t limit = size == 0 ? text.size() : static_cast<std::size_t>(size) - 1;
        for (char c : text) {
            // The limit counts kept bytes, so carriage returns never use up room: "a\r\rb" with
            // size 2 gives "a".
            if (out.size() == limit)
                break;
            if (c != '\r')
                out.push_back(c);
        }
        return out;
    };
    std::mt19937 rng(3);
    for (int k = 0; k < 2000; ++k) {
        std::string text;
        for (int n = static_cast<int>(rng() % 80); n > 0; --n)
            text.push_back("ab\r\n\r\rxyz"[rng() % 9]);
        // Sizes up to 89 against texts up to 79 bytes give cut and uncut copies, and 0 and 1 too.
        const int size = static_cast<int>(rng() % 90);
        std::vector<std::string_view> pieces;
        for (std::size_t at = 0; at < text.size();) {
            // Pieces run from 0 to 8 bytes, empty ones included.
            const std::size_t n = std::min<std::size_t>(text.size() - at, rng() % 9);
            pieces.push_back(std::string_view(text).substr(at, n));
            at += n;
        }
        const std::string expected = reference(text, size);
        char whole[128];
        char pieced[128];
        std::memset(whole, 'X', sizeof whole);
        std::memset(pieced, 'X', sizeof pieced);
        ASSERT_EQ(textOut(text, whole, size), static_cast<int>(expected.size()));
        ASSERT_EQ(textOut(pieces, pieced, size), static_cast<int>(expected.size()));
        EXPECT_EQ(std::string(whole), expected);
        EXPECT_EQ(std::string(pieced), expected);
        EXPECT_EQ(textIn(text.c_str()), reference(text, 0));
    }
}

TEST(Boundary, NullBufferAndNegativeSizeWriteNothing) {
    EXPECT_EQ(textOut("abc", nullptr, 10), 0);
    char buf[4] = {'X', 'X', 'X', 'X'};
    textOut("abc", buf, -5);
    // A negative size leaves the buffer as it was.
    EXPECT_EQ(buf[0], 'X');
}

TEST(Boundary, GuardTurnsExceptionsIntoFailure) {
    // Any exception, even a thrown int, gives the fallback, 0 when none is passed; without one the
    // callable's own result comes back.
    EXPECT_EQ(orven::api::guarded([]() -> int { throw 42; }), 0);
    EXPECT_EQ(orven::api::guarded([]() -> int { throw std::bad_alloc(); }, -1), -1);
    EXPECT_EQ(orven::api::guarded([] { return 7; }), 7);
}
