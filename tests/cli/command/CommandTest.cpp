// The orven program as a user runs it: help, exit statuses and one-line
// messages for bad input of every kind, show, verify, convert and
// priorities on module files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "CliTestSupport.h"
#include "orven.h"

using namespace orven::clitest;
namespace fs = std::filesystem;

namespace {

// A user's directory and the working directory of the engine, both fresh.
class Command : public ::testing::Test {
  protected:
    // Each run starts in the user's directory with ORVEN_WORKDIR pointing at this test's engine
    // directory; test-specific variables such as TZ are appended after it.
    Result orvenHere(const std::vector<std::string>& args,
                     const std::vector<std::string>& environment = {}) {
        std::vector<std::string> env = {"ORVEN_WORKDIR=" + work.path()};
        env.insert(env.end(), environment.begin(), environment.end());
        return runOrven(args, user.path(), env);
    }
    // Module files shipped under the source tree's examples directory, read in place and never
    // written by these tests.
    std::string example(const std::string& name) const { return sourceDir() + "/examples/" + name; }

    // GoogleTest makes a new fixture for each test, so each test gets its own pair of temporary
    // directories.
    TempDir user;
    TempDir work;
};

// The general help must list each command indented by two spaces, and "help X" and "X --help" must
// print the same page, starting with its usage line.
TEST_F(Command, HelpDescribesEveryCommand) {
    const Result general = orvenHere({"--help"});
    EXPECT_EQ(general.exit, 0);
    for (const char* command : {"generate", "verify", "show", "convert", "priorities"}) {
        EXPECT_NE(general.out.find(std::string("  ") + command), std::string::npos) << command;
        const Result page = orvenHere({"help", command});
        EXPECT_EQ(page.exit, 0) << command;
        EXPECT_EQ(page.out.rfind(std::string("Usage: orven ") + command, 0), 0u) << page.out;
        const Result option = orvenHere({command, "--help"});
        EXPECT_EQ(option.exit, 0);
        EXPECT_EQ(option.out, page.out) << command;
    }
    // The show page carries the git textconv setup that ShowIsStableAndServesGitDiff performs.
    EXPECT_NE(orvenHere({"help", "show"})
                  .out.find("git config diff.orven.textconv \"orven show\"\n"
                            "  echo \"*.oxa diff=orven\" >> .gitattributes\n"),
              std::string::npos);
    // With no arguments the program exits with status 2 and prints the general help on standard
    // error instead of standard output.
    const Result none = orvenHere({});
    EXPECT_EQ(none.exit, 2);
    EXPECT_EQ(none.err, general.out);
    const Result version = orvenHere({"--version"});
    EXPECT_EQ(version.out, "orven 03.800\n");
}

// Every kind of bad input: one clear line (and the hint for usage errors),
// its exit status, no crash.
TEST_F(Command, BadInputGetsOneLineAndItsStatus) {
    // The explicit length keeps the bytes after the embedded zero byte, which the plain literal
    // constructor would drop.
    writeFile(user.file("garbage.oxa"), std::string("\x7f"
                                                    "ELF\x01\x02\x00\xff binary",
                                                    13));
    writeFile(user.file("plain.txt"), "a file\n");
    const std::string module = readFile(example("clock.oxa"));
    // The first half of a real module, so the reader gets as far as a broken body rather than
    // failing at the format header.
    writeFile(user.file("cut.oxa"), module.substr(0, module.size() / 2));
    writeFile(user.file("bad.oxapp"), "application A\nunit U\nmodule a.oxa priority x\n");
    // A directory with a module file's extension, which has to be told apart from a missing file.
    fs::create_directory(user.file("dir.oxa"));
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string message;  // the first line of standard error
    };
    const std::string clock = example("clock.oxa");
    // Status 2 marks a usage mistake found before any file is read; status 1 marks a problem with
    // a named file or directory.
    const Case cases[] = {
        {{"frobnicate"}, 2, "orven: unknown command \"frobnicate\""},
        {{"generate"}, 2, "orven generate: name at least one module file"},
        {{"generate", clock}, 2, "orven generate: name the output directory with -o DIR"},
        {{"generate", clock, "-o"}, 2, "orven generate: the option -o needs a value"},
        {{"generate", clock, "-o", "out", "--stages", "idl,linker"},
         2,
         "orven generate: unknown stage \"linker\" (stages: all, global-idl, idl, compile-idl, "
         "implementation, main, project, other-files, voxl)"},
        {{"generate", clock, "-o", "out", "--verify=sometimes"},
         2,
         "orven generate: --verify takes repair, report or none, not \"sometimes\""},
        {{"generate", clock, "-o", "out", "--build=yes"},
         2,
         "orven generate: the option --build takes no value"},
        {{"generate", "missing.oxa", "-o", "out"}, 1, "orven: missing.oxa: no such file"},
        {{"generate", "dir.oxa", "-o", "out"}, 1, "orven: dir.oxa: not a module file"},
        {{"generate", "garbage.oxa", "-o", "out"},
         1,
         "orven: garbage.oxa: format information not found (maybe older, try Transformer) "
         "(orven convert rewrites older module files)"},
        {{"generate", clock, "-o", "plain.txt"}, 1, "orven: plain.txt: not a directory"},
        {{"generate", clock, "-o", "plain.txt/out"},
         1,
         "orven: cannot create the directory plain.txt/out: " + user.file("plain.txt") +
             " is not a directory"},
        {{"verify"}, 2, "orven verify: name one module file"},
        {{"verify", "cut.oxa", "--fix"}, 2, "orven verify: unknown option --fix"},
        {{"show", "a.oxa", "b.oxa"}, 2, "orven show: name one module file"},
        {{"show", "missing.oxa"}, 1, "orven: missing.oxa: no such file"},
        {{"show", "plain.txt"},
         1,
         "orven: plain.txt: format information not found (maybe older, try Transformer) (see "
         "\"orven convert --formats plain.txt\")"},
        {{"convert", clock}, 2, "orven convert: name the format with --to FORMAT"},
        {{"convert", clock, "--to", "FF1999"},
         2,
         "orven convert: unknown format \"FF1999\" (formats: FF200703, FF200704)"},
        {{"convert", "missing.oxa", "--to", "FF200703"}, 1, "orven: missing.oxa: no such file"},
        {{"priorities"}, 2, "orven priorities: name an application file or module files"},
        {{"priorities", "a.oxapp", "b.oxapp"},
         2,
         "orven priorities: name one application file, or module files (.oxa)"},
        {{"priorities", clock, "--offset", "-3"},
         2,
         "orven priorities: --offset takes a number from 0 to 2147483647"},
        {{"priorities", "missing.oxapp"}, 1, "orven: missing.oxapp: no such application file"},
        {{"priorities", "bad.oxapp"},
         1,
         "orven: bad.oxapp: line 3: the priority \"x\" is not a number from 0 to 2147483647"},
        {{"priorities", "missing.oxa"}, 1, "orven: missing.oxa: no such file"},
        {{"help", "frobnicate"}, 2, "orven help: no command \"frobnicate\""},
    };
    // Each case runs in the same user directory; none of them is expected to create anything
    // there.
    for (const Case& c : cases) {
        // The arguments joined into one line, so a failed expectation names the case it came from.
        std::string shown;
        for (const std::string& a : c.args) {
            shown += " " + a;
        }
        const Result r = orvenHere(c.args);
        EXPECT_EQ(r.exit, c.exit) << shown << "\n" << r.err;
        const std::vector<std::string> err = lines(r.err);
        ASSERT_FALSE(err.empty()) << shown;
        EXPECT_EQ(err[0], c.message) << shown;
        // One message line, plus at most the usage hint.
        EXPECT_LE(err.size(), 2u) << shown << "\n" << r.err;
        // Usage errors always add a second line pointing to "orven help"; other failures must not.
        if (c.exit == 2) {
            ASSERT_EQ(err.size(), 2u) << shown;
            EXPECT_EQ(err[1].rfind("Try \"orven help", 0), 0u) << shown;
        }
        // Errors never put anything on standard output, so a caller piping the output sees
        // nothing.
        EXPECT_TRUE(r.out.empty()) << shown;
    }
    // A half module: its own message, whatever it is, on one line.
    const Result cut = orvenHere({"show", "cut.oxa"});
    // The exact wording depends on where the reader stops, so only the exit status, the single
    // line and the file prefix are fixed.
    EXPECT_EQ(cut.exit, 1);
    EXPECT_EQ(lines(cut.err).size(), 1u);
    EXPECT_EQ(cut.err.rfind("orven: cut.oxa: ", 0), 0u) << cut.err;
    // Nothing was made for the failed generations.
    EXPECT_FALSE(fs::exists(user.file("out")));
}

