/*
 * Test helpers: directory paths fixed at build time, a temporary directory removed when its object
 * goes, a working-directory switch undone on scope exit, file reading and writing, and a work
 * directory filled with a copy of data/. Also a running hash over text and a comparison of output
 * lines against a recorded file. EngineWorkDir builds dir_ first and then switches the working
 * directory into it, so it needs dir_ declared before cwd_.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace orven::test {

std::string sourceDir() {
    return ORVEN_SOURCE_DIR;
}
std::string binaryDir() {
    return ORVEN_BINARY_DIR;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orven-test-XXXXXX").string();
    // mkdtemp fills in the X's of the pattern in place. A failure is reported, but path_ is still
    // set to the pattern.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary directory";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make read-only leftovers of tests removable.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

ScopedCwd::ScopedCwd(const std::string& dir) : previous_(fs::current_path().string()) {
    fs::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    // The error-code form keeps the destructor from throwing.
    fs::current_path(previous_, ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // ASSERT_TRUE here returns only from writeFile, not from the calling test.
    ASSERT_TRUE(out) << "cannot write " << path;
    out << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) {
    return fs::exists(path);
}

namespace {
std::string prepared(const TempDir& dir) {
    std::error_code ec;
    // The data/ tree is copied into the temporary directory and externals/ is added; the path
    // returned is the one ScopedCwd switches to.
    fs::copy(sourceDir() + "/data", dir.path(), fs::copy_options::recursive, ec);
    if (ec)
        ADD_FAILURE() << "cannot copy data/: " << ec.message();
    fs::create_directories(dir.path() + "/externals", ec);
    return dir.path();
}
}  // namespace

EngineWorkDir::EngineWorkDir() : dir_(), cwd_(prepared(dir_)) {}

void Digest::add(std::string_view text) {
    // Each byte is XORed into the hash, which is then multiplied by the constant.
    auto mix = [this](unsigned char c) {
        h_ ^= c;
        h_ *= 0x100000001b3ULL;
    };
    for (char c : text)
        mix(static_cast<unsigned char>(c));
    // The length is mixed in low byte first, so adding "ab" then "c" differs from adding "a" then
    // "bc".
    std::uint64_t n = text.size();
    for (int i = 0; i < 8; ++i, n >>= 8)
        mix(static_cast<unsigned char>(n & 0xff));
}

std::string Digest::hex() const {
    char buf[17];
    // Always 16 lowercase hex digits, zero-padded.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
    return buf;
}

bool compareWithRecorded(const std::string& recordedFile, const std::string& lines) {
    // With ORVEN_RECORD set, the lines are written to that file and false is returned without
    // comparing.
    if (const char* record = std::getenv("ORVEN_RECORD")) {
        std::ofstream(record, std::ios::binary) << lines;
        return false;
    }
    std::istringstream expected(readFile(sourceDir() + "/" + recordedFile));
    std::istringstream actual(lines);
    std::string want;
    std::string got;
    int count = 0;
    int differing = 0;
    // A missing actual line counts as empty; only the first ten differences are reported; actual
    // lines left over fail the check.
    while (std::getline(expected, want)) {
        ++count;
        if (!std::getline(actual, got))
            got.clear();
        if (got != want && ++differing <= 10)
            ADD_FAILURE() << "expected " << want << ", got " << got;
    }
    EXPECT_GT(count, 0) << "nothing recorded in " << recordedFile;
    EXPECT_EQ(differing, 0) << "lines that differ from " << recordedFile;
    EXPECT_FALSE(std::getline(actual, got)) << "more lines than " << recordedFile << " holds";
    return true;
}

}  // namespace orven::test
