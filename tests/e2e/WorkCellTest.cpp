// The example application "work cell" (examples/camera.oxa, robot_arm.oxa,
// cell_supervisor.oxa, work_cell.oxapp) end to end: verified, generated
// and built as examples/README.md says (orven generate, orven priorities,
// the CMake build of the output directory), started
// against a naming service of the test's own on a free loopback port, and
// driven from outside by dynamic requests of the run-time support:
//  - a request from one module to another, checked by its result;
//  - beta events of Camera handled in Robot Arm, of Robot Arm in Cell
//    Supervisor, checked by their handlers' effects, with the producer's
//    name as origin;
//  - a notification of Robot Arm running its handler;
//  - the PERMANENT monitors running;
//  - the designed time restriction of Camera's calibrate overrun, in the log;
//  - Camera killed and started again: Robot Arm's requests and events come
//    back within a bound, with one log line for the fault and one for the
//    recovery;
//  - SIGTERM: every program ends with 0 and its name is unbound.
// Every program is stopped when the test ends, also when it fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <omniORB4/Naming.hh>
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

// One program of the application.
struct Module {
    std::string name;        // "Robot Arm"
    std::string identifier;  // "Robot_Arm"
    std::string file;        // "robot_arm.oxa"
    std::string priorities;  // its priority string in the application
    std::unique_ptr<ChildProcess> process;
    int runs = 0;
};

