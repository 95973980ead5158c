// Requests per second and latency (p50, p99) of a cheap service of a
// generated module against a minimal hand-written omniORB servant of the
// same IDL (bench.idl), with 1 and 8 client threads, side by side.
//
// Before the benchmarks run, the program designs the module "Bench" through
// the engine's exports (two regular services, ping REENTRANT and pingSerial
// not reentrant, each y = x + 1), generates it, builds it with
// make -f Makefile.orven, and starts omniNames on a free loopback port, the
// generated program and the hand-written server (handwritten_server); all
// are stopped at the end. The clients are plain omniORB clients with the
// stubs of bench.idl, the same for both servants.
//
//   build/bench/servant/bench_servant [benchmark options]
#include <benchmark/benchmark.h>
#include <omniORB4/CORBA.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ServantBench.h"
#include "benchC.h"

namespace {

using orven::bench::enteringInfo;

orven::bench::ServantBench bench("bench_servant");
ORVEN::Bench::OXA_Bench_var generatedObject;
ORVEN::Bench::OXA_Bench_var handwrittenObject;

// Waits until the servant bound under id answers a ping.
bool reach(const char* id, ORVEN::Bench::OXA_Bench_var& object) {
    return bench.reach(id, [&](CORBA::Object_ptr obj) {
        object = ORVEN::Bench::OXA_Bench::_narrow(obj);
        CORBA::Long y = 0;
        ORVEN::EnteringInfo info = enteringInfo();
        object->ping(1, y, info);
        return y == 2;
    });
}

bool prepare(std::string& failure) {
    const char* description = "A cheap service to measure the servant with";
    const orven::bench::ModuleDesign design{
        "Bench",
        "The module of the servant benchmark",
        "Probe",
        description,
        {{"ping", "*     ", "long x", "long y", "y = x + 1;\n"},
         {"pingSerial", "      ", "long x", "long y", "y = x + 1;\n"}}};
    if (!bench.prepare(design, ORVEN_DATA_DIR, failure))
        return false;
    bench.start("handwritten", {ORVEN_HANDWRITTEN_SERVER, "Handwritten"});
    if (!reach("Bench", generatedObject) || !reach("Handwritten", handwrittenObject)) {
        failure = "the servants cannot be reached (see the logs in " + bench.directory() + ")";
        return false;
    }
    return true;
}

void release() {
    generatedObject = ORVEN::Bench::OXA_Bench::_nil();
    handwrittenObject = ORVEN::Bench::OXA_Bench::_nil();
}

enum Target { kGenerated, kGeneratedSerial, kHandwritten };

// One request per iteration; every thread measures its own latencies.
void Requests(benchmark::State& state, Target target) {
    ORVEN::Bench::OXA_Bench_ptr object =
        target == kHandwritten ? handwrittenObject.in() : generatedObject.in();
    ORVEN::EnteringInfo info = enteringInfo();
    std::vector<double> latencies;
    latencies.reserve(1 << 16);
    CORBA::Long x = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        CORBA::Long y = 0;
        if (target == kGeneratedSerial)
            object->pingSerial(x, y, info);
        else
            object->ping(x, y, info);
        auto end = std::chrono::steady_clock::now();
        if (y != x + 1)
            state.SkipWithError("wrong answer");
        ++x;
        if (latencies.size() < latencies.capacity())
            latencies.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(p * (latencies.size() - 1))];
    };
    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["p50_us"] = benchmark::Counter(percentile(0.5), benchmark::Counter::kAvgThreads);
    state.counters["p99_us"] =
        benchmark::Counter(percentile(0.99), benchmark::Counter::kAvgThreads);
}

void Generated(benchmark::State& state) {
    Requests(state, kGenerated);
}
void GeneratedNotReentrant(benchmark::State& state) {
    Requests(state, kGeneratedSerial);
}
void Handwritten(benchmark::State& state) {
    Requests(state, kHandwritten);
}

// Side by side: for each number of client threads, the hand-written servant
// then the generated one.
BENCHMARK(Handwritten)->Threads(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(Generated)->Threads(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(GeneratedNotReentrant)->Threads(1)->UseRealTime()->MinTime(2.0);
BENCHMARK(Handwritten)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK(Generated)->Threads(8)->UseRealTime()->MinTime(2.0);
BENCHMARK(GeneratedNotReentrant)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return orven::bench::runServantBenchmarks(argc, argv, bench, prepare, release);
}
