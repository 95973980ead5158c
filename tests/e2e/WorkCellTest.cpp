// The example application "work cell" (examples/camera.oxa, robot_arm.oxa,
// cell_supervisor.oxa, work_cell.oxapp) end to end: verified, generated
// and built once per run as examples/README.md says (orven generate, orven
// priorities, the CMake build of the output directory), started against a
// naming service of the test's own on a free loopback port, and driven from
// outside by dynamic requests of the run-time support and by a client
// written directly against omniORB and the generated stubs (cell_client,
// built beside the programs).
//
// The variant of the build comes from ORVEN_E2E_VARIANT:
//   (unset)  g++ -Wall -Wextra -Wconversion
//   thread   clang++ -fsanitize=thread -Wall -Wextra
//   address  g++ -fsanitize=address,undefined -Wall -Wextra -Wconversion
// (ORVEN_E2E_CXXFLAGS adds flags of its own). Under a sanitizer every
// program stops at its first report, and a report in any program's output
// fails the test: the runs must be clean. Every program is stopped when a
// test ends, also when it fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <omniORB4/Naming.hh>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Processes.h"
#include "orven_voxl.h"

namespace {

using orven::test::ChildProcess;
using orven::test::eventually;
using orven::test::NamingService;

// How long a recovery may take at most after the producer is back.
const double kRecoveryBound = 10.0;

int runIn(const std::string& directory, const std::string& command, const std::string& log) {
    std::string line = "cd '" + directory + "' && { " + command + "; } > '" + log + "' 2>&1";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// How the programs are built, and what a sanitizer says when it finds
// something.
struct Variant {
    std::string name;
    std::string compiler;  // "" for CMake's choice
    std::string flags;
};

Variant variant() {
    const char* v = std::getenv("ORVEN_E2E_VARIANT");
    const std::string which = v != nullptr ? v : "";
    Variant r;
    if (which == "thread") {
        r = {"ThreadSanitizer", "clang++", "-O1 -g -fsanitize=thread -Wall -Wextra"};
    } else if (which == "address") {
        r = {"AddressSanitizer and UndefinedBehaviorSanitizer", "g++",
             "-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined "
             "-fno-sanitize-recover=undefined -Wall -Wextra -Wconversion"};
    } else {
        r = {"plain", "", "-Wall -Wextra -Wconversion"};
    }
    if (const char* extra = std::getenv("ORVEN_E2E_CXXFLAGS"))
        r.flags += std::string(" ") + extra;
    return r;
}

// A program's output shows a sanitizer's report.
bool sanitizerReport(const std::string& log) {
    return log.find("Sanitizer") != std::string::npos ||
           log.find("runtime error:") != std::string::npos;
}

// Warnings of the build outside the IDL compiler's output (taken as it is)
// and the system's headers: "file:line:col: warning: text" lines.
std::vector<std::string> ownWarnings(const std::string& buildLog) {
    static const std::regex warning(R"(^(\S+?):\d+:\d+: warning: .*)");
    static const std::regex idl(R"((^|/)(OXA_\w+[CS]|orven[CS])\.(h|cpp)$)");
    std::vector<std::string> own;
    std::istringstream lines(buildLog);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, warning))
            continue;
        const std::string file = m[1];
        if (std::regex_search(file, idl) || file.compare(0, 5, "/usr/") == 0)
            continue;
        own.push_back(line);
    }
    return own;
}

// One program of the application.
struct Module {
    std::string name;        // "Robot Arm"
    std::string identifier;  // "Robot_Arm"
    std::string priorities;  // its priority string in the application
    std::unique_ptr<ChildProcess> process;
    int runs = 0;
};

// What a run of the test program builds once and every test uses: the
// generated and built work cell, the client program, a naming service and
// the test's own side of the ORB.
struct Cell {
    Variant variant;
    std::string directory;
    std::string out;  // the generated directory
    std::string failure;
    std::string buildLog;
    std::string client;  // cell_client
    std::map<std::string, std::string> priorities;
    std::unique_ptr<NamingService> naming;
    std::vector<std::string> args;
    std::vector<char*> argv;
    ORVEN::Runtime* runtime = nullptr;
};

Cell* cell = nullptr;

