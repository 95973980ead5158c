// Application files: the layout, every problem with its line, and the
// priority calculation over the modules they name.
#include <gtest/gtest.h>

#include <filesystem>

#include "ApplicationFile.h"
#include "CliTestSupport.h"
#include "orven.h"

using namespace orven::frontend;
using orven::clitest::EngineDir;
using orven::clitest::saveModule;
using orven::clitest::TempDir;
using orven::clitest::writeFile;

namespace {

TEST(ApplicationFile, TheWholeLayout) {
    // CRLF and LF line endings, comments, blank lines, indentation with spaces or a tab, a quoted
    // path with a space and a last line without a newline, all in one file.
    const std::string text =
        "# The arm cell\r\n"
        "\r\n"
        "application   Arm cell  \r\n"
        "description The robot arm and its camera\n"
        "offset 10\n"
        "  unit Vision\n"
        "\tmodule camera.oxa\n"
        "unit Motion\n"
        "module robot_arm.oxa priority 7\n"
        "module \"../shared/clock module.oxa\"   priority 0\n"
        "module /abs/x.oxa";
    Application app;
    std::string error;
    // Relative paths are resolved against "/cell", the directory given for the file.
    ASSERT_TRUE(parseApplication(text, "/cell", app, error)) << error;
    // Spaces around the name are trimmed; the space inside it is kept.
    EXPECT_EQ(app.name, "Arm cell");
    EXPECT_EQ(app.description, "The robot arm and its camera");
    EXPECT_EQ(app.offset, 10);
    ASSERT_EQ(app.units.size(), 2u);
    EXPECT_EQ(app.units[0].name, "Vision");
    // Line numbers count every physical line, the comment and the blank line included.
    EXPECT_EQ(app.units[0].line, 6);
    ASSERT_EQ(app.units[0].modules.size(), 1u);
    EXPECT_EQ(app.units[0].modules[0].path, "/cell/camera.oxa");
    // A module without "priority" has no value at all, unlike priority 0 two lines below.
    EXPECT_FALSE(app.units[0].modules[0].priority);
    const auto& motion = app.units[1].modules;
    ASSERT_EQ(motion.size(), 3u);
    EXPECT_EQ(motion[0].path, "/cell/robot_arm.oxa");
    EXPECT_EQ(motion[0].priority, 7);
    EXPECT_EQ(motion[0].line, 9);
    // The ".." climbs out of /cell, so the path is normalised to /shared.
    EXPECT_EQ(motion[1].path, "/shared/clock module.oxa");
    EXPECT_EQ(motion[1].priority, 0);
    // Absolute paths are taken as written.
    EXPECT_EQ(motion[2].path, "/abs/x.oxa");
}

// What the designer saves reads back the same, with the paths under the
// file's directory relative to it and the others kept whole.
TEST(ApplicationFile, WrittenTextReadsBackTheSame) {
    Application app;
    app.name = "Arm cell";
    app.description = "The robot arm and its camera";
    app.offset = 3;
    // Units are given as name, line and modules, and modules as path, line and optional priority;
    // the line numbers are 0 because they are only filled when reading.
    app.units = {{"Vision", 0, {{"/cell/camera.oxa", 0, std::nullopt}}},
                 {"Motion",
                  0,
                  {{"/cell/sub/robot arm.oxa", 0, 7},
                   {"/shared/clock.oxa", 0, 0},
                   {"/cell/../cell/x.oxa", 0, std::nullopt}}}};
    std::string text;
    std::string error;
    ASSERT_TRUE(applicationText(app, "/cell", text, error)) << error;
    // A path under /cell is written relative to it and quoted because it contains a space.
    EXPECT_NE(text.find("module \"sub/robot arm.oxa\" priority 7\n"), std::string::npos) << text;
    // A path outside /cell stays absolute, and priority 0 is written out rather than dropped.
    EXPECT_NE(text.find("module /shared/clock.oxa priority 0\n"), std::string::npos) << text;
    Application back;
    ASSERT_TRUE(parseApplication(text, "/cell", back, error)) << error << "\n" << text;
    EXPECT_EQ(back.name, app.name);
    EXPECT_EQ(back.description, app.description);
    EXPECT_EQ(back.offset, app.offset);
    ASSERT_EQ(back.units.size(), 2u);
    EXPECT_EQ(back.units[1].name, "Motion");
    ASSERT_EQ(back.units[1].modules.size(), 3u);
    EXPECT_EQ(back.units[0].modules[0].path, "/cell/camera.oxa");
    EXPECT_EQ(back.units[1].modules[0].path, "/cell/sub/robot arm.oxa");
    EXPECT_EQ(back.units[1].modules[0].priority, 7);
    EXPECT_EQ(back.units[1].modules[1].path, "/shared/clock.oxa");
    // The redundant "../cell" is normalised when read back.
    EXPECT_EQ(back.units[1].modules[2].path, "/cell/x.oxa");
}

// A name or path that would read back as something else is refused, never
// written.
TEST(ApplicationFile, WhatCannotBeWrittenIsRefused) {
    struct Case {
        const char* what;
        std::string name, description, unit, path;
    };
    // Each case holds a character that would end a line, close a quote or form a unit index; a
    // bracket would make "[1]" part of the name.
    const Case cases[] = {
        {"line break in the name", "Cell\nunit Evil", "", "U", "/a.oxa"},
        {"bracket in the name", "Cell [1]", "", "U", "/a.oxa"},
        {"empty name", "", "", "U", "/a.oxa"},
        {"line break in the description", "Cell", "one\rtwo", "U", "/a.oxa"},
        {"line break in the unit", "Cell", "", "U\nmodule /b.oxa", "/a.oxa"},
        {"quote in the path", "Cell", "", "U", "/a\"b.oxa"},
        {"line break in the path", "Cell", "", "U", "/a\nunit V"},
    };
    for (const Case& c : cases) {
        Application app;
        app.name = c.name;
        app.description = c.description;
        // One unit with one module, so the field under test is the only thing that can be refused.
        app.units = {{c.unit, 0, {{c.path, 0, std::nullopt}}}};
        std::string text;
        std::string error;
        // On refusal the error names the problem, and the test prints the text so any output that
        // slipped through shows up.
        EXPECT_FALSE(applicationText(app, "/", text, error)) << c.what << ": " << text;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ApplicationFile, EveryProblemNamesItsLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string longLine = "unit A\nmodule " + std::string(5000, 'x') + "\n";
    // Most errors carry the line number; the last three, about an application naming no module,
    // cover the whole file and have none.
    const Case cases[] = {
        {"module a.oxa\n", "line 1: a module must follow the unit it belongs to"},
        {"unit A\nmodule\n", "line 2: a module needs the path of its module file"},
        {"unit A\nmodule \"\"\n", "line 2: a module needs the path of its module file"},
        {"unit A\nmodule \"a b.oxa\n", "line 2: a quote is not closed"},
        {"unit A\nmodule a.oxa weight 3\n",
         "line 2: after the module file only \"priority\" and a number may follow"},
        {"unit A\nmodule a.oxa priority\n",
         "line 2: after the module file only \"priority\" and a number may follow"},
        {"unit A\nmodule a.oxa priority high\n",
         "line 2: the priority \"high\" is not a number from 0 to 2147483647"},
        {"unit A\nmodule a.oxa priority -1\n",
         "line 2: the priority \"-1\" is not a number from 0 to 2147483647"},
        {"unit A\nmodule a.oxa priority 2147483648\n",
         "line 2: the priority \"2147483648\" is not a number from 0 to 2147483647"},
        {"offset ten\n", "line 1: the offset \"ten\" is not a number from 0 to 2147483647"},
        {"unit A\n\nunit A\n", "line 3: the unit \"A\" is already named on line 1"},
        {"unit A[1]\n", "line 1: a unit needs a name without \"[\" or \"]\""},
        {"unit\n", "line 1: a unit needs a name without \"[\" or \"]\""},
        {"application\n", "line 1: an application needs a name without \"[\" or \"]\""},
        {"application A]\n", "line 1: an application needs a name without \"[\" or \"]\""},
        {"application A\napplication B\n", "line 2: the application is named twice"},
        {"units A\n",
         "line 1: unknown keyword \"units\" (application, description, offset, unit or module)"},
        {"\x01\x02garbage\x7f rest\n",
         "line 1: unknown keyword \"??garbage?\" (application, description, offset, unit or "
         "module)"},
        {longLine, "line 2: the line is longer than 4096 bytes"},
        {std::string("unit A\nmod\0ule a\n", 17), "line 2: not a text line"},
        {"# nothing but comments\n\n   \n", "the application names no module"},
        {"", "the application names no module"},
        {"unit A\nunit B\n", "the application names no module"},
    };
    // Each case runs on a fresh Application, so no state from an earlier case can hide an error.
    for (const Case& c : cases) {
        Application app;
        std::string error;
        EXPECT_FALSE(parseApplication(c.text, "/x", app, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ApplicationFile, FilesThatCannotBeApplicationFiles) {
    TempDir dir;
    Application app;
    std::string error;
    EXPECT_FALSE(readApplicationFile(dir.file("missing.oxapp"), app, error));
    EXPECT_EQ(error, dir.file("missing.oxapp") + ": no such application file");
    // A directory is reported as a missing application file, not read.
    EXPECT_FALSE(readApplicationFile(dir.path(), app, error));
    EXPECT_EQ(error, dir.path() + ": no such application file");
    // One byte over 1 MiB is refused before any parsing; its content would otherwise be valid
    // comments.
    writeFile(dir.file("big.oxapp"), std::string((1 << 20) + 1, '#'));
    EXPECT_FALSE(readApplicationFile(dir.file("big.oxapp"), app, error));
    EXPECT_EQ(error, dir.file("big.oxapp") + ": larger than 1 MiB, not an application file");
    // Errors from parsing come back prefixed with the file's path.
    writeFile(dir.file("bad.oxapp"), "unit A\nmodule a.oxa\nwhat\n");
    EXPECT_FALSE(readApplicationFile(dir.file("bad.oxapp"), app, error));
    EXPECT_EQ(error, dir.file("bad.oxapp") +
                         ": line 3: unknown keyword \"what\" (application, description, offset, "
                         "unit or module)");
}

// Modules with one lowest (type 1) and one highest (type 2) service: the
// priority bands follow the modules' priorities, and the file's priority
// of a module replaces the one it holds.
TEST(ApplicationFile, PrioritiesOfTheModulesNamed) {
    EngineDir engine;
    std::filesystem::create_directory(engine.file("cell"));
    // The third service, "call", is expected to get "*" instead of a priority number.
    const std::vector<orven::clitest::ServiceSpec> services = {
        {"low", " *  * ", 0, 0}, {"high", " *   *", 0, 0}, {"call", "      ", 0, 0}};
    saveModule(engine.file("cell/a.oxa"), "A", 1, services);
    saveModule(engine.file("cell/b.oxa"), "B", 7, services);
    writeFile(engine.file("cell/cell.oxapp"),
              "application Cell\nunit U\nmodule b.oxa\nmodule a.oxa\n");

    Application app;
    std::string error;
    ASSERT_TRUE(readApplicationFile(engine.file("cell/cell.oxapp"), app, error)) << error;
    std::vector<ModulePriorities> rows;
    int used = 0;
    // Loads each named module through the engine and fills one row per module, in file order, plus
    // the count of numbers used.
    ASSERT_TRUE(calculatePriorities(app, rows, used, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    // Services in name order: call, high, low.
    EXPECT_EQ(rows[0].module, "B");
    // B (7) is above A (1), so B takes 4 to 7 and A takes 0 to 3. Sorted by name, G0S0 is call
    // with "*", then high and low count down.
    EXPECT_EQ(rows[0].priorities, "M4:7,G0S0:*,G0S1:6,G0S2:5");
    EXPECT_EQ(rows[1].module, "A");
    EXPECT_EQ(rows[1].priorities, "M0:3,G0S0:*,G0S1:2,G0S2:1");
    EXPECT_EQ(used, 8);

    // B lowered below A, with an offset.
    app.units[0].modules[0].priority = 0;
    // B, now at 0, falls below A's 1, and both bands start at 10: B gets 10 to 13 and A gets 14 to
    // 17.
    app.offset = 10;
    ASSERT_TRUE(calculatePriorities(app, rows, used, error)) << error;
    EXPECT_EQ(rows[0].priorities, "M10:13,G0S0:*,G0S1:12,G0S2:11");
    EXPECT_EQ(rows[1].priorities, "M14:17,G0S0:*,G0S1:16,G0S2:15");
    // The test expects ExistsApplication to return 0 after the two calculations.
    EXPECT_EQ(ExistsApplication(), 0);
}

TEST(ApplicationFile, ModulesThatCannotBeCalculated) {
    EngineDir engine;
    // A module with a single service named "s".
    saveModule(engine.file("a.oxa"), "A", 1, {{"s"}});
    writeFile(engine.file("damaged.oxa"), "not a module file\n");
    struct Case {
        std::string text;
        std::string error;
    };
    // Each error carries the application file's line of the failing module, followed by the
    // engine's message for its path.
    const Case cases[] = {
        {"unit U\nmodule a.oxa\nmodule missing.oxa\n",
         "line 3: " + engine.file("missing.oxa") + ": Could not open module file."},
        {"unit U\nmodule a.oxa\nmodule a.oxa priority 3\n",
         "line 3: " + engine.file("a.oxa") + ": Could not insert module into its conceptual unit."},
        {"unit U\nmodule damaged.oxa\n", ""},  // the reader's own message
    };
    for (const Case& c : cases) {
        Application app;
        std::string error;
        ASSERT_TRUE(parseApplication(c.text, engine.path(), app, error)) << error;
        std::vector<ModulePriorities> rows;
        int used = 0;
        EXPECT_FALSE(calculatePriorities(app, rows, used, error)) << c.text;
        // An empty expected error stands for a message from the module reader whose text is not
        // fixed; only its prefix is checked.
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_EQ(error.rfind("line 2: " + engine.file("damaged.oxa") + ": ", 0), 0u) << error;
        }
        // A failed calculation leaves no rows, not even for the modules that loaded before the
        // failure.
        EXPECT_TRUE(rows.empty());
    }
}

}  // namespace
