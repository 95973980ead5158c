// Module files from other people, and the files the engine writes beside
// them: nothing is written through a link planted under a name the engine
// uses, leftovers never block a save, two saving processes never mix their
// content, hostile appendices and over-long lines are refused with a clear
// message, and every external entry keeps its own stored copy.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "model/TemporaryExternals.h"
#include "orven.h"

using orven::test::fileExists;
using orven::test::readFile;
using orven::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Four bytes, lowest first, as appendix counts, positions and sizes are stored.
std::string u32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

struct Embedded {
    std::string name;  // at most 128 bytes; 128 bytes leave no zero byte
    std::string bytes;
};

// A text part (through its "$") followed by an appendix of the files.
std::string withAppendix(const std::string& text, const std::vector<Embedded>& files) {
    std::string table = u32(static_cast<std::uint32_t>(files.size()));
    // The first content offset follows the text, the 4-byte count and 136 bytes per file. For
    // example, a 100-byte text with two files starts its content at 100 + 4 + 272 = 376, and each
    // file's size moves the next offset on.
    std::uint32_t next = static_cast<std::uint32_t>(text.size() + 4 + 136 * files.size());
    std::string data;
    for (const Embedded& f : files) {
        std::string field(128, '\0');
        // Names longer than 128 bytes are cut to the field; a 128-byte name fills it with no zero
        // byte after it.
        std::memcpy(field.data(), f.name.data(), std::min<std::size_t>(f.name.size(), 128));
        table += field + u32(next) + u32(static_cast<std::uint32_t>(f.bytes.size()));
        next += static_cast<std::uint32_t>(f.bytes.size());
        data += f.bytes;
    }
    return text + table + data;
}

class HostileModuleFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        orven::model::TemporaryExternals::resetCounterForTests();
        // Closes any interface a previous test left open, so initialization starts from nothing.
        FinalizeOrvenInterface();
        ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, nullptr, 0), 1);
        fs::create_directories(work.file("outside"));
        writeFile(work.file("outside/kept"), "kept");
    }
    void TearDown() override { FinalizeOrvenInterface(); }

    // The text part of a module without externals whose external lists are
    // replaced by the given lines' entries.
    std::string textWithLists(const std::string& data, const std::string& code) {
        EXPECT_EQ(CreateNewOXAModule("M", "module"), 1);
        EXPECT_EQ(SaveOXAModule("plain.oxa"), 1);
        std::string file = readFile(work.file("plain.oxa"));
        // Everything through the last "$" is the text part; a module without externals appends
        // nothing that the test relies on after it.
        std::string text = file.substr(0, file.rfind('$') + 1);
        auto replace = [&](const std::string& from, const std::string& to) {
            std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos);
            text.replace(at, from.size(), to);
        };
        // The empty list lines "(0)" are replaced, so a test can choose each list's count and
        // entries.
        replace("External data: (0)", "External data: " + data);
        replace("External code: (0)", "External code: " + code);
        DeleteCurrentOXAModule();
        return text;
    }
    // One entry in the form the text part uses: path and name in brackets, then "@0" and a space.
    std::string entry(const std::string& name) { return "[" + work.path() + "]/[" + name + "]@0 "; }

    std::string load(const std::string& file) {
        char error[256] = "untouched";
        int rc = LoadOXAModule(file.c_str(), sizeof error, error);
        // The error buffer starts as "untouched", so a failure that writes no message still shows
        // up in the returned text.
        return rc == 1 ? "loaded" : std::string(error);
    }
    std::string copiedOut(int kind, const std::string& name) {
        std::string dir = work.file("out" + std::to_string(kind));
        fs::create_directories(dir);
        // Copies list kind into its own out<kind> directory and reads the named file from there.
        EXPECT_EQ(CopyExternalsIntoFiles(kind, dir.c_str()), 1);
        return readFile(dir + "/" + name);
    }
    bool outsideUntouched() {
        return readFile(work.file("outside/kept")) == "kept" &&
               !fileExists(work.file("outside/new"));
    }

    orven::test::EngineWorkDir work;
};

