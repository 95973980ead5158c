// Parsing of captured build output into error records.
#include <gtest/gtest.h>

#include <string>

#include "codegen/BuildOutput.h"

using namespace orven::codegen;

// Each carriage return and each line feed ends a line, and empty lines never appear in the result.
TEST(BuildOutput, LinesAreCutAtCarriageReturnsAndLineFeeds) {
    using Lines = std::vector<std::string_view>;
    // Tracing "a\r\n\r\nb\rc\n": the CR LF pair after "a" and the blank line after it give no
    // empty entries, and the lone CR still separates "b" from "c".
    EXPECT_EQ(splitBuildLines("a\r\n\r\nb\rc\n"), (Lines{"a", "b", "c"}));
    // Input made only of separators yields no lines at all, the same as empty input.
    EXPECT_EQ(splitBuildLines("\n\r\n"), Lines{});
    EXPECT_EQ(splitBuildLines(""), Lines{});
    EXPECT_EQ(splitBuildLines("one line"), Lines{"one line"});
    // The five-byte view holds a NUL inside it, and the first line keeps that byte, so splitting
    // goes by the view's length and not by the first NUL.
    EXPECT_EQ(splitBuildLines(std::string_view("x\0y\nz", 5)),
              (Lines{std::string_view("x\0y", 3), "z"}));
}

// Kept lines carry an error or warning marker in one of the listed shapes; an IDL compiler line
// needs both "tao_idl:" and ", line".
TEST(BuildOutput, FilterKeepsOnlyComplaints) {
    const char* reported[] = {
        "a.cpp(1) : error C2065: x",
        "fatal error C1083: Cannot open include file",
        "Build : warning : failed to (re)build browse info",
        "a.cpp(2) : warning C4101: y",
        "LINK : fatal error LNK1104: cannot open file 'x.lib'",
        "tao_idl: \"a.idl\", line 3: syntax error",
        "test.cpp : error C1083: Cannot open compiler generated file",
    };
    for (const char* line : reported)
        EXPECT_TRUE(isReportedLine(line)) << line;
    // "Command line warning" is dropped even though it names a warning, and so is the summary line
    // that counts "error(s)".
    const char* ignored[] = {
        "cl : Command line warning D4002 : ignoring unknown option",
        "--------------------Configuration: OXA_Arm_project - Win32 Release--------------------",
        "Compiling...",
        "OXA_Arm_i.cpp",
        "OXA_Arm_project.exe - 1 error(s), 0 warning(s)",
        "tao_idl: \"a.idl\" is fine",  // tao_idl: without ", line"
        "processing a.idl, line 3",    // ", line" without tao_idl:
        "a.cpp(1) : Error C2065: x",   // the searches are case-sensitive
        "fatal error c1083: lower case",
    };
    for (const char* line : ignored)
        EXPECT_FALSE(isReportedLine(line)) << line;
}

