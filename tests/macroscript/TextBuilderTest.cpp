// The pieces an expansion builds its text in: appends of every size, across
// pieces, taking back what was built after a point, and keeping the memory
// for the next text without holding much more than the text needs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "macroscript/TextBuilder.h"

using orven::macroscript::TextBuilder;

TEST(TextBuilder, BuildsWhatIsAppended) {
    std::mt19937 rng(11);
    TextBuilder built;
    for (int round = 0; round < 4; ++round) {
        built.clear();
        std::string expected;
        while (expected.size() < (std::size_t{3} << 20)) {
            // Mostly small pieces, now and then one larger than a piece.
            const std::size_t n = rng() % 50 == 0 ? rng() % 100000 : rng() % 20;
            std::string piece(n, static_cast<char>('a' + rng() % 26));
            built.append(piece);
            expected += piece;
            if (rng() % 1000 == 0) {
                const std::size_t back = rng() % (expected.size() + 1);
                built.truncate(back);
                expected.resize(back);
            }
            ASSERT_EQ(built.size(), expected.size());
        }
        EXPECT_EQ(built.str(), expected);
        std::string joined;
        for (std::string_view piece : built.pieces())
            joined += piece;
        EXPECT_EQ(joined, expected);
        // The memory stays below twice the text.
        EXPECT_LE(built.capacity(), 2 * built.size());
    }
}

TEST(TextBuilder, KeepsItsMemoryUntilReleased) {
    TextBuilder built;
    built.append(std::string(1 << 20, 'x'));
    const std::size_t held = built.capacity();
    built.clear();
    EXPECT_TRUE(built.empty());
    built.append("short");
    EXPECT_EQ(built.capacity(), held);
    EXPECT_EQ(built.str(), "short");
    built.releaseUnused();
    EXPECT_LT(built.capacity(), held);
    EXPECT_EQ(built.str(), "short");
    built.clear();
    built.releaseUnused();
    EXPECT_EQ(built.capacity(), 0u);
    std::string copy = "old";
    built.copyTo(copy);
    EXPECT_EQ(copy, "");
    built.append("again");
    built.truncate(2);
    EXPECT_EQ(built.str(), "ag");
}