TEST_F(HostileModuleFiles, SaveNeverWritesThroughALinkBesideTheFile) {
    ASSERT_EQ(CreateNewOXAModule("M", "first"), 1);
    ASSERT_EQ(SaveOXAModule("m.oxa"), 1);
    for (const char* target : {"outside/new", "outside/kept"}) {
        fs::remove(work.file("m.oxa.saving"));
        // A link at the side name points outside, once to a file that does not exist and once to
        // "kept".
        fs::create_symlink(work.file(target), work.file("m.oxa.saving"));
        ChangeNameDescriptionOXAModule("M", target);
        // The save succeeds without writing through the link. m.oxa ends up as an ordinary file
        // and the link is left in place, so the side file written was a different one.
        EXPECT_EQ(SaveOXAModule("m.oxa"), 1) << target;
        EXPECT_TRUE(outsideUntouched()) << target;
        EXPECT_FALSE(fs::is_symlink(work.file("m.oxa"))) << target;
        EXPECT_TRUE(fs::is_symlink(work.file("m.oxa.saving"))) << target;
        EXPECT_EQ(load("m.oxa"), "loaded") << target;
    }
}

TEST_F(HostileModuleFiles, LeftoverSideFilesNeverBlockASave) {
    ASSERT_EQ(CreateNewOXAModule("M", "first"), 1);
    for (int n = 0; n <= 1001; ++n)
        writeFile(work.file("m.oxa.saving" + (n == 0 ? std::string() : std::to_string(n))), "x");
    EXPECT_EQ(SaveOXAModule("m.oxa"), 1);
    EXPECT_EQ(load("m.oxa"), "loaded");
}

TEST_F(HostileModuleFiles, TwoProcessesSavingOneFileNeverMixTheirContent) {
    // Two modules large enough that one save takes many writes.
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        // A 400000-character description per module makes each save long enough for two writers to
        // overlap.
        ASSERT_EQ(CreateNewOXAModule(i == 0 ? "A" : "B", std::string(400000, 'a' + i).c_str()), 1);
        std::string own = "own" + std::to_string(i) + ".oxa";
        ASSERT_EQ(SaveOXAModule(own.c_str()), 1);
        texts[i] = readFile(work.file(own));
    }
    // The last module created is saved once before forking, so the parent's first reads find a
    // whole file.
    ASSERT_EQ(SaveOXAModule("shared.oxa"), 1);
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            std::string own = "own" + std::to_string(i) + ".oxa";
            char error[64];
            bool ok = LoadOXAModule(own.c_str(), sizeof error, error) == 1;
            // Each child loads its own module and saves it to the shared file 40 times, stopping
            // at the first failure.
            for (int n = 0; ok && n < 40; ++n)
                ok = SaveOXAModule("shared.oxa") == 1;
            ::_exit(ok ? 0 : 1);
        }
    }
    int mixed = 0;
    int reads = 0;
    for (;;) {
        int finished = 0;
        for (pid_t c : children) {
            // With WNOHANG, waitpid returns 0 while the child is still running.
            if (::waitpid(c, nullptr, WNOHANG) != 0)
                ++finished;
        }
        std::string now = readFile(work.file("shared.oxa"));
        ++reads;
        // Any read that matches neither whole module counts as mixed content.
        if (now != texts[0] && now != texts[1])
            ++mixed;
        // The read taken after both children have finished is checked as well.
        if (finished == 2)
            break;
    }
    int status = 0;
    for (pid_t c : children) {
        ::waitpid(c, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
    }
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    // No ".saving" side file may remain after all the saves.
    for (const auto& e : fs::directory_iterator(work.path()))
        EXPECT_EQ(e.path().filename().string().find(".saving"), std::string::npos);
}

