// The cost of the exports themselves, as the designer calls them: one
// module of 2,000 services walked through the C interface (group and
// service names, descriptions, types, code lengths), and the cheapest call
// alone, where the boundary's own work weighs most.
#include <benchmark/benchmark.h>

#include <string>

#include "api/orven.h"

namespace {

constexpr int kGroups = 20;
constexpr int kServicesPerGroup = 100;

void makeModule() {
    CreateNewOXAModule("Bench", "A module of many services");
    for (int g = 0; g < kGroups; ++g) {
        std::string group = "group" + std::to_string(g);
        AddNewGroupOfServices(group.c_str(), "A group");
        for (int s = 0; s < kServicesPerGroup; ++s) {
            std::string service = "service" + std::to_string(s);
            CreateOXAService(group.c_str(), service.c_str(), "A service of the benchmark");
            ChangeOXAServiceServerCode(group.c_str(), service.c_str(), "counter = counter + 1;");
        }
    }
}

// What the designer reads to fill its lists and show one service.
void BM_WalkModuleThroughExports(benchmark::State& state) {
    makeModule();
    char name[128];
    char text[512];
    for (auto _ : state) {
        long sum = 0;
        int groups = NumberOfGroups();
        for (int g = 0; g < groups; ++g) {
            GetNameOfGroupByPos(g, sizeof name, name);
            std::string group = name;
            int services = NumberOfServices(group.c_str());
            for (int s = 0; s < services; ++s) {
                GetNameOfServiceByPos(group.c_str(), s, sizeof name, name);
                DescriptionOXAService(group.c_str(), name, text, sizeof text);
                sum += OXAServiceType(group.c_str(), name);
                sum += LengthOXAServiceData(2, group.c_str(), name);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kServicesPerGroup * 4);
    DeleteCurrentOXAModule();
}
BENCHMARK(BM_WalkModuleThroughExports)->Unit(benchmark::kMicrosecond);

// One call that does almost nothing but cross the boundary.
void BM_CheapestExport(benchmark::State& state) {
    CreateNewOXAModule("Bench", "");
    for (auto _ : state)
        benchmark::DoNotOptimize(IsDefinedCurrentOXAModule());
    state.SetItemsProcessed(state.iterations());
    DeleteCurrentOXAModule();
}
BENCHMARK(BM_CheapestExport);

}  // namespace

BENCHMARK_MAIN();
