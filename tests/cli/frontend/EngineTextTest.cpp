// The sizing of the buffers through which the front ends read the engine's
// texts: getters are asked again with larger buffers until nothing is cut,
// calls that do work are asked once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineText.h"

using orven::frontend::callOnce;
using orven::frontend::readEngineText;
using orven::frontend::readEngineTexts;

namespace {

// A getter in the engine's manner: the text cut to size - 1 bytes.
int copyCut(const std::string& text, char* buffer, int size) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 1;
}

TEST(EngineText, SeveralBuffersGrowTogetherUntilNoTextIsCut) {
    const std::string path(5000, 'p');
    const std::string name = "arm.cpp";
    const std::string date(300, 'd');
    int calls = 0;
    int result = 0;
    const std::vector<std::string> texts = readEngineTexts(
        3,
        [&](char* const* b, int size) {
            ++calls;
            copyCut(path, b[0], size);
            copyCut(name, b[1], size);
            copyCut(date, b[2], size);
            return 7;
        },
        &result);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], path);
    EXPECT_EQ(texts[1], name);
    EXPECT_EQ(texts[2], date);
    EXPECT_EQ(result, 7);
    EXPECT_GT(calls, 1);
    // Texts that fit the first buffers take one call; empty ones too.
    calls = 0;
    const std::vector<std::string> small = readEngineTexts(2, [&](char* const* b, int size) {
        ++calls;
        copyCut("Camera", b[0], size);
        copyCut("", b[1], size);
        return 1;
    });
    EXPECT_EQ(small, (std::vector<std::string>{"Camera", ""}));
    EXPECT_EQ(calls, 1);
}

TEST(EngineText, ACallThatDoesWorkRunsOnceWithTheBufferItWasGiven) {
    int calls = 0;
    int result = 0;
    int sizeSeen = 0;
    const std::string text = callOnce(
        16,
        [&](char* b, int size) {
            ++calls;
            sizeSeen = size;
            return copyCut("a report longer than its buffer", b, size) + 1;
        },
        &result);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sizeSeen, 16);
    EXPECT_EQ(text, "a report longer");
    EXPECT_EQ(result, 2);
    // A single getter grows as well.
    const std::string long_text(70000, 'x');
    EXPECT_EQ(readEngineText([&](char* b, int size) { return copyCut(long_text, b, size); }),
              long_text);
}

}  // namespace