// The same module gives the same text wherever and whenever it is shown;
// git shows a change of the module file through it.
TEST_F(Command, ShowIsStableAndServesGitDiff) {
    // The same file is shown under two time zones; equal output means no local time enters the
    // text.
    const Result utc = orvenHere({"show", example("robot_arm.oxa")}, {"TZ=UTC"});
    const Result tokyo = orvenHere({"show", example("robot_arm.oxa")}, {"TZ=Asia/Tokyo"});
    EXPECT_EQ(utc.exit, 0) << utc.err;
    EXPECT_EQ(utc.out, tokyo.out);
    EXPECT_TRUE(utc.err.empty()) << utc.err;
    // Fragments from each part of the text form: header, events, dependencies, external files with
    // their stored copies, components and indented code lines.
    for (const char* line : {"module: Robot Arm\n", "codification language: Standard C++/STL\n",
                             "  beta event: ", "dependencies:\n  service: Camera / ",
                             "external compiling/linking:\n  file: trajectory.cpp\n",
                             "    stored copy: ", "components:\n", "    type: beta event handler\n",
                             "    handles: ", "    server code", "      | "}) {
        EXPECT_NE(utc.out.find(line), std::string::npos) << line;
    }
    // The JSON form opens with the module name as the first key of one object.
    const Result json = orvenHere({"show", "--json", example("robot_arm.oxa")});
    EXPECT_EQ(json.exit, 0);
    EXPECT_EQ(json.out.rfind("{\n  \"module\": \"Robot Arm\",\n", 0), 0u);

    // A repository whose module files are shown through orven.
    if (run({"/usr/bin/git", "--version"}, user.path()).exit != 0) {
        // The rest of the test needs git, so without it the test is skipped instead of failing.
        GTEST_SKIP() << "git is not installed";
    }
    fs::copy_file(example("clock.oxa"), user.file("clock.oxa"));
    // GIT_CONFIG_NOSYSTEM and HOME set to the user directory keep the machine's and the tester's
    // git configuration out of the repository.
    const std::vector<std::string> env = {"ORVEN_WORKDIR=" + work.path(), "TZ=UTC",
                                          "GIT_CONFIG_NOSYSTEM=1", "HOME=" + user.path()};
    auto git = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/git");
        return run(args, user.path(), env);
    };
    ASSERT_EQ(git({"init", "-q"}).exit, 0);
    // The same textconv setting the help for show recommends, with the full path of the program
    // under test.
    ASSERT_EQ(git({"config", "diff.orven.textconv", orvenProgram() + " show"}).exit, 0);
    writeFile(user.file(".gitattributes"), "*.oxa diff=orven\n");
    ASSERT_EQ(git({"add", "."}).exit, 0);
    // The commit identity is given with -c because the empty HOME holds no git configuration.
    ASSERT_EQ(git({"-c", "user.name=T", "-c", "user.email=t@x", "commit", "-qm", "clock"}).exit, 0);
    // Another module in its place: the diff is made of module lines.
    fs::copy_file(example("counter.oxa"), user.file("clock.oxa"),
                  fs::copy_options::overwrite_existing);
    // Through textconv, git compares the shown texts of the two modules, so removed and added
    // module lines appear in place of a binary notice.
    const Result diff = git({"diff"});
    EXPECT_EQ(diff.exit, 0) << diff.err;
    for (const char* line : {"\n-module: Clock\n", "\n+module: Counter\n", "\n+priority: 3\n",
                             "\n+  service: Clock / tick\n", "\n-group Time:\n"}) {
        EXPECT_NE(diff.out.find(line), std::string::npos) << line << diff.out;
    }
    EXPECT_EQ(diff.out.find("Binary files"), std::string::npos);
}