// Generates, builds and starts what the tests share; the reason in
// cell->failure when something fails.
void prepareCell() {
    Cell& c = *cell;
    c.variant = variant();
    char dir[] = "/tmp/orven-workcell-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        c.failure = "no temporary directory";
        return;
    }
    c.directory = dir;
    c.out = c.directory + "/cell";
    // Sanitizers stop a program at their first report, with an exit code of
    // their own.
    ::setenv("TSAN_OPTIONS", "halt_on_error=1 exitcode=66 second_deadlock_stack=1", 1);
    ::setenv("ASAN_OPTIONS", "halt_on_error=1 detect_leaks=1 exitcode=23", 1);
    ::setenv("UBSAN_OPTIONS", "halt_on_error=1 print_stacktrace=1", 1);

    const double begin = ORVEN::steadySeconds();
    const std::string examples = std::string(ORVEN_SOURCE_DIR) + "/examples";
    const std::string orven = "'" + std::string(ORVEN_CLI) + "'";
    std::string files;
    for (const char* f : {"camera.oxa", "robot_arm.oxa", "cell_supervisor.oxa"})
        files += " '" + examples + "/" + f + "'";
    const std::string path = "PATH='" + std::string(ORVEN_TOOLS_DIR) + "':\"$PATH\" ";
    const std::string log = c.directory + "/generate.log";
    if (runIn(c.directory, path + orven + " generate" + files + " -o '" + c.out + "'", log) != 0) {
        c.failure = "generation failed:\n" + readFile(log);
        return;
    }
    const std::string compiler = c.variant.compiler.empty()
                                     ? std::string()
                                     : " '-DCMAKE_CXX_COMPILER=" + c.variant.compiler + "'";
    const std::string makeLog = c.directory + "/make.log";
    if (runIn(c.out,
              "cmake -S . -B build" + compiler + " '-DCMAKE_CXX_FLAGS=" + c.variant.flags +
                  "' && cmake --build build -j2",
              makeLog) != 0) {
        c.failure = "the work cell does not build:\n" + readFile(makeLog);
        return;
    }
    c.buildLog = readFile(makeLog);
    const std::string clientLog = c.directory + "/client.log";
    if (runIn(c.directory,
              "cmake -S '" + std::string(ORVEN_SOURCE_DIR) +
                  "/tests/e2e/client' -B client -DCMAKE_BUILD_TYPE=Debug '-DCELL=" + c.out +
                  "' && cmake --build client -j2",
              clientLog) != 0) {
        c.failure = "the cell's client does not build:\n" + readFile(clientLog);
        return;
    }
    c.client = c.directory + "/client/cell_client";
    const std::string prioLog = c.directory + "/priorities.log";
    if (runIn(examples, orven + " priorities work_cell.oxapp", prioLog) != 0) {
        c.failure = "no priorities:\n" + readFile(prioLog);
        return;
    }
    std::istringstream lines(readFile(prioLog));
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            c.priorities[line.substr(0, tab)] = line.substr(tab + 1);
    }
    std::printf("work cell generated and built (%s) in %.1f s\n", c.variant.name.c_str(),
                ORVEN::steadySeconds() - begin);

    c.naming.reset(new NamingService(c.directory));
    if (!c.naming->started()) {
        c.failure = "omniNames does not start";
        return;
    }
    c.args = {"work-cell-test", "-ORVENwait", "2", "-ORBInitRef", c.naming->initRef()};
    for (std::string& a : c.args)
        c.argv.push_back(a.data());
    c.argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    c.runtime = new ORVEN::Runtime(argc, c.argv.data(), "Work Cell Test", "Work_Cell_Test", 0, 0);
    if (!c.runtime->started())
        c.failure = "the test's own run time does not start";
}

