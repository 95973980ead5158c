// Latency (p50, p99) of a module's services while its servo loop runs: a
// MONITOR + PERMANENT service that works under the module's lock for a few
// microseconds and then suspends for 1 ms, as the Robot Arm's servoLoop does.
// A service that is not reentrant (moveTo, position) has to wait for the
// module's lock; it should wait at most for one round of the loop's work,
// never for the loop's suspension. The REENTRANT service (positionReentrant)
// takes no lock and is the reference.
//
// Before the benchmarks run, the program designs the module "Servo" through
// the engine's exports, generates it, builds it with make -f Makefile.orven,
// starts omniNames on a free loopback port and the generated program; both
// are stopped at the end. The client is a plain omniORB client with the stubs
// of servo.idl.
//
//   build/bench/servant/bench_monitor [benchmark options]
//
// ORVEN_BENCH_DATA_DIR names another working-directory data tree (templates
// and run-time support) to generate from, e.g. that of an older checkout, so
// that two versions of the run-time support can be compared with one engine.
#include <benchmark/benchmark.h>
#include <omniORB4/CORBA.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <omniORB4/Naming.hh>
#include <string>
#include <vector>

#include "Processes.h"
#include "orven.h"
#include "servoC.h"

namespace {

using orven::test::ChildProcess;
using orven::test::NamingService;

struct Setup {
    std::string directory;
    std::unique_ptr<NamingService> naming;
    std::unique_ptr<ChildProcess> program;
    CORBA::ORB_var orb;
    ORVEN::Servo::OXA_Servo_var object;
};

Setup* setup = nullptr;

int run(const std::string& directory, const std::string& command) {
    std::string line =
        "cd '" + directory + "' && { " + command + "; } > '" + directory + "/run.log' 2>&1";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ServiceDesign {
    const char* name;
    const char* characteristics;
    const char* input;
    const char* output;
    const char* code;
};

// Designs and generates the module "Servo" into out; false with a message.
bool generateModule(const std::string& out, std::string& failure) {
    const std::string externals = out + "-externals";
    std::filesystem::create_directories(externals);
    const char* data = std::getenv("ORVEN_BENCH_DATA_DIR");
    std::filesystem::current_path(data != nullptr && *data != '\0' ? data : ORVEN_DATA_DIR);
    char error[400] = "";
    if (InitializeOrvenInterface(externals.c_str(), nullptr, error, sizeof error) != 1) {
        failure = std::string("engine: ") + error;
        return false;
    }
    const ServiceDesign services[] = {
        {"moveTo", "  *   ", "double target", "boolean reached",
         "goal = target;\nreached = goal == target;\n"},
        {"position", "      ", "", "double where", "where = joint;\n"},
        {"positionReentrant", "*     ", "", "double where", "where = 1.0;\n"},
        {"servoLoop", " * *  ", "", "",
         "for (int i = 0; i < 200; ++i) {\n"
         "    joint = joint + (goal - joint) * 0.001;\n"
         "}\n"
         "rounds = rounds + 1;\n"
         "#TPX-INCLUDE(rt-suspend,'0','1000','','servo period of 1 ms')#\n"},
    };
    const char* description = "A servo loop and the services beside it";
    bool ok = CreateNewOXAModule("Servo", "The module of the monitor benchmark") == 1 &&
              AddNewGroupOfServices("Loop", description) == 1 &&
              SetOXAModuleCodificationLanguage(0) == 1;
    for (const ServiceDesign& s : services) {
        ok = ok && CreateOXAService("Loop", s.name, description) == 1 &&
             ChangeOXAServiceChars("Loop", s.name, s.characteristics) == 1;
        ChangeOXAServiceInputData("Loop", s.name, s.input);
        ChangeOXAServiceOutputData("Loop", s.name, s.output);
        ChangeOXAServiceServerCode("Loop", s.name, s.code);
    }
    ChangeOXAModuleGlobalData("double joint;\ndouble goal;\nunsigned long rounds;\n");
    ChangeOXAModuleStartupCode("joint = 0.0;\ngoal = 0.0;\nrounds = 0;\n");
    const std::string path = std::string(ORVEN_TOOLS_DIR) + ":" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
    std::filesystem::create_directories(out);
    char message[400] = "";
    if (!ok || Generate(0, out.c_str(), sizeof message - 1, message, "***********") != 1) {
        failure = std::string("generation: ") + message;
        FinalizeOrvenInterface();
        return false;
    }
    FinalizeOrvenInterface();
    return true;
}

ORVEN::EnteringInfo enteringInfo() {
    ORVEN::EnteringInfo info;
    info.caller = CORBA::string_dup("bench");
    info.callerSection = CORBA::string_dup("");
    info.priority = -1;
    info.timeMin = info.timeMax = -1;
    info.sent.seconds = 0;
    info.sent.microseconds = 0;
    info.number = 0;
    return info;
}

bool prepare(std::string& failure) {
    char dir[] = "/tmp/orven-bench-monitor-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        failure = "no temporary directory";
        return false;
    }
    setup->directory = dir;
    const std::string out = setup->directory + "/servo";
    if (!generateModule(out, failure))
        return false;
    if (run(out, "make -f Makefile.orven -j2") != 0) {
        failure = "the generated module does not build (see " + out + "/run.log)";
        return false;
    }
    setup->naming.reset(new NamingService(setup->directory));
    if (!setup->naming->started()) {
        failure = "omniNames does not start";
        return false;
    }
    const std::string initRef = setup->naming->initRef();
    setup->program.reset(new ChildProcess({"./OXA_Servo_main", "-ORBInitRef", initRef}, out,
                                          setup->directory + "/servo.log"));
    std::string arg0 = "bench_monitor", arg1 = "-ORBInitRef", arg2 = initRef;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    int argc = 3;
    setup->orb = CORBA::ORB_init(argc, argv);
    CosNaming::Name name;
    name.length(1);
    name[0].id = CORBA::string_dup("Servo");
    name[0].kind = CORBA::string_dup("OXA");
    bool found = orven::test::eventually(
        [&] {
            try {
                CORBA::Object_var obj = setup->orb->resolve_initial_references("NameService");
                CosNaming::NamingContext_var naming = CosNaming::NamingContext::_narrow(obj);
                obj = naming->resolve(name);
                setup->object = ORVEN::Servo::OXA_Servo::_narrow(obj);
                CORBA::Double where = 0.0;
                ORVEN::EnteringInfo info = enteringInfo();
                setup->object->positionReentrant(where, info);
                return where == 1.0;
            } catch (const CORBA::Exception&) {
                return false;
            }
        },
        std::chrono::seconds(30));
    if (!found) {
        failure = "the module cannot be reached (see the logs in " + setup->directory + ")";
        return false;
    }
    return true;
}

void finish(bool keep) {
    if (setup == nullptr)
        return;
    setup->object = ORVEN::Servo::OXA_Servo::_nil();
    int status = setup->program ? setup->program->stop(std::chrono::seconds(10)) : 0;
    if (status != 0)
        std::fprintf(stderr, "the module ended with %d\n", status);
    setup->naming.reset();
    if (!CORBA::is_nil(setup->orb))
        setup->orb->destroy();
    if (keep)
        std::fprintf(stderr, "the files are kept in %s\n", setup->directory.c_str());
    else
        std::filesystem::remove_all(setup->directory);
    delete setup;
    setup = nullptr;
}

enum Target { kMoveTo, kPosition, kPositionReentrant };

// One request per iteration, its latency measured.
void Requests(benchmark::State& state, Target target) {
    ORVEN::Servo::OXA_Servo_ptr object = setup->object.in();
    ORVEN::EnteringInfo info = enteringInfo();
    std::vector<double> latencies;
    latencies.reserve(1 << 21);
    double goal = 0.0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        CORBA::Double where = 0.0;
        CORBA::Boolean reached = false;
        if (target == kMoveTo) {
            goal = goal > 0.5 ? 0.0 : 1.0;
            object->moveTo(goal, reached, info);
        } else if (target == kPosition) {
            object->position(where, info);
        } else {
            object->positionReentrant(where, info);
        }
        auto end = std::chrono::steady_clock::now();
        if (latencies.size() < latencies.capacity())
            latencies.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(p * (latencies.size() - 1))];
    };
    state.counters["p50_us"] = percentile(0.5);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["max_us"] = latencies.empty() ? 0.0 : latencies.back();
}

void MoveToBesideTheServoLoop(benchmark::State& state) {
    Requests(state, kMoveTo);
}
void PositionBesideTheServoLoop(benchmark::State& state) {
    Requests(state, kPosition);
}
void ReentrantPositionBesideTheServoLoop(benchmark::State& state) {
    Requests(state, kPositionReentrant);
}

BENCHMARK(ReentrantPositionBesideTheServoLoop)->UseRealTime()->MinTime(3.0);
BENCHMARK(PositionBesideTheServoLoop)->UseRealTime()->MinTime(3.0);
BENCHMARK(MoveToBesideTheServoLoop)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setup = new Setup;
    std::string failure;
    if (!prepare(failure)) {
        std::fprintf(stderr, "bench_monitor: %s\n", failure.c_str());
        finish(true);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    finish(false);
    return 0;
}
