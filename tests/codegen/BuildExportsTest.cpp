// CompileLinkAutomatically, NumberOfErrors and ReadError with a scripted
// msdev on the search path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BuildFakeMsdev.h"
#include "TestSupport.h"
#include "orven.h"

using orven::test::FakeMsdev;
using orven::test::TempDir;

namespace {

// A stand-in that prints a fixed text as its output.
class PrintingMsdev {
  public:
    // The comma operator writes the text file before the script is built; out_ is declared before
    // tool_, so it exists when this runs and outlives the tool.
    explicit PrintingMsdev(const std::string& text)
        : tool_((orven::test::writeFile(out_.file("out.txt"), text),
                 "cat '" + out_.file("out.txt") + "'\n")) {}

  private:
    TempDir out_;
    FakeMsdev tool_;
};

// Reads every record of the last build in index order; each in-range index must return 1.
std::vector<std::string> records() {
    std::vector<std::string> out;
    char buf[512];
    for (int i = 0; i < NumberOfErrors(); ++i) {
        EXPECT_EQ(ReadError(i, buf, sizeof buf), 1);
        out.push_back(buf);
    }
    return out;
}

class BuildExports : public ::testing::Test {
  protected:
    // Any module left from an earlier test is dropped, so each test builds a fresh "Arm" module.
    void SetUp() override {
        DeleteCurrentOXAModule();
        ASSERT_EQ(CreateNewOXAModule("Arm", "The arm of the robot, with its joints"), 1);
    }
    void TearDown() override { DeleteCurrentOXAModule(); }
    TempDir dir_;
};

}  // namespace

// Sixteen output lines give nine records in output order; progress lines, the empty line and the
// summary give none.
TEST_F(BuildExports, ParsesEveryComplaintOfTheOutput) {
    PrintingMsdev tool(
        "--------------------Configuration: OXA_Arm_project - Win32 Release--------------------\r\n"
        "Compiling...\r\n"
        "cl : Command line warning D4002 : ignoring unknown option\r\n"
        "OXA_Arm_i.cpp\r\n"
        "C:\\gen\\OXA_Arm_i.cpp(12) : error C2065: 'x' : undeclared identifier\r\n"
        "C:\\gen\\OXA_Arm_i.cpp(30) : warning C4101: 'y' : unreferenced local variable\r\n"
        "fatal error C1083: Cannot open include file: 'z.h': No such file or directory\r\n"
        "test.cpp : error C1083: Cannot open compiler generated file\r\n"
        "tao_idl: \"OXA_Arm.idl\", line 12: syntax error\r\n"
        "Linking...\r\n"
        "util.obj : error LNK2001: unresolved external symbol _f\r\n"
        "LINK : fatal error LNK1104: cannot open file 'x.lib'\r\n"
        "LINK : warning LNK4089: all references to \"A.dll\" discarded by /OPT:REF\r\n"
        "Build : warning : failed to (re)build browse info file\r\n"
        "\r\n"
        "OXA_Arm_project.exe - 6 error(s), 3 warning(s)\r\n");
    EXPECT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    // For example "C:\gen\OXA_Arm_i.cpp(12) : error C2065: 'x' : undeclared identifier" becomes
    // kind "Compilation Error", line [12], file in braces and the text after the code in
    // parentheses.
    const std::vector<std::string> expected = {
        "Compilation Error [12] : {C:\\gen\\OXA_Arm_i.cpp} ('x' : undeclared identifier)",
        "Compilation Warning [30] : {C:\\gen\\OXA_Arm_i.cpp} ('y' : unreferenced local variable)",
        "Compilation Error [0] : {} (Cannot open include file: 'z.h': No such file or directory)",
        "Unknown Error [0] : {} ()",
        "Compilation Error [12] : {OXA_Arm.idl} (syntax error)",
        "Link Error [0] : {util.obj} (unresolved external symbol _f)",
        "Link Error [0] : {LINK} (cannot open file 'x.lib')",
        "Link Warning [0] : {} (all references to \"A.dll\" discarded by /OPT:REF)",
        "Link Warning [0] : {} (failed to (re)build browse info file)",
    };
    EXPECT_EQ(records(), expected);
}

