/*
 * Exercises the platform layer against a real file system. Each test makes its own TempDir, builds
 * files, links and directories in it with the test helpers, and then checks what the platform
 * calls return and what they leave on disk. withFileSizeLimit runs a body in a forked child under
 * a file-size limit, which imitates a full disk without limiting the test process. namesIn lists a
 * directory's entries sorted, so they can be compared with an expected vector. Several tests plant
 * symbolic links under the names the platform writes to, then check that the link targets stay
 * untouched.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Platform.h"

namespace p = orven::platform;
using orven::test::readFile;
using orven::test::TempDir;
using orven::test::writeFile;
namespace test = orven::test;

// Each backslash of an engine path maps to one slash in the native path, and enginePath maps them
// back.
TEST(Platform, EnginePathsBecomeNativePaths) {
    EXPECT_EQ(p::nativePath("quenoratoms\\CPP\\quenoratoms.tpx"),
              "quenoratoms/CPP/quenoratoms.tpx");
    EXPECT_EQ(p::nativePath("externals\\xtrnl_0.tmp"), "externals/xtrnl_0.tmp");
    EXPECT_EQ(p::enginePath("a/b/c"), "a\\b\\c");
}

TEST(Platform, EngineFormPathsOpenRealFiles) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("externals"));
    writeFile(dir.file("externals/xtrnl_0.tmp"), "abc");
    // The temporary path is passed through enginePath first, so openExisting has to accept the
    // backslash form.
    p::File f = p::openExisting(p::enginePath(dir.file("externals/xtrnl_0.tmp")));
    ASSERT_TRUE(f);
    char buf[3];
    ASSERT_TRUE(f.read(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "abc");
}

// openExisting fails on a file the process may not write, on an absent name and on a directory,
// while openForReading still opens the read-only file.
TEST(Platform, ReadOnlyFilesCountAsMissingWhenOpenedAsExisting) {
    TempDir dir;
    writeFile(dir.file("ro.txt"), "x");
    ::chmod(dir.file("ro.txt").c_str(), 0444);
    EXPECT_FALSE(p::openExisting(dir.file("ro.txt")));
    EXPECT_TRUE(p::openForReading(dir.file("ro.txt")));
    EXPECT_FALSE(p::openExisting(dir.file("missing.txt")));
    EXPECT_FALSE(p::openExisting(dir.path()));  // a directory is no file
}

TEST(Platform, CopyFileCopiesEveryByteAndRefusesMissingSources) {
    TempDir dir;
    std::string big;
    // i*7 cast to char runs through many byte values, zero among them, so a copy that stops at a
    // NUL or after one buffer would show.
    for (int i = 0; i < 40000; ++i)
        big.push_back(static_cast<char>(i * 7));
    writeFile(dir.file("a.bin"), big);
    ASSERT_TRUE(p::copyFile(dir.file("a.bin"), dir.file("b.bin")));
    EXPECT_EQ(readFile(dir.file("b.bin")), big);
    // A failed copy must not leave a destination file behind.
    EXPECT_FALSE(p::copyFile(dir.file("none"), dir.file("c.bin")));
    EXPECT_FALSE(orven::test::fileExists(dir.file("c.bin")));
}

// Runs the body in a child process whose files may grow to `limit` bytes at
// most (a disk that fills up); the child's exit code.
int withFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    // The limit is set only in the child, so the test process keeps writing freely; the body's
    // result comes back as the child's exit code.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both set to limit, so the body cannot raise its own limit again.
        struct rlimit r {
            limit, limit
        };
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that did not exit normally yields -1, a value the bodies here never return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Sorting makes the result independent of the directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Platform, AtomicReplaceKeepsThePreviousFileWhenWritingFails) {
    TempDir dir;
    writeFile(dir.file("m.oxa"), "old");
    ASSERT_TRUE(p::replaceFileAtomically(dir.file("m.oxa"), "new"));
    EXPECT_EQ(readFile(dir.file("m.oxa")), "new");
    // The disk fills up while the new content is written.
    int rc = withFileSizeLimit(
        4, [&] { return p::replaceFileAtomically(dir.file("m.oxa"), "a longer content") ? 1 : 0; });
    // Under a 4-byte limit the 16-byte content cannot be written, so the call returns false (exit
    // code 0). The old content stays, and namesIn shows that no side file was left beside it.
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(dir.file("m.oxa")), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"m.oxa"});
    // A directory under the name is not replaced.
    std::filesystem::create_directories(dir.file("d"));
    // A directory under the name is refused rather than removed.
    EXPECT_FALSE(p::replaceFileAtomically(dir.file("d"), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("d")));
}

TEST(Platform, SideFilesAreUnpredictableAndLeftoversNeverBlock) {
    TempDir dir;
    writeFile(dir.file("m.oxa"), "old");
    // What earlier saves (or someone else) left beside the file: the names
    // an older save tried, a directory and a dangling link among them.
    for (int n = 0; n <= 1001; ++n)
        writeFile(dir.file("m.oxa.saving" + (n == 0 ? std::string() : std::to_string(n))), "x");
    // Files m.oxa.saving up to m.oxa.saving1001 (1002 of them), a directory and a dangling link
    // take every predictable side-file name, so the save has to pick its side file some other way.
    std::filesystem::create_directories(dir.file("m.oxa.saving-dir"));
    std::filesystem::create_symlink(dir.file("outside/target"), dir.file("m.oxa.saving-link"));
    ::chmod(dir.file("m.oxa").c_str(), 0640);
    ASSERT_TRUE(p::replaceFileAtomically(dir.file("m.oxa"), "new"));
    EXPECT_EQ(readFile(dir.file("m.oxa")), "new");
    // The count is 1005: m.oxa, 1002 leftovers and the two planted entries. The save removed none
    // of them and left no side file of its own.
    EXPECT_EQ(namesIn(dir.path()).size(), 1u + 1002u + 2u);
    // The new file keeps the permissions of the one it replaced.
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("m.oxa").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // The suffix is a dot, the tag and a dash (eight characters), followed by at least eight more
    // characters that differ from call to call.
    std::string a = p::randomSuffix("saving");
    std::string b = p::randomSuffix("saving");
    EXPECT_EQ(a.substr(0, 8), ".saving-");
    EXPECT_GE(a.size(), 16u);
    EXPECT_NE(a, b);
}

TEST(Platform, CreatedFilesNeverFollowLinks) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("outside"));
    writeFile(dir.file("outside/kept"), "kept");
    writeFile(dir.file("source"), "content");
    // Links planted under the names the engine writes: one dangling, one to
    // an existing file.
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> write;
    };
    // The lambdas bring the four writing calls to one signature that reports whether a write
    // happened; each case runs once per link target.
    const Case cases[] = {
        {"create or empty", [](const std::string& n) { return bool(p::createFile(n)); }},
        {"create new", [](const std::string& n) { return bool(p::createNewFile(n)); }},
        {"replace", [](const std::string& n) { return p::replaceFileAtomically(n, "new"); }},
        {"copy", [&](const std::string& n) { return p::copyFile(dir.file("source"), n); }},
    };
    for (const Case& c : cases) {
        for (const char* target : {"outside/dangling", "outside/kept"}) {
            std::string name = dir.file("link");
            // The name is cleared first, since an earlier case may have replaced the link with a
            // regular file.
            std::filesystem::remove(name);
            std::filesystem::create_symlink(dir.file(target), name);
            // Whatever the call returns, the dangling target must not come into being, and the
            // existing target must still read "kept".
            bool written = c.write(name);
            EXPECT_FALSE(test::fileExists(dir.file("outside/dangling"))) << c.what;
            EXPECT_EQ(readFile(dir.file("outside/kept")), "kept") << c.what;
            // A replacement replaces the link itself; the others refuse.
            if (written) {
                EXPECT_FALSE(std::filesystem::is_symlink(name)) << c.what;
            } else {
                EXPECT_TRUE(std::filesystem::is_symlink(name)) << c.what;
            }
        }
    }
    // A new file is only created where nothing stands.
    EXPECT_FALSE(p::createNewFile(dir.file("source")));
    // The failed createNewFile must not have truncated the existing file.
    EXPECT_EQ(readFile(dir.file("source")), "content");
    EXPECT_TRUE(p::createNewFile(dir.file("fresh")));
}

TEST(Platform, DeletingByIdentityLeavesWhatReplacedTheFile) {
    TempDir dir;
    p::FileIdentity mine;
    {
        p::File f = p::createNewFile(dir.file("mine.tmp"), true);
        ASSERT_TRUE(f);
        // The identity is taken from the open handle, so it describes the file that was created,
        // whatever later takes its name.
        mine = p::identityOf(f);
    }
    ASSERT_TRUE(mine.valid);
    EXPECT_TRUE(p::openIfSame(dir.file("mine.tmp"), mine));
    // Someone puts a link to another file in its place.
    writeFile(dir.file("other"), "other");
    std::filesystem::remove(dir.file("mine.tmp"));
    std::filesystem::create_symlink(dir.file("other"), dir.file("mine.tmp"));
    // With the name now a link to another file, openIfSame and deleteFileIfSame both refuse; the
    // link and its target stay as they were.
    EXPECT_FALSE(p::openIfSame(dir.file("mine.tmp"), mine));
    EXPECT_FALSE(p::deleteFileIfSame(dir.file("mine.tmp"), mine));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("mine.tmp")));
    EXPECT_EQ(readFile(dir.file("other")), "other");
    // The file itself goes.
    std::filesystem::remove(dir.file("mine.tmp"));
    p::File f = p::createNewFile(dir.file("again.tmp"));
    p::FileIdentity again = p::identityOf(f);
    f.close();
    // The delete succeeds because the name still leads to the file the identity came from.
    EXPECT_TRUE(p::deleteFileIfSame(dir.file("again.tmp"), again));
    EXPECT_FALSE(test::fileExists(dir.file("again.tmp")));
}

TEST(Platform, CopyTreeSkipsDotEntriesAndReportsCodes) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("src/sub"));
    std::filesystem::create_directories(dir.file("dst"));
    writeFile(dir.file("src/a.h"), "a");
    writeFile(dir.file("src/sub/b.h"), "b");
    writeFile(dir.file("src/.hidden"), "h");
    // copyTree returns 0 on success, 1 for a missing source and 2 when a destination subdirectory
    // is a link. A dot entry such as .hidden is not copied.
    EXPECT_EQ(p::copyTree(dir.file("src"), dir.file("dst")), 0);
    EXPECT_EQ(readFile(dir.file("dst/sub/b.h")), "b");
    EXPECT_FALSE(orven::test::fileExists(dir.file("dst/.hidden")));
    EXPECT_EQ(p::copyTree(dir.file("nosuch"), dir.file("dst")), 1);
    // A link in the destination where a subdirectory goes is not entered.
    std::filesystem::create_directories(dir.file("elsewhere"));
    std::filesystem::create_directories(dir.file("dst2"));
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), dir.file("dst2/sub"));
    // dst2/sub is a link to elsewhere, so b.h must not appear there.
    EXPECT_EQ(p::copyTree(dir.file("src"), dir.file("dst2")), 2);
    EXPECT_FALSE(orven::test::fileExists(dir.file("elsewhere/b.h")));
}

TEST(Platform, ADirectoryScopeEndsWhereItBegan) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("inner"));
    // Recorded before the scope, so both restore and the scope's end can be checked against it.
    const std::string start = p::currentDirectory();
    {
        p::DirectoryScope scope;
        EXPECT_EQ(scope.previous(), start);
        ASSERT_TRUE(scope.enter(dir.file("inner")));
        EXPECT_EQ(p::canonicalPath(p::currentDirectory()), p::canonicalPath(dir.file("inner")));
        EXPECT_FALSE(scope.enter(dir.file("nosuch"))) << "a directory that is not there";
        // restore returns to the directory recorded at construction. Leaving the block while
        // entered must also end in start.
        EXPECT_TRUE(scope.restore());
        EXPECT_EQ(p::currentDirectory(), start);
        ASSERT_TRUE(scope.enter(dir.file("inner")));
    }
    EXPECT_EQ(p::currentDirectory(), start) << "back when the scope goes";
}

TEST(Platform, CtimeLayout) {
    // The text has 24 characters with the year at offset 20; in local time, epoch 0 falls in 1969
    // in zones west of UTC.
    std::string t = p::ctimeText(0);
    ASSERT_EQ(t.size(), 24u);
    EXPECT_TRUE(t.substr(20) == "1970" || t.substr(20) == "1969") << t;  // local time
}

TEST(Platform, CommandExitCodes) {
    EXPECT_EQ(p::runCommand("true"), 0);
    // "exit 3" is a shell builtin, and its status comes back unchanged as the result.
    EXPECT_EQ(p::runCommand("exit 3"), 3);
}

TEST(Platform, CapturedOutputGoesIntoAFileOfItsOwn) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("outside"));
    writeFile(dir.file("outside/kept"), "kept");
    // What stands under the name before (a file, a dangling link, a link to
    // another file) is removed, never written through.
    const char* before[] = {"", "file", "outside/dangling", "outside/kept"};
    for (const char* b : before) {
        std::string out = dir.file("out.txt");
        std::filesystem::remove(out);
        if (std::string(b) == "file")
            writeFile(out, "stale content that is longer");
        else if (*b != 0)
            std::filesystem::create_symlink(dir.file(b), out);
        p::File captured;
        p::FileIdentity id;
        // The command's exit code is the result, while the output arrives as an open handle, plus
        // an identity used for the delete afterwards.
        EXPECT_EQ(p::runCommandCapturing("echo one; exit 4", out, captured, id), 4);
        ASSERT_TRUE(captured) << b;
        char buf[64] = {};
        // readSome returning 4 (the length of "one\n") shows the file was made anew rather than
        // overwritten; the zeroed buffer lets it be compared as a C string.
        EXPECT_EQ(captured.readSome(buf, sizeof buf), 4u) << b;
        EXPECT_EQ(std::string(buf), "one\n") << b;
        EXPECT_FALSE(std::filesystem::is_symlink(out)) << b;
        EXPECT_EQ(readFile(dir.file("outside/kept")), "kept");
        EXPECT_FALSE(test::fileExists(dir.file("outside/dangling")));
        captured.close();
        EXPECT_TRUE(p::deleteFileIfSame(out, id));
    }
    std::filesystem::create_directories(dir.file("adir"));
    p::File captured;
    p::FileIdentity id;
    // A directory under the output name gives -1 and no handle.
    EXPECT_EQ(p::runCommandCapturing("true", dir.file("adir"), captured, id), -1);
    EXPECT_FALSE(captured);
}

TEST(Platform, InsideADirectoryWithLinksResolved) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("res/voxl"));
    std::filesystem::create_directories(dir.file("other"));
    std::filesystem::create_directory_symlink(dir.file("res/voxl"), dir.file("other/link"));
    // Links and dot segments are resolved before comparing. A directory counts as inside itself,
    // while a missing path does not, and neither does "resources", even though it shares the
    // prefix "res".
    EXPECT_TRUE(p::isInsideDirectory(dir.file("res"), dir.file("res")));
    EXPECT_TRUE(p::isInsideDirectory(dir.file("res/voxl"), dir.file("res")));
    EXPECT_TRUE(p::isInsideDirectory(dir.file("other/link"), dir.file("res")));
    EXPECT_TRUE(p::isInsideDirectory(dir.file("other/../res/./voxl"), dir.file("res/")));
    EXPECT_FALSE(p::isInsideDirectory(dir.file("other"), dir.file("res")));
    EXPECT_FALSE(p::isInsideDirectory(dir.file("res"), dir.file("res/voxl")));
    EXPECT_FALSE(p::isInsideDirectory(dir.file("missing"), dir.file("res")));
    std::filesystem::create_directories(dir.file("resources"));
    EXPECT_FALSE(p::isInsideDirectory(dir.file("resources"), dir.file("res")));
}