TEST_F(HostileModuleFiles, LoadNeverWritesThroughLinksInTheExternalsDirectory) {
    writeFile(work.file("a.h"), "AA");
    writeFile(work.file("b.h"), "BB");
    ASSERT_EQ(CreateNewOXAModule("M", "with externals"), 1);
    ASSERT_EQ(ChangeExternalDataEntry(0, 0, ".", "a.h"), 1);
    ASSERT_EQ(ChangeExternalDataEntry(1, 0, ".", "b.h"), 1);
    ASSERT_EQ(SaveOXAModule("m.oxa"), 1);
    DeleteCurrentOXAModule();
    // The next temporary names are known in advance: links stand there.
    orven::model::TemporaryExternals::resetCounterForTests();
    fs::create_symlink(work.file("outside/new"), work.file("externals/xtrnl_0.tmp"));
    fs::create_symlink(work.file("outside/kept"), work.file("externals/xtrnl_1.tmp"));
    // Links at 0 and 1 and a directory at 2 make the load pass over them, so the two copies go to
    // 3 and 4.
    fs::create_directories(work.file("externals/xtrnl_2.tmp"));
    ASSERT_EQ(load("m.oxa"), "loaded");
    EXPECT_TRUE(outsideUntouched());
    EXPECT_EQ(copiedOut(0, "a.h"), "AA");
    EXPECT_EQ(copiedOut(1, "b.h"), "BB");
    // Discarding the module deletes its own copies and nothing else.
    DeleteCurrentOXAModule();
    // Discarding the module removes 3 and 4 but leaves the planted links and the directory in
    // place.
    EXPECT_TRUE(fs::is_symlink(work.file("externals/xtrnl_0.tmp")));
    EXPECT_TRUE(fs::is_symlink(work.file("externals/xtrnl_1.tmp")));
    EXPECT_TRUE(fs::is_directory(work.file("externals/xtrnl_2.tmp")));
    EXPECT_FALSE(fileExists(work.file("externals/xtrnl_3.tmp")));
    EXPECT_FALSE(fileExists(work.file("externals/xtrnl_4.tmp")));
    EXPECT_TRUE(outsideUntouched());

    // A copy that someone replaced by a link is neither deleted nor read.
    ASSERT_EQ(load("m.oxa"), "loaded");
    std::vector<std::string> copies;
    for (const auto& e : fs::directory_iterator(work.file("externals"))) {
        if (e.is_regular_file() && !e.is_symlink())
            copies.push_back(e.path().string());
    }
    ASSERT_EQ(copies.size(), 2u);
    for (const std::string& c : copies) {
        fs::remove(c);
        // Each stored copy is swapped for a link to "kept".
        fs::create_symlink(work.file("outside/kept"), c);
    }
    // Saving fails instead of reading through the links, and discarding the module afterwards
    // leaves the links as they are.
    EXPECT_EQ(SaveOXAModule("again.oxa"), 0);
    DeleteCurrentOXAModule();
    for (const std::string& c : copies)
        EXPECT_TRUE(fs::is_symlink(c));
    EXPECT_TRUE(outsideUntouched());
}

TEST_F(HostileModuleFiles, EmbeddedNamesMustFitTheirField) {
    const std::string n128(128, 'n');
    const std::string n127(127, 'n');
    writeFile(work.file("long.oxa"),
              withAppendix(textWithLists("(0)", "(1) " + entry(n128)), {{n128, "x"}}));
    // A 128-byte name has no zero byte in its field, so the load fails with this message.
    EXPECT_EQ(load("long.oxa"), "Error extracting temporary external files");
    // The longest name the field holds loads, and the module saves again.
    writeFile(work.file("fits.oxa"),
              withAppendix(textWithLists("(0)", "(1) " + entry(n127)), {{n127, "x"}}));
    // The 127-byte name loads, saves and loads again.
    ASSERT_EQ(load("fits.oxa"), "loaded");
    EXPECT_EQ(SaveOXAModule("fits.oxa"), 1);
    EXPECT_EQ(load("fits.oxa"), "loaded");
}

