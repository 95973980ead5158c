// The verification checks as functions on one text: findings, positions,
// repairs, markers and results.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "codegen/Verification.h"

using namespace orven::codegen;

namespace {

// Joined from two literals; the result is the rule set that every term finding says is
// compromised.
const std::string kRules = std::string("Quenor spe") + "cification";

// Expected finding for one "CORBA::" occurrence: tab-led, newline-ended, with the byte position in
// the checked text and a fixed or NOT FIXED status.
std::string corbaLine(std::size_t pos, bool fixed) {
    return "\t-Found the construction 'CORBA::' inside codification (at position " +
           std::to_string(pos) + "), which is non-portable " +
           (fixed ? "(fixed)." : "(NOT FIXED).") + "\n";
}

// Expected finding for an unqualified string function; the position is where the function name
// starts, counted in the text as it stands after earlier repairs.
std::string stringLine(std::size_t pos, bool fixed) {
    return "\t-Found a ODL string manipulation function without the qualifier (at position " +
           std::to_string(pos) + "), which is non-portable " +
           (fixed ? "(fixed)." : "(NOT FIXED).") + "\n";
}

// Unlike the other two lines, the status is free text (the tests pass "INDICATED" or "NOT FIXED")
// and there is no comma before "which".
std::string termLine(std::size_t pos, const std::string& status) {
    return "\t-Found an incorrect or undesirable term (at position " + std::to_string(pos) +
           ") which compromises " + kRules + " (" + status + ").\n";
}

const std::string kMarker = " /*- *** WHAT FOLLOWS IS INCORRECT IN QUENOR *** -*/ ";

// One case of a check on one text: the text, whether to fix, the text the
// check leaves, its result and its findings.
struct CheckCase {
    const char* text;
    bool fix;
    const char* after;
    // The cases below use 1 when nothing was found, 2 when every finding was repaired, and 0 when
    // any finding was left unfixed.
    int result;
    std::string findings;
};

// Check is any callable taking the text by reference, the fix flag and the findings string, and
// returning the result code.
template <typename Check>
void expectCases(Check check, std::initializer_list<CheckCase> cases) {
    // Each case starts from its own copy of the text and an empty findings string, so no case sees
    // another's repairs.
    for (const CheckCase& c : cases) {
        std::string text = c.text;
        std::string findings;
        EXPECT_EQ(check(text, c.fix, findings), c.result) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
        EXPECT_EQ(findings, c.findings) << c.text;
    }
}

}  // namespace