// A module whose code breaks the rules: reported (exit 1, file untouched),
// repaired and saved with --repair, clean afterwards.
TEST_F(Command, VerifyReportsAndRepairs) {
    // A module without findings exits 0, prints nothing on standard output and one note on
    // standard error.
    const Result clean = orvenHere({"verify", example("camera.oxa")});
    EXPECT_EQ(clean.exit, 0) << clean.err;
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "orven: " + example("camera.oxa") + ": nothing found\n");
    {
        // The engine is driven in this process only inside this block; the module is saved before
        // orven runs on it.
        EngineDir engine;
        char message[256];
        // These engine calls return 1 on success; the buffer receives the load message.
        ASSERT_EQ(LoadOXAModule(example("clock.oxa").c_str(), sizeof message, message), 1);
        // Startup code with the 'CORBA::' construction, which verification reports as
        // non-portable.
        ASSERT_EQ(ChangeOXAModuleStartupCode("CORBA::Long n = 0;"), 1);
        ASSERT_EQ(SaveOXAModule(user.file("rules.oxa").c_str()), 1);
    }
    // Kept to prove that reporting without --repair leaves the file byte for byte as it was.
    const std::string before = readFile(user.file("rules.oxa"));
    const Result found = orvenHere({"verify", "rules.oxa"});
    EXPECT_EQ(found.exit, 1);
    // The findings go to standard output; the summary with the hint goes to standard error.
    EXPECT_EQ(found.out,
              "\n\n-Results of checking Startup Logic:\n\n\t-Found the construction 'CORBA::' "
              "inside codification (at position 0), which is non-portable (NOT FIXED).\n");
    EXPECT_EQ(found.err, "orven: rules.oxa: findings (repair them with --repair)\n");
    EXPECT_EQ(readFile(user.file("rules.oxa")), before);

    // With --repair the findings are fixed, the file is saved, and the status becomes 0.
    const Result repaired = orvenHere({"verify", "rules.oxa", "--repair"});
    EXPECT_EQ(repaired.exit, 0) << repaired.err;
    EXPECT_NE(repaired.out.find("(fixed)."), std::string::npos);
    EXPECT_EQ(repaired.err, "orven: rules.oxa: every finding repaired; the module file is saved\n");
    // A second verify of the saved file finds nothing, so the repair was written.
    EXPECT_EQ(orvenHere({"verify", "rules.oxa"}).exit, 0);
    // The repair replaced 'CORBA::' with 'ORVEN::' in the startup code.
    EXPECT_NE(orvenHere({"show", "rules.oxa"}).out.find("  | ORVEN::Long n = 0;\n"),
              std::string::npos);
}

