// The user's working directory made from the installed data and brought up
// to date without losing the user's own changes; private externals
// directories of processes that are gone are cleaned up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "CliTestSupport.h"
#include "WorkDirectory.h"

using namespace orven::frontend;
using orven::clitest::readFile;
using orven::clitest::TempDir;
using orven::clitest::writeFile;
namespace fs = std::filesystem;

namespace {

// An installation of its own: seed/ with the engine's file, a template, a
// hidden file; help/ apart.
class Seeds : public ::testing::Test {
  protected:
    // The seed directory fills the working directory's top level and help/ goes under "help".
    // seed/.git tests that hidden entries are not copied.
    void SetUp() override {
        fs::create_directories(dir.file("seed/codegeneration"));
        fs::create_directories(dir.file("seed/.git"));
        fs::create_directories(dir.file("help"));
        writeFile(dir.file("seed/nonportable.cps"), "components 1\n");
        writeFile(dir.file("seed/codegeneration/scripts.tpx"), "templates 1\n");
        writeFile(dir.file("seed/.git/config"), "not data\n");
        writeFile(dir.file("help/index.html"), "help 1\n");
        installation.seeds = {{dir.file("seed"), ""}, {dir.file("help"), "help"}};
    }
    // Changes a seed file the way an upgrade does (new content, new time).
    void upgrade(const std::string& file, const std::string& bytes) {
        writeFile(dir.file(file), bytes);
        // A fixed later time makes the installed file newer than the working copy, as after an
        // upgrade.
        utimbuf times{2000000000, 2000000000};
        ASSERT_EQ(::utime(dir.file(file).c_str(), &times), 0);
    }
    // Wraps prepareWorkDirectory so that a failure reports its error text and the caller can still
    // ASSERT on the result.
    bool prepare(std::vector<std::string>& notes) {
        std::string error;
        const bool ok = prepareWorkDirectory(work(), installation, notes, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    std::string work() const { return dir.file("work"); }
    std::string at(const std::string& name) const { return work() + "/" + name; }

    TempDir dir;
    Installation installation;
};

TEST_F(Seeds, FirstUseCopiesTheInstallation) {
    std::vector<std::string> notes;
    ASSERT_TRUE(prepare(notes));
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(isWorkDirectory(work()));
    EXPECT_EQ(readFile(at("nonportable.cps")), "components 1\n");
    EXPECT_EQ(readFile(at("codegeneration/scripts.tpx")), "templates 1\n");
    EXPECT_EQ(readFile(at("help/index.html")), "help 1\n");
    EXPECT_FALSE(fs::exists(at(".git")));
}

// The user changes one seeded file, deletes another and adds their own before the upgrade. Only
// the unchanged seeded file is replaced. The changed one is kept with a note, the deleted one is
// restored and the user's own file is untouched.
TEST_F(Seeds, AnUpgradeReplacesWhatTheUserLeftAndKeepsWhatTheUserChanged) {
    std::vector<std::string> notes;
    ASSERT_TRUE(prepare(notes));
    writeFile(at("codegeneration/scripts.tpx"), "my templates\n");
    fs::remove(at("help/index.html"));
    writeFile(at("mine.oxa"), "my module\n");

    upgrade("seed/codegeneration/scripts.tpx", "templates 2\n");
    upgrade("seed/nonportable.cps", "components 2\n");
    writeFile(dir.file("seed/codegeneration/new.txt"), "new\n");
    ASSERT_TRUE(prepare(notes));
    EXPECT_EQ(readFile(at("nonportable.cps")), "components 2\n");
    EXPECT_EQ(readFile(at("codegeneration/scripts.tpx")), "my templates\n");
    EXPECT_EQ(readFile(at("codegeneration/new.txt")), "new\n");
    EXPECT_EQ(readFile(at("help/index.html")), "help 1\n");  // missing files come back
    EXPECT_EQ(readFile(at("mine.oxa")), "my module\n");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "kept your changed " + at("codegeneration/scripts.tpx") +
                            "; the installed version is " +
                            dir.file("seed/codegeneration/scripts.tpx"));

    // Nothing changed since: nothing to say, nothing replaced.
    notes.clear();
    // The kept file is not reported again, so a note appears once per change, not on every run.
    ASSERT_TRUE(prepare(notes));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(readFile(at("codegeneration/scripts.tpx")), "my templates\n");
}

// A directory that already exists with an externals directory is taken as the user's own. A file
// there that differs from the seed is kept and noted as "your" file rather than "your changed"
// file.
TEST_F(Seeds, ADirectoryPreparedByHandIsKept) {
    fs::create_directories(at("externals"));
    writeFile(at("nonportable.cps"), "my components\n");
    std::vector<std::string> notes;
    ASSERT_TRUE(prepare(notes));
    EXPECT_EQ(readFile(at("nonportable.cps")), "my components\n");
    EXPECT_EQ(readFile(at("codegeneration/scripts.tpx")), "templates 1\n");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "kept your " + at("nonportable.cps") + "; the installed version is " +
                            dir.file("seed/nonportable.cps"));
}

TEST_F(Seeds, AWorkingDirectoryThatCannotBeMade) {
    writeFile(dir.file("file"), "a file\n");
    std::vector<std::string> notes;
    std::string error;
    // The working directory would lie under a regular file, so it cannot be created; the error
    // begins with that path.
    EXPECT_FALSE(prepareWorkDirectory(dir.file("file/work"), installation, notes, error));
    EXPECT_EQ(error.rfind("cannot create the working directory " + dir.file("file/work"), 0), 0u)
        << error;
    // Without an installation only a ready working directory will do.
    EXPECT_FALSE(prepareWorkDirectory(work(), Installation{}, notes, error));
    // With no seeds and no working directory already prepared, there is nothing to copy from.
    EXPECT_EQ(error, "the engine's data is not installed beside this program, and " + work() +
                         " does not hold it");
}

TEST(UserWorkDirectory, WhereItIs) {
    struct Case {
        const char* workdir;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // ORVEN_WORKDIR wins. Otherwise XDG_DATA_HOME plus "/orven" is used, but only if absolute:
    // "relative" falls through to HOME/.local/share/orven.
    const Case cases[] = {
        {"/w/own", "/x", "/h", "/w/own"},
        {nullptr, "/x", "/h", "/x/orven"},
        {nullptr, "relative", "/h", "/h/.local/share/orven"},
        {nullptr, nullptr, "/h", "/h/.local/share/orven"},
    };
    auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    // The three variables are saved before the cases overwrite them, with "" standing for unset
    // when they are put back.
    const std::string saved[3] = {std::getenv("ORVEN_WORKDIR") ? std::getenv("ORVEN_WORKDIR") : "",
                                  std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "",
                                  std::getenv("HOME") ? std::getenv("HOME") : ""};
    for (const Case& c : cases) {
        set("ORVEN_WORKDIR", c.workdir);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        std::string dir, error;
        EXPECT_TRUE(userWorkDirectory(dir, error)) << error;
        EXPECT_EQ(dir, c.expected);
    }
    const char* names[3] = {"ORVEN_WORKDIR", "XDG_DATA_HOME", "HOME"};
    for (int i = 0; i < 3; ++i) {
        set(names[i], saved[i].empty() ? nullptr : saved[i].c_str());
    }
}

// A private externals directory whose .lock is not held by a live process is removed on create. A
// directory without the "cli-" prefix is left alone. Each instance removes its own directory when
// destroyed.
TEST(PrivateExternals, OneDirectoryPerProcessRemovedWhenDone) {
    TempDir work;
    fs::create_directory(work.file("externals"));
    // Left behind by a process that is gone: no lock held.
    fs::create_directory(work.file("externals/cli-gone01"));
    writeFile(work.file("externals/cli-gone01/.lock"), "");
    writeFile(work.file("externals/cli-gone01/xtrnl_0.tmp"), "old copy");
    // Not ours.
    fs::create_directory(work.file("externals/keep"));
    // Kept outside the block so that, after both instances are destroyed, the test can check that
    // the directory is gone.
    std::string relative;
    {
        PrivateExternals mine;
        std::string error;
        ASSERT_TRUE(mine.create(work.path(), error)) << error;
        relative = mine.relative();
        EXPECT_EQ(relative.rfind("externals/cli-", 0), 0u);
        EXPECT_TRUE(fs::is_directory(work.file(relative)));
        EXPECT_FALSE(fs::exists(work.file("externals/cli-gone01")));
        EXPECT_TRUE(fs::exists(work.file("externals/keep")));
        // A second one (another process) leaves this one alone: it is locked.
        PrivateExternals other;
        ASSERT_TRUE(other.create(work.path(), error)) << error;
        EXPECT_NE(other.relative(), relative);
        EXPECT_TRUE(fs::is_directory(work.file(relative)));
    }
    EXPECT_FALSE(fs::exists(work.file(relative)));
}

}  // namespace