TEST(VerificationChecks, CombineRule) {
    struct Case {
        int acc, next, expected;
    };
    // The table fixes the rule: 0 and -1 absorb whatever follows, 1 yields to the next value, and
    // 2 keeps itself against 1 and 2 but gives way to 0 and -1; an accumulator outside -1..2, such
    // as 7, gives -1.
    const Case cases[] = {
        {0, 1, 0},   {0, 2, 0},   {0, -1, 0},  {0, 0, 0},    // 0 stays
        {1, 1, 1},   {1, 2, 2},   {1, 0, 0},   {1, -1, -1},  // 1 takes the next
        {2, 1, 2},   {2, 2, 2},   {2, 0, 0},   {2, -1, -1},  // 2 survives 1 and 2
        {-1, 1, -1}, {-1, 2, -1}, {-1, 0, -1}, {7, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(combineResults(c.acc, c.next), c.expected) << c.acc << " with " << c.next;
    }
}

TEST(VerificationChecks, WarningMarkerIs53BytesEndingInTheMarkedTail) {
    // Its length is the shift that the expected positions in the term cases below add once per
    // earlier marker.
    EXPECT_EQ(kWarningMarker.size(), 53u);
    EXPECT_EQ(std::string(kWarningMarker), kMarker);
}

TEST(VerificationChecks, PublicDefinitionsUnion) {
    std::string report = "untouched";
    // Without "union" the check returns 1 and leaves the report as it was.
    EXPECT_EQ(checkPublicDefinitions("struct A { long x; };", report), 1);
    EXPECT_EQ(report, "untouched");
    // A plain substring search: "reunion" inside a comment counts, giving 0 and replacing the
    // report rather than appending to it.
    EXPECT_EQ(checkPublicDefinitions("// a reunion of types\nstruct A {};", report), 0);
    EXPECT_EQ(report,
              "-Found the use of 'union' ODL type in the public definitions, which is "
              "deprecated.");
    report.clear();
    // Upper-case "UNION" is not matched, so the cleared report stays empty.
    EXPECT_EQ(checkPublicDefinitions("UNION U", report), 1);  // case-sensitive
    EXPECT_EQ(report, "");
}

TEST(VerificationChecks, CorbaConstruction) {
    // "CORBA::" and "ORVEN::" are both 7 bytes, so a repair moves nothing and fixed and unfixed
    // findings report the same positions; matches do not overlap ("CORBA::CORBA::" gives 0 and 7),
    // and only the exact case-sensitive sequence counts.
    expectCases(
        checkCorbaConstruction,
        {
            {"x = CORBA::ORB_init(a, b);", true, "x = ORVEN::ORB_init(a, b);", 2,
             corbaLine(4, true)},
            {"x = CORBA::ORB_init(a, b);", false, "x = CORBA::ORB_init(a, b);", 0,
             corbaLine(4, false)},
            {"CORBA::Long a; CORBA::Long b;", true, "ORVEN::Long a; ORVEN::Long b;", 2,
             corbaLine(0, true) + corbaLine(15, true)},
            {"CORBA::CORBA::", true, "ORVEN::ORVEN::", 2, corbaLine(0, true) + corbaLine(7, true)},
            {"CORBA: CORBA :: corba::", true, "CORBA: CORBA :: corba::", 1, ""},
            {"", true, "", 1, ""},
        });
}

TEST(VerificationChecks, StringFunctions) {
    // Repair inserts "ORVEN::" (7 bytes) before the name, and the finding reports the name's new
    // place. With three calls at 2, 19 and 34, the fixed positions are 2+7=9, 19+14=33 and
    // 34+21=55. A name followed by a space, as in "string_dup (x)", is not reported, while the
    // name inside "my_string_free" is, at 19.
    expectCases(
        checkStringFunctions,
        {
            // At the start: the repaired call is reported at its new position 7.
            {"string_free(p)", true, "ORVEN::string_free(p)", 2, stringLine(7, true)},
            {"string_free(p)", false, "string_free(p)", 0, stringLine(0, false)},
            // Before position 7 the qualifier is not looked at.
            {"X::string_free(p)", true, "X::ORVEN::string_free(p)", 2, stringLine(10, true)},
            {"X::string_free(p)", false, "X::string_free(p)", 0, stringLine(3, false)},
            // From position 7 on any qualifier ending in "::" is accepted.
            {"s = CORBA::string_dup(t);", true, "s = CORBA::string_dup(t);", 1, ""},
            {"abcdefg::string_alloc(3)", true, "abcdefg::string_alloc(3)", 1, ""},
            {"abcd : string_alloc(3)", false, "abcd : string_alloc(3)", 0, stringLine(7, false)},
            // Three functions, earliest first, each with its own position.
            {"a=string_alloc(1); string_dup(a); string_free(a);", true,
             "a=ORVEN::string_alloc(1); ORVEN::string_dup(a); ORVEN::string_free(a);", 2,
             stringLine(9, true) + stringLine(33, true) + stringLine(55, true)},
            {"a=string_alloc(1); string_dup(a); string_free(a);", false,
             "a=string_alloc(1); string_dup(a); string_free(a);", 0,
             stringLine(2, false) + stringLine(19, false) + stringLine(34, false)},
            {"string_dup (x); my_string_free(y)", false, "string_dup (x); my_string_free(y)", 0,
             stringLine(19, false)},
            {"", true, "", 1, ""},
        });
}

TEST(VerificationChecks, CorbaRepairQualifiesAStringFunction) {
    std::string text = "CORBA::string_dup(s)";
    std::string findings;
    // The CORBA repair leaves "ORVEN::string_dup", which the string check then accepts as
    // qualified: it returns 1 and adds nothing to the shared findings.
    int r1 = checkCorbaConstruction(text, true, findings);
    int r2 = checkStringFunctions(text, true, findings);
    EXPECT_EQ(r1, 2);
    EXPECT_EQ(r2, 1);
    EXPECT_EQ(text, "ORVEN::string_dup(s)");
    EXPECT_EQ(findings, corbaLine(0, true));
}

TEST(VerificationChecks, UndesirableTerms) {
    struct Case {
        std::string text;
        int kind;
        bool fix;
        std::string after;
        int result;
        std::string findings;
    };
    // Marking only indicates a term, so the result stays 0 even when fixing. In "a; return(1);
    // return 2; #include" the terms stand at 3, 14 and 24; with one, two and three markers before
    // them they are reported at 56, 120 and 183.
    const Case cases[] = {
        {"return 0;", kKindServerCode, true, kMarker + "return 0;", 0, termLine(53, "INDICATED")},
        {"return 0;", kKindServerCode, false, "return 0;", 0, termLine(0, "NOT FIXED")},
        // No term applies to the global code.
        {"#include <x.h>\nreturn 0;", kKindGlobalCode, true, "#include <x.h>\nreturn 0;", 1, ""},
        {"#include <x.h>\n", kKindGlobalData, true, kMarker + "#include <x.h>\n", 0,
         termLine(53, "INDICATED")},
        {"#include <x.h>\n", kKindStartup, false, "#include <x.h>\n", 0, termLine(0, "NOT FIXED")},
        {"#include <x.h>\n", kKindEnding, false, "#include <x.h>\n", 0, termLine(0, "NOT FIXED")},
        // Return forms.
        {"return;", kKindServerCode, true, "return;", 1, ""},
        {"returned", kKindServerCode, true, "returned", 1, ""},
        {"return(x);", kKindServerCode, false, "return(x);", 0, termLine(0, "NOT FIXED")},
        {"return x;", kKindServerCode, false, "return x;", 0, termLine(0, "NOT FIXED")},
        // Earliest term first; every marker shifts the later positions.
        {"a; return(1); return 2; #include", kKindServerCode, true,
         "a; " + kMarker + "return(1); " + kMarker + "return 2; " + kMarker + "#include", 0,
         termLine(56, "INDICATED") + termLine(120, "INDICATED") + termLine(183, "INDICATED")},
        // An already marked term is reported again, not marked twice.
        {kMarker + "return 0;", kKindServerCode, true, kMarker + "return 0;", 0,
         termLine(53, "NOT FIXED")},
        // The marked tail must stand right before the term.
        {"x -*/ return 1;", kKindServerCode, true, "x -*/ return 1;", 0, termLine(6, "NOT FIXED")},
        {"x-*/ return 1;", kKindServerCode, true, "x-*/ " + kMarker + "return 1;", 0,
         termLine(58, "INDICATED")},
        {" -*/ return 1;", kKindServerCode, true, " -*/ " + kMarker + "return 1;", 0,
         termLine(58, "INDICATED")},  // before position 6 the tail is not looked at
        {"", kKindServerCode, true, "", 1, ""},
    };
    // Same loop as expectCases, with the section kind passed through as the extra argument.
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string findings;
        EXPECT_EQ(checkUndesirableTerms(text, c.kind, c.fix, findings), c.result) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
        EXPECT_EQ(findings, c.findings) << c.text;
    }
}

