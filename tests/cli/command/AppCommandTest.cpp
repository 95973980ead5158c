// "orven app": the usage problems, and a run of stand-in programs against
// the naming service orven starts for them: output prefixed by module, the
// moments a module is starting, bound and exited, and nothing left running
// afterwards, even of a program that ignores SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "CliTestSupport.h"

using namespace orven::clitest;
namespace fs = std::filesystem;

namespace {

// Whether the process runs (a zombie waiting for its reaper does not).
bool alive(pid_t pid) {
    // A missing stat file means the process is gone. The state letter comes two characters after
    // the last ')'; rfind is used because the command name in parentheses may itself contain ')'.
    // State 'Z' counts as ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return false;
    }
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Waits at most five seconds for the process to end.
bool ends(pid_t pid) {
    // 100 polls of 50 ms give at most five seconds.
    for (int i = 0; i < 100 && alive(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !alive(pid);
}

class AppCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The application file lists three example modules from the source tree in the single unit
        // "U". The out directory is where the built programs are looked for.
        std::string text = "application Cell\nunit U\n";
        for (const char* f : {"camera.oxa", "robot_arm.oxa", "cell_supervisor.oxa"}) {
            text += "module " + sourceDir() + "/examples/" + f + "\n";
        }
        writeFile(user.path() + "/cell.oxapp", text);
        fs::create_directory(user.path() + "/out");
    }
    Result orvenHere(const std::vector<std::string>& args) {
        // The run takes place in the user directory, with the work directory kept apart through
        // ORVEN_WORKDIR.
        return runOrven(args, user.path(), {"ORVEN_WORKDIR=" + work.path()});
    }
    // A stand-in program: says it is bound, with its arguments, writes its
    // process number to PID_<name>, and on SIGTERM ends (or ignores it).
    void standIn(const std::string& stem, bool ignoresTerm) {
        // The name OXA_<stem>_project is what "app run" starts for a module. Stems use '_' where
        // module names have spaces (Robot_Arm for "Robot Arm"). The script loops until a signal
        // arrives; with ignoresTerm it survives SIGTERM and has to be killed.
        const std::string path = user.path() + "/out/OXA_" + stem + "_project";
        writeFile(path,
                  "#!/bin/sh\n"
                  "echo $$ > PID_" +
                      stem + "\n" +
                      (ignoresTerm ? "trap '' TERM\n" : "trap 'echo ending; exit 0' TERM\n") +
                      "echo \"started: bound as \\\"" + stem +
                      "\\\" with $*\"\n"
                      "echo 'a line to the errors' >&2\n"
                      "while :; do sleep 0.05; done\n");
        // Without the execute bit the script could not be started.
        fs::permissions(path, fs::perms::owner_all);
    }
    TempDir user;
    TempDir work;
};

TEST_F(AppCommand, UsageProblemsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* message;
    };
    // Each case gives arguments, the expected exit status (2 for bad usage, 1 for a failure found
    // while running) and text stderr must contain. The "--time 1" case fails because SetUp writes
    // no programs into out.
    const Case cases[] = {
        {{"app"}, 2, "name generate, build or run"},
        {{"app", "fly", "cell.oxapp"}, 2, "\"fly\" is not generate, build or run"},
        {{"app", "run", "-o", "out"}, 2, "name an application file"},
        {{"app", "run", "missing.oxapp", "-o", "out"},
         1,
         "missing.oxapp: no such application file"},
        {{"app", "run", "cell.oxapp"}, 2, "-o DIR"},
        {{"app", "run", "cell.oxapp", "-o", "out", "--time", "0"}, 2, "--time takes"},
        {{"app", "run", "cell.oxapp", "-o", "out", "--time", "soon"}, 2, "--time takes"},
        {{"app", "run", "cell.oxapp", "-o", "out", "--port", "70000"}, 2, "--port takes"},
        {{"app", "run", "cell.oxapp", "-o", "out", "extra"}, 2, "unexpected \"extra\""},
        {{"app", "run", "cell.oxapp", "-o", "out", "--time", "1"},
         1,
         "build the application first"},
        {{"app", "build", "cell.oxapp"}, 2, "-o DIR"},
        {{"call", "Camera"}, 2, "name the module and its service"},
        {{"call", "Camera", "grabFrame", "0.5"}, 2, "--module-file FILE"},
        {{"call", "Camera", "grabFrame", "soon", "--application", "cell.oxapp"},
         2,
         "\"soon\" is not a value of timeout (double)"},
        {{"call", "Camera", "grabFrame", "--application", "cell.oxapp"},
         2,
         "grabFrame takes 1 value: timeout (double), not 0"},
        {{"call", "Camera", "takePhoto", "--application", "cell.oxapp"},
         1,
         "Camera has no service \"takePhoto\""},
        {{"call", "Cell Supervisor", "onTargetReached", "--application", "cell.oxapp"},
         1,
         "only regular services can be called"},
        {{"call", "Welder", "weld", "--application", "cell.oxapp"},
         1,
         "no module named \"Welder\""},
        {{"call", "Camera", "grabFrame", "1", "--application", "cell.oxapp", "--timeout", "-1"},
         2,
         "--timeout takes"},
    };
    for (const Case& c : cases) {
        const Result r = orvenHere(c.args);
        std::string line;
        // The arguments are joined only to label a failing case.
        for (const std::string& a : c.args) {
            line += a + " ";
        }
        EXPECT_EQ(r.exit, c.exit) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << "\n" << r.err;
    }
}

