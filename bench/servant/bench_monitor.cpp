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
#include <cstdlib>
#include <string>
#include <vector>

#include "ServantBench.h"
#include "servoC.h"

namespace {

using orven::bench::enteringInfo;

orven::bench::ServantBench bench("bench_monitor");
ORVEN::Servo::OXA_Servo_var object;

bool prepare(std::string& failure) {
    const orven::bench::ModuleDesign design{
        "Servo",
        "The module of the monitor benchmark",
        "Loop",
        "A servo loop and the services beside it",
        {{"moveTo", "  *   ", "double target", "boolean reached",
          "goal = target;\nreached = goal == target;\n"},
         {"position", "      ", "", "double where", "where = joint;\n"},
         {"positionReentrant", "*     ", "", "double where", "where = 1.0;\n"},
         {"servoLoop", " * *  ", "", "",
          "for (int i = 0; i < 200; ++i) {\n"
          "    joint = joint + (goal - joint) * 0.001;\n"
          "}\n"
          "rounds = rounds + 1;\n"
          "#TPX-INCLUDE(rt-suspend,'0','1000','','servo period of 1 ms')#\n"}},
        "double joint;\ndouble goal;\nunsigned long rounds;\n",
        "joint = 0.0;\ngoal = 0.0;\nrounds = 0;\n"};
    const char* data = std::getenv("ORVEN_BENCH_DATA_DIR");
    if (!bench.prepare(design, data != nullptr && *data != '\0' ? data : ORVEN_DATA_DIR, failure)) {
        return false;
    }
    const bool found = bench.reach("Servo", [](CORBA::Object_ptr obj) {
        object = ORVEN::Servo::OXA_Servo::_narrow(obj);
        CORBA::Double where = 0.0;
        ORVEN::EnteringInfo info = enteringInfo();
        object->positionReentrant(where, info);
        return where == 1.0;
    });
    if (!found) {
        failure = "the module cannot be reached (see the logs in " + bench.directory() + ")";
        return false;
    }
    return true;
}

void release() {
    object = ORVEN::Servo::OXA_Servo::_nil();
}

enum Target { kMoveTo, kPosition, kPositionReentrant };

// One request per iteration, its latency measured.
void Requests(benchmark::State& state, Target target) {
    ORVEN::Servo::OXA_Servo_ptr servo = object.in();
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
            servo->moveTo(goal, reached, info);
        } else if (target == kPosition) {
            servo->position(where, info);
        } else {
            servo->positionReentrant(where, info);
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
    return orven::bench::runServantBenchmarks(argc, argv, bench, prepare, release);
}
