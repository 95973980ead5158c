// The kernels of the compact texts' digits: every kernel this processor
// runs gives the same bytes as the portable one, for every length and
// alignment, and stops at the same character.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/persistence/HexDigits.h"

namespace hex = orven::model::persistence::hex;

namespace {

// Collects only the fast kernels that hex::runs accepts on this processor, so the test also passes
// where neither is available; the portable kernel is the reference.
std::vector<hex::Kernel> fastKernels() {
    std::vector<hex::Kernel> kernels;
    for (hex::Kernel k : {hex::Kernel::Sse2, hex::Kernel::Avx2}) {
        if (hex::runs(k))
            kernels.push_back(k);
    }
    return kernels;
}

const char* nameOf(hex::Kernel k) {
    return k == hex::Kernel::Avx2 ? "AVX2" : k == hex::Kernel::Sse2 ? "SSE2" : "portable";
}

}  // namespace

TEST(HexDigits, EveryKernelGivesThePortableBytes) {
    const std::vector<hex::Kernel> kernels = fastKernels();
    // Records in the test report which kernel hex::fastestKernel picks here.
    RecordProperty("fastest", nameOf(hex::fastestKernel()));
    // A fixed seed makes every run use the same bytes, so a failure can be reproduced.
    std::mt19937 rng(31);
    // The characters around the digits' ranges, where comparisons could slip.
    const std::string nearDigits = "/0189:`afgAF\x7f\x80\xff\t\r\n* ";
    for (std::size_t n = 0; n < 300; ++n) {
        // Offsets 1 and 7 start the input off alignment, and lengths up to 299 cover the kernels'
        // block ends and their remaining bytes.
        for (std::size_t offset : {0, 1, 7}) {
            std::vector<unsigned char> bytes(n + offset);
            for (auto& b : bytes)
                b = static_cast<unsigned char>(rng() % 3 == 0 ? rng() & 0xff : rng() & 0x7f);
            const unsigned char* in = bytes.data() + offset;

            // Room for two digits per byte plus the separator written before each 32-byte piece.
            std::string expectedLines(3 * n + 64, '\0');
            const std::size_t count =
                hex::encodeLines(in, n, "\r\n\t", 3, expectedLines.data(), hex::Kernel::Portable) -
                expectedLines.data();
            expectedLines.resize(count);

            std::string digits;
            for (std::size_t i = 0; i < n; ++i)
                digits += "0123456789abcdef"[rng() % 16];
            std::string broken = digits;
            if (n > 0)
                broken[rng() % n] = nearDigits[rng() % nearDigits.size()];
            std::vector<unsigned char> expectedBytes(n / 2);
            hex::decodePairs(digits.data(), n / 2, expectedBytes.data(), hex::Kernel::Portable);

            for (hex::Kernel k : kernels) {
                SCOPED_TRACE(std::string(nameOf(k)) + " length " + std::to_string(n) + " offset " +
                             std::to_string(offset));
                EXPECT_EQ(hex::countHigh(in, n, k), hex::countHigh(in, n, hex::Kernel::Portable));
                std::string lines(3 * n + 64, '\0');
                lines.resize(hex::encodeLines(in, n, "\r\n\t", 3, lines.data(), k) - lines.data());
                EXPECT_EQ(lines, expectedLines);
                // A string made only of lowercase digits is a run of its whole length.
                EXPECT_EQ(hex::digitRun(digits.data(), n, k), n);
                EXPECT_EQ(hex::digitRun(broken.data(), n, k),
                          hex::digitRun(broken.data(), n, hex::Kernel::Portable));
                std::vector<unsigned char> decoded(n / 2);
                hex::decodePairs(digits.data(), n / 2, decoded.data(), k);
                EXPECT_EQ(decoded, expectedBytes);
            }
        }
    }
}

TEST(HexDigits, PortableKernelOnKnownBytes) {
    const unsigned char in[] = {0x00, 0x0f, 0x10, 0x7f, 0x80, 0xff, 'A'};
    std::string out(64, '\0');
    out.resize(hex::encodeLines(in, 7, "|", 1, out.data(), hex::Kernel::Portable) - out.data());
    // Seven bytes fit in one piece: one separator, then fourteen lowercase digits.
    EXPECT_EQ(out, "|000f107f80ff41");
    EXPECT_EQ(hex::countHigh(in, 7, hex::Kernel::Portable), 2u);
    // The run stops at the first "A", after four characters, so uppercase letters do not count as
    // digits here.
    EXPECT_EQ(hex::digitRun("09afAF", 6, hex::Kernel::Portable), 4u);
    unsigned char decoded[3] = {};
    hex::decodePairs("00ff7a", 3, decoded, hex::Kernel::Portable);
    EXPECT_EQ(decoded[0], 0x00);
    EXPECT_EQ(decoded[1], 0xff);
    EXPECT_EQ(decoded[2], 0x7a);
    // Every piece of 32 bytes starts a line.
    std::vector<unsigned char> many(65, 0x11);
    std::string lines(256, '\0');
    lines.resize(hex::encodeLines(many.data(), 65, "\n", 1, lines.data(), hex::Kernel::Portable) -
                 lines.data());
    // 65 bytes form pieces of 32, 32 and 1, each written as a separator followed by its digits.
    EXPECT_EQ(lines, "\n" + std::string(64, '1') + "\n" + std::string(64, '1') + "\n11");
}