class WorkCell : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!orven::test::onPath("omniNames"))
            return;
        cell = new Cell;
        prepareCell();
    }

    static void TearDownTestSuite() {
        if (cell == nullptr)
            return;
        if (cell->runtime != nullptr) {
            cell->runtime->finish();
            delete cell->runtime;
        }
        cell->naming.reset();
        const bool passed = ::testing::UnitTest::GetInstance()->failed_test_count() == 0;
        if (!cell->directory.empty() && passed)
            std::system(("rm -rf '" + cell->directory + "'").c_str());
        else if (!cell->directory.empty())
            std::printf("the work cell's files are kept in %s\n", cell->directory.c_str());
        delete cell;
        cell = nullptr;
    }

    void SetUp() override {
        if (cell == nullptr)
            GTEST_SKIP() << "omniNames is not installed";
        ASSERT_TRUE(cell->failure.empty()) << cell->failure;
        out_ = cell->out;
        modules_["Camera"] = {"Camera", "Camera", cell->priorities["Camera"], nullptr, 0};
        modules_["Robot Arm"] = {"Robot Arm", "Robot_Arm", cell->priorities["Robot Arm"], nullptr,
                                 0};
        modules_["Cell Supervisor"] = {"Cell Supervisor", "Cell_Supervisor",
                                       cell->priorities["Cell Supervisor"], nullptr, 0};
        for (auto& [name, m] : modules_)
            ASSERT_FALSE(m.priorities.empty()) << name << " has no priority string";
        tag_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    void TearDown() override {
        for (auto& [name, m] : modules_)
            m.process.reset();  // stopped, killed if need be
        // No program ever showed a sanitizer's report (a program stops at
        // its first one: what failed in the test may come from it).
        for (auto& [name, m] : modules_) {
            for (int run = 1; run <= m.runs; ++run) {
                const std::string log = readFile(logOf(m, run));
                EXPECT_FALSE(sanitizerReport(log)) << cell->variant.name << ", " << name << ":\n"
                                                   << log;
            }
        }
    }

    std::string logOf(const Module& m, int run) const {
        return out_ + "/" + tag_ + "." + m.identifier + "." + std::to_string(run) + ".log";
    }
    std::string output(const std::string& name) {
        return readFile(logOf(modules_[name], modules_[name].runs));
    }

    void start(const std::string& name, const std::vector<std::string>& extra = {}) {
        Module& m = modules_[name];
        ++m.runs;
        std::vector<std::string> args{"./build/OXA_" + m.identifier + "_project",
                                      m.priorities,
                                      "-ORBInitRef",
                                      cell->naming->initRef(),
                                      "-ORVENwait",
                                      "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        m.process.reset(new ChildProcess(args, out_, logOf(m, m.runs)));
        ASSERT_TRUE(m.process->started());
        ASSERT_TRUE(
            eventually([&] { return output(name).find("started: bound as") != std::string::npos; },
                       std::chrono::seconds(30)))
            << name << ":\n"
            << output(name);
    }

    // SIGTERM: every program that runs ends with 0 and its name is
    // unbound.
    void stopEveryModule() {
        for (const char* name : {"Cell Supervisor", "Robot Arm", "Camera"}) {
            Module& m = modules_[name];
            if (!m.process)
                continue;
            EXPECT_EQ(m.process->stop(std::chrono::seconds(30)), 0) << name << ":\n"
                                                                    << output(name);
            EXPECT_NE(output(name).find("signal 15 received: shutting down"), std::string::npos);
        }
        EXPECT_TRUE(bound().empty());
    }

    // The cell's own client: one action, its output lines.
    std::string client(const std::string& action, const std::vector<std::string>& extra = {}) {
        std::string command =
            "'" + cell->client + "' " + action + " -ORBInitRef '" + cell->naming->initRef() + "'";
        for (const std::string& e : extra)
            command += " '" + e + "'";
        const std::string log = cell->directory + "/" + tag_ + ".client.log";
        EXPECT_EQ(runIn(cell->directory, command, log), 0) << readFile(log);
        return readFile(log);
    }

    // Robot Arm's inspect: its request of Camera's grabFrame.
    int inspect(unsigned long& frame, long& status) {
        ORVEN::DynamicArguments a;
        a.out(frame);
        a.out(status);
        return ORVEN::dynamicRequest("Robot Arm", "inspect", a, -1, -1, 10.0);
    }
    struct ArmStatus {
        unsigned long frames = 0;
        std::string origin;
        unsigned long stops = 0;
        unsigned long rounds = 0;
        unsigned long inspected = 0;
    };
    int armStatus(ArmStatus& s) {
        ORVEN::DynamicArguments a;
        a.out(s.frames);
        a.out(s.origin);
        a.out(s.stops);
        a.out(s.rounds);
        a.out(s.inspected);
        return ORVEN::dynamicRequest("Robot Arm", "status", a, -1, -1, 5.0);
    }
    int frameInfo(unsigned long& frames) {
        unsigned long calibrations = 0;
        long faults = 0;
        ORVEN::DynamicArguments info;
        info.out(frames);
        info.out(calibrations);
        info.out(faults);
        return ORVEN::dynamicRequest("Camera", "frameInfo", info, -1, -1, 5.0);
    }

    CosNaming::NamingContext_var naming() {
        CORBA::Object_var obj = cell->runtime->orb()->string_to_object(
            ("corbaloc::" + cell->naming->endpoint() + "/NameService").c_str());
        return CosNaming::NamingContext::_narrow(obj);
    }
    // The identifiers bound with kind OXA.
    std::vector<std::string> bound() {
        std::vector<std::string> ids;
        CosNaming::BindingList_var list;
        CosNaming::BindingIterator_var rest;
        naming()->list(100, list.out(), rest.out());
        for (CORBA::ULong i = 0; i < list->length(); ++i) {
            if (std::string(list[i].binding_name[0].kind.in()) == "OXA")
                ids.push_back(list[i].binding_name[0].id.in());
        }
        return ids;
    }

    std::string out_;
    std::string tag_;
    std::map<std::string, Module> modules_;
};

// What the generator writes, the run-time support and the examples' code
// build without a warning (the flags of the variant).
TEST_F(WorkCell, GeneratedCodeBuildsWithoutWarnings) {
    const std::vector<std::string> own = ownWarnings(cell->buildLog);
    std::string all;
    for (const std::string& w : own)
        all += w + "\n";
    EXPECT_TRUE(own.empty()) << cell->variant.flags << ":\n" << all;
}

TEST_F(WorkCell, RunsRecoversAndEndsCleanly) {
    const double begin = ORVEN::steadySeconds();
    // Robot Arm first: Camera is resolved when the arm first needs it.
    start("Robot Arm");
    unsigned long frame = 0;
    long status = 99;
    ASSERT_TRUE(eventually([&] { return inspect(frame, status) == 0; }, std::chrono::seconds(20)))
        << output("Robot Arm");
    EXPECT_EQ(status, ORVEN::kRequestNoModule) << "Camera is not there yet";
    start("Camera");
    start("Cell Supervisor");

    // A request across modules, by its result.
    ASSERT_TRUE(eventually([&] { return inspect(frame, status) == 0 && status == 0 && frame > 0; },
                           std::chrono::seconds(10)))
        << "status " << status << "\n"
        << output("Robot Arm");
    std::printf("Robot Arm's request of Camera's grabFrame: frame %lu, status %ld\n", frame,
                status);

    // Beta events of Camera reach Robot Arm's handler, with Camera's name.
    ArmStatus arm;
    ASSERT_TRUE(
        eventually([&] { return armStatus(arm) == 0 && arm.frames > 0; }, std::chrono::seconds(10)))
        << output("Robot Arm");
    EXPECT_EQ(arm.origin, "Camera");

    // A notification runs its handler.
    ArmStatus before;
    ASSERT_EQ(armStatus(before), 0);
    {
        ORVEN::DynamicArguments none;
        ASSERT_EQ(ORVEN::dynamicRequest("Robot Arm", "emergencyStop", none, -1, -1, 5.0), 0);
    }
    ASSERT_EQ(armStatus(arm), 0);
    EXPECT_EQ(arm.stops, before.stops + 1);
    // The servo loop (a PERMANENT monitor) keeps running.
    ASSERT_TRUE(eventually([&] { return armStatus(arm) == 0 && arm.rounds > before.rounds + 10; },
                           std::chrono::seconds(5)));

    // The supervisor moves the arm (a request) and handles its beta events.
    unsigned long targets = 0, calibrated = 0;
    std::string armOrigin;
    ASSERT_TRUE(eventually(
        [&] {
            ORVEN::DynamicArguments a;
            a.out(targets);
            a.out(calibrated);
            a.out(armOrigin);
            return ORVEN::dynamicRequest("Cell Supervisor", "report", a, -1, -1, 5.0) == 0 &&
                   targets >= 2;
        },
        std::chrono::seconds(10)))
        << output("Cell Supervisor");
    EXPECT_EQ(armOrigin, "Robot Arm");
    EXPECT_EQ(calibrated, 1u);

    // Calibrating overruns its designed time restriction.
    EXPECT_NE(output("Camera").find("time restriction exceeded: service calibrate took 0.2"),
              std::string::npos)
        << output("Camera");
    EXPECT_NE(output("Camera").find("more than the designed maximum of 0.05 s"), std::string::npos)
        << output("Camera");

    // Camera dies; Robot Arm's requests fail and say so once. (Camera was
    // already missing once, at the start.)
    // The newest frame of the first Camera (which has taken many by now).
    ASSERT_EQ(inspect(frame, status), 0);
    ASSERT_EQ(status, 0);
    const unsigned long lastFrame = frame;
    const size_t faults = occurrences(output("Robot Arm"), "module Camera cannot be reached");
    const size_t recoveries = occurrences(output("Robot Arm"), "module Camera reached again");
    ASSERT_EQ(faults, 1u) << output("Robot Arm");
    ASSERT_EQ(recoveries, 1u) << output("Robot Arm");
    modules_["Camera"].process->kill();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(inspect(frame, status), 0);
        EXPECT_LT(status, 0) << "Camera is gone";
    }
    EXPECT_EQ(occurrences(output("Robot Arm"), "module Camera cannot be reached"), faults + 1)
        << output("Robot Arm");

    // Camera comes back: requests and events recover.
    ArmStatus atRestart;
    ASSERT_EQ(armStatus(atRestart), 0);
    const double restart = ORVEN::steadySeconds();
    start("Camera");
    double requestsBack = -1, eventsBack = -1;
    while (ORVEN::steadySeconds() - restart < 30 && (requestsBack < 0 || eventsBack < 0)) {
        if (requestsBack < 0 && inspect(frame, status) == 0 && status == 0)
            requestsBack = ORVEN::steadySeconds() - restart;
        if (eventsBack < 0 && armStatus(arm) == 0 && arm.frames > atRestart.frames)
            eventsBack = ORVEN::steadySeconds() - restart;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("after Camera was started again: requests back in %.2f s, beta events in %.2f s\n",
                requestsBack, eventsBack);
    EXPECT_GE(requestsBack, 0.0) << output("Robot Arm");
    EXPECT_GE(eventsBack, 0.0) << output("Robot Arm");
    EXPECT_LT(requestsBack, kRecoveryBound);
    EXPECT_LT(eventsBack, kRecoveryBound);
    std::printf("the first Camera was at frame %lu, the new one answers with frame %lu\n",
                lastFrame, frame);
    EXPECT_LT(frame, lastFrame) << "the frames come from the new Camera, counted from 1";
    EXPECT_EQ(occurrences(output("Robot Arm"), "module Camera cannot be reached"), faults + 1);
    EXPECT_EQ(occurrences(output("Robot Arm"), "module Camera reached again after"), recoveries + 1)
        << output("Robot Arm");

    // SIGTERM: every program ends with 0 and unbinds its name.
    EXPECT_EQ(bound().size(), 3u);
    stopEveryModule();
    std::printf("--- Robot Arm's log\n%s", output("Robot Arm").c_str());
    std::printf("--- Camera's log (second run)\n%s", output("Camera").c_str());
    std::printf("--- Cell Supervisor's log\n%s", output("Cell Supervisor").c_str());
    std::printf("work cell test done in %.1f s\n", ORVEN::steadySeconds() - begin);
}

// Several clients at once for a few seconds while the beta events flow
// (Camera's frames to Robot Arm, Robot Arm's targets to the supervisor),
// the monitors run and the supervisor moves the arm: every request is
// answered, nothing is lost, and (under a sanitizer) nothing is reported.
TEST_F(WorkCell, ServesSeveralClientsAtOnceWhileEventsFlow) {
    start("Camera");
    start("Robot Arm");
    start("Cell Supervisor");
    ArmStatus arm;
    ASSERT_TRUE(
        eventually([&] { return armStatus(arm) == 0 && arm.frames > 0; }, std::chrono::seconds(20)))
        << output("Robot Arm");
    const ArmStatus before = arm;
    std::vector<std::thread> clients;
    std::atomic<int> failures(0);
    std::atomic<unsigned long> inspections(0);
    std::atomic<unsigned long> requests(0);
    const double until = ORVEN::steadySeconds() + 6.0;
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            while (ORVEN::steadySeconds() < until) {
                unsigned long f = 0;
                long st = 0;
                ArmStatus a;
                int r = 0;
                switch (t % 3) {
                    case 0:
                        r = inspect(f, st);
                        if (r == 0)
                            ++inspections;
                        break;
                    case 1:
                        r = armStatus(a);
                        break;
                    default:
                        r = frameInfo(f);
                        break;
                }
                ++requests;
                if (r != 0)
                    ++failures;
            }
        });
    }
    for (std::thread& c : clients)
        c.join();
    std::printf("%lu requests of 6 clients in 6 s (%s)\n", requests.load(),
                cell->variant.name.c_str());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(armStatus(arm), 0);
    // The reentrant inspect counts under the module's lock: none is lost.
    EXPECT_EQ(arm.inspected, before.inspected + inspections);
    EXPECT_GT(arm.frames, before.frames) << "the beta events kept coming";
    EXPECT_GT(arm.rounds, before.rounds) << "the servo loop kept running";
    stopEveryModule();
}

