// Speed of the module file: saving plus loading a module of many services
// with 10 KB of server code each. The rate counts the bytes of the module
// file's text part; the two sizes show how the cost grows with the module.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "ModuleFileBench.h"
#include "catalogues/ComponentCatalogue.h"
#include "model/OxaModule.h"
#include "model/persistence/ModuleFileReader.h"
#include "model/persistence/ModuleFileWriter.h"
#include "platform/Platform.h"

using namespace orven;

namespace {

// A temporary directory with an externals directory in it, removed with
// everything in it when the benchmark ends.
class WorkDirectory {
  public:
    // mkdtemp fills in the XXXXXX of the pattern in place. On failure path_ stays empty, which
    // each benchmark checks through path() before doing anything. The externals directory is what
    // the module and the loader are given as their externals directory.
    WorkDirectory() {
        char pattern[] = "/tmp/orven-bench-modulefile-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        path_ = pattern;
        platform::makeDirectory(path_ + "/externals");
    }
    // Errors are ignored so that the destructor never throws. An empty path means nothing was
    // made, so there is nothing to remove.
    ~WorkDirectory() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted because two copies would both remove the same tree.
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

    // Empty when none could be made.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Builds the large module straight in the model, without the exports. group is set only when a
// service opens a new group. It is never null at addService, because the first service (index 0)
// always has firstOfGroup set. For 250 services this gives Group0 and Group1 with 100 services
// each and Group2 with 50. With zero services no group is added.
std::unique_ptr<model::OxaModule> makeModule(std::size_t services, const std::string& externals) {
    using namespace orven::bench;
    auto module = std::make_unique<model::OxaModule>(kModuleName, kModuleDescription, externals,
                                                     model::kTemporaryGroupName);
    model::GroupOfServices* group = nullptr;
    forEachModuleFileService(services, [&](const ModuleFileService& s) {
        if (s.firstOfGroup)
            group = module->addGroup(s.group, kGroupDescription);
        model::Service* svc = group->addService(s.name, kServiceDescription);
        svc->setServerCode(model::CodeSection(s.serverCode));
        svc->setInputData(model::CodeSection(kInputData));
        svc->setOutputData(model::CodeSection(kOutputData));
    });
    return module;
}

void BM_SaveAndLoad(benchmark::State& state) {
    const WorkDirectory work;
    if (work.path().empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string& dir = work.path();
    const std::string externals = dir + "/externals";
    const std::string path = dir + "/bench.oxa";
    catalogues::ComponentCatalogue catalogue;
    std::unique_ptr<model::OxaModule> module =
        makeModule(static_cast<std::size_t>(state.range(0)), externals);
    // The rate's byte count is the length of the module's file text, taken once before timing. It
    // is not the size of the saved file.
    const std::size_t textBytes = model::persistence::moduleFileText(*module, catalogue).size();
    for (auto _ : state) {
        // Each iteration overwrites the same file and loads it into a fresh module. That module is
        // destroyed at the end of the iteration, so its teardown is inside the timed loop too.
        if (!model::persistence::saveModuleFile(*module, path, catalogue)) {
            state.SkipWithError("save failed");
            break;
        }
        std::unique_ptr<model::OxaModule> loaded;
        std::string message;
        // On failure the loader's message becomes the skip reason, and the loop stops.
        if (!model::persistence::loadModuleFile(path, externals, model::kTemporaryGroupName,
                                                catalogue, loaded, message)) {
            state.SkipWithError(message.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded.get());
    }
    // The processed bytes are the text length times the iterations. For 2,000 services and 3
    // iterations that is 3 × textBytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * textBytes));
    // The file text's size in MiB, reported so that the two service counts can be compared.
    state.counters["text_MiB"] = static_cast<double>(textBytes) / (1024.0 * 1024.0);
}

// The two halves on their own.
void BM_Save(benchmark::State& state) {
    const WorkDirectory work;
    if (work.path().empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string& dir = work.path();
    const std::string path = dir + "/bench.oxa";
    catalogues::ComponentCatalogue catalogue;
    auto module = makeModule(static_cast<std::size_t>(state.range(0)), dir + "/externals");
    const std::size_t textBytes = model::persistence::moduleFileText(*module, catalogue).size();
    for (auto _ : state) {
        if (!model::persistence::saveModuleFile(*module, path, catalogue)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * textBytes));
}

void BM_Load(benchmark::State& state) {
    const WorkDirectory work;
    if (work.path().empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string& dir = work.path();
    const std::string externals = dir + "/externals";
    const std::string path = dir + "/bench.oxa";
    catalogues::ComponentCatalogue catalogue;
    std::size_t textBytes = 0;
    {
        auto module = makeModule(static_cast<std::size_t>(state.range(0)), externals);
        textBytes = model::persistence::moduleFileText(*module, catalogue).size();
        model::persistence::saveModuleFile(*module, path, catalogue);
    }
    for (auto _ : state) {
        std::unique_ptr<model::OxaModule> loaded;
        std::string message;
        if (!model::persistence::loadModuleFile(path, externals, model::kTemporaryGroupName,
                                                catalogue, loaded, message)) {
            state.SkipWithError(message.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * textBytes));
}

}  // namespace

// Each Arg becomes state.range(0), the service count. MinTime keeps each size running for at least
// that many seconds, trading run time for steadier results on the slower large module.
BENCHMARK(BM_Save)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_Load)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_SaveAndLoad)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
