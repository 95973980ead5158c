// The macro-script services of the code assistant, through the exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "api/EngineState.h"
#include "api/orven.h"
#include "platform/Platform.h"

namespace {

// A script with CR LF line ends whose zones differ in declared names. A has an underscore-prefixed
// name before count, B one plain name, C none, and D an empty name first. Broken holds a macro
// without default, and Text copies v through.
const char* kAtoms =
    "Atoms of the code assistant.\r\n"
    "#TPX-ZONE(A,_S-----X,count)#for (int i = 0; i < #TPX-MACRO(count,10)#; ++i) {\r\n"
    "}\r\n#TPX-ENDZONE(A)#\r\n"
    "#TPX-ZONE(B,count)#b#TPX-ENDZONE(B)#\r\n"
    "#TPX-ZONE(C)#c#TPX-ENDZONE(C)#\r\n"
    "#TPX-ZONE(D,,_S-----X)#d#TPX-ENDZONE(D)#\r\n"
    "#TPX-ZONE(Broken)##TPX-MACRO(x)##TPX-ENDZONE(Broken)#\r\n"
    "#TPX-ZONE(Text,v)##TPX-MACRO(v,)##TPX-ENDZONE(Text)#\r\n";

// The loaded script lives in engine state shared by every export. Each test starts and ends with
// none loaded, and writes atoms.tpx into its own temporary directory.
class MacroScriptExports : public testing::Test {
  protected:
    void SetUp() override {
        UnloadMacroScript();
        orven::test::writeFile(dir_.file("atoms.tpx"), kAtoms);
    }
    void TearDown() override { UnloadMacroScript(); }

    orven::test::TempDir dir_;
};

}  // namespace

// Without a loaded script every export reports failure with 0 or -1 and leaves the buffer as it
// was. Cleaning and unloading still run without effect.
TEST_F(MacroScriptExports, NothingWorksWithoutAScript) {
    char buffer[32] = "x";
    EXPECT_EQ(NumberOfMacrosFromMacroScript("A"), -1);
    EXPECT_EQ(GetMacroNameFromMacroScript(0, "A", buffer, sizeof buffer), 0);
    EXPECT_EQ(ApplicabilityOfMacroScriptZone("A", buffer), 0);
    EXPECT_EQ(RegisterMacroSubstitution("count", "3"), 0);
    EXPECT_EQ(MakeMacroSubstitutions("A", buffer, sizeof buffer, 0, " "), 0);
    EXPECT_STREQ(buffer, "x");
    CleanMacroSubstitutions();
    UnloadMacroScript();
    EXPECT_EQ(orven::engine().macroScript, nullptr);
}

TEST_F(MacroScriptExports, LoadsAndReplacesTheScript) {
    // LoadMacroScript returns 1 on success and 0 otherwise. Before anything loads, a missing file
    // leaves no script.
    EXPECT_EQ(LoadMacroScript(dir_.file("missing.tpx").c_str()), 0);
    EXPECT_EQ(NumberOfMacrosFromMacroScript("A"), -1);
    ASSERT_EQ(LoadMacroScript(dir_.file("atoms.tpx").c_str()), 1);
    EXPECT_EQ(NumberOfMacrosFromMacroScript("A"), 2);
    // A missing file leaves the loaded script usable.
    EXPECT_EQ(LoadMacroScript(dir_.file("missing.tpx").c_str()), 0);
    EXPECT_EQ(LoadMacroScript(nullptr), 0);
    EXPECT_EQ(LoadMacroScript(dir_.path().c_str()), 0);  // a directory
    EXPECT_EQ(NumberOfMacrosFromMacroScript("A"), 2);
    // Engine paths with "\" separators, relative to the working directory.
    orven::test::ScopedCwd cwd(dir_.path());
    ASSERT_TRUE(orven::platform::makeDirectory("sub"));
    orven::test::writeFile(dir_.file("sub/other.tpx"), "#TPX-ZONE(O)#other#TPX-ENDZONE(O)#");
    // Loading another script replaces the first entirely: zone A is gone and O is found.
    ASSERT_EQ(LoadMacroScript("sub\\other.tpx"), 1);
    EXPECT_EQ(NumberOfMacrosFromMacroScript("A"), -1);
    EXPECT_EQ(NumberOfMacrosFromMacroScript("O"), 0);
    UnloadMacroScript();
    EXPECT_EQ(NumberOfMacrosFromMacroScript("O"), -1);
}

