/*
 * Drives the macro-script expander through table-driven cases. Each Case builds a MacroScript
 * holding zone Z plus optional library zones, registers plain and repetition macros, expands one
 * zone with ApplyZone, then checks both the returned flag and the produced text. The tables cover
 * plain substitution, literals, repetition areas and their indexes, conditionals, inclusion with
 * positional values, and failure reporting. On failure the expander keeps the unexpanded rest of
 * the text and appends error lines. The later tests call MacroScript directly to cover zone
 * queries, environment state across calls, in-place expansion, indentation, stream input and
 * repeated expansion of compiled repetition bodies.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "macroscript/MacroScript.h"

using namespace orven::macroscript;

namespace {

// Builds the exact line the expander appends on a failure: a newline, the fixed banner, then the
// message. Expected texts concatenate these lines after whatever was left unexpanded.
std::string errorLine(const std::string& message) {
    return "\n**** PARSING ERROR **** : " + message;
}
// Appended after the specific message whenever expanding a zone fails. It is compared character
// for character, so its wording has to match the library's text exactly.
const std::string kFailed = errorLine("failed to susbstitute everything in zone");

// One repetition-macro registration: for the given zone, area and macro name, the value at one
// repetition index.
struct Rep {
    std::string zone, area, macro;
    unsigned index;
    std::string value;
};

// One table row. The fields after expected have defaults, so most rows give five values. Rows
// testing failures or inclusions also give ok and library.
struct Case {
    const char* name;
    std::string body;  // body of zone Z
    std::vector<std::pair<std::string, std::string>> macros;
    std::vector<Rep> reps;
    std::string expected;
    bool ok = true;
    // Placed after zone Z on its own line, so its zones can be included from Z or expanded instead
    // of Z.
    std::string library = "";  // further zones of the script
    std::string zone = "Z";    // the zone expanded
};

std::string zoneText(const std::string& name, const std::string& body) {
    return "#TPX-ZONE(" + name + ")#" + body + "#TPX-ENDZONE(" + name + ")#";
}

// Each row builds a fresh script, so registrations never carry over between rows. An ASSERT
// failing in the loops returns from runCase only, and the row name tags each failing expectation.
void runCase(const Case& c) {
    MacroScript script("header text\n" + zoneText("Z", c.body) + "\n" + c.library);
    for (const auto& m : c.macros)
        ASSERT_TRUE(script.RegisterMacro(m.first, m.second));
    for (const Rep& r : c.reps) {
        ASSERT_TRUE(script.RegisterRepetitionMacro(r.zone, r.area, r.macro, r.index, r.value));
    }
    std::string text;
    // Indent level 0 adds nothing before lines, so expected strings carry no padding even though
    // the fill character is a blank.
    EXPECT_EQ(script.ApplyZone(c.zone, text, 0, ' '), c.ok) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
}

}  // namespace

// An unregistered macro falls back to its second argument. A registered value is pasted without
// being expanded again. A quoted argument may hold commas, and unquoted ones keep their blanks.
// Repetition directives outside an active area give empty text or their default. A hash that
// starts no directive stays as text.
TEST(Expansion, SimpleDirectives) {
    const Case cases[] = {
        {"macro registered", "a#TPX-MACRO(name,d)#b", {{"name", "x"}}, {}, "axb"},
        {"macro unregistered", "a#TPX-MACRO(name,d)#b", {}, {}, "adb"},
        {"macro registered empty", "a#TPX-MACRO(name,d)#b", {{"name", ""}}, {}, "ab"},
        {"value pasted literally",
         "#TPX-MACRO(v,d)#",
         {{"v", "#TPX-MACRO(q,r)#"}},
         {},
         "#TPX-MACRO(q,r)#"},
        {"quoted default", "#TPX-MACRO(x,'a,b')#|#TPX-MACRO(x, b )#", {}, {}, "a,b| b "},
        {"names compared exactly", "#TPX-MACRO(Name,d)#", {{"name", "x"}}, {}, "d"},
        {"literal", "#TPX-LIT#raw #TPX-MACRO(x)# #TPX-ENDLIT#!", {}, {}, "raw #TPX-MACRO(x)# !"},
        {"repindex outside its area", "[#TPX-REPINDEX(L)#]", {}, {}, "[]"},
        {"repmacro outside its area", "#TPX-REPMACRO(L,m,-)#", {}, {{"Z", "L", "m", 0, "a"}}, "-"},
        {"empty zone", "", {}, {}, ""},
        {"no directives", "plain\ntext\n", {}, {}, "plain\ntext\n"},
        {"a lone hash is text", "a#b)#c", {}, {}, "a#b)#c"},
    };
    for (const Case& c : cases)
        runCase(c);
}

TEST(Expansion, Repetitions) {
    // Each repetition emits macro m at the current index followed by a semicolon. Without a count,
    // the number of repetitions comes from the registrations for area L.
    const std::string repBody = "#TPX-REPAREA(L)##TPX-REPMACRO(L,m,-)#;#TPX-ENDREPAREA(L)#";
    // Indexes 0 and 1 registered in zone Z, so an area without a count repeats twice.
    const std::vector<Rep> ab = {{"Z", "L", "m", 0, "a"}, {"Z", "L", "m", 1, "b"}};
    // An explicit count of 0 still yields five repetitions when index 4 of L is registered, even
    // under another zone Q. Count text is read from its leading digits: 3.9 and 3x both give 3.
    // Non-numeric and negative counts give none. Registrations under Y make the area in Z repeat,
    // but lookups only search Z and show the default.
    const Case cases[] = {
        {"count", "#TPX-REPAREA(L,2)#[#TPX-REPINDEX(L)#]#TPX-ENDREPAREA(L)#", {}, {}, "[0][1]"},
        {"count 0", "#TPX-REPAREA(L,0)#[#TPX-REPINDEX(L)#]#TPX-ENDREPAREA(L)#", {}, {}, ""},
        {"no count", "#TPX-REPAREA(L)#x#TPX-ENDREPAREA(L)#", {}, {}, ""},
        {"count from registered index",
         "#TPX-REPAREA(L,0)##TPX-REPINDEX(L)##TPX-ENDREPAREA(L)#",
         {},
         {{"Q", "L", "k", 4, "v"}},
         "01234"},
        {"count text 3.9", "#TPX-REPAREA(L,3.9)#x#TPX-ENDREPAREA(L)#", {}, {}, "xxx"},
        {"count text 3x", "#TPX-REPAREA(L,3x)#x#TPX-ENDREPAREA(L)#", {}, {}, "xxx"},
        {"count text not a number", "#TPX-REPAREA(L,abc)#x#TPX-ENDREPAREA(L)#", {}, {}, ""},
        {"negative count", "#TPX-REPAREA(L,-4)#x#TPX-ENDREPAREA(L)#", {}, {}, ""},
        {"lookup in the zone", repBody, {}, ab, "a;b;"},
        {"count looks at all zones, lookup at one",
         repBody,
         {},
         {{"Y", "L", "m", 0, "a"}, {"Y", "L", "m", 1, "b"}},
         "-;-;"},
        {"first registration wins",
         repBody,
         {},
         {{"Z", "L", "m", 0, "first"}, {"Z", "L", "m", 0, "second"}},
         "first;"},
        {"nested areas",
         "#TPX-REPAREA(L,2)##TPX-REPAREA(M,2)##TPX-REPINDEX(L)#.#TPX-REPINDEX(M)# "
         "#TPX-ENDREPAREA(M)##TPX-ENDREPAREA(L)#",
         {},
         {},
         "0.0 0.1 1.0 1.1 "},
        {"index gone after the area",
         "#TPX-REPAREA(L,1)#a#TPX-ENDREPAREA(L)#[#TPX-REPINDEX(L)#]",
         {},
         {},
         "a[]"},
        {"repmacro sees the index",
         "#TPX-REPAREA(L)##TPX-REPINDEX(L)#=#TPX-REPMACRO(L,m,-)# #TPX-ENDREPAREA(L)#",
         {},
         {{"Z", "L", "m", 2, "c"}},
         "0=- 1=- 2=c "},
    };
    for (const Case& c : cases)
        runCase(c);
}

TEST(Expansion, Conditionals) {
    // The then part is taken only when the value is the word true in any letter case with nothing
    // around it. Any other value, such as ' true' or '1', and an unregistered macro without a
    // default both select the else part.
    const std::string ifText = "#TPX-IF(c)#then#TPX-ELSE(c)#else#TPX-ENDIF(c)#";
    // The registered value, taken as empty when unregistered, is compared with abc exactly, letter
    // case included.
    const std::string ifEq = "#TPX-IFEQ(c,abc)#then#TPX-ELSE(c)#else#TPX-ENDIF(c)#";
    // An area with neither a count nor registrations repeats zero times, so its body is dropped.
    const std::string inL = "#TPX-REPAREA(L)#[X]#TPX-ENDREPAREA(L)#";
    // Wraps a body in area L and adds ';' per repetition, so the output shows how many repetitions
    // ran.
    auto inArea = [&](const std::string& inner) {
        return "#TPX-REPAREA(L)#" + inner + ";#TPX-ENDREPAREA(L)#";
    };
    // Tests macro m at the current index of L as IF tests a plain macro. The ELSE and ENDIF labels
    // name the macro, not the area. In its row, index 2 exists only through macro k, so m has no
    // value there and F is chosen.
    const std::string ifRep = inArea("#TPX-IFREP(L,m,x)#T#TPX-ELSE(m)#F#TPX-ENDIF(m)#");
    // Compares m at the current index with v case-sensitively: index 0 holds 'v' and matches,
    // index 1 holds 'V' and does not.
    const std::string ifRepEq = inArea("#TPX-IFREPEQ(L,m,v)#=#TPX-ELSE(m)#!#TPX-ENDIF(m)#");
    // The third IFREP argument does not stand in for a missing value: with only k registered, even
    // TRUE leads to the else part. IFREPEQ with an empty comparand does match a missing value.
    const Case cases[] = {
        {"if true", ifText, {{"c", "true"}}, {}, "then"},
        {"if True", ifText, {{"c", "True"}}, {}, "then"},
        {"if TRUE", ifText, {{"c", "TRUE"}}, {}, "then"},
        {"if leading blank", ifText, {{"c", " true"}}, {}, "else"},
        {"if 1", ifText, {{"c", "1"}}, {}, "else"},
        {"if unregistered", ifText, {}, {}, "else"},
        {"if default", "#TPX-IF(c,tRuE)#then#TPX-ENDIF(c)#", {}, {}, "then"},
        {"registered wins over default",
         "#TPX-IF(c,true)#then#TPX-ENDIF(c)#",
         {{"c", "no"}},
         {},
         ""},
        {"if without else, false", "a#TPX-IF(c)#then#TPX-ENDIF(c)#b", {}, {}, "ab"},
        {"chosen part is expanded",
         "#TPX-IF(c)##TPX-MACRO(v,d)##TPX-ENDIF(c)#",
         {{"c", "true"}, {"v", "V"}},
         {},
         "V"},
        {"ifeq equal", ifEq, {{"c", "abc"}}, {}, "then"},
        {"ifeq is case-sensitive", ifEq, {{"c", "ABC"}}, {}, "else"},
        {"ifeq unregistered is empty", "#TPX-IFEQ(c,)#empty#TPX-ENDIF(c)#", {}, {}, "empty"},
        {"ifrep",
         ifRep,
         {},
         {{"Z", "L", "m", 0, "true"}, {"Z", "L", "m", 1, "no"}, {"Z", "L", "k", 2, ""}},
         "T;F;F;"},
        {"ifrep without value takes else even with TRUE",
         inArea("#TPX-IFREP(L,m,TRUE)#T#TPX-ELSE(m)#F#TPX-ENDIF(m)#"),
         {},
         {{"Z", "L", "k", 0, ""}},
         "F;"},
        {"ifrepeq", ifRepEq, {}, {{"Z", "L", "m", 0, "v"}, {"Z", "L", "m", 1, "V"}}, "=;!;"},
        {"ifrepeq with empty value",
         inArea("#TPX-IFREPEQ(L,m,)#e#TPX-ENDIF(m)#"),
         {},
         {{"Z", "L", "k", 0, ""}},
         "e;"},
        {"unused", inL, {}, {}, ""},
    };
    for (const Case& c : cases)
        runCase(c);
}

TEST(Expansion, Inclusion) {
    // B declares p and q. C includes B with p left empty and q set to inner, then prints its own
    // p. R reads the index and macro m of area L without opening L. E declares an empty name
    // before q.
    const std::string lib =
        "#TPX-ZONE(B,p,q)#<#TPX-MACRO(p,P)#,#TPX-MACRO(q,Q)#>#TPX-ENDZONE(B)#\n"
        "#TPX-ZONE(C,p)#(#TPX-INCLUDE(B,,inner)#|#TPX-MACRO(p,P)#)#TPX-ENDZONE(C)#\n"
        "#TPX-ZONE(R,x)#[#TPX-REPINDEX(L)#:#TPX-REPMACRO(L,m,-)#]#TPX-ENDZONE(R)#\n"
        "#TPX-ZONE(E,,q)#e#TPX-MACRO(q,Q)##TPX-ENDZONE(E)#\n";
    // Values bind to the included zone's declared names by position, for that inclusion only. An
    // empty or missing value keeps the outer value, and extra values are dropped. Previous values,
    // or the unregistered state, return afterward. Inside R, m is looked up under R while L's
    // index comes from the outer area. Binding a value to an empty declared name fails, as do an
    // unknown zone and an empty zone name.
    const Case cases[] = {
        {"values by position", "#TPX-INCLUDE(B,1,2)#", {}, {}, "<1,2>", true, lib},
        {"missing values keep the outer ones",
         "#TPX-INCLUDE(B,1)#",
         {{"q", "outer"}},
         {},
         "<1,outer>",
         true,
         lib},
        {"empty value keeps the outer one",
         "#TPX-INCLUDE(B,,2)#",
         {{"p", "op"}},
         {},
         "<op,2>",
         true,
         lib},
        {"restored after",
         "#TPX-INCLUDE(B,1)#[#TPX-MACRO(p,none)#]",
         {{"p", "before"}},
         {},
         "<1,Q>[before]",
         true,
         lib},
        {"unregistered again after",
         "#TPX-INCLUDE(B,1)#[#TPX-MACRO(p,none)#]",
         {},
         {},
         "<1,Q>[none]",
         true,
         lib},
        {"nested inclusions restore",
         "#TPX-INCLUDE(C,c)#[#TPX-MACRO(p,-)#,#TPX-MACRO(q,-)#]",
         {},
         {},
         "(<c,inner>|c)[-,-]",
         true,
         lib},
        {"extra values ignored", "#TPX-INCLUDE(B,1,2,3,4)#", {}, {}, "<1,2>", true, lib},
        {"lookups use the included zone and the outer areas",
         "#TPX-REPAREA(L,2)##TPX-INCLUDE(R)##TPX-ENDREPAREA(L)#",
         {},
         {{"R", "L", "m", 1, "r"}, {"Z", "L", "m", 0, "z"}},
         "[0:-][1:r]",
         true,
         lib},
        {"empty declared name without a value", "#TPX-INCLUDE(E,,2)#", {}, {}, "e2", true, lib},
        {"empty declared name with a value",
         "a#TPX-INCLUDE(E,1)#b",
         {},
         {},
         "a#TPX-INCLUDE(E,1)#b" + errorLine("Error dealing with include") + kFailed,
         false,
         lib},
        {"missing zone",
         "a#TPX-INCLUDE(Nowhere)#b",
         {},
         {},
         "a#TPX-INCLUDE(Nowhere)#b" + errorLine("Error dealing with include") + kFailed,
         false,
         lib},
        {"empty zone name",
         "#TPX-INCLUDE()#",
         {},
         {},
         "#TPX-INCLUDE()#" + errorLine("Error dealing with include") + kFailed,
         false,
         lib},
    };
    for (const Case& c : cases)
        runCase(c);
}

// Text produced before the failing directive stays, followed by the unexpanded rest, one error
// line and kFailed. A failure inside an area, conditional or inclusion is reported with the
// message of the outermost construct. The kept rest then starts at that construct.
TEST(Expansion, FailuresShowTheOutermostMessage) {
    const std::string lib = "#TPX-ZONE(Bad)#x#TPX-MACRO(y)#z#TPX-ENDZONE(Bad)#\n";
    // Expected output when expansion stops at body: body verbatim, then the specific message and
    // kFailed.
    auto failed = [](const std::string& body, const std::string& message) {
        return body + errorLine(message) + kFailed;
    };
    // Label A opens a second IF inside the first. When A is false, expansion resumes after the
    // first ENDIF(A), emits z, then meets the second ENDIF(A) as an unrecognised keyword. When A
    // is true, the outer IF fails as a whole.
    const std::string nested = "#TPX-IF(A)#x#TPX-IF(A)#y#TPX-ENDIF(A)#z#TPX-ENDIF(A)#";
    // The first ENDIF(a) sits inside a literal. With a true, the IF fails as a whole rather than
    // taking that marker as text.
    const std::string litInIf = "#TPX-IF(a)#t#TPX-LIT##TPX-ENDIF(a)##TPX-ENDLIT##TPX-ENDIF(a)#";
    // In 'expansions so far stay', the text '1-' survives a quote followed by c. In 'failure in a
    // later repetition', repetitions 0 and 1 succeed, but their output is dropped too and the kept
    // rest restarts at REPAREA.
    const Case cases[] = {
        {"macro needs two arguments",
         "a#TPX-MACRO(name)#b",
         {},
         {},
         failed("a#TPX-MACRO(name)#b", "Error reading arguments from a macro"),
         false},
        {"expansions so far stay",
         "#TPX-MACRO(v,1)#-#TPX-MACRO(x,'ab'c)#-#TPX-MACRO(v,2)#",
         {},
         {},
         "1-" + failed("#TPX-MACRO(x,'ab'c)#-#TPX-MACRO(v,2)#",
                       "Error reading arguments from a macro"),
         false},
        {"repmacro needs three",
         "#TPX-REPMACRO(L,m)#",
         {},
         {},
         failed("#TPX-REPMACRO(L,m)#", "Error dealing with repmacro"),
         false},
        {"malformed",
         "a#TPX-IFEQ(x)#b#TPX-ENDIF(x)#",
         {},
         {},
         "a" + failed("#TPX-IFEQ(x)#b#TPX-ENDIF(x)#", "Error reading a previous located keyword"),
         false},
        {"unrecognised",
         "a#TPX-ENDIF(A)#",
         {},
         {},
         "a" + failed("#TPX-ENDIF(A)#", "Error reading a previous located keyword"),
         false},
        {"no closing hash",
         "a#TPX-MACRO(x,y",
         {},
         {},
         "a" + failed("#TPX-MACRO(x,y", "Error reading a previous located keyword"),
         false},
        {"zone inside",
         "a#TPX-ZONE(Q)#b#TPX-ENDZONE(Q)#",
         {},
         {},
         "a" + failed("#TPX-ZONE(Q)#b#TPX-ENDZONE(Q)#", "Unknown keyword case found"),
         false},
        {"same label nested, false",
         nested,
         {},
         {},
         "z" + failed("#TPX-ENDIF(A)#", "Error reading a previous located keyword"),
         false},
        {"same label nested, true",
         nested,
         {{"A", "true"}},
         {},
         failed(nested, "Error dealing with ifarea"),
         false},
        {"end marker inside a literal",
         litInIf,
         {{"a", "true"}},
         {},
         failed(litInIf, "Error dealing with ifarea"),
         false},
        {"if needs a name",
         "#TPX-IF()#a#TPX-ENDIF()#",
         {},
         {},
         failed("#TPX-IF()#a#TPX-ENDIF()#", "Error dealing with ifarea"),
         false},
        {"ifeq needs a name",
         "#TPX-IFEQ(,x)#a#TPX-ENDIF()#",
         {},
         {},
         failed("#TPX-IFEQ(,x)#a#TPX-ENDIF()#", "Error dealing with ifeqarea"),
         false},
        {"ifrep outside its area",
         "#TPX-IFREP(L,m,x)#a#TPX-ENDIF(m)#",
         {},
         {},
         failed("#TPX-IFREP(L,m,x)#a#TPX-ENDIF(m)#", "Error finding a repareaindex"),
         false},
        {"ifrep needs three",
         "#TPX-IFREP(L,m)#a#TPX-ENDIF(m)#",
         {},
         {},
         failed("#TPX-IFREP(L,m)#a#TPX-ENDIF(m)#", "Error copying arguments from an ifrep"),
         false},
        {"ifrepeq outside its area",
         "#TPX-IFREPEQ(L,m,x)#a#TPX-ENDIF(m)#",
         {},
         {},
         failed("#TPX-IFREPEQ(L,m,x)#a#TPX-ENDIF(m)#", "Error finding the index of a ifrepeq"),
         false},
        {"reparea needs a name",
         "#TPX-REPAREA(,2)#a#TPX-ENDREPAREA()#",
         {},
         {},
         failed("#TPX-REPAREA(,2)#a#TPX-ENDREPAREA()#", "Error dealing with a reparea"),
         false},
        {"failure inside a repetition",
         "<#TPX-REPAREA(L,2)##TPX-REPINDEX(L)##TPX-MACRO(x)##TPX-ENDREPAREA(L)#>",
         {},
         {},
         "<" + failed("#TPX-REPAREA(L,2)##TPX-REPINDEX(L)##TPX-MACRO(x)##TPX-ENDREPAREA(L)#>",
                      "Error dealing with a reparea"),
         false},
        {"malformed directive in a repeated body",
         "#TPX-REPAREA(L,3)#a#TPX-IFEQ(x)#b#TPX-ENDREPAREA(L)#",
         {},
         {},
         failed("#TPX-REPAREA(L,3)#a#TPX-IFEQ(x)#b#TPX-ENDREPAREA(L)#",
                "Error dealing with a reparea"),
         false},
        {"failure in a later repetition",
         "#TPX-REPAREA(L,3)##TPX-IFREPEQ(L,m,v)##TPX-MACRO(x)##TPX-ENDIF(m)#.#TPX-ENDREPAREA(L)#",
         {},
         {{"Z", "L", "m", 2, "v"}},
         failed("#TPX-REPAREA(L,3)##TPX-IFREPEQ(L,m,v)##TPX-MACRO(x)##TPX-ENDIF(m)#.#TPX-"
                "ENDREPAREA(L)#",
                "Error dealing with a reparea"),
         false},
        {"failure inside an included zone",
         "#TPX-MACRO(v,ok)##TPX-INCLUDE(Bad)#",
         {},
         {},
         "ok" + failed("#TPX-INCLUDE(Bad)#", "Error dealing with include"),
         false,
         lib},
        {"failure in a conditional inside a repetition",
         "#TPX-REPAREA(L,1)##TPX-IF(a,true)##TPX-IFREP(L,m)#x#TPX-ENDIF(m)##TPX-ENDIF(a)#"
         "#TPX-ENDREPAREA(L)#",
         {},
         {},
         failed("#TPX-REPAREA(L,1)##TPX-IF(a,true)##TPX-IFREP(L,m)#x#TPX-ENDIF(m)##TPX-ENDIF(a)#"
                "#TPX-ENDREPAREA(L)#",
                "Error dealing with a reparea"),
         false},
    };
    for (const Case& c : cases)
        runCase(c);
}

TEST(Expansion, ZoneLookup) {
    // Text outside zone markers is never expanded, even where it holds malformed directives. Of
    // the two zones named Z, only the first is used.
    MacroScript script(
        "#TPX-MACRO(x)# text outside zones #TPX-IFEQ(x)#\n"
        "#TPX-ZONE(Z,p,_S-----X)#in Z#TPX-ENDZONE(Z)# #TPX-MACRO(bad)#\n"
        "#TPX-ZONE(Z)#second Z#TPX-ENDZONE(Z)#\n"
        "#TPX-ZONE(C)#c#TPX-ENDZONE(C)#\n");
    // On success the output replaces what text held. On failure the error line is appended to it
    // instead, as 'keep' shows.
    std::string text = "keep";
    EXPECT_TRUE(script.ApplyZone("Z", text));
    EXPECT_EQ(text, "in Z");
    text = "keep";
    EXPECT_FALSE(script.ApplyZone("Missing", text));
    EXPECT_EQ(text, "keep" + errorLine("zone not found"));
    text.clear();
    EXPECT_FALSE(script.ApplyZone("", text));
    EXPECT_EQ(text, errorLine("zone not found"));

    // Declared names after the zone name are counted, the underscore-prefixed one included. An
    // unknown or empty zone name gives -1.
    EXPECT_EQ(script.NumberOfZoneMacros("Z"), 2);
    EXPECT_EQ(script.NumberOfZoneMacros("C"), 0);
    EXPECT_EQ(script.NumberOfZoneMacros("Missing"), -1);
    EXPECT_EQ(script.NumberOfZoneMacros(""), -1);
    // Indexes start at 0. An out-of-range index or unknown zone leaves name untouched, which the
    // final check for p confirms.
    std::string name = "unchanged";
    EXPECT_TRUE(script.GetZoneMacroName("Z", 1, name));
    EXPECT_EQ(name, "_S-----X");
    EXPECT_TRUE(script.GetZoneMacroName("Z", 0, name));
    EXPECT_EQ(name, "p");
    EXPECT_FALSE(script.GetZoneMacroName("Z", 2, name));
    EXPECT_FALSE(script.GetZoneMacroName("Z", -1, name));
    EXPECT_FALSE(script.GetZoneMacroName("C", 0, name));
    EXPECT_FALSE(script.GetZoneMacroName("Missing", 0, name));
    EXPECT_EQ(name, "p");
    // The underscore-prefixed declared name is reported without its underscore. C declares no
    // names and fails.
    std::string letters;
    EXPECT_TRUE(script.ZoneApplicability("Z", letters));
    EXPECT_EQ(letters, "S-----X");
    EXPECT_FALSE(script.ZoneApplicability("C", letters));
}

TEST(Expansion, EnvironmentAndState) {
    MacroScript script(
        "#TPX-ZONE(Z)##TPX-MACRO(p,-)#/#TPX-REPAREA(L)##TPX-REPMACRO(L,m,-)##TPX-ENDREPAREA(L)#"
        "#TPX-ENDZONE(Z)#"
        "#TPX-ZONE(F,p)##TPX-REPAREA(L,1)##TPX-MACRO(p)##TPX-ENDREPAREA(L)##TPX-ENDZONE(F)#"
        "#TPX-ZONE(G)##TPX-INCLUDE(F,inside)##TPX-ENDZONE(G)#"
        "#TPX-ZONE(I)#[#TPX-REPINDEX(L)#]#TPX-ENDZONE(I)#");
    // Plain macro names must be non-empty. A second registration of p replaces the first, and
    // repetition indexes may arrive out of order.
    EXPECT_FALSE(script.RegisterMacro("", "x"));
    EXPECT_TRUE(script.RegisterMacro("p", "one"));
    EXPECT_TRUE(script.RegisterMacro("p", "two"));  // replaces
    EXPECT_TRUE(script.RegisterRepetitionMacro("Z", "L", "m", 1, "b"));
    EXPECT_TRUE(script.RegisterRepetitionMacro("Z", "L", "m", 0, "a"));
    std::string text;
    ASSERT_TRUE(script.ApplyZone("Z", text));
    EXPECT_EQ(text, "two/ab");

    // A failed expansion leaves the environment as it was, and no area stays
    // active for the next one.
    EXPECT_FALSE(script.ApplyZone("G", text));
    // After the failed inclusion, p holds its earlier registered value again, not the bound
    // inside.
    EXPECT_EQ(
        script.Environment().findMacro("p") != nullptr ? *script.Environment().findMacro("p") : "",
        "two");
    // Empty brackets show that the failed expansion left no area L active.
    ASSERT_TRUE(script.ApplyZone("I", text));
    EXPECT_EQ(text, "[]");

    // CleanMacros drops plain and repetition registrations alike. Z falls back to p's default, and
    // area L, having no count, repeats zero times.
    script.CleanMacros();
    ASSERT_TRUE(script.ApplyZone("Z", text));
    EXPECT_EQ(text, "-/");
    EXPECT_EQ(script.Environment().macroCount(), 0u);
    EXPECT_EQ(script.Environment().repetitionRegistrations(), 0u);
}

// ExpandText expands a caller's text in place, using the given zone for repetition-macro lookups.
// On failure it keeps the expanded prefix and unexpanded rest, but appends only the specific
// message, without kFailed.
TEST(Expansion, ExpandTextInPlace) {
    MacroScript script(std::string("#TPX-ZONE(Z)##TPX-ENDZONE(Z)#"));
    script.RegisterRepetitionMacro("Y", "L", "m", 0, "y");
    std::string text = "pre#TPX-MACRO(a,b)#mid#TPX-MACRO(x)#post";
    EXPECT_FALSE(script.ExpandText(text, "Z"));
    EXPECT_EQ(text,
              "prebmid#TPX-MACRO(x)#post" + errorLine("Error reading arguments from a macro"));
    // The only registration is under Y, so L repeats once and the lookup under Y finds y.
    text = "#TPX-REPAREA(L)##TPX-REPMACRO(L,m,-)##TPX-ENDREPAREA(L)#";
    EXPECT_TRUE(script.ExpandText(text, "Y"));
    EXPECT_EQ(text, "y");
    // An empty text expands successfully to an empty text.
    text.clear();
    EXPECT_TRUE(script.ExpandText(text, "Y"));
    EXPECT_EQ(text, "");
}

TEST(Expansion, ZoneNamedByTheTextItself) {
    MacroScript script(std::string("#TPX-ZONE(Zone)#expanded #TPX-MACRO(v,d)##TPX-ENDZONE(Zone)#"));
    std::string text = "Zone";
    // The zone name views the very string that receives the output; the expected result shows the
    // zone is found before text is overwritten.
    std::string_view name = text;
    ASSERT_TRUE(script.ApplyZone(name, text));
    EXPECT_EQ(text, "expanded d");
}

TEST(Expansion, IndentsTheResult) {
    MacroScript script(std::string("#TPX-ZONE(Z)#a\n#TPX-MACRO(v,b)#\n#TPX-ENDZONE(Z)#"));
    std::string text;
    // The indent goes before each line, including one produced by a macro, but not after the final
    // newline: level 2 with a tab gives two tabs.
    ASSERT_TRUE(script.ApplyZone("Z", text, 2, '\t'));
    EXPECT_EQ(text, "\t\ta\n\t\tb\n");
}

TEST(Expansion, ScriptFromStreamAndInterpretingZone) {
    // Reading from a stream turns each CR LF pair into one newline and keeps a lone carriage
    // return.
    std::istringstream in("#TPX-ZONE(Z)#a\r\nb\rc#TPX-ENDZONE(Z)#\r\n");
    MacroScript script(in);
    EXPECT_EQ(script.Text(), "#TPX-ZONE(Z)#a\nb\rc#TPX-ENDZONE(Z)#\n");
    std::string text;
    ASSERT_TRUE(script.ApplyZone("Z", text));
    EXPECT_EQ(text, "a\nb\rc");

    // WrapInInterpretingZone makes plain code a zone named kInterpretingZone. That code can
    // include library zones such as Atom with positional values.
    const std::string library = "#TPX-ZONE(Atom,n)#call(#TPX-MACRO(n,0)#);#TPX-ENDZONE(Atom)#\n";
    MacroScript code(library + WrapInInterpretingZone("x = 1;\n#TPX-INCLUDE(Atom,5)#\n"));
    ASSERT_TRUE(code.ApplyZone(kInterpretingZone, text));
    EXPECT_EQ(text, "x = 1;\ncall(5);\n");
}

// What a compiled repetition body remembers between repetitions (the place
// of its area, the digits of its index, the values of its macros) follows
// the areas and macros as they change: indexes across every carry, an area
// repeated again inside an inclusion, macros changed by inclusions between
// repetitions, and a zone expanded again after new registrations.
TEST(Expansion, RepetitionsFollowWhatChangesAroundThem) {
    {
        // 10001 repetitions take the index through every change in digit count, from one digit up
        // to five.
        MacroScript script(
            std::string("#TPX-ZONE(Z)##TPX-REPAREA(A,10001)##TPX-REPINDEX(A)#,"
                        "#TPX-ENDREPAREA(A)##TPX-ENDZONE(Z)#"));
        std::string expected;
        for (int i = 0; i <= 10000; ++i)
            expected += std::to_string(i) + ",";
        std::string out;
        ASSERT_TRUE(script.ApplyZone("Z", out));
        EXPECT_EQ(out, expected);
    }
    {
        MacroScript script(
            std::string("#TPX-ZONE(Z)#[#TPX-REPAREA(A,3)#<#TPX-REPINDEX(A)#:#TPX-INCLUDE(I)#="
                        "#TPX-REPINDEX(A)#>#TPX-ENDREPAREA(A)#]#TPX-ENDZONE(Z)#"
                        "#TPX-ZONE(I)##TPX-REPAREA(A,2)#(#TPX-REPINDEX(A)#)#TPX-ENDREPAREA(A)##TPX-"
                        "ENDZONE(I)#"));
        std::string out;
        ASSERT_TRUE(script.ApplyZone("Z", out));
        // After the inner repetition the area is no longer active.
        EXPECT_EQ(out, "[<0:(0)(1)=><1:(0)(1)=><2:(0)(1)=>]");
    }
    {
        // In every repetition v is read before and after an inclusion that binds it to y, so each
        // read must see the value current at that moment.
        MacroScript script(
            std::string("#TPX-ZONE(Z)##TPX-REPAREA(A,3)#<#TPX-MACRO(v,d)#"
                        "#TPX-IFEQ(v,x)##TPX-INCLUDE(S,y)#=#TPX-MACRO(v,d)##TPX-ENDIF(v)#>"
                        "#TPX-ENDREPAREA(A)##TPX-ENDZONE(Z)#"
                        "#TPX-ZONE(S,v)#(#TPX-MACRO(v,d)#)#TPX-ENDZONE(S)#"));
        std::string out;
        ASSERT_TRUE(script.ApplyZone("Z", out));
        EXPECT_EQ(out, "<d><d><d>");
        // Registering v changes the next expansion, and CleanMacros reverts it, so nothing is kept
        // from an earlier expansion of the same zone.
        script.RegisterMacro("v", "x");
        ASSERT_TRUE(script.ApplyZone("Z", out));
        EXPECT_EQ(out, "<x(y)=x><x(y)=x><x(y)=x>");
        script.CleanMacros();
        ASSERT_TRUE(script.ApplyZone("Z", out));
        EXPECT_EQ(out, "<d><d><d>");
    }
}
