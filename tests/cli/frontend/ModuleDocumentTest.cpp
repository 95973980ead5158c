// A module as text and as JSON: every part of the module appears, in a
// stable layout; JSON is valid and escapes what it must.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "CliTestSupport.h"
#include "EngineText.h"
#include "ModuleDocument.h"
#include "orven.h"

using namespace orven::frontend;
using orven::clitest::EngineDir;
using orven::clitest::TempDir;
using orven::clitest::writeFile;

namespace {

// Checks that a text is one JSON value (objects, arrays, strings, numbers,
// true, false, null), as a consumer of --json would read it.
class JsonChecker {
  public:
    // The checker holds only a reference to the text, so the text must outlive it.
    explicit JsonChecker(const std::string& t) : t_(t) {}
    // After one value only whitespace may follow: "1 2" fails because i_ does not reach the end.
    bool valid() { return value() && (skip(), i_ == t_.size()); }

  private:
    void skip() {
        // The '\0' test is needed because strchr also matches the string's terminating null, which
        // would make a NUL byte count as whitespace.
        while (i_ < t_.size() && std::strchr(" \t\n\r", t_[i_]) != nullptr && t_[i_] != '\0') {
            ++i_;
        }
    }
    // Only moves past the word on a full match. compare with a count past the end compares the
    // shorter remainder, so a cut "tru" fails.
    bool literal(const char* word) {
        const std::size_t n = std::strlen(word);
        if (t_.compare(i_, n, word) != 0) {
            return false;
        }
        i_ += n;
        return true;
    }
    bool string() {
        if (t_[i_] != '"') {
            return false;
        }
        for (++i_; i_ < t_.size(); ++i_) {
            const unsigned char c = static_cast<unsigned char>(t_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            // Raw control characters below 0x20 are invalid inside a JSON string; they must appear
            // escaped, which the JSON test relies on for \x01 and tab.
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                ++i_;
                if (i_ >= t_.size() || std::strchr("\"\\/bfnrtu", t_[i_]) == nullptr) {
                    return false;
                }
                if (t_[i_] == 'u') {
                    for (int k = 0; k < 4; ++k) {
                        if (++i_ >= t_.size() ||
                            !std::isxdigit(static_cast<unsigned char>(t_[i_]))) {
                            return false;
                        }
                    }
                }
            }
        }
        return false;
    }
    // Recursive descent: objects and arrays recurse into value() for each member, strings and
    // literals are matched directly, and anything else is tried as a number.
    bool value() {
        skip();
        if (i_ >= t_.size()) {
            return false;
        }
        const char c = t_[i_];
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i_;
            skip();
            if (i_ < t_.size() && t_[i_] == close) {
                ++i_;
                return true;
            }
            // Each turn reads one member (a key and ':' first for objects) and then requires
            // either the closing bracket or a comma. So "[1,]" fails: after the comma, value()
            // meets ']'.
            for (;;) {
                if (c == '{') {
                    skip();
                    if (!string()) {
                        return false;
                    }
                    skip();
                    if (i_ >= t_.size() || t_[i_++] != ':') {
                        return false;
                    }
                }
                if (!value()) {
                    return false;
                }
                skip();
                if (i_ >= t_.size()) {
                    return false;
                }
                if (t_[i_] == close) {
                    ++i_;
                    return true;
                }
                if (t_[i_++] != ',') {
                    return false;
                }
            }
        }
        if (c == '"') {
            return string();
        }
        if (literal("true") || literal("false") || literal("null")) {
            return true;
        }
        // A number is taken as an optional minus, then any run of digits and of ". e E + -". It is
        // accepted if at least one character was consumed.
        const std::size_t start = i_;
        if (t_[i_] == '-') {
            ++i_;
        }
        while (i_ < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[i_])) ||
                                  std::strchr(".eE+-", t_[i_]) != nullptr)) {
            ++i_;
        }
        return i_ > start;
    }
    const std::string& t_;
    std::size_t i_ = 0;
};

