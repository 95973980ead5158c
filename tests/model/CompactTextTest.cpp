/*
 * Tests the compact text block format, where the writer puts a byte count in a "CompactStr(n)"
 * header, two hex digits per byte on tab-indented lines and an end line, each line preceded by a
 * newline. The reader turns a block back into text. The cases pin the exact written form and the
 * reader's lenient handling of broken blocks. They also pin the header and end line checks, and
 * the DecompactText export with its output size. Last, decoding runs of digit lines in place
 * through CompactDecoder must give what feeding single lines gives.
 */
#include <gtest/gtest.h>

#include <random>

#include "model/persistence/CompactText.h"
#include "orven.h"

using orven::model::persistence::decodeCompactText;
using orven::model::persistence::writeCompactText;

TEST(CompactText, WrittenBlocks) {
    struct Case {
        std::string text;
        int level;
        std::string block;
    };
    // The level is the number of tabs before the header and end lines; digit lines get one tab
    // more. Bytes above 0x7f are written as a star, "ff" and their two digits: 0xe9 becomes
    // "*ffe9", while 0x7f stays "7f".
    const Case cases[] = {
        {"", 1, "\n\tCompactStr(0)\n\tEndCompactStr"},
        {"", 0, "\nCompactStr(0)\nEndCompactStr"},
        {"abc", 0, "\nCompactStr(3)\n\t616263\nEndCompactStr"},
        {"n = 0;", 0, "\nCompactStr(6)\n\t6e203d20303b\nEndCompactStr"},
        {"Counts pulses", 1, "\n\tCompactStr(13)\n\t\t436f756e74732070756c736573\n\tEndCompactStr"},
        {"\xe9", 2, "\n\t\tCompactStr(1)\n\t\t\t*ffe9\n\t\tEndCompactStr"},
        {std::string("\0\x7f\x80\xff", 4), 0, "\nCompactStr(4)\n\t007f*ff80*ffff\nEndCompactStr"},
        {"line\nend", 0, "\nCompactStr(8)\n\t6c696e650a656e64\nEndCompactStr"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeCompactText(c.text, c.level), c.block) << c.text;
        // The writer starts every block with a newline, so substr(1) hands the reader a block that
        // begins at its header.
        EXPECT_EQ(decodeCompactText(c.block.substr(1)), c.text) << c.text;
    }
    std::string crlf;
    // The same block as level 1 in the cases above, but with "\r\n" before each line instead of
    // "\n".
    orven::model::persistence::appendCompactText(crlf, "abc", 1);
    EXPECT_EQ(crlf, "\r\n\tCompactStr(3)\r\n\t\t616263\r\n\tEndCompactStr");
}

TEST(CompactText, ChunksOf32Bytes) {
    std::string text(33, 'x');
    std::string block = writeCompactText(text, 0);
    // Two chunk lines of 64 and 2 digits.
    std::string chunk;
    for (int i = 0; i < 32; ++i)
        chunk += "78";
    // 33 bytes give a full line of 32 bytes (64 digits) and a second line with the last byte (2
    // digits).
    EXPECT_EQ(block, "\nCompactStr(33)\n\t" + chunk + "\n\t78\nEndCompactStr");
    EXPECT_EQ(decodeCompactText(block.substr(1)), text);
}

TEST(CompactText, DecodingRules) {
    struct Case {
        const char* what;
        std::string block;
        std::string text;
    };
    // A broken header, too few bytes, a cut star or an end line before enough bytes gives an empty
    // text. A digit pair that is no number gives a space instead. Lines are decoded whole, and
    // reading stops once the announced count is reached, so "6465" is never read after "616263"
    // gave 3 of 2 bytes. Without a tab, "616" loses its first '6' and "16" gives 0x16.
    const Case cases[] = {
        {"upper-case digits", "CompactStr(3)\n\t4A4b4C\nEndCompactStr", "JKL"},
        {"a pair that is no number gives a space", "CompactStr(3)\n\t61zz63\nEndCompactStr", "a c"},
        {"one bad digit in a pair", "CompactStr(2)\n\t6g61\nEndCompactStr", " a"},
        {"the last two digits after a star", "CompactStr(2)\n\t*0041*ffe9\nEndCompactStr", "A\xe9"},
        {"a star cut short", "CompactStr(2)\n\t61*ff6\nEndCompactStr", ""},
        {"a star at the line end", "CompactStr(2)\n\t61*\nEndCompactStr", ""},
        {"fewer bytes than announced", "CompactStr(4)\n\t616263\nEndCompactStr", ""},
        {"more bytes than announced: whole lines", "CompactStr(2)\n\t616263\n\t6465\nEndCompactStr",
         "abc"},
        {"no length", "CompactStr\n\t616263\nEndCompactStr", ""},
        {"no closing parenthesis", "CompactStr(3\n\t616263\nEndCompactStr", ""},
        {"a length that is no number", "CompactStr(x)\n\t616263\nEndCompactStr", ""},
        {"extra tabs on every line", "CompactStr(4)\n\t\t\t6162\n\t\t\t\t6364\nEndCompactStr",
         "abcd"},
        {"no tab: the first character is passed over", "CompactStr(1)\n616\nEndCompactStr", "\x16"},
        {"an odd last digit pairs with the line end", "CompactStr(2)\n\t616\nEndCompactStr", "a "},
        {"no end line", "CompactStr(3)\n\t616263", "abc"},
        {"the end line before the bytes", "CompactStr(3)\n\t6162\nEndCompactStr\n\t63", ""},
        {"a huge length", "CompactStr(99999999999999999999)\n\t61\nEndCompactStr", ""},
        {"empty input", "", ""},
        {"only a header", "CompactStr(0)", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeCompactText(c.block), c.text) << c.what;
    }
}