TEST(VerificationChecks, MarkingTwiceInsertsOneMarker) {
    std::string text = "int a;\nreturn x;\n";
    std::string first, second;
    // "int a;\n" is 7 bytes, so the term starts at 7 and the first run reports it at 7+53=60 after
    // inserting the marker.
    EXPECT_EQ(checkUndesirableTerms(text, kKindServerCode, true, first), 0);
    std::string marked = text;
    // The second run finds the marker right before the term, so it leaves the text as it was and
    // reports the same position as NOT FIXED.
    EXPECT_EQ(checkUndesirableTerms(text, kKindServerCode, true, second), 0);
    EXPECT_EQ(text, marked);
    EXPECT_EQ(first, termLine(7 + 53, "INDICATED"));
    EXPECT_EQ(second, termLine(7 + 53, "NOT FIXED"));
}

TEST(VerificationChecks, ManyFindingsStayLinear) {
    // A large text full of findings: the repairs must not rescan or move the
    // whole text for every finding.
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += "return CORBA::string_dup(x);\n";
    text += "#include";
    std::string findings;
    EXPECT_EQ(checkCorbaConstruction(text, true, findings), 2);
    EXPECT_EQ(checkStringFunctions(text, true, findings), 1);
    EXPECT_EQ(checkUndesirableTerms(text, kKindServerCode, true, findings), 0);
    // The CORBA repair keeps the length, the string check finds every call qualified, and each
    // "return " plus the final "#include" gets one 53-byte marker: 50000 × (29+53) + 53 + 8.
    EXPECT_EQ(text.size(), 50000u * (29 + 53) + 53 + 8);
    EXPECT_EQ(text.substr(0, 53 + 7), kMarker + "return ");
    EXPECT_EQ(text.substr(text.size() - 8), "#include");
}