class ModuleDocument : public ::testing::Test {
  protected:
    // Dates in the document are printed in local time, so TZ is set to UTC for the fixed file time
    // to print as the expected date. The caller's TZ is kept for TearDown to restore.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        previousTz_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        if (previousTz_) {
            ::setenv("TZ", previousTz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    // A module with every part set.
    void makeModule(const std::string& sources) {
        ASSERT_EQ(CreateNewOXAModule("Arm", "The arm of the document test\nwith two lines"), 1);
        ASSERT_EQ(SetOXAModuleCodificationLanguage(0), 1);
        ASSERT_EQ(ChangeOXAModulePriority(4), 1);
        ASSERT_EQ(SetOXAModuleGeneralInfo("2.1", "Mon Jan 07 10:00:00 2008", "B. Builder", "",
                                          "first line\nsecond line"),
                  1);
        ASSERT_EQ(ChangeOXAModulePreDefinitions("struct Pose { double x; };"), 1);
        ASSERT_EQ(ChangeOXAModuleGlobalData("long n;"), 1);
        ASSERT_EQ(ChangeOXAModuleStartupCode("n = 0;\n\n  n += 1;"), 1);
        // A bound of -1 means no limit: it prints as "0.5 to INF" in the text and as "maximum":
        // null in JSON.
        const float startup[2] = {0.5f, -1};
        ASSERT_EQ(SetTimeRestriction(3, startup), 1);
        ASSERT_EQ(AddNewDefinedSignal("frameDone", "E", "1"), 1);
        ASSERT_EQ(AddNewDefinedSignal("fault", "N", "2"), 1);
        const float call[2] = {0, 2.5f};
        ASSERT_EQ(AddModuleDependency("Camera", "grab", call), 1);
        writeFile(sources + "/geometry.h", "#define ARM 1\n");
        utimbuf times{1199145600, 1199145600};  // 2008-01-01 00:00:00 UTC
        // The file's time is fixed so that its printed date does not depend on when the test runs.
        ASSERT_EQ(::utime((sources + "/geometry.h").c_str(), &times), 0);
        ASSERT_EQ(ChangeExternalDataEntry(0, 0, sources.c_str(), "geometry.h"), 1);
        // The component's name comes from the installed data, so the test reads it back through
        // NameOfComponent instead of spelling it.
        ASSERT_EQ(SelectNewComponent(1, 0), 1);
        ASSERT_EQ(AddNewGroupOfServices("Motion", "Moving the arm"), 1);
        ASSERT_EQ(CreateOXAService("Motion", "moveTo", "Moves to a point"), 1);
        // Each starred position of the characteristics string becomes a name: "* *   " reads back
        // as REENTRANT MODIFIER, and " * *  " as MONITOR PERMANENT.
        ASSERT_EQ(ChangeOXAServiceChars("Motion", "moveTo", "* *   "), 1);
        ASSERT_EQ(ChangeOXAServiceInputData("Motion", "moveTo", "double x\ndouble y"), 1);
        ASSERT_EQ(ChangeOXAServiceOutputData("Motion", "moveTo", "long done"), 1);
        ASSERT_EQ(ChangeOXAServiceServerCode("Motion", "moveTo", "done = 1;"), 1);
        const float move[2] = {0.1f, 0.2f};
        ASSERT_EQ(SetTimeRestrictionService(0, "Motion", "moveTo", move), 1);
        ASSERT_EQ(CreateOXAService("Motion", "watch", "Watches"), 1);
        ASSERT_EQ(ChangeOXAServiceChars("Motion", "watch", " * *  "), 1);
        ASSERT_EQ(ChangeOXAServiceRelPrio("Motion", "watch", 5), 1);
        ASSERT_EQ(CreateOXAService("Motion", "onFrame", "Takes a frame"), 1);
        ASSERT_EQ(ChangeOXAServiceType("Motion", "onFrame", 1), 1);
        ASSERT_EQ(SetOXAServiceEventHandlerCode("Motion", "onFrame", "7"), 1);
        ASSERT_EQ(SetOXAServiceEventGeneratorModule("Motion", "onFrame", "Camera"), 1);
        ASSERT_EQ(CreateOXAService("Motion", "onFault", "Stops"), 1);
        ASSERT_EQ(ChangeOXAServiceType("Motion", "onFault", 2), 1);
        ASSERT_EQ(SetOXAServiceEventHandlerCode("Motion", "onFault", "2"), 1);
        ASSERT_EQ(ChangeOXAServiceChars("Motion", "onFault", "    * "), 1);
        // Created after Motion, yet "group Empty" comes first in the expected text. Groups and
        // services there are in name order, not creation order.
        ASSERT_EQ(AddNewGroupOfServices("Empty", ""), 1);
    }

  private:
    std::optional<std::string> previousTz_;
};

TEST_F(ModuleDocument, EveryPartAsText) {
    EngineDir engine;
    TempDir sources;
    makeModule(sources.path());
    const std::string component =
        readEngineText([](char* b, int n) { return NameOfComponent(1, 0, b, n); });
    TempDir scratch;
    // The scratch directory is where the stored copy of the external file is examined. Its size is
    // 14 bytes, the length of "#define ARM 1\n".
    const std::string text = moduleText(readCurrentModule(scratch.path()));
    const std::string expected =
        "module: Arm\n"
        "description:\n"
        "  | The arm of the document test\n"
        "  | with two lines\n"
        "priority: 4\n"
        "codification language: Standard C++/STL\n"
        "general information:\n"
        "  version: 2.1\n"
        "  date: Mon Jan 07 10:00:00 2008\n"
        "  author: B. Builder\n"
        "  other dependencies:\n"
        "  comments:\n"
        "    | first line\n"
        "    | second line\n"
        "public definitions:\n"
        "  | struct Pose { double x; };\n"
        "internal status:\n"
        "  | long n;\n"
        "auxiliary logic:\n"
        "startup logic (time 0.5 to INF):\n"
        "  | n = 0;\n"
        "  |\n"
        "  |   n += 1;\n"
        "pre-ending logic:\n"
        "post-ending logic:\n"
        "signals:\n"
        "  notification: fault (code 2)\n"
        "  beta event: frameDone (code 1)\n"
        "dependencies:\n"
        "  service: Camera / grab (time 0 to 2.5)\n"
        "external including:\n"
        "  file: geometry.h\n"
        "    path: " +
        sources.path() +
        "\n"
        "    date: Tue Jan  1 00:00:00 2008\n"
        "    stored copy: 14 bytes, checksum 4211be6fcf0cb642\n"
        "external compiling/linking:\n"
        "external passive:\n"
        "components:\n"
        "  Execution: " +
        component +
        "\n"
        "group Empty:\n"
        "  description:\n"
        "group Motion:\n"
        "  description: Moving the arm\n"
        "  service moveTo:\n"
        "    description: Moves to a point\n"
        "    type: regular service\n"
        "    characteristics: REENTRANT MODIFIER\n"
        "    priority: none\n"
        "    input data:\n"
        "      | double x\n"
        "      | double y\n"
        "    output data:\n"
        "      | long done\n"
        "    server code (time 0.1 to 0.2):\n"
        "      | done = 1;\n"
        "  service onFault:\n"
        "    description: Stops\n"
        "    type: notification handler\n"
        "    handles: 2\n"
        "    characteristics: UNPRIORITIZED\n"
        "    priority: lowest\n"
        "    input data:\n"
        "    output data:\n"
        "    server code:\n"
        "  service onFrame:\n"
        "    description: Takes a frame\n"
        "    type: beta event handler\n"
        "    handles: 7 of Camera\n"
        "    characteristics:\n"
        "    priority: relative 0\n"
        "    input data:\n"
        "    output data:\n"
        "    server code:\n"
        "  service watch:\n"
        "    description: Watches\n"
        "    type: regular service\n"
        "    characteristics: MONITOR PERMANENT\n"
        "    priority: relative 5\n"
        "    input data:\n"
        "    output data:\n"
        "    server code:\n";
    EXPECT_EQ(text, expected);
    // The same module read again gives the same text.
    EXPECT_EQ(moduleText(readCurrentModule("")), [&] {
        // Without a scratch directory, the only difference is that the stored-copy line is
        // missing.
        std::string t = expected;
        const std::string copy = "    stored copy: 14 bytes, checksum 4211be6fcf0cb642\n";
        t.erase(t.find(copy), copy.size());
        return t;
    }());
}

TEST_F(ModuleDocument, JsonIsValidAndEscapesWhatItMust) {
    EngineDir engine;
    TempDir sources;
    makeModule(sources.path());
    // The description mixes a quote, a backslash, a tab, a control byte and a non-ASCII byte. Each
    // must come out as a JSON escape or as valid UTF-8.
    ASSERT_EQ(ChangeNameDescriptionOXAModule("Arm", "say \"hi\" \\ \t\x01 \xe9"), 1);
    TempDir scratch;
    const std::string json = moduleJson(readCurrentModule(scratch.path()));
    EXPECT_TRUE(JsonChecker(json).valid()) << json;
    // The single byte 0xE9 is expected as the two bytes C3 A9, so the non-ASCII byte is read as
    // Latin-1 and written as UTF-8.
    EXPECT_NE(json.find("\"description\": \"say \\\"hi\\\" \\\\ \\t\\u0001 \xc3\xa9\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"startupLogic\": {\"text\": \"n = 0;\\n\\n  n += 1;\", \"time\": "
                        "{\"minimum\": 0.5, \"maximum\": null}}"),
              std::string::npos);
    EXPECT_NE(json.find("\"characteristics\": [\"MONITOR\", \"PERMANENT\"]"), std::string::npos);
    EXPECT_NE(json.find("\"size\": 14, \"checksum\": \"4211be6fcf0cb642\""), std::string::npos);

    // A module with nothing set must still give valid JSON; empty lists and missing parts must not
    // leave stray commas.
    ASSERT_EQ(CreateNewOXAModule("Bare", ""), 1);
    const std::string bare = moduleJson(readCurrentModule(""));
    EXPECT_TRUE(JsonChecker(bare).valid()) << bare;
}

// 0.1f gives "0.1" rather than its longer exact value, and 123456.789f gives "123456.79" because a
// float holds no more digits than that. 16777216 (2^24) is written in full, and 1e-7f uses a
// two-digit exponent.
TEST(FloatText, ShortestTextThatReadsBack) {
    const std::pair<float, const char*> cases[] = {{0.5f, "0.5"},    {0.1f, "0.1"},
                                                   {2.5f, "2.5"},    {0, "0"},
                                                   {1e-7f, "1e-07"}, {123456.789f, "123456.79"},
                                                   {3.0f, "3"},      {16777216.0f, "16777216"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(floatText(value), text);
    }
}

}  // namespace