TEST_F(Command, ConvertToAnOlderFormatAndBack) {
    // The list gives each format's number and name, then the format of the named file.
    const Result formats = orvenHere({"convert", "--formats", example("clock.oxa")});
    EXPECT_EQ(formats.exit, 0);
    EXPECT_EQ(formats.out, "0\tFF200703\n1\tFF200704\n" + example("clock.oxa") + ": FF200704\n");
    const Result older =
        orvenHere({"convert", example("clock.oxa"), "--to", "FF200703", "-o", "old.oxa"});
    EXPECT_EQ(older.exit, 0) << older.err;
    EXPECT_EQ(older.err,
              "orven: " + example("clock.oxa") + ": FF200704 -> FF200703, written to old.oxa\n");
    // The current program refuses to show a file in the older format, exiting with 1.
    EXPECT_EQ(orvenHere({"show", "old.oxa"}).exit, 1);
    // The target may be given by its number as well as its name; without -o the file is rewritten
    // in place, which the next line relies on.
    const Result back = orvenHere({"convert", "old.oxa", "--to", "1"});
    EXPECT_EQ(back.exit, 0) << back.err;
    EXPECT_EQ(orvenHere({"show", "old.oxa"}).out, orvenHere({"show", example("clock.oxa")}).out);
}

TEST_F(Command, PrioritiesOfModulesAndOfAnApplicationFile) {
    {
        EngineDir engine;
        // Both modules get the same two services, so only the module priorities make their bands
        // differ.
        const std::vector<ServiceSpec> services = {{"low", " *  * ", 0, 0},
                                                   {"high", " *   *", 0, 0}};
        // A has priority 1 and B has 7; B sits in a directory whose name has a space, to test
        // paths with spaces on the command line and in the application file.
        saveModule(user.file("a.oxa"), "A", 1, services);
        fs::create_directory(user.file("b dir"));
        saveModule(user.file("b dir/b.oxa"), "B", 7, services);
    }
    const Result modules = orvenHere({"priorities", "b dir/b.oxa", "a.oxa"});
    EXPECT_EQ(modules.exit, 0) << modules.err;
    // Rows follow the order the files were named. B, with the higher priority 7, takes the upper
    // band 4 to 7, and its services count down from 6; A takes 0 to 3.
    EXPECT_EQ(modules.out, "B\tM4:7,G0S0:6,G0S1:5\nA\tM0:3,G0S0:2,G0S1:1\n");
    // Two bands of four numbers each give the 8 used.
    EXPECT_EQ(modules.err, "orven: 8 priorities used\n");

    // The file gives A priority 9, which replaces A's own 1, and leaves B with its own 7; B's path
    // is quoted because of the space, and every band starts at offset 10.
    writeFile(user.file("cell.oxapp"),
              "application Cell\noffset 10\nunit One\nmodule a.oxa priority 9\n"
              "unit Two\nmodule \"b dir/b.oxa\"\n");
    const Result app = orvenHere({"priorities", "cell.oxapp"});
    EXPECT_EQ(app.exit, 0) << app.err;
    // A (9) now lies above B (7): B gets 10 to 13 and A gets 14 to 17, listed in file order.
    EXPECT_EQ(app.out, "A\tM14:17,G0S0:16,G0S1:15\nB\tM10:13,G0S0:12,G0S1:11\n");
    // --module prints just that row without the module name, --offset 0 replaces the file's offset
    // of 10, and the count line is left out.
    const Result one = orvenHere({"priorities", "cell.oxapp", "--module", "B", "--offset", "0"});
    EXPECT_EQ(one.exit, 0);
    EXPECT_EQ(one.out, "M0:3,G0S0:2,G0S1:1\n");
    EXPECT_EQ(one.err, "");
    // A name not in the application is a file problem, status 1, not a usage error.
    const Result unknown = orvenHere({"priorities", "cell.oxapp", "--module", "C"});
    EXPECT_EQ(unknown.exit, 1);
    EXPECT_EQ(unknown.err, "orven: no module named \"C\" in the application\n");
}