// Expected records are written as {kind, file, text, line}, where kinds 0 to 3 are compilation
// error, compilation warning, link error and link warning, as the texts test shows. An empty brace
// stands for the default record a reported line gets when it fits no rule.
TEST(BuildOutput, ParsingRules) {
    struct Case {
        std::string line;
        BuildMessage expected;
    };
    // In "a.cpp(3) : warning C4000: first : error C2000: second" the record is kind 0 with text
    // "second", because the error marker is taken over the earlier warning marker. Line numbers
    // act like a decimal number cut to a whole: "12.9" gives 12, "1e3" gives 1000, hex or negative
    // gives 0, and an overflow stops at 4294967295.
    const Case cases[] = {
        // The IDL compiler.
        {"tao_idl: \"OXA_Arm.idl\", line 12: syntax error", {0, "OXA_Arm.idl", "syntax error", 12}},
        {"tao_idl: \"a.idl\", line 7: error: x : y", {0, "a.idl", "error: x : y", 7}},
        // Link errors.
        {"util.obj : error LNK2001: unresolved external symbol _f",
         {2, "util.obj", "unresolved external symbol _f", 0}},
        {"LINK : fatal error LNK1104: cannot open file 'x.lib'",
         {2, "LINK", "cannot open file 'x.lib'", 0}},
        {"Release/OXA_Arm_project.exe : fatal error LNK1120: 1 unresolved externals",
         {2, "Release/OXA_Arm_project.exe", "1 unresolved externals", 0}},
        // Link and build warnings.
        {"LINK : warning LNK4089: all references to \"X.dll\" discarded by /OPT:REF",
         {3, "", "all references to \"X.dll\" discarded by /OPT:REF", 0}},
        {"Build : warning : failed to (re)build browse info file",
         {3, "", "failed to (re)build browse info file", 0}},
        // A compiler error without a file.
        {"fatal error C1083: Cannot open include file: 'x.h': No such file or directory",
         {0, "", "Cannot open include file: 'x.h': No such file or directory", 0}},
        // Compiler errors and warnings with file and line.
        {"C:\\gen\\OXA_Arm_i.cpp(12) : error C2065: 'x' : undeclared identifier",
         {0, "C:\\gen\\OXA_Arm_i.cpp", "'x' : undeclared identifier", 12}},
        {"a.cpp(7) : warning C4101: 'y' : unreferenced local variable",
         {1, "a.cpp", "'y' : unreferenced local variable", 7}},
        {"a.cpp(3) : fatal error C1083: Cannot open include file: 'a.h'",
         {0, "a.cpp", "Cannot open include file: 'a.h'", 3}},
        {"a.cpp(3) : warning C4000: first : error C2000: second",
         {0, "a.cpp", "second", 3}},  // an error outranks a warning
        // Line numbers: decimal, leading blanks, stop at the first stranger.
        {"a.cpp(  12.9) : error C1: t", {0, "a.cpp", "t", 12}},
        {"a.cpp(4,17) : error C1: t", {0, "a.cpp", "t", 4}},
        {"a.cpp(1e3) : error C1: t", {0, "a.cpp", "t", 1000}},
        {"a.cpp(abc) : error C1: t", {0, "a.cpp", "t", 0}},
        {"a.cpp(0x1A) : error C1: t", {0, "a.cpp", "t", 0}},
        {"a.cpp(-4) : error C1: t", {0, "a.cpp", "t", 0}},
        {"a.cpp(99999999999999) : error C1: t", {0, "a.cpp", "t", 4294967295u}},
        {"a.cpp(1e999999999) : error C1: t", {0, "a.cpp", "t", 4294967295u}},
        {"a.cpp(0e999999999) : error C1: t", {0, "a.cpp", "t", 0}},
        // A line that ends at the colon or one byte after it has no text.
        {"a.cpp(1) : error C1:", {0, "a.cpp", "", 1}},
        {"a.cpp(1) : error C1: ", {0, "a.cpp", "", 1}},
        // Shapes that fit no rule, among them lines cut in the middle.
        {"test.cpp : error C1083: Cannot open compiler generated file", {}},
        {"a.cpp(12 : error C1: t", {}},
        {"a.cpp(12) : error", {}},
        {"tao_idl: \"a.idl", {}},
        {"tao_idl: \"a.idl\", line", {}},
        {"tao_idl: \"a.idl\", lin", {}},
        {"tao_idl: \"a.idl\", line 3", {}},
        {"util.obj : error LNK2001", {}},
        {"util.obj: error LNK2001: no blank before the colon", {}},
        {"LINK : warning LNK4089", {}},
        {"fatal error C1083", {}},
    };
    // Comparing field by field names both the failing field and the input line.
    for (const Case& c : cases) {
        BuildMessage m = parseBuildLine(c.line);
        EXPECT_EQ(m.kind, c.expected.kind) << c.line;
        EXPECT_EQ(m.file, c.expected.file) << c.line;
        EXPECT_EQ(m.text, c.expected.text) << c.line;
        EXPECT_EQ(m.line, c.expected.line) << c.line;
    }
}

// Each record prints as "<Kind> [line] : {file} (text)"; any kind outside 0 to 3, negative ones
// included, prints as "Unknown Error".
TEST(BuildOutput, RecordTexts) {
    struct Case {
        BuildMessage message;
        const char* text;
    };
    const Case cases[] = {
        {{0, "C:\\gen\\OXA_Arm_i.cpp", "'x' : undeclared identifier", 12},
         "Compilation Error [12] : {C:\\gen\\OXA_Arm_i.cpp} ('x' : undeclared identifier)"},
        {{1, "a.cpp", "w", 4294967295u}, "Compilation Warning [4294967295] : {a.cpp} (w)"},
        {{2, "LINK", "cannot open file 'x.lib'", 0},
         "Link Error [0] : {LINK} (cannot open file 'x.lib')"},
        {{3, "", "t", 0}, "Link Warning [0] : {} (t)"},
        {{}, "Unknown Error [0] : {} ()"},
        {{-3, "f", "t", 1}, "Unknown Error [1] : {f} (t)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildMessageText(c.message), c.text);
}

// Only reported lines become records, in output order. The test.cpp line is reported but fits no
// rule, so it still takes its place as the default record at index 1. The D4002 line, the banner
// and the summary leave nothing behind.
TEST(BuildOutput, WholeOutputInOrder) {
    std::string output =
        "--------------------Configuration: OXA_Arm_project - Win32 Release--------------------\r\n"
        "Compiling...\r\n"
        "cl : Command line warning D4002 : ignoring unknown option '/Zz'\r\n"
        "OXA_Arm_i.cpp\r\n"
        "C:\\gen\\OXA_Arm_i.cpp(12) : error C2065: 'x' : undeclared identifier\r\n"
        "test.cpp : error C1083: Cannot open compiler generated file\r\n"
        "Linking...\r\n"
        "util.obj : error LNK2001: unresolved external symbol _f\r\n"
        "\r\n"
        "OXA_Arm_project.exe - 3 error(s), 0 warning(s)\r\n";
    std::vector<BuildMessage> records = parseBuildOutput(output);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0],
              (BuildMessage{0, "C:\\gen\\OXA_Arm_i.cpp", "'x' : undeclared identifier", 12}));
    EXPECT_EQ(records[1], BuildMessage{});
    EXPECT_EQ(records[2], (BuildMessage{2, "util.obj", "unresolved external symbol _f", 0}));
    // Output with no complaint line gives an empty list.
    EXPECT_TRUE(parseBuildOutput("Compiling...\nLinking...\n").empty());
}