TEST_F(MacroScriptExports, ZoneQueries) {
    ASSERT_EQ(LoadMacroScript(dir_.file("atoms.tpx").c_str()), 1);
    EXPECT_EQ(NumberOfMacrosFromMacroScript("A"), 2);
    EXPECT_EQ(NumberOfMacrosFromMacroScript("C"), 0);
    EXPECT_EQ(NumberOfMacrosFromMacroScript("Missing"), -1);
    EXPECT_EQ(NumberOfMacrosFromMacroScript(nullptr), -1);

    // The index comes before the zone. The name is copied NUL-terminated and cut to the buffer
    // size, so size 4 yields three characters.
    char name[16];
    ASSERT_EQ(GetMacroNameFromMacroScript(0, "A", name, sizeof name), 1);
    EXPECT_STREQ(name, "_S-----X");
    ASSERT_EQ(GetMacroNameFromMacroScript(1, "A", name, sizeof name), 1);
    EXPECT_STREQ(name, "count");
    ASSERT_EQ(GetMacroNameFromMacroScript(1, "A", name, 4), 1);
    EXPECT_STREQ(name, "cou");
    EXPECT_EQ(GetMacroNameFromMacroScript(2, "A", name, sizeof name), 0);
    EXPECT_EQ(GetMacroNameFromMacroScript(-1, "A", name, sizeof name), 0);
    EXPECT_EQ(GetMacroNameFromMacroScript(0, "Missing", name, sizeof name), 0);
    EXPECT_EQ(GetMacroNameFromMacroScript(0, "A", nullptr, 16), 0);

    struct Case {
        const char* zone;
        int result;
        const char* letters;
    };
    // B declares only a plain name yet reports the letters shown. C, with no names, and D, with an
    // empty first name, fail and end with an empty buffer.
    const Case cases[] = {
        {"A", 1, "S-----X"}, {"B", 1, "SEORBNX"},
        {"C", 0, ""},        {"D", 0, ""},  // an empty declared name before the applicability name
        {"Missing", 0, ""},
    };
    for (const Case& c : cases) {
        // Eight bytes hold seven letters and the terminator.
        char letters[8] = "";
        EXPECT_EQ(ApplicabilityOfMacroScriptZone(c.zone, letters), c.result) << c.zone;
        EXPECT_STREQ(letters, c.letters) << c.zone;
    }
    EXPECT_EQ(ApplicabilityOfMacroScriptZone(nullptr, name), 0);
    EXPECT_EQ(ApplicabilityOfMacroScriptZone("A", nullptr), 0);
}

TEST_F(MacroScriptExports, Substitutions) {
    ASSERT_EQ(LoadMacroScript(dir_.file("atoms.tpx").c_str()), 1);
    char buffer[128];
    // The script's CR LF pairs come out as single newlines.
    ASSERT_EQ(MakeMacroSubstitutions("A", buffer, sizeof buffer, 0, " "), 1);
    EXPECT_STREQ(buffer, "for (int i = 0; i < 10; ++i) {\n}\n");

    EXPECT_EQ(RegisterMacroSubstitution("", "x"), 0);
    EXPECT_EQ(RegisterMacroSubstitution(nullptr, "x"), 0);
    ASSERT_EQ(RegisterMacroSubstitution("count", "n"), 1);
    // Each line gets the first character of the indent text, repeated level times. A blank at
    // level 2 gives two blanks, and '\tand more' at level 1 gives one tab.
    ASSERT_EQ(MakeMacroSubstitutions("A", buffer, sizeof buffer, 2, " "), 1);
    EXPECT_STREQ(buffer, "  for (int i = 0; i < n; ++i) {\n  }\n");
    ASSERT_EQ(MakeMacroSubstitutions("A", buffer, sizeof buffer, 1, "\tand more"), 1);
    EXPECT_STREQ(buffer, "\tfor (int i = 0; i < n; ++i) {\n\t}\n");

    // A small buffer gets the beginning of the text.
    char small[5];
    // Size 5 holds four characters plus the terminator.
    ASSERT_EQ(MakeMacroSubstitutions("A", small, sizeof small, 0, " "), 1);
    EXPECT_STREQ(small, "for ");

    // Carriage returns of values are removed; an empty indent text indents nothing.
    ASSERT_EQ(RegisterMacroSubstitution("v", "line\r\nnext"), 1);
    ASSERT_EQ(MakeMacroSubstitutions("Text", buffer, sizeof buffer, 3, ""), 1);
    EXPECT_STREQ(buffer, "line\nnext");
    ASSERT_EQ(MakeMacroSubstitutions("Text", buffer, sizeof buffer, 3, nullptr), 1);
    EXPECT_STREQ(buffer, "line\nnext");

    // A failure leaves the buffer untouched.
    std::strcpy(buffer, "untouched");
    // The failing calls are a macro without a default, an unknown zone and an indent level of
    // 100000.
    EXPECT_EQ(MakeMacroSubstitutions("Broken", buffer, sizeof buffer, 0, " "), 0);
    EXPECT_EQ(MakeMacroSubstitutions("Missing", buffer, sizeof buffer, 0, " "), 0);
    EXPECT_EQ(MakeMacroSubstitutions("A", buffer, sizeof buffer, 100000, " "), 0);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(MakeMacroSubstitutions("A", nullptr, 10, 0, " "), 0);

    CleanMacroSubstitutions();
    ASSERT_EQ(MakeMacroSubstitutions("A", buffer, 0, 0, " "), 1);  // size 0: no limit
    EXPECT_STREQ(buffer, "for (int i = 0; i < 10; ++i) {\n}\n");

    // The substitutions belong to the script.
    ASSERT_EQ(RegisterMacroSubstitution("count", "7"), 1);
    // Reloading discards the earlier registration, so count is back to its default 10.
    ASSERT_EQ(LoadMacroScript(dir_.file("atoms.tpx").c_str()), 1);
    ASSERT_EQ(MakeMacroSubstitutions("A", buffer, sizeof buffer, 0, " "), 1);
    EXPECT_STREQ(buffer, "for (int i = 0; i < 10; ++i) {\n}\n");
}