TEST_F(AppCommand, RunStartsEveryProgramAndLeavesNothingBehind) {
    // A run needs omniNames on the PATH; without it the test is skipped rather than failed.
    if (std::system("command -v omniNames > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "omniNames is not installed";
    }
    standIn("Camera", false);
    standIn("Robot_Arm", false);
    standIn("Cell_Supervisor", true);
    const Result r = orvenHere({"app", "run", "cell.oxapp", "-o", "out", "--time", "1.5"});
    EXPECT_EQ(r.exit, 0) << r.err;
    const std::string& out = r.out;
    // The captured reference must reach each program unchanged after -ORBInitRef.
    const std::regex naming(
        "orven: naming service (NameService=corbaloc::127\\.0\\.0\\.1:[0-9]+/NameService)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, naming)) << out;
    const std::string reference = m[1];
    for (const char* module : {"Camera", "Robot Arm", "Cell Supervisor"}) {
        const std::string name = module;
        EXPECT_NE(out.find("orven: " + name + ": starting (process "), std::string::npos) << out;
        EXPECT_NE(out.find("orven: " + name + ": bound"), std::string::npos) << out;
        EXPECT_NE(out.find("[" + name + "] a line to the errors"), std::string::npos) << out;
    }
    // Each program got its priority string and the naming reference.
    EXPECT_NE(out.find("[Camera] started: bound as \"Camera\" with "
                       "M5:9,G0S0:*,G0S1:7,G1S0:*,G1S1:*,G1S2:*,G1S3:6,G1S4:*,G1S5:* -ORBInitRef " +
                       reference),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[Camera] ending"), std::string::npos) << out;
    EXPECT_NE(out.find("orven: Camera: exited with 0"), std::string::npos) << out;
    // Cell Supervisor ignores SIGTERM, so orven kills it, and 137 is 128 plus SIGKILL's 9.
    EXPECT_NE(out.find("orven: Cell Supervisor: did not stop in time, killed"), std::string::npos)
        << out;
    EXPECT_NE(out.find("orven: Cell Supervisor: exited with 137"), std::string::npos) << out;
    for (const char* stem : {"Camera", "Robot_Arm", "Cell_Supervisor"}) {
        // The PID files are read from out, so the programs run with out as their working
        // directory.
        const pid_t pid = std::stoi(readFile(user.path() + "/out/PID_" + stem));
        EXPECT_FALSE(alive(pid)) << stem << " still runs";
    }
}

// When orven itself dies (killed, as a crash would), the system ends its
// programs too.
TEST_F(AppCommand, ProgramsDieWithOrven) {
    if (std::system("command -v omniNames > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "omniNames is not installed";
    }
    standIn("Camera", false);
    standIn("Robot_Arm", false);
    standIn("Cell_Supervisor", true);
    // orven runs in the background for 60 seconds. The shell polls for up to ten seconds until
    // Cell Supervisor is bound, then sends SIGKILL so orven gets no chance to stop its programs,
    // and the test expects each program to end within five seconds.
    const std::string script = "'" + orvenProgram() +
                               "' app run cell.oxapp -o out --time 60 > run.log 2>&1 & orven=$!\n"
                               "for i in $(seq 100); do grep -q 'Cell Supervisor: bound' run.log "
                               "&& break; sleep 0.1; done\n"
                               "kill -KILL $orven; wait $orven; sleep 1\n";
    // The naming service's directory, which a killed orven cannot remove,
    // goes with the test's.
    const Result r = run({"/bin/sh", "-c", script}, user.path(),
                         {"ORVEN_WORKDIR=" + work.path(), "TMPDIR=" + user.path()});
    // The log must show the last module bound; otherwise the kill came before all programs
    // started, and the checks below would prove nothing.
    const std::string log = readFile(user.path() + "/run.log");
    ASSERT_NE(log.find("Cell Supervisor: bound"), std::string::npos) << log << r.err;
    for (const char* stem : {"Camera", "Robot_Arm", "Cell_Supervisor"}) {
        const pid_t pid = std::stoi(readFile(user.path() + "/out/PID_" + stem));
        EXPECT_TRUE(ends(pid)) << stem << " outlived orven";
    }
}

}  // namespace