// A client that misbehaves: forged deliveries and caller names, a 10 MB
// string, a million waypoints, NaN and infinite numbers, calls before the
// startup logic has ended. Each is refused or handled, and the modules keep
// serving.
TEST_F(WorkCell, HostileClientsAreRefusedOrHandled) {
    // Calls before the startup logic ends (Camera's sensor warms up): even
    // with Camera's own name as the caller, the answer comes from the state
    // the startup logic set.
    std::unique_ptr<ChildProcess> early(
        new ChildProcess({cell->client, "early-exposure", "-ORBInitRef", cell->naming->initRef()},
                         cell->directory, cell->directory + "/early.log"));
    start("Camera");
    ASSERT_TRUE(eventually([&] { return !early->running(); }, std::chrono::seconds(30)));
    const std::string earlyAnswer = readFile(cell->directory + "/early.log");
    EXPECT_NE(earlyAnswer.find("early-exposure: exposure 0.004"), std::string::npos)
        << earlyAnswer << "\n"
        << output("Camera");
    start("Robot Arm");
    ArmStatus arm;
    ASSERT_TRUE(
        eventually([&] { return armStatus(arm) == 0 && arm.frames > 0; }, std::chrono::seconds(20)))
        << output("Robot Arm");

    struct Case {
        const char* action;
        std::vector<const char*> expected;  // lines of the client's output
    };
    const Case cases[] = {
        {"forge-events", {"forge-events: sent 102 deliveries and 2 unsubscriptions"}},
        {"call-handlers",
         {"onOverload: exception NO_PERMISSION", "servoLoop: exception NO_PERMISSION"}},
        // Larger than the 2 MiB a request may have: the ORB refuses it.
        {"big-caller", {"big-caller: exception COMM_FAILURE"}},
        {"huge-path", {"huge-path: exception COMM_FAILURE"}},
        // Within the ORB's bound, refused by the service's own bound.
        {"long-path", {"long-path: taken 0"}},
        {"short-path", {"short-path: taken 10"}},
        {"bad-numbers",
         {"moveTo nan at 1: refused", "moveTo inf at 1: refused", "moveTo 0.5 at nan: refused",
          "moveTo 0.5 at inf: refused", "moveTo 0.5 at -inf: refused", "grabFrame nan: frame none",
          "grabFrame inf: frame taken", "grabFrame -inf: frame none",
          "currentPosition expected nan to nan: answered",
          "currentPosition expected 0 to inf: answered",
          "currentPosition expected -inf to inf: answered",
          "currentPosition expected inf to nan: answered",
          "currentPosition expected 3e+38 to 3e+38: answered"}},
    };
    ArmStatus before;
    ASSERT_EQ(armStatus(before), 0);
    for (const Case& c : cases) {
        const std::string answer = client(c.action);
        for (const char* line : c.expected)
            EXPECT_NE(answer.find(line), std::string::npos) << c.action << ":\n" << answer;
        // Still serving after each.
        unsigned long frames = 0;
        EXPECT_EQ(frameInfo(frames), 0) << "after " << c.action << "\n" << output("Camera");
        EXPECT_EQ(armStatus(arm), 0) << "after " << c.action << "\n" << output("Robot Arm");
    }
    // The forged overload notification did not stop the arm, the forged
    // unsubscriptions did not end its subscription, and no NaN reached a
    // joint.
    EXPECT_EQ(arm.stops, before.stops);
    const unsigned long framesNow = arm.frames;
    EXPECT_TRUE(eventually([&] { return armStatus(arm) == 0 && arm.frames > framesNow + 2; },
                           std::chrono::seconds(10)))
        << output("Robot Arm");
    const std::string position = client("position");
    EXPECT_EQ(position.find("nan"), std::string::npos) << position;
    EXPECT_EQ(position.find("inf"), std::string::npos) << position;
    // Refused deliveries are written once, then counted.
    const std::string armLog = output("Robot Arm");
    EXPECT_NE(armLog.find("beta event 101 said to come from \"Camera\" refused: it does not carry "
                          "the token of a subscription of this module"),
              std::string::npos)
        << armLog;
    EXPECT_NE(armLog.find("beta event 201 said to come from \"Robot Arm\" refused"),
              std::string::npos)
        << armLog;
    EXPECT_LT(occurrences(armLog, "refused: it does not carry the token"), 10u) << armLog;
    EXPECT_TRUE(eventually(
        [&] {
            return output("Robot Arm").find("more like this in the last second") !=
                   std::string::npos;
        },
        std::chrono::seconds(5)))
        << output("Robot Arm");
    stopEveryModule();
    std::printf("--- Robot Arm's log\n%s", output("Robot Arm").c_str());
}