// A text of several megabytes goes to the buffer by another copy than a
// small one: the same rule holds, lone carriage returns dropped and the text
// cut to the buffer, whatever the buffer's alignment.
TEST_F(MacroScriptExports, LargeTextsFollowTheCopyRule) {
    // Lines with lone carriage returns, and long stretches without any.
    struct Case {
        const char* line;
        int repetitions;
    };
    // The first line mixes lone carriage returns, which are dropped, into text. The second line
    // has none, giving long runs without a break. Both exceed 4 MiB, checked below.
    const Case cases[] = {{"x\ry#TPX-REPINDEX(R)# \r\r#TPX-MACRO(v,w)#;\n", 400000},
                          {"#TPX-MACRO(v,w)# = #TPX-REPINDEX(R)#;\n", 450000}};
    for (const Case& c : cases) {
        orven::test::writeFile(dir_.file("large.tpx"),
                               "#TPX-ZONE(L)#\r#TPX-REPAREA(R," + std::to_string(c.repetitions) +
                                   ")#" + c.line + "#TPX-ENDREPAREA(R)#end#TPX-ENDZONE(L)#");
        ASSERT_EQ(LoadMacroScript(dir_.file("large.tpx").c_str()), 1);
        std::string expected;
        for (int i = 0; i < c.repetitions; ++i) {
            expected += std::string_view(c.line).substr(0, 1) == "x"
                            ? "xy" + std::to_string(i) + " w;\n"
                            : "w = " + std::to_string(i) + ";\n";
        }
        expected += "end";
        ASSERT_GT(expected.size(), std::size_t{4} << 20);

        // The 64 spare '#' bytes reveal any write beyond the text and its terminator.
        std::vector<char> buffer(expected.size() + 64, '#');
        // Offsets 0, 1 and 7 start the output at different alignments within one vector.
        for (std::size_t offset : {0, 1, 7}) {
            char* out = buffer.data() + offset;
            ASSERT_EQ(MakeMacroSubstitutions("L", out, 0, 0, " "), 1);
            EXPECT_EQ(std::strlen(out), expected.size());
            EXPECT_TRUE(std::string_view(out) == expected) << c.line << ", offset " << offset;
            // Cut inside a run, just before a dropped carriage return and at
            // the very end.
            for (std::size_t cut :
                 {expected.size() / 2 + 3, expected.find(";\nx", expected.size() / 3) + 3,
                  expected.size() - 1}) {
                std::fill(buffer.begin(), buffer.end(), '#');
                // Size cut + 1 leaves room for cut characters and the terminator.
                ASSERT_EQ(MakeMacroSubstitutions("L", out, static_cast<int>(cut + 1), 0, " "), 1);
                EXPECT_TRUE(std::string_view(out) == std::string_view(expected).substr(0, cut))
                    << c.line << ", offset " << offset << ", cut " << cut;
                EXPECT_EQ(out[cut + 1], '#');  // nothing written past the buffer
            }
        }
    }
}

// Surrounding blanks are trimmed and other non-identifier characters become underscores. A leading
// digit gets an x_ prefix, and the result is cut to size minus one. Null or blank text gives an
// empty string.
TEST(MacroScriptExportsIdentifier, ConvertToIdentifier) {
    struct Case {
        const char* text;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"  my module 2 ", 32, "my_module_2"},
        {"3D view", 32, "x_3D_view"},
        {"a-b.c", 32, "a_b_c"},
        {"   ", 32, ""},
        {nullptr, 32, ""},
        {"ab\r\ncd", 32, "ab_cd"},  // the carriage return is gone before conversion
        {"long name", 5, "long"},
    };
    for (const Case& c : cases) {
        // Starting from garbage proves each call writes its result, even an empty one.
        char buffer[32] = "garbage";
        ConvertToIdentifier(c.text, buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << (c.text ? c.text : "(null)");
    }
    ConvertToIdentifier("x", nullptr, 8);  // writes nothing, does not crash
}
