// The engine's main paths measured from outside, through the exports of
// orven.h, each beside what bounds it:
//   - module file: save, load, and save + load of 2,000 and 20,000 services
//     with 10 KB of server code each, beside the raw I/O of the same bytes
//     (write, fsync, rename over the old file, read back);
//   - expansion: a zone of 100,000 and 1,000,000 MACRO directives and a
//     repetition area of 200,000 and 2,000,000 repetitions, each repeated
//     on one script and as the first call on a newly loaded one;
//   - generation of 5,000 and 50,000 services (every stage but the IDL
//     compiler).
//
// The engines are shared libraries loaded at run time, so one run can
// measure several builds side by side (say, main's and a branch's):
//
//   export
//   ORVEN_BENCH_ENGINES=main=/tmp/main/build/engine/liborven_dll.so,new=build/engine/liborven_dll.so
//   build/bench/bench_engine_paths --benchmark_repetitions=3
//
// Without that variable the run measures the library of this build tree.
// ORVEN_BENCH_DUMP=DIR writes into DIR, once per engine, the text of each
// expansion (bench/compare_jinja2.py checks them against Jinja2's output),
// each module file saved and each generation's output directory, so that
// the outputs of several engines can be compared byte for byte.
// Rates are bytes of module text or of expanded text per second; the
// counter peak_per_output is the most memory the engine held at once during
// one expansion, over the size of that expansion.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ModuleFileBench.h"
#include "api/orven.h"

namespace fs = std::filesystem;

// ---- Memory held by the process, counted at operator new and delete --------
// The engine libraries take these through the executable's exported symbols.