TEST(CompactText, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    std::mt19937 rng(7);
    std::string random;
    for (int i = 0; i < 5000; ++i)
        random.push_back(static_cast<char>(rng() & 0xff));
    for (const std::string& t : {all, random}) {
        for (int level = 0; level < 4; ++level) {
            // Every byte value, and a long random text, must come back unchanged at each indent
            // level.
            EXPECT_EQ(decodeCompactText(writeCompactText(t, level).substr(1)), t);
        }
    }
}

TEST(CompactText, HeaderAndEndLines) {
    using orven::model::persistence::isCompactEndLine;
    using orven::model::persistence::isCompactHeaderLine;
    // Characters before the first "C" are passed over, so "ACompactStr(3)" counts. "Code:
    // CompactStr(1)" fails because its first "C" begins "Code", and "CompactStr" fails without its
    // parenthesis.
    EXPECT_TRUE(isCompactHeaderLine("\t\tCompactStr(3)"));
    EXPECT_TRUE(isCompactHeaderLine("xCompactStr("));
    EXPECT_FALSE(isCompactHeaderLine("Compact Str(3)"));
    EXPECT_TRUE(isCompactHeaderLine("ACompactStr(3)"));
    EXPECT_FALSE(isCompactHeaderLine("CompactStr"));
    EXPECT_FALSE(isCompactHeaderLine("Code: CompactStr(1)"));  // the first "C" counts
    // Tabs before the marker and text after it do not stop a line counting as the end line.
    EXPECT_TRUE(isCompactEndLine("\tEndCompactStr"));
    EXPECT_TRUE(isCompactEndLine("EndCompactStr and more"));
    EXPECT_FALSE(isCompactEndLine("EndCompactSt"));
    EXPECT_FALSE(isCompactEndLine("4E6572"));
}

TEST(CompactText, DecompactTextExport) {
    char buf[16];
    // Each call shown returns 1, even on garbage or null input; those leave an empty string. A
    // size of 3 keeps two characters and the terminator.
    EXPECT_EQ(DecompactText("CompactStr(3)\r\n\t616263\r\nEndCompactStr", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(DecompactText("garbage", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(DecompactText(nullptr, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(DecompactText("CompactStr(3)\n\t616263\nEndCompactStr", buf, 3), 1);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(DecompactText("CompactStr(3)\n\t616263\nEndCompactStr", nullptr, 3), 1);
    // Carriage returns in the decoded text are skipped on the way out.
    EXPECT_EQ(DecompactText("CompactStr(3)\n\t610d62\nEndCompactStr", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "ab");
}

// Lines of digits decoded where they lie give what decoding line by line
// gives: the first line's first character passed over, odd counts, carriage
// returns, and every line that is not made of tabs and lowercase digits
// (uppercase digits, "*", an end line) left to the line-by-line decoding.
TEST(CompactText, DigitLinesDecodeAsSingleLines) {
    using orven::model::persistence::CompactDecoder;
    using orven::model::persistence::isCompactEndLine;
    std::mt19937 rng(5);
    const char* const kPieces[] = {"\t", "\t\t",  "0a", "ff", "7", "e9",
                                   "E",  "*ff41", "x",  "AB", ""};
    // Each case is a random header count and up to five lines of random pieces, ended by "\n" or
    // "\r\n", with an end line now and then.
    for (int k = 0; k < 3000; ++k) {
        std::string header = "CompactStr(" + std::to_string(rng() % 80) + ")";
        std::string body;
        const int lines = static_cast<int>(rng() % 6);
        for (int l = 0; l < lines; ++l) {
            for (int p = static_cast<int>(rng() % 6); p > 0; --p)
                body += kPieces[rng() % 11];
            body += rng() % 3 == 0 ? "\n" : "\r\n";
        }
        body += rng() % 4 == 0 ? "EndCompactStr\r\n" : "";

        // Line by line.
        CompactDecoder single;
        single.begin(header);
        std::size_t at = 0;
        while (at < body.size()) {
            std::size_t end = body.find('\n', at);
            if (end == std::string::npos)
                end = body.size();
            std::string_view line(body.data() + at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            at = end + 1;
            if (isCompactEndLine(line))
                break;
            single.addLine(line);
        }
        // Digit lines where they lie, the others line by line.
        CompactDecoder fast;
        fast.begin(header);
        at = 0;
        while (at < body.size()) {
            // addDigitLines returns how much of the text it used; 0 means the next line is not
            // only tabs and lowercase digits, and that line then goes through addLine like the
            // single-line decoder.
            std::size_t used = fast.addDigitLines(std::string_view(body).substr(at));
            if (used > 0) {
                at += used;
                continue;
            }
            std::size_t end = body.find('\n', at);
            if (end == std::string::npos)
                end = body.size();
            std::string_view line(body.data() + at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            at = end + 1;
            if (isCompactEndLine(line))
                break;
            fast.addLine(line);
        }
        // Both decoders must end with the same text, whether valid or empty.
        ASSERT_EQ(fast.finish(), single.finish()) << header << "\n" << body;
    }
}