// The three verification modes of a generation; the module file is never
// changed by it.
TEST_F(Command, GenerateVerifiesAsAsked) {
    {
        // The same rule-breaking module as in VerifyReportsAndRepairs, made fresh for this test.
        EngineDir engine;
        char message[256];
        ASSERT_EQ(LoadOXAModule(example("clock.oxa").c_str(), sizeof message, message), 1);
        ASSERT_EQ(ChangeOXAModuleStartupCode("CORBA::Long n = 0;"), 1);
        ASSERT_EQ(SaveOXAModule(user.file("rules.oxa").c_str()), 1);
    }
    const std::string before = readFile(user.file("rules.oxa"));
    const std::string finding = "-Found the construction 'CORBA::' inside codification";

    // Report mode stops before writing: status 1, the findings and a closing line on standard
    // error, and no output directory.
    const Result report = orvenHere(
        {"generate", "rules.oxa", "-o", "g", "--stages", "global-idl", "--verify=report"});
    EXPECT_EQ(report.exit, 1);
    EXPECT_NE(report.err.find(finding), std::string::npos) << report.err;
    EXPECT_EQ(lines(report.err).back(), "orven: Clock: the automatic verification found faults");
    EXPECT_FALSE(fs::exists(user.file("g")));

    // Without --verify the generation repairs as it goes: the finding and its fix still reach
    // standard error under -q, and the global IDL is written.
    const Result repair =
        orvenHere({"generate", "rules.oxa", "-o", "g", "--stages", "global-idl", "-q"});
    EXPECT_EQ(repair.exit, 0) << repair.err;
    EXPECT_NE(repair.err.find(finding), std::string::npos);
    EXPECT_NE(repair.err.find("(fixed)."), std::string::npos);
    EXPECT_TRUE(fs::exists(user.file("g/orven.idl")));

    // The option value may also follow as a separate argument; with none there is neither a
    // finding nor a verification line.
    const Result none = orvenHere(
        {"generate", "rules.oxa", "-o", "g", "--stages", "global-idl", "--verify", "none"});
    EXPECT_EQ(none.exit, 0) << none.err;
    EXPECT_EQ(none.err.find(finding), std::string::npos);
    EXPECT_EQ(none.err.find("verified"), std::string::npos);
    // Repairs made during generation stay in memory; the module file keeps its broken code.
    EXPECT_EQ(readFile(user.file("rules.oxa")), before);
}

