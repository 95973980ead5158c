/*
 * Exercises TemporaryExternals, which keeps one record per stored copy (name, temporary path,
 * size) and one file per record, named group_N.tmp in its directory, with N taken from a counter
 * shared by every store in the process. createTemporary finds a free name; addFile copies a source
 * into such a file; removeAt and the destructor delete them again. appendTo writes the records
 * after a module file's text part as a count, 136-byte table entries and the concatenated content.
 * extract reads an appendix back into new records, checking every count, position and size against
 * the file first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "TestSupport.h"
#include "model/TemporaryExternals.h"
#include "platform/Platform.h"

using orven::model::TemporaryExternals;
using orven::test::fileExists;
using orven::test::readFile;
using orven::test::writeFile;

namespace {

// Four bytes, lowest first, as the appendix stores its count, positions and sizes.
std::string u32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// One table entry: the name zero-padded to a 128-byte field, then position and size, 136 bytes in
// all. Callers pass names of at most 128 bytes.
std::string record(const std::string& name, std::uint32_t position, std::uint32_t size) {
    std::string r(128, '\0');
    std::memcpy(r.data(), name.data(), name.size());
    return r + u32(position) + u32(size);
}

void makeReadOnly(const std::string& path) {
    ::chmod(path.c_str(), 0444);
}

class Store : public ::testing::Test {
  protected:
    void SetUp() override { TemporaryExternals::resetCounterForTests(); }
    orven::test::EngineWorkDir work;
};

}  // namespace

TEST_F(Store, TemporaryNamesCountAndSkipWhateverStandsThere) {
    auto created = [](TemporaryExternals& store) {
        std::string name;
        orven::platform::File file;
        orven::platform::FileIdentity identity;
        // Each call takes the next counter value whose name has nothing standing under it, and
        // opens the file it creates.
        EXPECT_TRUE(store.createTemporary(name, file, identity));
        EXPECT_TRUE(identity.valid);
        return name;
    };
    TemporaryExternals store("externals", "xtrnl");
    EXPECT_EQ(created(store), "externals\\xtrnl_0.tmp");
    // Nothing that stands under a name is ever taken or written through: a
    // read-only file, a directory, a dangling link, a link to a file.
    writeFile(work.file("externals/xtrnl_2.tmp"), "keep");
    makeReadOnly(work.file("externals/xtrnl_2.tmp"));
    std::filesystem::create_directories(work.file("externals/xtrnl_3.tmp"));
    std::filesystem::create_symlink(work.file("elsewhere"), work.file("externals/xtrnl_4.tmp"));
    writeFile(work.file("target"), "target");
    std::filesystem::create_symlink(work.file("target"), work.file("externals/xtrnl_5.tmp"));
    // Names 2 to 5 are occupied by a read-only file, a directory, a dangling link and a link to a
    // file. The counter passes over all four, so after 1 comes 6.
    EXPECT_EQ(created(store), "externals\\xtrnl_1.tmp");
    EXPECT_EQ(created(store), "externals\\xtrnl_6.tmp");
    // The counter is shared by every store of the process.
    std::filesystem::create_directories(work.file("ext/dir"));
    TemporaryExternals other("ext/dir", "g");
    // The directory is reported with backslash separators even though it was given with "/".
    EXPECT_EQ(other.directory(), "ext\\dir");
    // The new store continues the shared counter at 7 instead of starting from 0.
    EXPECT_EQ(created(other), "ext\\dir\\g_7.tmp");
    EXPECT_EQ(readFile(work.file("externals/xtrnl_2.tmp")), "keep");
    EXPECT_EQ(readFile(work.file("target")), "target");
    EXPECT_FALSE(fileExists(work.file("elsewhere")));
    // A directory where no file can be made ends the search.
    TemporaryExternals missing("no/such/dir", "g");
    std::string name;
    orven::platform::File file;
    orven::platform::FileIdentity identity;
    // A directory that is missing several levels deep makes createTemporary return false, so the
    // search for a free name stops.
    EXPECT_FALSE(missing.createTemporary(name, file, identity));
}

TEST_F(Store, AddFileCopiesBytesAndRemoveAtDeletesThem) {
    // The content holds a zero byte, 0xff and a CR LF pair, so the copy must be byte for byte, and
    // its size is 9.
    std::string bytes("pulse\0\xff\r\n", 9);
    writeFile(work.file("pulse.h"), bytes);
    {
        TemporaryExternals store("externals", "xtrnl");
        ASSERT_TRUE(store.addFile(".", "pulse.h"));
        ASSERT_EQ(store.size(), 1u);
        const auto& r = store.records()[0];
        EXPECT_EQ(r.name, "pulse.h");
        EXPECT_EQ(r.temporaryPath, "externals\\xtrnl_0.tmp");
        EXPECT_EQ(r.size, 9u);
        EXPECT_EQ(readFile(work.file("externals/xtrnl_0.tmp")), bytes);
        EXPECT_EQ(store.indexOf("pulse.h"), 0);
        EXPECT_EQ(store.indexOf("other.h"), -1);
        // Adding the same name again creates a second record, xtrnl_1.tmp. indexOf returns the
        // first record that matches.
        ASSERT_TRUE(store.addFile(work.path(), "pulse.h"));  // a second record of the name
        EXPECT_EQ(store.indexOf("pulse.h"), 0);
        EXPECT_TRUE(store.removeAt(0));
        EXPECT_FALSE(fileExists(work.file("externals/xtrnl_0.tmp")));
        // After removeAt(0) the second record moves to index 0, so the name is still found there,
        // and index 1 is now out of range.
        EXPECT_EQ(store.indexOf("pulse.h"), 0);
        EXPECT_FALSE(store.removeAt(1));
        EXPECT_TRUE(fileExists(work.file("externals/xtrnl_1.tmp")));
    }
    // The store takes its files with it.
    EXPECT_FALSE(fileExists(work.file("externals/xtrnl_1.tmp")));
}

TEST_F(Store, AddFileFailuresLeaveNothingBehind) {
    writeFile(work.file("ro.h"), "x");
    makeReadOnly(work.file("ro.h"));
    TemporaryExternals store("externals", "xtrnl");
    EXPECT_FALSE(store.addFile(".", "missing.h"));
    EXPECT_FALSE(store.addFile(".", "ro.h"));
    // A missing file, a read-only file and a directory are all refused, with no record and no
    // temporary file left behind.
    EXPECT_FALSE(store.addFile(".", "externals"));  // a directory is no file
    EXPECT_EQ(store.size(), 0u);
    std::vector<std::string> names;
    ASSERT_TRUE(orven::platform::listDirectory(work.file("externals"), names));
    EXPECT_TRUE(names.empty());
}

TEST_F(Store, MissingExternalsDirectoryIsCreated) {
    writeFile(work.file("a.h"), "a");
    TemporaryExternals store("fresh", "xtrnl");
    ASSERT_TRUE(store.addFile(".", "a.h"));
    EXPECT_EQ(readFile(work.file("fresh/xtrnl_0.tmp")), "a");
}

TEST_F(Store, CopyOutStaysInsideTheDirectory) {
    writeFile(work.file("a.h"), "content");
    orven::platform::makeDirectory(work.file("out"));
    TemporaryExternals store("externals", "xtrnl");
    ASSERT_TRUE(store.addFile(".", "a.h"));
    writeFile(work.file("out/b.h"), "old");
    // copyOut writes the record's content under the given name and replaces a file already there.
    EXPECT_TRUE(store.copyOut(0, "out", "b.h"));
    EXPECT_EQ(readFile(work.file("out/b.h")), "content");
    EXPECT_FALSE(store.copyOut(1, "out", "c.h"));
    const char* hostile[] = {
        "..", ".", "", "../escaped.h", "..\\escaped.h", "sub/x.h", "/tmp/escaped.h"};
    for (const char* name : hostile) {
        EXPECT_FALSE(store.copyOut(0, "out", name)) << name;
    }
    EXPECT_FALSE(fileExists(work.file("escaped.h")));
    EXPECT_FALSE(store.copyOut(0, "no/such/dir", "a.h"));
}

TEST_F(Store, AppendixLayout) {
    writeFile(work.file("a.h"), "AAA");
    writeFile(work.file("b.h"), "");
    writeFile(work.file("c.h"), "CCCCC");
    TemporaryExternals store("externals", "xtrnl");
    ASSERT_TRUE(store.addFile(".", "a.h"));
    ASSERT_TRUE(store.addFile(".", "b.h"));
    ASSERT_TRUE(store.addFile(".", "c.h"));
    writeFile(work.file("m.oxa"), "text$");
    ASSERT_TRUE(store.appendTo(work.file("m.oxa"), 5));
    // Worked layout: 5 bytes of text, a 4-byte count and 3 * 136 bytes of table put the first
    // content at 417. b.h is empty, so it and c.h both start at 420, and the content part holds
    // only "AAACCCCC".
    const std::uint32_t first = 5 + 4 + 3 * 136;
    std::string want = "text$" + u32(3) + record("a.h", first, 3) + record("b.h", first + 3, 0) +
                       record("c.h", first + 3, 5) + "AAACCCCC";
    EXPECT_EQ(readFile(work.file("m.oxa")), want);

    TemporaryExternals empty("externals", "xtrnl");
    writeFile(work.file("e.oxa"), "$");
    ASSERT_TRUE(empty.appendTo(work.file("e.oxa"), 1));
    // An empty store appends only a zero count.
    EXPECT_EQ(readFile(work.file("e.oxa")), std::string("$\0\0\0\0", 5));
}

TEST_F(Store, ExtractReadsTheAppendixBack) {
    // 5 + 4 + 2 * 136 = 281 is where a.h's three bytes start, and c.h's five bytes start at 284.
    const std::uint32_t first = 5 + 4 + 2 * 136;
    std::string file =
        "text$" + u32(2) + record("a.h", first, 3) + record("c.h", first + 3, 5) + "AAACCCCC";
    writeFile(work.file("m.oxa"), file);
    TemporaryExternals store("externals", "xtrnl");
    ASSERT_TRUE(store.extract(work.file("m.oxa"), 5));
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.records()[0].name, "a.h");
    EXPECT_EQ(store.records()[1].name, "c.h");
    EXPECT_EQ(readFile(orven::platform::nativePath(store.records()[0].temporaryPath)), "AAA");
    EXPECT_EQ(readFile(orven::platform::nativePath(store.records()[1].temporaryPath)), "CCCCC");
    // Extracting again replaces the records and their files.
    std::string old0 = orven::platform::nativePath(store.records()[0].temporaryPath);
    // A second extract deletes the files of the first one before taking new records.
    ASSERT_TRUE(store.extract(work.file("m.oxa"), 5));
    EXPECT_FALSE(fileExists(old0));
    EXPECT_EQ(store.size(), 2u);
}

TEST_F(Store, ExtractRefusesDamagedAppendices) {
    // With a one-byte text part and one record, content starts at 1 + 4 + 136 = 141.
    const std::uint32_t first = 1 + 4 + 136;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string name127(127, 'n');
    std::string full128(128, 'm');
    const Case cases[] = {
        {"no count", "$\x01\x00"},
        {"count beyond the file", "$" + u32(0xffffffff) + record("a", first, 0)},
        {"table cut short", "$" + u32(2) + record("a", first, 0)},
        {"position beyond the end", "$" + u32(1) + record("a", 0x7fffffff, 1) + "x"},
        {"size beyond the end", "$" + u32(1) + record("a", first, 2) + "x"},
        {"huge size", "$" + u32(1) + record("a", first, 0xffffffff) + "x"},
        {"content inside the table", "$" + u32(1) + record("a", 2, 1) + "x"},
        {"files larger than the rest of the file",
         "$" + u32(2) + record("a", first + 136, 1) + record("b", first + 136, 1) + "x"},
    };
    for (const Case& c : cases) {
        writeFile(work.file("bad.oxa"), c.bytes);
        TemporaryExternals store("externals", "xtrnl");
        // Every damaged case fails and leaves no record.
        EXPECT_FALSE(store.extract(work.file("bad.oxa"), 1)) << c.what;
        EXPECT_EQ(store.size(), 0u) << c.what;
    }
    // A position past the end of the file.
    TemporaryExternals store("externals", "xtrnl");
    // An appendix offset past the end of the file fails, and so does a missing file. The empty
    // directory listing shows that none of these attempts left a file.
    EXPECT_FALSE(store.extract(work.file("bad.oxa"), 1u << 30));
    EXPECT_FALSE(store.extract(work.file("missing.oxa"), 0));
    std::vector<std::string> names;
    ASSERT_TRUE(orven::platform::listDirectory(work.file("externals"), names));
    EXPECT_TRUE(names.empty()) << names.size();

    // Names of 127 bytes come back whole; a name field without its zero byte
    // holds a name that no file could carry again.
    std::string ok = "$" + u32(1) + record(name127, 1 + 4 + 136, 0);
    writeFile(work.file("names.oxa"), ok);
    ASSERT_TRUE(store.extract(work.file("names.oxa"), 1));
    EXPECT_EQ(store.records()[0].name, name127);
    std::string r = record("", 1 + 4 + 272, 0);
    std::memcpy(r.data(), full128.data(), 128);
    writeFile(work.file("names.oxa"), "$" + u32(2) + record(name127, 1 + 4 + 272, 0) + r);
    // The second record's field is filled with 128 bytes and has no zero byte. The whole extract
    // fails, so even the valid first record is not kept.
    EXPECT_FALSE(store.extract(work.file("names.oxa"), 1));
    EXPECT_EQ(store.size(), 0u);
}

TEST_F(Store, AppendToRefusesNamesTheFieldCannotHold) {
    writeFile(work.file(std::string(128, 'n')), "x");
    TemporaryExternals store("externals", "xtrnl");
    ASSERT_TRUE(store.addFile(".", std::string(128, 'n')));
    writeFile(work.file("m.oxa"), "$");
    // A stored 128-byte name cannot be written, because the field needs room for a zero byte after
    // it.
    EXPECT_FALSE(store.appendTo(work.file("m.oxa"), 1));
}