class WorkCell : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!orven::test::onPath("omniNames") || !orven::test::onPath("make"))
            GTEST_SKIP() << "omniNames or make is not installed";
        char dir[] = "/tmp/orven-workcell-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        directory_ = dir;
        out_ = directory_ + "/cell";
        modules_["Camera"] = {"Camera", "Camera", "camera.oxa", "", nullptr, 0};
        modules_["Robot Arm"] = {"Robot Arm", "Robot_Arm", "robot_arm.oxa", "", nullptr, 0};
        modules_["Cell Supervisor"] = {
            "Cell Supervisor", "Cell_Supervisor", "cell_supervisor.oxa", "", nullptr, 0};
    }

    void TearDown() override {
        for (auto& [name, m] : modules_)
            m.process.reset();  // stopped, killed if need be
        if (client_ != nullptr) {
            client_->finish();
            delete client_;
        }
        naming_.reset();
        if (!directory_.empty() && !HasFailure())
            std::system(("rm -rf '" + directory_ + "'").c_str());
        else if (!directory_.empty())
            std::printf("the work cell's files are kept in %s\n", directory_.c_str());
    }

    // Verifies, generates and builds the application; reads its priorities.
    void build() {
        const std::string examples = std::string(ORVEN_SOURCE_DIR) + "/examples";
        const std::string orven = "'" + std::string(ORVEN_CLI) + "'";
        std::string files;
        for (const char* f : {"camera.oxa", "robot_arm.oxa", "cell_supervisor.oxa"})
            files += " '" + examples + "/" + f + "'";
        const std::string path = "PATH='" + std::string(ORVEN_TOOLS_DIR) + "':\"$PATH\" ";
        const std::string log = directory_ + "/generate.log";
        ASSERT_EQ(runIn(directory_, path + orven + " generate" + files + " -o '" + out_ + "'", log),
                  0)
            << readFile(log);
        // ORVEN_E2E_CXXFLAGS builds the programs with other flags, for example
        // "-O1 -g -fsanitize=thread" to run the application under a sanitizer.
        const char* flags = std::getenv("ORVEN_E2E_CXXFLAGS");
        const std::string configure =
            "cmake -S . -B build" +
            (flags != nullptr ? " '-DCMAKE_CXX_FLAGS=" + std::string(flags) + "'" : std::string());
        const std::string makeLog = directory_ + "/make.log";
        ASSERT_EQ(runIn(out_, configure + " && cmake --build build -j2", makeLog), 0)
            << readFile(makeLog);
        const std::string prioLog = directory_ + "/priorities.log";
        ASSERT_EQ(runIn(examples, orven + " priorities work_cell.oxapp", prioLog), 0)
            << readFile(prioLog);
        std::istringstream lines(readFile(prioLog));
        for (std::string line; std::getline(lines, line);) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos && modules_.count(line.substr(0, tab)) != 0)
                modules_[line.substr(0, tab)].priorities = line.substr(tab + 1);
        }
        for (auto& [name, m] : modules_)
            ASSERT_FALSE(m.priorities.empty()) << name << "\n" << readFile(prioLog);
    }

    std::string logOf(const Module& m, int run) const {
        return out_ + "/" + m.identifier + "." + std::to_string(run) + ".log";
    }
    std::string output(const std::string& name) {
        return readFile(logOf(modules_[name], modules_[name].runs));
    }

    void start(const std::string& name) {
        Module& m = modules_[name];
        ++m.runs;
        m.process.reset(new ChildProcess({"./build/OXA_" + m.identifier + "_project", m.priorities,
                                          "-ORBInitRef", naming_->initRef(), "-ORVENwait", "1"},
                                         out_, logOf(m, m.runs)));
        ASSERT_TRUE(m.process->started());
        ASSERT_TRUE(
            eventually([&] { return output(name).find("started: bound as") != std::string::npos; },
                       std::chrono::seconds(20)))
            << name << ":\n"
            << output(name);
    }

    // The test's own side of the ORB: a client of the modules.
    void startClient() {
        args_ = {"work-cell-test", "-ORVENwait", "2", "-ORBInitRef", naming_->initRef()};
        for (std::string& a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        int argc = static_cast<int>(args_.size());
        client_ = new ORVEN::Runtime(argc, argv_.data(), "Work Cell Test", "Work_Cell_Test", 0, 0);
        ASSERT_TRUE(client_->started());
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
    };
    int armStatus(ArmStatus& s) {
        ORVEN::DynamicArguments a;
        a.out(s.frames);
        a.out(s.origin);
        a.out(s.stops);
        a.out(s.rounds);
        return ORVEN::dynamicRequest("Robot Arm", "status", a, -1, -1, 5.0);
    }

    CosNaming::NamingContext_var naming() {
        CORBA::Object_var obj = client_->orb()->string_to_object(
            ("corbaloc::" + naming_->endpoint() + "/NameService").c_str());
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

    std::string directory_;
    std::string out_;
    std::map<std::string, Module> modules_;
    std::unique_ptr<NamingService> naming_;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    ORVEN::Runtime* client_ = nullptr;
};

TEST_F(WorkCell, RunsRecoversAndEndsCleanly) {
    double begin = ORVEN::steadySeconds();
    build();
    if (HasFatalFailure())
        return;
    std::printf("work cell generated and built in %.1f s\n", ORVEN::steadySeconds() - begin);

    naming_.reset(new NamingService(directory_));
    ASSERT_TRUE(naming_->started());
    startClient();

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

    // A few clients at once, while the events flow and the monitors run.
    {
        std::vector<std::thread> clients;
        std::atomic<int> failures(0);
        for (int t = 0; t < 4; ++t) {
            clients.emplace_back([&, t] {
                for (int k = 0; k < 25; ++k) {
                    unsigned long f = 0;
                    long st = 0;
                    ArmStatus a;
                    if ((t % 2 == 0 ? inspect(f, st) : armStatus(a)) != 0)
                        ++failures;
                    unsigned long frames = 0, calibrations = 0;
                    long faults = 0;
                    ORVEN::DynamicArguments info;
                    info.out(frames);
                    info.out(calibrations);
                    info.out(faults);
                    if (ORVEN::dynamicRequest("Camera", "frameInfo", info, -1, -1, 5.0) != 0)
                        ++failures;
                }
            });
        }
        for (std::thread& c : clients)
            c.join();
        EXPECT_EQ(failures, 0);
    }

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
    for (const char* name : {"Cell Supervisor", "Robot Arm", "Camera"}) {
        EXPECT_EQ(modules_[name].process->stop(std::chrono::seconds(20)), 0) << name << ":\n"
                                                                             << output(name);
        EXPECT_NE(output(name).find("signal 15 received: shutting down"), std::string::npos);
    }
    EXPECT_TRUE(bound().empty());
    // No sanitizer found anything in any program (when they were built with
    // one, see ORVEN_E2E_CXXFLAGS).
    for (auto& [name, m] : modules_) {
        for (int run = 1; run <= m.runs; ++run) {
            const std::string log = readFile(logOf(m, run));
            EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << name << ":\n" << log;
        }
    }
    std::printf("--- Robot Arm's log\n%s", output("Robot Arm").c_str());
    std::printf("--- Camera's log (second run)\n%s", output("Camera").c_str());
    std::printf("--- Cell Supervisor's log\n%s", output("Cell Supervisor").c_str());
    std::printf("work cell test done in %.1f s\n", ORVEN::steadySeconds() - begin);
}

}  // namespace