namespace {

// Only while an expansion is measured: counting would slow the rest down.
std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gHeld{0};
std::atomic<std::size_t> gPeak{0};
constexpr std::size_t kHeader = 16;

// Each block starts with its size and whether it was counted.
void* countedAllocation(std::size_t n) {
    void* p = std::malloc(n + kHeader);
    if (p == nullptr)
        return nullptr;
    auto* header = static_cast<std::size_t*>(p);
    header[0] = n;
    header[1] = gCounting.load(std::memory_order_relaxed) ? 1 : 0;
    if (header[1] != 0) {
        std::size_t held = gHeld.fetch_add(n, std::memory_order_relaxed) + n;
        std::size_t peak = gPeak.load(std::memory_order_relaxed);
        while (held > peak && !gPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
        }
    }
    return static_cast<char*>(p) + kHeader;
}

void countedRelease(void* p) noexcept {
    if (p == nullptr)
        return;
    auto* header = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - kHeader);
    if (header[1] != 0)
        gHeld.fetch_sub(header[0], std::memory_order_relaxed);
    std::free(header);
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = countedAllocation(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return countedAllocation(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return countedAllocation(n);
}
void operator delete(void* p) noexcept {
    countedRelease(p);
}
void operator delete[](void* p) noexcept {
    countedRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
    countedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedRelease(p);
}

namespace {

// ---- The engines -----------------------------------------------------------

#define ORVEN_BENCH_EXPORTS(X)              \
    X(InitializeOrvenInterface)             \
    X(FinalizeOrvenInterface)               \
    X(CreateNewOXAModule)                   \
    X(DeleteCurrentOXAModule)               \
    X(AddNewGroupOfServices)                \
    X(CreateOXAService)                     \
    X(ChangeOXAServiceServerCode)           \
    X(ChangeOXAServiceInputData)            \
    X(ChangeOXAServiceOutputData)           \
    X(ChangeOXAServiceType)                 \
    X(ChangeOXAServiceChars)                \
    X(SetOXAServiceEventHandlerCode)        \
    X(SetOXAServiceEventGeneratorModule)    \
    X(ChangeOXAModuleStartupCode)           \
    X(SetOXAModuleCodificationLanguage)     \
    X(GetCodificationLanguageName)          \
    X(NumberOfDefinedCodificationLanguages) \
    X(AddNewDefinedSignal)                  \
    X(AddModuleDependency)                  \
    X(SaveOXAModule)                        \
    X(LoadOXAModule)                        \
    X(LoadMacroScript)                      \
    X(UnloadMacroScript)                    \
    X(RegisterMacroSubstitution)            \
    X(MakeMacroSubstitutions)               \
    X(Generate)

struct Engine {
    std::string name;
    void* handle = nullptr;
#define ORVEN_BENCH_POINTER(f) decltype(&::f) f = nullptr;
    ORVEN_BENCH_EXPORTS(ORVEN_BENCH_POINTER)
#undef ORVEN_BENCH_POINTER
};

std::vector<std::unique_ptr<Engine>> gEngines;
std::string gWork;  // the working directory: a copy of the engine's data
std::string gDump;  // where outputs are written, when asked
const Engine* gCurrent = nullptr;

bool load(const std::string& name, const std::string& path) {
    auto e = std::make_unique<Engine>();
    e->name = name;
    // Each library keeps its own symbols, so two builds can live side by side.
    e->handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (e->handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), ::dlerror());
        return false;
    }
#define ORVEN_BENCH_RESOLVE(f)                                           \
    e->f = reinterpret_cast<decltype(&::f)>(::dlsym(e->handle, #f));     \
    if (e->f == nullptr) {                                               \
        std::fprintf(stderr, "%s has no export %s\n", path.c_str(), #f); \
        return false;                                                    \
    }
    ORVEN_BENCH_EXPORTS(ORVEN_BENCH_RESOLVE)
#undef ORVEN_BENCH_RESOLVE
    gEngines.push_back(std::move(e));
    return true;
}

// Makes the engine the one in use: initialised in the working directory.
// Two engines never hold a module at the same time (the file benchmarks
// write large ones).
const Engine& use(const Engine& e) {
    if (gCurrent != &e) {
        if (gCurrent != nullptr) {
            gCurrent->DeleteCurrentOXAModule();
            gCurrent->UnloadMacroScript();
            gCurrent->FinalizeOrvenInterface();
        }
        fs::current_path(gWork);
        char error[256] = "";
        if (e.InitializeOrvenInterface("externals", nullptr, error, sizeof error) != 1) {
            std::fprintf(stderr, "%s: %s\n", e.name.c_str(), error);
            std::exit(1);
        }
        gCurrent = &e;
    }
    return e;
}

// ---- Module files ----------------------------------------------------------

// The engine's current module: the module-file benchmarks' large module.
void makeFileModule(const Engine& e, int services) {
    using namespace orven::bench;
    e.CreateNewOXAModule(kModuleName, kModuleDescription);
    forEachModuleFileService(static_cast<std::size_t>(services), [&](const ModuleFileService& s) {
        const char* group = s.group.c_str();
        const char* service = s.name.c_str();
        if (s.firstOfGroup)
            e.AddNewGroupOfServices(group, kGroupDescription);
        e.CreateOXAService(group, service, kServiceDescription);
        e.ChangeOXAServiceServerCode(group, service, s.serverCode.c_str());
        e.ChangeOXAServiceInputData(group, service, kInputData);
        e.ChangeOXAServiceOutputData(group, service, kOutputData);
    });
}

std::string modulePath(const std::string& engine) {
    return gWork + "/bench-" + engine + ".oxa";
}

void failWith(benchmark::State& state, const char* what) {
    gCounting = false;
    state.SkipWithError(what);
}

enum class FilePart { Save, Load, Both };

void moduleFile(benchmark::State& state, const Engine* engine, FilePart part) {
    const Engine& e = use(*engine);
    makeFileModule(e, static_cast<int>(state.range(0)));
    const std::string path = modulePath(e.name);
    if (e.SaveOXAModule(path.c_str()) != 1)
        return failWith(state, "save failed");
    const auto bytes = fs::file_size(path);
    char error[512] = "";
    for (auto _ : state) {
        if (part != FilePart::Load && e.SaveOXAModule(path.c_str()) != 1)
            return failWith(state, "save failed");
        if (part != FilePart::Save && e.LoadOXAModule(path.c_str(), sizeof error, error) != 1)
            return failWith(state, error);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["text_MiB"] = static_cast<double>(bytes) / (1 << 20);
    if (!gDump.empty() && part == FilePart::Both)
        fs::copy_file(path,
                      gDump + "/module-" + std::to_string(state.range(0)) + "." + e.name + ".oxa",
                      fs::copy_options::overwrite_existing);
    e.DeleteCurrentOXAModule();
    fs::remove(path);
}

// The same bytes as a module file of that many services, with nothing but
// the system calls: written to a new side file, synced, renamed over the
// old file, and read back whole.
void rawFileIo(benchmark::State& state) {
    const Engine& e = use(*gEngines.back());
    makeFileModule(e, static_cast<int>(state.range(0)));
    const std::string path = gWork + "/raw.oxa";
    if (e.SaveOXAModule(path.c_str()) != 1)
        return failWith(state, "save failed");
    e.DeleteCurrentOXAModule();
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::unique_ptr<char[]> back(new char[bytes.size()]);
    const std::string side = path + ".side";
    for (auto _ : state) {
        int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return failWith(state, "cannot create the side file");
        bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(side.c_str(), path.c_str()) == 0;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t got = 0;
        while (fd >= 0 && got < bytes.size()) {
            ssize_t n = ::read(fd, back.get() + got, bytes.size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (fd >= 0)
            ::close(fd);
        if (!ok || got != bytes.size())
            return failWith(state, "raw I/O failed");
        benchmark::DoNotOptimize(back.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["text_MiB"] = static_cast<double>(bytes.size()) / (1 << 20);
    fs::remove(path);
}

// ---- Expansion -------------------------------------------------------------

struct ScriptCase {
    std::string zone;
    std::string text;
    std::vector<std::pair<std::string, std::string>> macros;
    std::size_t outputBound = 0;  // no expansion of the case is longer
};

// A zone of n MACRO directives over 100 registered names.
ScriptCase flatCase(int n) {
    ScriptCase c;
    c.zone = "Flat";
    c.text = "#TPX-ZONE(Flat)#";
    for (int i = 0; i < n; ++i)
        c.text += "    field_#TPX-MACRO(name" + std::to_string(i % 100) + ",default)# = 0;\n";
    c.text += "#TPX-ENDZONE(Flat)#";
    for (int k = 0; k < 100; ++k)
        c.macros.emplace_back("name" + std::to_string(k), "value_of_" + std::to_string(k));
    c.outputBound = c.text.size();
    return c;
}

// A repetition area of n repetitions that uses its index and three macros.
ScriptCase repetitionCase(int n) {
    ScriptCase c;
    c.zone = "Rep";
    c.text = "#TPX-ZONE(Rep)#// generated list\n#TPX-REPAREA(Items," + std::to_string(n) +
             ")#  #TPX-MACRO(type,int)# #TPX-MACRO(prefix,item)#_#TPX-REPINDEX(Items)# = "
             "#TPX-MACRO(initial,0)#; // #TPX-REPINDEX(Items)#\n#TPX-ENDREPAREA(Items)#"
             "// end of list\n#TPX-ENDZONE(Rep)#";
    c.macros = {{"type", "long"}, {"prefix", "counter"}, {"initial", "-1"}};
    c.outputBound = c.text.size() + static_cast<std::size_t>(n) * 64;
    return c;
}

ScriptCase scriptCase(const std::string& kind, int n) {
    return kind == "flat" ? flatCase(n) : repetitionCase(n);
}

// Loads the case as the engine's script, with its macros registered.
bool loadScript(const Engine& e, const ScriptCase& c, const std::string& path) {
    e.UnloadMacroScript();
    if (e.LoadMacroScript(path.c_str()) != 1)
        return false;
    for (const auto& [name, value] : c.macros)
        e.RegisterMacroSubstitution(name.c_str(), value.c_str());
    return true;
}

// Expands the case's zone over and over (repeated) or as the first call on
// a script loaded afresh for every iteration (first).
void expansion(benchmark::State& state, const Engine* engine, std::string kind, bool first) {
    const Engine& e = use(*engine);
    const int n = static_cast<int>(state.range(0));
    const ScriptCase c = scriptCase(kind, n);
    const std::string path = gWork + "/" + kind + "-" + std::to_string(n) + ".tpx";
    std::ofstream(path, std::ios::binary) << c.text;
    if (!loadScript(e, c, path))
        return failWith(state, "script not loaded");
    // The caller's buffer, large enough and touched once, as a caller that
    // expands again and again would keep it.
    const std::size_t capacity = c.outputBound + 4096;
    gCounting = true;
    std::vector<char> buffer(capacity, 1);
    std::size_t peak = 0;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            if (!loadScript(e, c, path))
                return failWith(state, "script not loaded");
            state.ResumeTiming();
        }
        const std::size_t before = gHeld.load();
        gPeak.store(before);
        if (e.MakeMacroSubstitutions(c.zone.c_str(), buffer.data(), static_cast<int>(capacity), 0,
                                     " ") != 1)
            return failWith(state, "expansion failed");
        peak = std::max(peak, gPeak.load() - before);
    }
    gCounting = false;
    // Every expansion gives the same text.
    const std::size_t output = std::strlen(buffer.data());
    if (output + 1 >= capacity)
        return failWith(state, "buffer too small");
    const std::size_t bytes = output * static_cast<std::size_t>(state.iterations());
    const double peakPerOutput = output > 0 ? static_cast<double>(peak) / output : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["peak_per_output"] = peakPerOutput;
    state.counters["output_MiB"] = static_cast<double>(output) / (1 << 20);
    if (!gDump.empty() && !first)
        std::ofstream(gDump + "/" + kind + "-" + std::to_string(n) + "." + e.name + ".txt",
                      std::ios::binary)
            .write(buffer.data(), static_cast<std::streamsize>(output));
    e.UnloadMacroScript();
    fs::remove(path);
}

// ---- Generation ------------------------------------------------------------

// n services in groups of 10: callable services with data and code that
// uses an atom, and in every group a monitor, a beta-event handler and a
// notification handler; the skeleton header the IDL compiler would leave
// goes into the output directory.
void makeGenerationModule(const Engine& e, int n, const std::string& output) {
    e.CreateNewOXAModule("Bench Module", "A module with many services");
    char name[64];
    for (int k = 0; k < e.NumberOfDefinedCodificationLanguages(); ++k) {
        if (e.GetCodificationLanguageName(k, name, sizeof name) > 0 &&
            std::string(name).find("C++") != std::string::npos)
            e.SetOXAModuleCodificationLanguage(k);
    }
    e.AddNewDefinedSignal("TICK", "E", "1");
    e.AddNewDefinedSignal("DONE", "N", "2");
    const float noRestriction[2] = {-1.0f, -1.0f};
    e.AddModuleDependency("Other", "run", noRestriction);
    e.ChangeOXAModuleStartupCode("#TPX-INCLUDE(user-log,'\"start\"')#\n");
    std::string skeleton = "class POA_Bench {\n";
    for (int i = 0; i < n; ++i) {
        std::string group = "group" + std::to_string(i / 10);
        if (i % 10 == 0)
            e.AddNewGroupOfServices(group.c_str(), "A group of services of the module");
        std::string s = "service " + std::to_string(i);
        const char* g = group.c_str();
        e.CreateOXAService(g, s.c_str(), "A service of the module");
        switch (i % 10) {
            case 7:
                e.ChangeOXAServiceChars(g, s.c_str(), " * *  ");  // monitor, permanent
                break;
            case 8:
                e.ChangeOXAServiceType(g, s.c_str(), 1);
                e.SetOXAServiceEventHandlerCode(g, s.c_str(), "TICK");
                e.SetOXAServiceEventGeneratorModule(g, s.c_str(), "Other");
                break;
            case 9:
                e.ChangeOXAServiceType(g, s.c_str(), 2);
                e.SetOXAServiceEventHandlerCode(g, s.c_str(), "DONE");
                break;
            default:
                e.ChangeOXAServiceInputData(g, s.c_str(), "long a\nlong b\n");
                e.ChangeOXAServiceOutputData(g, s.c_str(), "long sum\n");
                skeleton += "  virtual void service_" + std::to_string(i) +
                            " ( ::CORBA::Long a, ::CORBA::Long b, ::CORBA::Long_out sum, const "
                            "::ORVEN::EnteringInfo& orveninfo ) = 0;\n";
                break;
        }
        e.ChangeOXAServiceServerCode(g, s.c_str(),
                                     "sum = a + b;\n#TPX-INCLUDE(user-log,'\"served\"')#\n");
    }
    skeleton += "};\n";
    std::ofstream(output + "/OXA_Bench_ModuleS.h") << skeleton;
}

void generation(benchmark::State& state, const Engine* engine) {
    const Engine& e = use(*engine);
    const std::string output = gWork + "/out-" + e.name;
    fs::create_directories(output);
    makeGenerationModule(e, static_cast<int>(state.range(0)), output);
    // Every stage of the designer's "Do Everything" but the IDL compiler,
    // whose header is there already (the option string's order).
    const char* options = "* ****** **";
    char error[512] = "";
    for (auto _ : state) {
        if (e.Generate(0, output.c_str(), sizeof error, error, options) != 1)
            return failWith(state, error);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (!gDump.empty())
        fs::copy(output, gDump + "/generate-" + std::to_string(state.range(0)) + "." + e.name,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    e.DeleteCurrentOXAModule();
    fs::remove_all(output);
}

// ---- Set-up ----------------------------------------------------------------

std::string makeWorkDirectory() {
    std::string pattern = (fs::temp_directory_path() / "orven-bench-paths-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    fs::copy(fs::path(ORVEN_BENCH_SOURCE_DIR) / "data", pattern, fs::copy_options::recursive);
    fs::create_directories(pattern + "/externals");
    return pattern;
}

bool loadEngines() {
    const char* list = std::getenv("ORVEN_BENCH_ENGINES");
    if (list == nullptr || *list == '\0')
        return load("engine", ORVEN_BENCH_DEFAULT_ENGINE);
    std::string text = list;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        std::string item = text.substr(at, comma - at);
        std::size_t eq = item.find('=');
        std::string name = eq == std::string::npos ? "engine" + std::to_string(gEngines.size())
                                                   : item.substr(0, eq);
        std::string path = eq == std::string::npos ? item : item.substr(eq + 1);
        if (!load(name, fs::absolute(path).string()))
            return false;
        at = comma + 1;
    }
    return !gEngines.empty();
}

void registerAll() {
    // Rates of the file paths count the time on the clock (the disk's work
    // is part of it); the others count the processor time of the process,
    // which the other work of a shared machine disturbs less.
    auto wall = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    };
    auto ms = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    };
    for (int services : {2000, 20000}) {
        const double minTime = services > 2000 ? 2.0 : 1.0;
        for (auto [part, label] :
             {std::pair{FilePart::Both, "SaveAndLoad"}, std::pair{FilePart::Save, "Save"},
              std::pair{FilePart::Load, "Load"}}) {
            for (const auto& e : gEngines) {
                wall(benchmark::RegisterBenchmark(
                         ("ModuleFile/" + std::string(label) + "/" + e->name).c_str(), moduleFile,
                         e.get(), part)
                         ->Arg(services)
                         ->MinTime(minTime));
            }
        }
        wall(benchmark::RegisterBenchmark("ModuleFile/RawIO", rawFileIo)
                 ->Arg(services)
                 ->MinTime(minTime));
    }
    for (const auto& [kind, sizes] :
         {std::pair{std::string("flat"), std::vector{100000, 1000000}},
          std::pair{std::string("repetition"), std::vector{200000, 2000000}}}) {
        for (int n : sizes) {
            for (bool first : {false, true}) {
                for (const auto& e : gEngines) {
                    std::string name =
                        "Expand/" + kind + (first ? "/first/" : "/repeated/") + e->name;
                    ms(benchmark::RegisterBenchmark(name.c_str(), expansion, e.get(), kind, first)
                           ->Arg(n));
                }
            }
        }
    }
    for (int services : {5000, 50000}) {
        for (const auto& e : gEngines)
            ms(benchmark::RegisterBenchmark(("Generate/" + e->name).c_str(), generation, e.get())
                   ->Arg(services));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!loadEngines())
        return 1;
    if (const char* dump = std::getenv("ORVEN_BENCH_DUMP"))
        gDump = fs::absolute(dump).string();
    gWork = makeWorkDirectory();
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gCurrent != nullptr) {
        gCurrent->DeleteCurrentOXAModule();
        gCurrent->FinalizeOrvenInterface();
    }
    fs::current_path(fs::temp_directory_path());
    std::error_code ec;
    fs::remove_all(gWork, ec);
    return 0;
}