// A user log text typed as plain words cannot compile: verification finds
// it and, when fixing, makes it a string literal; expressions stay alone.
TEST(VerificationChecks, UserLogTexts) {
    auto line = [](std::size_t position, bool fixed) {
        return "\t-Found a text that is not a string literal in a user log call (at position " +
               std::to_string(position) + "), which does not compile " +
               (fixed ? "(fixed)." : "(NOT FIXED).") + "\n";
    };
    // The text inside the parentheses is quoted, without its surrounding spaces, and reported
    // where it starts: 15 is just past "ORVEN::userLog(". Positions count earlier repairs, so
    // "grip lost", at 35 in the input, is reported at 37 after two quotes. A text spanning a
    // newline stays unfixed, with result 0. In "userLog(a b; userLog(c d);" only the second call's
    // text is quoted, at 21.
    expectCases(checkUserLogTexts,
                {
                    {"ORVEN::userLog(watch: checking grip force);", true,
                     "ORVEN::userLog(\"watch: checking grip force\");", 2, line(15, true)},
                    {"ORVEN::userLog(watch: checking grip force);", false,
                     "ORVEN::userLog(watch: checking grip force);", 0, line(15, false)},
                    {"userLog( gripper closed ); userLog(grip lost);", true,
                     "userLog( \"gripper closed\" ); userLog(\"grip lost\");", 2,
                     line(9, true) + line(37, true)},
                    {"userLog(two\nlines);", true, "userLog(two\nlines);", 0, line(8, false)},
                    // Expressions, and calls that are not userLog's, are left alone.
                    {"ORVEN::userLog(message);", true, "ORVEN::userLog(message);", 1, ""},
                    {"ORVEN::userLog(\"grip \" + std::to_string(force));", true,
                     "ORVEN::userLog(\"grip \" + std::to_string(force));", 1, ""},
                    {"ORVEN::userLog(ok ? a : b);", true, "ORVEN::userLog(ok ? a : b);", 1, ""},
                    {"ORVEN::userLog(std::string(n, 'x'));", true,
                     "ORVEN::userLog(std::string(n, 'x'));", 1, ""},
                    {"ORVEN::userLogLimited(key, grip force);", true,
                     "ORVEN::userLogLimited(key, grip force);", 1, ""},
                    {"myuserLog(two words);", true, "myuserLog(two words);", 1, ""},
                    {"userLog(never closed", true, "userLog(never closed", 1, ""},
                    {"userLog(a b; userLog(c d);", true, "userLog(a b; userLog(\"c d\");", 2,
                     line(21, true)},
                });
    // The finding counts in the section's heading and the run's result.
    Verifier v(true);
    std::string server = "ORVEN::userLog(watch: checking grip force);";
    // A server-code section also gets the user log check; checkSection returns true because the
    // section had findings.
    EXPECT_TRUE(v.checkSection(Verifier::serviceHeading("watch", "Main"), kKindServerCode, server));
    EXPECT_EQ(v.result(), 2);
    EXPECT_EQ(v.report(),
              "\n\n-Results of checking Service 'watch' of group 'Main':\n\n" + line(15, true));
}

TEST(Verifier, HeadingsFindingsAndResult) {
    Verifier v(true);
    std::string global = "x = CORBA::ORB_init(a, b);";
    std::string data = "int a;";
    std::string server = "return 0;";
    // With true the heading opens the report directly; with false, as in the other tests, it is
    // preceded by two newlines.
    EXPECT_TRUE(v.checkSection(Verifier::moduleSectionHeading("Auxiliary Logic", true),
                               kKindGlobalCode, global));
    // A section without findings returns false and adds no heading to the report.
    EXPECT_FALSE(v.checkSection(Verifier::moduleSectionHeading("Internal Status", false),
                                kKindGlobalData, data));
    EXPECT_TRUE(v.checkSection(Verifier::serviceHeading("Get", "Main"), kKindServerCode, server));
    // 2 from the CORBA repair, kept through the clean data section, then 0 from the marked term.
    EXPECT_EQ(v.result(), 0);
    EXPECT_EQ(v.report(), "-Results of checking Auxiliary Logic:\n\n" + corbaLine(4, true) +
                              "\n\n-Results of checking Service 'Get' of group 'Main':\n\n" +
                              termLine(53, "INDICATED"));
    // Sections are checked in place, so the caller's strings hold the repairs.
    EXPECT_EQ(global, "x = ORVEN::ORB_init(a, b);");
    EXPECT_EQ(server, kMarker + "return 0;");
}

TEST(Verifier, FailureAppendsTheErrorAndSticks) {
    Verifier v(true);
    std::string startup = "CORBA::Long a;";
    v.checkSection(Verifier::moduleSectionHeading("Startup Logic", false), kKindStartup, startup);
    EXPECT_EQ(v.result(), 2);
    // Failing forces the result to -1 and appends the error text right after the last finding,
    // with no separating newline.
    v.fail();
    EXPECT_EQ(v.result(), -1);
    EXPECT_EQ(v.report(), "\n\n-Results of checking Startup Logic:\n\n" + corbaLine(0, true) +
                              "-ERROR in checking!");
}
