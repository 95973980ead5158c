// The format transformer library: its format enumeration, reading a file's
// format and converting files, with the results and logs it reports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ORVEN_transformer.h"

namespace fs = std::filesystem;

namespace {

class TransformerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array;
        // its filled-in name becomes the directory every helper below writes into.
        char pattern[] = "/tmp/orven_transformer_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The transformer's calls give 0 for failure, so a nonzero result means the interface is
        // up; every TEST_F body below assumes it is.
        ASSERT_NE(InitializeOrvenTransformerInterface(), 0);
    }
    void TearDown() override {
        // Pairs with the initialisation in SetUp so each fixture test ends with the interface
        // down; remove_all then deletes everything a test left, symbolic links included, without
        // following them.
        FinalizeOrvenTransformerInterface();
        fs::remove_all(dir_);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    // Writes the bytes unchanged in binary mode, embedded NULs kept; the stream is a temporary, so
    // it is flushed and closed before the path is returned for use.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
    // Reads the whole file byte for byte; for a missing file nothing is inserted and the result is
    // an empty string.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

// A small module file with an appendix that holds a NUL byte and a "$".
std::string moduleFile(const std::string& tag) {
    // The explicit length 6 keeps the NUL bytes of the appendix (01 00 00 00 '$' 'x'), which a
    // plain literal would cut at the first NUL; two calls with different tags differ only in the
    // tag, which lets the conversion tests compare whole files.
    return "Format info: [" + tag +
           "]\r\nOXA Module: \r\n[Counter]\r\nDescription:\r\n\tCompactStr(0)\r\n"
           "\tEndCompactStr\r\n$" +
           std::string("\x01\x00\x00\x00$x", 6);
}

// The buffer is not cleared here, so the empty names the tests expect on failure must be written
// by ReadFileFormat itself; the raw result is handed back through result only when a pointer is
// given.
std::string formatOf(const std::string& path, int* result = nullptr) {
    char buffer[64];
    int r = ReadFileFormat(path.c_str(), buffer, sizeof buffer);
    if (result != nullptr) {
        *result = r;
    }
    return buffer;
}

TEST_F(TransformerTest, EnumeratesFormatsFromOldestToNewest) {
    // Format IDs are opaque, so the test walks them through first and next rather than assuming
    // their values; exactly two exist, oldest first.
    ASSERT_EQ(NumberOfFormats(), 2);
    int id = 0;
    ASSERT_NE(IDOfFirstFormat(&id), 0);
    char name[10];
    ASSERT_NE(NameOfFormatID(id, name, sizeof name), 0);
    EXPECT_STREQ(name, "FF200703");
    int next = 0;
    ASSERT_NE(IDOfNextFormatID(id, &next), 0);
    ASSERT_NE(NameOfFormatID(next, name, sizeof name), 0);
    EXPECT_STREQ(name, "FF200704");
    int after = 0;
    // Asking past the newest fails with 0, as do an unknown ID such as 12345 and a null output
    // pointer.
    EXPECT_EQ(IDOfNextFormatID(next, &after), 0) << "nothing after the newest";
    EXPECT_EQ(NameOfFormatID(12345, name, sizeof name), 0);
    EXPECT_EQ(IDOfFirstFormat(nullptr), 0);
}

TEST_F(TransformerTest, NamesAreCutToTheBuffer) {
    int id = 0;
    ASSERT_NE(IDOfFirstFormat(&id), 0);
    char name[5] = "xxxx";
    // A 5-byte buffer holds four characters and the terminator, so "FF200703" comes back as "FF20"
    // and the call still reports success.
    ASSERT_NE(NameOfFormatID(id, name, sizeof name), 0);
    EXPECT_STREQ(name, "FF20");
    // A null buffer fails even though a size is given.
    EXPECT_EQ(NameOfFormatID(id, nullptr, 10), 0);
}

// A plain TEST gets no fixture SetUp, so the first finalise only makes sure the interface is down;
// the second then has nothing to finalise and gives 0.
TEST(TransformerLifecycle, CallsBeforeInitialisationFail) {
    FinalizeOrvenTransformerInterface();
    EXPECT_EQ(FinalizeOrvenTransformerInterface(), 0);
    EXPECT_EQ(NumberOfFormats(), 0);
    int id = 0;
    EXPECT_EQ(IDOfFirstFormat(&id), 0);
    char log[256];
    // Even a call refused for lack of initialisation writes its reason into the log buffer.
    EXPECT_EQ(TransformFile("/nonexistent", "/nonexistent", 1, log, sizeof log), 0);
    EXPECT_NE(std::string(log).find("not been initialised"), std::string::npos);
    // Initialising again brings back both formats; the closing finalise leaves the interface down
    // as it was at the start.
    EXPECT_NE(InitializeOrvenTransformerInterface(), 0);
    EXPECT_EQ(NumberOfFormats(), 2);
    EXPECT_NE(FinalizeOrvenTransformerInterface(), 0);
}

// One row of the table below: the file's bytes, whether reading should succeed, and the name
// expected (empty on failure).
struct FormatCase {
    const char* what;
    std::string content;
    int result;
    const char* name;
};

TEST_F(TransformerTest, ReadsTheFormatOfAFile) {
    // The format line may come after other lines and leading spaces, needs its tag in brackets,
    // and counts only with a tag the transformer knows.
    const FormatCase cases[] = {
        {"current", moduleFile("FF200704"), 1, "FF200704"},
        {"older", moduleFile("FF200703"), 1, "FF200703"},
        {"unknown tag", moduleFile("FF199912"), 0, ""},
        {"no format line", "\r\nOXA Module: \r\n", 0, ""},
        {"format after two skipped lines", "junk\r\nmore\r\n  Format info: [FF200704]\r\n", 1,
         "FF200704"},
        {"no brackets", "Format info: FF200704\r\n", 0, ""},
        {"empty file", "", 0, ""},
    };
    int n = 0;
    for (const FormatCase& c : cases) {
        // Each row gets its own file, f0.oxa, f1.oxa and so on, so one row cannot disturb the
        // next.
        std::string path = write("f" + std::to_string(n++) + ".oxa", c.content);
        int r = -1;
        EXPECT_EQ(formatOf(path, &r), c.name) << c.what;
        // Only whether the result is zero is compared, not its exact value.
        EXPECT_EQ(r != 0, c.result != 0) << c.what;
    }
    int r = -1;
    EXPECT_EQ(formatOf(file("missing.oxa"), &r), "");
    EXPECT_EQ(r, 0);
}

TEST_F(TransformerTest, ConvertsInPlaceKeepingEveryOtherByte) {
    std::string path = write("old.oxa", moduleFile("FF200703"));
    char log[16384];
    // Position 1 is the second format in enumeration order, FF200704; 2 means converted, and the
    // whole file then equals moduleFile("FF200704"), so only the tag changed and the appendix with
    // its NULs survived.
    EXPECT_EQ(TransformFile(path.c_str(), path.c_str(), 1, log, sizeof log), 2);
    EXPECT_EQ(read(path), moduleFile("FF200704"));
    EXPECT_NE(std::string(log).find("Result: converted."), std::string::npos) << log;
    // An in-place conversion leaves no working file beside the destination.
    EXPECT_FALSE(fs::exists(path + ".transforming"));
}

TEST_F(TransformerTest, ConvertsIntoAnotherFileAndBack) {
    std::string source = write("new.oxa", moduleFile("FF200704"));
    std::string dest = file("down.oxa");
    char log[16384];
    // Position 0 is the oldest format, so an FF200704 source comes out as FF200703 in a separate
    // destination.
    EXPECT_EQ(TransformFile(source.c_str(), dest.c_str(), 0, log, sizeof log), 2);
    EXPECT_EQ(read(dest), moduleFile("FF200703"));
    EXPECT_EQ(read(source), moduleFile("FF200704")) << "the source is left alone";
    // Converting the untouched source to position 1 still returns 2 and writes the destination,
    // while the log notes the source already had that format.
    EXPECT_EQ(TransformFile(source.c_str(), dest.c_str(), 1, log, sizeof log), 2);
    EXPECT_EQ(read(dest), moduleFile("FF200704"));
    EXPECT_NE(std::string(log).find("already in the destination format"), std::string::npos);
}

TEST_F(TransformerTest, ReportsWhatItCannotConvert) {
    struct Case {
        const char* what;
        std::string content;
        int position;
        int result;
        const char* logText;
    };
    // Refusals return 1, unlike the read and write errors below that return 0; positions 2 and -1
    // lie outside the two formats at 0 and 1.
    const Case cases[] = {
        {"unknown source format", moduleFile("FF199912"), 1, 1, "FF199912 is not known"},
        {"no format line", "\r\nOXA Module: \r\n", 1, 1, "no readable format line"},
        {"destination position too high", moduleFile("FF200703"), 2, 1, "#2 is not known"},
        {"negative destination position", moduleFile("FF200703"), -1, 1, "#-1 is not known"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string path = write("c" + std::to_string(n++) + ".oxa", c.content);
        char log[16384];
        EXPECT_EQ(TransformFile(path.c_str(), path.c_str(), c.position, log, sizeof log), c.result)
            << c.what;
        EXPECT_NE(std::string(log).find(c.logText), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(std::string(log).find("Result: conversion not supported."), std::string::npos);
        // A refused conversion leaves the file untouched even though source and destination are
        // the same path.
        EXPECT_EQ(read(path), c.content) << c.what << ": the file is left alone";
    }
}

TEST_F(TransformerTest, ReadAndWriteErrorsGiveZeroAndKeepTheDestination) {
    char log[16384];
    EXPECT_EQ(
        TransformFile(file("missing.oxa").c_str(), file("out.oxa").c_str(), 1, log, sizeof log), 0);
    EXPECT_NE(std::string(log).find("Error reading the source file"), std::string::npos);
    EXPECT_FALSE(fs::exists(file("out.oxa")));

    std::string source = write("old.oxa", moduleFile("FF200703"));
    // The directory "nodir" does not exist, so the destination cannot be written and the result is
    // again 0.
    std::string dest = file("nodir/out.oxa");
    EXPECT_EQ(TransformFile(source.c_str(), dest.c_str(), 1, log, sizeof log), 0);
    EXPECT_NE(std::string(log).find("Error writing the destination file"), std::string::npos);

    // A null source and an empty destination name both give 0; their log text is not checked.
    EXPECT_EQ(TransformFile(nullptr, source.c_str(), 1, log, sizeof log), 0);
    EXPECT_EQ(TransformFile(source.c_str(), "", 1, log, sizeof log), 0);
}

TEST_F(TransformerTest, WritesNeverThroughALinkBesideTheDestination) {
    // A link planted under the name a conversion used to write first.
    fs::create_directories(file("outside"));
    std::string path = write("old.oxa", moduleFile("FF200703"));
    // An unusual mode, 0640, lets the check below tell the original's permissions from a default
    // mode.
    fs::permissions(path, fs::perms(0640));
    // One round with the link pointing to a new file in "outside", one with it pointing back at
    // the file being converted.
    for (const char* target : {"outside/new", "old.oxa"}) {
        fs::remove(path + ".transforming");
        fs::create_symlink(file(target), path + ".transforming");
        // Rewritten every round because the round before converted it.
        write("old.oxa", moduleFile("FF200703"));
        char log[16384];
        // The conversion must succeed with the ".transforming" name taken by a link, writing
        // neither through it nor replacing it.
        EXPECT_EQ(TransformFile(path.c_str(), path.c_str(), 1, log, sizeof log), 2) << log;
        EXPECT_EQ(read(path), moduleFile("FF200704")) << target;
        EXPECT_FALSE(fs::is_symlink(path)) << target;
        EXPECT_FALSE(fs::exists(file("outside/new"))) << target;
        EXPECT_TRUE(fs::is_symlink(path + ".transforming")) << target;
        // The converted file keeps the permissions of the one it replaced.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640)) << target;
    }
    // Nothing else is left in the directory.
    int entries = 0;
    // directory_iterator does not descend, so "outside" counts as one entry.
    for (const auto& e : fs::directory_iterator(dir_)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 3);  // the file, the planted link and "outside"
}

TEST_F(TransformerTest, TheLogIsCutToItsBuffer) {
    std::string path = write("old.oxa", moduleFile("FF200703"));
    char log[8] = "";
    EXPECT_EQ(TransformFile(path.c_str(), path.c_str(), 1, log, sizeof log), 2);
    // An 8-byte log holds seven characters and the terminator; cutting the log does not change the
    // result.
    EXPECT_EQ(std::string(log), "ORVEN m");
    // A null log with size 0 is accepted and the conversion still happens.
    EXPECT_EQ(TransformFile(path.c_str(), path.c_str(), 1, nullptr, 0), 2);
}

}  // namespace