TEST_F(HostileModuleFiles, EveryEmbeddedFileBelongsToOneEntry) {
    struct Case {
        const char* what;
        std::string data;
        std::string code;
        std::vector<Embedded> files;
        std::string expected;
    };
    // Lists and embedded copies must match. Two lists may share one copy or have one each, but a
    // name embedded twice for one entry, a surplus copy, a name repeated within one list or a copy
    // no entry names is refused with its own message.
    const Case cases[] = {
        {"one name embedded twice for one entry",
         "(0)",
         "(1) " + entry("a.h"),
         {{"a.h", "first"}, {"a.h", "second"}},
         "Duplicate embedded external file"},
        {"the same name in two lists, a copy each",
         "(1) " + entry("a.h"),
         "(1) " + entry("a.h"),
         {{"a.h", "DATA"}, {"a.h", "CODE"}},
         "loaded"},
        {"three copies for two entries",
         "(1) " + entry("a.h"),
         "(1) " + entry("a.h"),
         {{"a.h", "DATA"}, {"a.h", "CODE"}, {"a.h", "MORE"}},
         "Duplicate embedded external file"},
        {"one copy named by two lists",
         "(1) " + entry("a.h"),
         "(1) " + entry("a.h"),
         {{"a.h", "SHARED"}},
         "loaded"},
        {"one list naming a file twice",
         "(0)",
         "(2) " + entry("a.h") + entry("a.h"),
         {{"a.h", "first"}, {"a.h", "second"}},
         "Duplicate external file entry"},
        {"a copy that no entry names",
         "(0)",
         "(1) " + entry("a.h"),
         {{"a.h", "A"}, {"b.h", "B"}},
         "External information incoherent"},
    };
    for (const Case& c : cases) {
        writeFile(work.file("case.oxa"), withAppendix(textWithLists(c.data, c.code), c.files));
        EXPECT_EQ(load("case.oxa"), c.expected) << c.what;
        if (c.expected != "loaded")
            continue;
        // Whatever loads saves into a file that loads again, each entry with
        // its own copy.
        std::string data = copiedOut(0, "a.h");
        std::string code = copiedOut(1, "a.h");
        EXPECT_EQ(SaveOXAModule("saved.oxa"), 1) << c.what;
        EXPECT_EQ(load("saved.oxa"), "loaded") << c.what;
        EXPECT_EQ(copiedOut(0, "a.h"), data) << c.what;
        EXPECT_EQ(copiedOut(1, "a.h"), code) << c.what;
        // Deleting one list's entry leaves the other's copy as it was.
        ASSERT_EQ(DeleteExternalDataEntry(0, 0), 1) << c.what;
        EXPECT_EQ(copiedOut(1, "a.h"), code) << c.what;
        EXPECT_EQ(SaveOXAModule("saved.oxa"), 1) << c.what;
        EXPECT_EQ(load("saved.oxa"), "loaded") << c.what;
        EXPECT_EQ(copiedOut(1, "a.h"), code) << c.what;
    }
}