// The SSL transport with mutual certificates: a client whose certificate a
// trusted authority signed is served, one signed by another authority and
// one without a certificate are refused; the modules talk to each other
// over SSL.
TEST_F(WorkCell, SslServesTrustedClientsOnly) {
    if (!orven::test::onPath("openssl"))
        GTEST_SKIP() << "openssl is not installed";
    // Under AddressSanitizer the programs' exit is not clean inside the
    // libraries: OpenSSL keeps random-generator state per thread of omniORB's
    // worker pool (allocated during the handshake, sslConnection's
    // gatekeeper check) and frees it, or not, as those threads meet the
    // process's end - leak reports from libcrypto in about one run of
    // twenty, and once a double free in another thread during the exit (its
    // stack was lost with the process). The SSL road of our
    // own code runs in the plain and ThreadSanitizer builds.
    if (std::getenv("ORVEN_E2E_VARIANT") != nullptr &&
        std::string(std::getenv("ORVEN_E2E_VARIANT")) == "address")
        GTEST_SKIP() << "the SSL transport's libraries do not end cleanly under AddressSanitizer";
    const std::string keys = cell->directory + "/keys";
    const std::string make =
        "mkdir -p keys && cd keys && "
        "ca() { openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
        "-keyout $1.key -out $1.pem -days 2 -subj /CN=$1; } && "
        "sign() { openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
        "-keyout $1.key -out $1.csr -subj /CN=$1 && openssl x509 -req -in $1.csr -CA $2.pem "
        "-CAkey $2.key -CAcreateserial -out $1.crt -days 2 && cat $1.crt $1.key > $1.pem; } && "
        "ca cell-ca && ca other-ca && sign camera cell-ca && sign arm cell-ca && "
        "sign operator cell-ca && sign stranger other-ca";
    const std::string log = cell->directory + "/keys.log";
    ASSERT_EQ(runIn(cell->directory, make, log), 0) << readFile(log);
    const std::string ca = keys + "/cell-ca.pem";
    start("Camera", {"-ORVENsslCA", ca, "-ORVENsslKey", keys + "/camera.pem"});
    start("Robot Arm", {"-ORVENsslCA", ca, "-ORVENsslKey", keys + "/arm.pem"});
    EXPECT_NE(output("Camera").find("requests are served at SSL "), std::string::npos)
        << output("Camera");
    const std::vector<std::string> trusted = {"--ssl-ca", ca, "--ssl-key", keys + "/operator.pem"};
    const std::vector<std::string> stranger = {"--ssl-ca", ca, "--ssl-key", keys + "/stranger.pem"};
    std::string answer = client("frame-info", trusted);
    EXPECT_NE(answer.find("frame-info: frames "), std::string::npos) << answer;
    answer = client("frame-info", stranger);
    EXPECT_NE(answer.find("frame-info: exception"), std::string::npos) << answer;
    answer = client("frame-info");
    EXPECT_NE(answer.find("frame-info: exception TRANSIENT"), std::string::npos) << answer;
    // Module to module over SSL: the arm's request of the camera, and the
    // camera's beta events (the arm's subscription).
    EXPECT_TRUE(eventually(
        [&] {
            return client("inspect", trusted).find("inspect: frame taken status 0") !=
                   std::string::npos;
        },
        std::chrono::seconds(10)))
        << client("inspect", trusted) << "\n"
        << output("Robot Arm");
    EXPECT_NE(output("Robot Arm").find("subscribed to the beta events of Camera"),
              std::string::npos)
        << output("Robot Arm");
    answer = client("frame-info", trusted);
    EXPECT_NE(answer.find("frame-info: frames "), std::string::npos) << answer;
    stopEveryModule();
}

}  // namespace