// The default bounds let one megabyte of text through whole.
TEST(BuildOutput, BadOutputStaysBounded) {
    // A very long line, binary bytes and more complaint lines than the list keeps.
    std::string longLine(1 << 20, 'x');
    // The file name before "(5)" is one megabyte of 'x', yet the line number is still found.
    longLine += "(5) : error C1: ";
    longLine += std::string(1 << 20, '\xff');
    // The binary line holds ": error", so it is reported, and it becomes the second record.
    std::string binary("\0\x01\x80: error\0(\xfe)", 14);
    std::vector<BuildMessage> records = parseBuildOutput(longLine + "\n" + binary);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].line, 5u);
    EXPECT_EQ(records[0].text.size(), 1u << 20);

    std::string many;
    // Each "a : error" line is reported but fits no rule, so each yields a default record up to
    // the bound.
    for (std::size_t i = 0; i < kMaxBuildMessages + 10; ++i)
        many += "a : error\n";
    std::vector<BuildMessage> kept = parseBuildOutput(many);
    // Past the bound, one more record tells how many were dropped: here 10.
    ASSERT_EQ(kept.size(), kMaxBuildMessages + 1);
    EXPECT_EQ(kept.back().text, "Error list cut: 10 more complaints of the build are not listed");
}

// Records must not depend on where the stream is split, including a split between a CR and its LF
// or inside a word. The last line has no terminator and comes out only through finish().
TEST(BuildOutput, StreamedOutputGivesTheSameRecordsWhereverItIsCut) {
    const std::string output =
        "Compiling...\r\n"
        "a.cpp(12) : error C2065: 'x' : undeclared identifier\r\n"
        "b.cpp(3) : warning C4101: 'y'\n\n"
        "tao_idl: \"a.idl\", line 3: syntax error\r"
        "util.obj : error LNK2001: unresolved external symbol _f";
    const std::vector<BuildMessage> whole = parseBuildOutput(output);
    ASSERT_EQ(whole.size(), 4u);
    // The first cut runs over every byte index, both ends included, so empty pieces are fed as
    // well.
    for (std::size_t cut = 0; cut <= output.size(); ++cut) {
        // The second cut advances in steps of 7 to keep the number of pairs small.
        for (std::size_t second = cut; second <= output.size(); second += 7) {
            BuildOutputParser parser;
            parser.feed(std::string_view(output).substr(0, cut));
            parser.feed(std::string_view(output).substr(cut, second - cut));
            parser.feed(std::string_view(output).substr(second));
            EXPECT_EQ(parser.finish(), whole) << cut << " " << second;
        }
    }
}

// The limits bound the kept records, the bytes and the length read of one line; any dropped
// complaint adds one record counting them.
TEST(BuildOutput, BoundsEndTheListWithARecordOfTheCut) {
    struct Case {
        const char* what;
        BuildOutputParser::Limits limits;
        std::string output;
        std::size_t kept;
        std::string cut;
    };
    // The line is 26 bytes, line feed included, and parses to one error record.
    const std::string line = "a.cpp(1) : error C1: text\n";
    const Case cases[] = {
        {"within the bounds", {3, 1000, 100}, line + line + line, 3, ""},
        {"too many records",
         {3, 1000, 100},
         line + line + line + line + line,
         3,
         "Error list cut: 2 more complaints of the build are not listed"},
        {"too many bytes",
         {100, 20, 100},
         line + line + line,
         2,
         "Error list cut: 1 more complaints of the build are not listed"},
        // A line longer than its bound is parsed from its beginning; the
        // rest of it is not read.
        {"long line",
         {3, 1000, 30},
         "a.cpp(2) : error C1: " + std::string(500, 'x') + "\n" + line,
         2,
         ""},
    };
    for (const Case& c : cases) {
        BuildOutputParser parser(c.limits);
        parser.feed(c.output);
        std::vector<BuildMessage> records = parser.finish();
        // The cut record comes only when something was dropped, and it always comes last.
        ASSERT_EQ(records.size(), c.kept + (c.cut.empty() ? 0 : 1)) << c.what;
        if (!c.cut.empty()) {
            EXPECT_EQ(records.back(), (BuildMessage{kUnknownMessage, "", c.cut, 0})) << c.what;
        }
    }
    // The line bound is 30 and the prefix "a.cpp(2) : error C1: " is 21 bytes, so the text keeps
    // 30 - 21 = 9 of the 500 'x' bytes. The rest of the line gives no further record.
    BuildOutputParser longLine(BuildOutputParser::Limits{3, 1000, 30});
    longLine.feed("a.cpp(2) : error C1: " + std::string(500, 'x') + "\n");
    std::vector<BuildMessage> records = longLine.finish();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, std::string(9, 'x'));
}
