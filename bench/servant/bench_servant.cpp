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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <omniORB4/Naming.hh>
#include <string>
#include <vector>

#include "Processes.h"
#include "benchC.h"
#include "orven.h"

namespace {

using orven::test::ChildProcess;
using orven::test::NamingService;

struct Setup {
    std::string directory;
    std::unique_ptr<NamingService> naming;
    std::unique_ptr<ChildProcess> generated;
    std::unique_ptr<ChildProcess> handwritten;
    CORBA::ORB_var orb;
    ORVEN::Bench::OXA_Bench_var generatedObject;
    ORVEN::Bench::OXA_Bench_var handwrittenObject;
};

Setup* setup = nullptr;

int run(const std::string& directory, const std::string& command) {
    std::string line =
        "cd '" + directory + "' && { " + command + "; } > '" + directory + "/run.log' 2>&1";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Designs and generates the module "Bench" into out; false with a message.
bool generateModule(const std::string& out, std::string& failure) {
    const std::string externals = out + "-externals";
    std::filesystem::create_directories(externals);
    std::filesystem::current_path(ORVEN_DATA_DIR);
    char error[400] = "";
    if (InitializeOrvenInterface(externals.c_str(), nullptr, error, sizeof error) != 1) {
        failure = std::string("engine: ") + error;
        return false;
    }
    const char* description = "A cheap service to measure the servant with";
    bool ok = CreateNewOXAModule("Bench", "The module of the servant benchmark") == 1 &&
              AddNewGroupOfServices("Probe", description) == 1 &&
              SetOXAModuleCodificationLanguage(0) == 1;
    for (const char* name : {"ping", "pingSerial"}) {
        ok = ok && CreateOXAService("Probe", name, description) == 1 &&
             ChangeOXAServiceChars("Probe", name,
                                   std::string(name) == "ping" ? "*     " : "      ") == 1;
        ChangeOXAServiceInputData("Probe", name, "long x");
        ChangeOXAServiceOutputData("Probe", name, "long y");
        ChangeOXAServiceServerCode("Probe", name, "y = x + 1;\n");
    }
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

// What the clients send: no priority, no time restriction.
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

template <class Var>
bool resolve(CosNaming::NamingContext_ptr naming, const char* id, Var& object) {
    CosNaming::Name n;
    n.length(1);
    n[0].id = CORBA::string_dup(id);
    n[0].kind = CORBA::string_dup("OXA");
    return orven::test::eventually(
        [&] {
            try {
                CORBA::Object_var obj = naming->resolve(n);
                object = ORVEN::Bench::OXA_Bench::_narrow(obj);
                CORBA::Long y = 0;
                ORVEN::EnteringInfo info = enteringInfo();
                object->ping(1, y, info);
                return y == 2;
            } catch (const CORBA::Exception&) {
                return false;
            }
        },
        std::chrono::seconds(30));
}

bool prepare(std::string& failure) {
    char dir[] = "/tmp/orven-bench-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        failure = "no temporary directory";
        return false;
    }
    setup->directory = dir;
    const std::string out = setup->directory + "/bench";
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
    setup->generated.reset(new ChildProcess({"./OXA_Bench_main", "-ORBInitRef", initRef}, out,
                                            setup->directory + "/generated.log"));
    setup->handwritten.reset(
        new ChildProcess({ORVEN_HANDWRITTEN_SERVER, "Handwritten", "-ORBInitRef", initRef},
                         setup->directory, setup->directory + "/handwritten.log"));
    std::string arg0 = "bench_servant", arg1 = "-ORBInitRef", arg2 = initRef;
    char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
    int argc = 3;
    setup->orb = CORBA::ORB_init(argc, argv);
    CosNaming::NamingContext_var naming;
    bool found = orven::test::eventually(
        [&] {
            try {
                CORBA::Object_var obj = setup->orb->resolve_initial_references("NameService");
                naming = CosNaming::NamingContext::_narrow(obj);
                return !CORBA::is_nil(naming);
            } catch (const CORBA::Exception&) {
                return false;
            }
        },
        std::chrono::seconds(20));
    if (!found || !resolve(naming, "Bench", setup->generatedObject) ||
        !resolve(naming, "Handwritten", setup->handwrittenObject)) {
        failure = "the servants cannot be reached (see the logs in " + setup->directory + ")";
        return false;
    }
    return true;
}

void finish(bool keep) {
    if (setup == nullptr)
        return;
    setup->generatedObject = ORVEN::Bench::OXA_Bench::_nil();
    setup->handwrittenObject = ORVEN::Bench::OXA_Bench::_nil();
    int generated = setup->generated ? setup->generated->stop(std::chrono::seconds(10)) : 0;
    int handwritten = setup->handwritten ? setup->handwritten->stop(std::chrono::seconds(10)) : 0;
    if (generated != 0 || handwritten != 0)
        std::fprintf(stderr, "servants ended with %d (generated) and %d (hand-written)\n",
                     generated, handwritten);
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

enum Target { kGenerated, kGeneratedSerial, kHandwritten };

// One request per iteration; every thread measures its own latencies.
void Requests(benchmark::State& state, Target target) {
    ORVEN::Bench::OXA_Bench_ptr object =
        target == kHandwritten ? setup->handwrittenObject.in() : setup->generatedObject.in();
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
    benchmark::Initialize(&argc, argv);
    setup = new Setup;
    std::string failure;
    if (!prepare(failure)) {
        std::fprintf(stderr, "bench_servant: %s\n", failure.c_str());
        finish(true);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    finish(false);
    return 0;
}