// An external file changed on disk after it was stored: the stored copy is
// generated unless the files on disk are asked for.
TEST_F(Command, GenerateTakesStoredExternalsUnlessToldOtherwise) {
    fs::create_directory(user.file("src"));
    writeFile(user.file("src/pulse.h"), "#define PULSE 1\n");
    {
        EngineDir engine;
        char message[256];
        ASSERT_EQ(LoadOXAModule(example("clock.oxa").c_str(), sizeof message, message), 1);
        // Points the module's external entry at src/pulse.h, so saving stores a copy of the file
        // with the value 1.
        ASSERT_EQ(ChangeExternalDataEntry(0, 0, user.file("src").c_str(), "pulse.h"), 1);
        ASSERT_EQ(SaveOXAModule(user.file("clock.oxa").c_str()), 1);
    }
    const std::string module = readFile(user.file("clock.oxa"));
    // The file on disk changes after it was stored, and its modification time moves an hour later
    // so it is plainly newer than the stored copy.
    writeFile(user.file("src/pulse.h"), "#define PULSE 2\n");
    fs::last_write_time(user.file("src/pulse.h"),
                        fs::last_write_time(user.file("src/pulse.h")) + std::chrono::hours(1));

    // The project stage writes the external files next to the generated code; by default it takes
    // the stored copy.
    const Result stored = orvenHere({"generate", "clock.oxa", "-o", "g", "--stages", "project"});
    EXPECT_EQ(stored.exit, 0) << stored.err;
    EXPECT_EQ(readFile(user.file("g/pulse.h")), "#define PULSE 1\n");
    EXPECT_NE(stored.err.find("note: Clock: external files changed on disk since they were "
                              "stored; the stored copies are used (--reload-externals takes the "
                              "files on disk): " +
                              user.file("src/pulse.h") + "\n"),
              std::string::npos)
        << stored.err;

    // With --reload-externals the file on disk replaces the stored copy for this generation only.
    const Result disk = orvenHere(
        {"generate", "clock.oxa", "-o", "g", "--stages", "project", "--reload-externals"});
    EXPECT_EQ(disk.exit, 0) << disk.err;
    EXPECT_EQ(readFile(user.file("g/pulse.h")), "#define PULSE 2\n");
    EXPECT_NE(disk.err.find("note: Clock: external files taken again from disk: " +
                            user.file("src/pulse.h")),
              std::string::npos)
        << disk.err;
    // Taking the file from disk does not save the new copy into the module file.
    EXPECT_EQ(readFile(user.file("clock.oxa")), module);
}

}  // namespace