TEST_F(BuildExports, TheProjectIsNamedAfterTheModule) {
    // args.txt is written relative to where the tool runs and read back from dir_, so this also
    // shows the build runs in the given directory.
    FakeMsdev tool("for a in \"$@\"; do echo \"[$a]\"; done > args.txt\n");
    ASSERT_EQ(ChangeNameDescriptionOXAModule("  my arm 2", "The arm of the robot, with its joints"),
              1);
    EXPECT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    // "  my arm 2" gives "OXA_my_arm_2_project": leading blanks dropped and inner blanks turned
    // into '_'.
    EXPECT_EQ(orven::test::readFile(dir_.file("args.txt")),
              "[OXA_my_arm_2_project.dsp]\n[/MAKE]\n[OXA_my_arm_2_project - Win32 Release]\n");
}

TEST_F(BuildExports, OutputWithoutComplaintsGivesAnEmptyList) {
    PrintingMsdev first("a.cpp(1) : error C1: t\n");
    ASSERT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    ASSERT_EQ(NumberOfErrors(), 1);
    PrintingMsdev second("Compiling...\nLinking...\nOXA_Arm_project.exe - 0 error(s)\n");
    // A new successful build replaces the list of the earlier one.
    EXPECT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    EXPECT_EQ(NumberOfErrors(), 0);
}

TEST_F(BuildExports, AMissingToolStillRunsTheBuild) {
    PrintingMsdev first("a.cpp(1) : error C1: t\n");
    ASSERT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    // With no tool found, the build still reports success but leaves an empty list.
    orven::test::ScopedPath nowhere(dir_.file("no-bin"));
    EXPECT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    EXPECT_EQ(NumberOfErrors(), 0);
}

TEST_F(BuildExports, FailedBuildsKeepThePreviousList) {
    PrintingMsdev tool("a.cpp(1) : error C1: t\nb.cpp(2) : warning C2: u\n");
    ASSERT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    ASSERT_EQ(NumberOfErrors(), 2);
    // A missing directory, a null directory and no current module each return 0 and leave the list
    // of the last successful build.
    EXPECT_EQ(CompileLinkAutomatically(dir_.file("missing").c_str()), 0);
    EXPECT_EQ(CompileLinkAutomatically(nullptr), 0);
    DeleteCurrentOXAModule();
    EXPECT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 0);
    EXPECT_EQ(records(), (std::vector<std::string>{"Compilation Error [1] : {a.cpp} (t)",
                                                   "Compilation Warning [2] : {b.cpp} (u)"}));
}

TEST_F(BuildExports, ReadErrorOutOfRangeWritesNothing) {
    PrintingMsdev tool("a.cpp(1) : error C1: a long text\n");
    ASSERT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    char buf[16];
    std::strcpy(buf, "untouched");
    // Indexes outside 0..NumberOfErrors()-1 return 0 and leave the buffer untouched.
    EXPECT_EQ(ReadError(1, buf, sizeof buf), 0);
    EXPECT_EQ(ReadError(-1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(ReadError(0, buf, sizeof buf), 1);
    // A 16-byte buffer holds 15 characters plus the terminator, so the record is cut to
    // "Compilation Err".
    EXPECT_STREQ(buf, "Compilation Err");  // cut to the buffer
    // A null buffer still reports an existing record.
    EXPECT_EQ(ReadError(0, nullptr, 10), 1);
}

TEST_F(BuildExports, AnErrorAfterMuchOtherOutputIsKept) {
    // 20 MB of progress lines, then the one complaint of the build.
    FakeMsdev tool(
        "yes 'Compiling a file of the project, nothing to report on it' | head -n 350000\n"
        "echo 'late.cpp(7) : error C2065: found after 20 MB'\n");
    ASSERT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    EXPECT_EQ(records(),
              std::vector<std::string>{"Compilation Error [7] : {late.cpp} (found after 20 MB)"});
    // The captured output does not stay in the build directory.
    EXPECT_FALSE(orven::test::fileExists(dir_.file("tempfile.tmp")));
}

TEST_F(BuildExports, AnErrorListTooLongForItsBoundEndsWithARecordOfTheCut) {
    // 100005 equal complaints are cut at 100000 records, and one more record says the remaining 5
    // are not listed, giving 100001.
    FakeMsdev tool("yes 'a.cpp(1) : error C1: same' | head -n 100005\n");
    ASSERT_EQ(CompileLinkAutomatically(dir_.path().c_str()), 1);
    ASSERT_EQ(NumberOfErrors(), 100001);
    char buf[200];
    ASSERT_EQ(ReadError(99999, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "Compilation Error [1] : {a.cpp} (same)");
    ASSERT_EQ(ReadError(100000, buf, sizeof buf), 1);
    EXPECT_STREQ(buf,
                 "Unknown Error [0] : {} (Error list cut: 5 more complaints of the build are not "
                 "listed)");
}