TEST_F(HostileModuleFiles, EachEntryKeepsItsOwnCopyWhateverTheList) {
    fs::create_directories(work.file("d"));
    fs::create_directories(work.file("c"));
    fs::create_directories(work.file("p"));
    writeFile(work.file("d/x.h"), "DATA");
    writeFile(work.file("c/x.h"), "CODE");
    writeFile(work.file("p/x.h"), "PASSIVE");
    const std::pair<int, const char*> byKind[] = {{0, "d"}, {1, "c"}, {3, "p"}};
    // content is indexed by kind; kind 2 is never used, so its slot is empty.
    const char* content[] = {"DATA", "CODE", "", "PASSIVE"};
    // Entries of the same name added in every order, then one list emptied.
    const std::vector<int> orders[] = {{1, 0, 3}, {0, 1, 3}, {3, 1, 0}};
    for (const auto& order : orders) {
        for (int removed : {0, 1, 3}) {
            ASSERT_EQ(CreateNewOXAModule("M", "module"), 1);
            for (int kind : order) {
                for (const auto& [k, dir] : byKind) {
                    if (k == kind) {
                        ASSERT_EQ(ChangeExternalDataEntry(k, 0, dir, "x.h"), 1);
                    }
                }
            }
            // After entries of the same name were added in each order, one list is emptied, and
            // the other two must still copy out their own content before and after a save and
            // load.
            ASSERT_EQ(DeleteExternalDataEntry(removed, 0), 1);
            for (int kind : {0, 1, 3}) {
                if (kind != removed) {
                    EXPECT_EQ(copiedOut(kind, "x.h"), content[kind])
                        << "removed " << removed << ", kind " << kind;
                }
            }
            ASSERT_EQ(SaveOXAModule("m.oxa"), 1);
            ASSERT_EQ(load("m.oxa"), "loaded");
            for (int kind : {0, 1, 3}) {
                if (kind != removed) {
                    EXPECT_EQ(copiedOut(kind, "x.h"), content[kind])
                        << "after loading, removed " << removed << ", kind " << kind;
                }
            }
        }
    }
}

TEST_F(HostileModuleFiles, OverlongLinesAreRefusedWithAMessage) {
    ASSERT_EQ(CreateNewOXAModule("M", "module"), 1);
    ASSERT_EQ(SaveOXAModule("m.oxa"), 1);
    const std::string file = readFile(work.file("m.oxa"));
    // 17 MiB, past the 16777216-byte (16 MiB) line limit named in the expected message.
    const std::string huge(17u << 20, 'x');
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"one line and nothing else", huge},
        {"the format line", "Format info: [FF200704]" + huge + "\r\n"},
        {"a name line", std::string(file).replace(file.find("[M]"), 3, "[M" + huge + "]")},
        {"a compact block line", std::string(file).replace(file.find("6d6f64756c65"), 12, huge)},
    };
    for (const Case& c : cases) {
        writeFile(work.file("long.oxa"), c.bytes);
        EXPECT_EQ(load("long.oxa"), "A line of the module file is longer than 16777216 bytes")
            << c.what;
    }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(HostileModuleFiles, RunningOutOfMemoryGivesAMessage) {
    // A module whose description alone needs 64 MiB, loaded by a process
    // that may not grow that much.
    ASSERT_EQ(CreateNewOXAModule("M", std::string(64u << 20, 'd').c_str()), 1);
    ASSERT_EQ(SaveOXAModule("big.oxa"), 1);
    DeleteCurrentOXAModule();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        // The child limits its own address space so that the parent keeps its full memory.
        struct rlimit r {};
        ::getrlimit(RLIMIT_AS, &r);
        // Room for what the process holds now and a little more.
        std::string status = readFile("/proc/self/statm");
        // The first field of statm is the process's size in pages; the limit allows that plus 32
        // MiB, which is less than the 64 MiB description needs.
        rlim_t pages = std::stoull(status);
        r.rlim_cur = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (32u << 20);
        ::setrlimit(RLIMIT_AS, &r);
        char error[256] = "untouched";
        int rc = LoadOXAModule("big.oxa", sizeof error, error);
        std::string report = std::to_string(rc) + ":" + error;
        // The child sends its return code and message through the pipe, because nothing it holds
        // survives _exit.
        ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written > 0 ? 0 : 1);
    }
    ::close(fds[1]);
    char buf[300] = {};
    ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    ASSERT_GT(n, 0);
    // The load must fail with 0 and this message instead of ending the process.
    EXPECT_STREQ(buf, "0:Not enough memory to load the module file");
}
#endif

}  // namespace
