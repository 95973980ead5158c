/*
 * Works out which other modules the module currently loaded in the engine needs, and sorts a list
 * of such summaries so that each module comes after the ones it needs. summarizeCurrentModule
 * collects the engine's dependency entries first. It then walks the services of every group and
 * adds the producing module of each service of type 1. orderModules maps the names to positions
 * and runs a topological sort that always takes the lowest ready position. On failure it reports
 * either a duplicate module name or one concrete cycle.
 */
#include "ModuleOrder.h"

#include <algorithm>
#include <map>
#include <set>

#include "EngineText.h"
#include "orven.h"

namespace orven::frontend {

namespace {

// Keeps the first-seen order and skips empty names, so needs holds each name once, in the order
// found.
void addOnce(std::vector<std::string>& list, const std::string& name) {
    if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end()) {
        list.push_back(name);
    }
}

}  // namespace

ModuleSummary summarizeCurrentModule(const std::string& file) {
    ModuleSummary summary;
    summary.file = file;
    summary.name = currentModuleName();
    const int dependencies = GetNumberOfModuleDependencies();
    for (int i = 0; i < dependencies; ++i) {
        float pair[2];
        // Only the first of the two texts read for each dependency entry is kept; pair is filled
        // by the call but not used afterwards.
        const std::string module = readEngineTexts(2, [&](char* const* b, int n) {
                                       return ReadModuleDependency(i, b[0], b[1], n, n, pair);
                                   }).front();
        // A module never needs itself, so it can never wait on itself in orderModules.
        if (module != summary.name) {
            addOnce(summary.needs, module);
        }
    }
    const int groups = NumberOfGroups();
    for (int g = 0; g < groups; ++g) {
        const std::string group =
            readEngineText([&](char* b, int n) { return GetNameOfGroupByPos(g, n, b); });
        const int services = NumberOfServices(group.c_str());
        for (int s = 0; s < services; ++s) {
            const std::string service = readEngineText(
                [&](char* b, int n) { return GetNameOfServiceByPos(group.c_str(), s, n, b); });
            // Only services the engine reports as type 1 contribute a producer; every other
            // service is skipped.
            if (OXAServiceType(group.c_str(), service.c_str()) != 1) {
                continue;
            }
            const std::string producer = readEngineText([&](char* b, int n) {
                return OXAServiceEventGeneratorModule(group.c_str(), service.c_str(), b, n);
            });
            if (producer != summary.name) {
                addOnce(summary.needs, producer);
            }
        }
    }
    return summary;
}

bool orderModules(const std::vector<ModuleSummary>& modules, std::vector<std::size_t>& order,
                  std::string& problem) {
    order.clear();
    std::map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        // emplace refuses a second module with a name already seen, so the message names the
        // earlier file and then the later one.
        auto [at, added] = byName.emplace(modules[i].name, i);
        if (!added) {
            problem = "the module files " + modules[at->second].file + " and " + modules[i].file +
                      " both hold the module \"" + modules[i].name + "\"";
            return false;
        }
    }
    // Needs within the list only; a module outside it is expected to be in
    // the output directory already.
    std::vector<std::vector<std::size_t>> needs(modules.size());
    std::vector<std::size_t> waiting(modules.size(), 0);
    std::vector<std::vector<std::size_t>> neededBy(modules.size());
    for (std::size_t i = 0; i < modules.size(); ++i) {
        for (const std::string& name : modules[i].needs) {
            auto it = byName.find(name);
            // Names outside the list and a module's own name are ignored, so waiting[i] counts
            // only needs that a listed module can satisfy.
            if (it != byName.end() && it->second != i) {
                needs[i].push_back(it->second);
                neededBy[it->second].push_back(i);
                ++waiting[i];
            }
        }
    }
    // Always the first ready module in the given order.
    std::set<std::size_t> ready;
    // std::set keeps ready positions sorted, so begin() is the lowest position. Example: for A, B,
    // C where A needs C, ready starts as {1, 2}. B goes first, then C, which readies A, giving 1,
    // 2, 0.
    for (std::size_t i = 0; i < modules.size(); ++i) {
        if (waiting[i] == 0) {
            ready.insert(i);
        }
    }
    while (!ready.empty()) {
        const std::size_t next = *ready.begin();
        ready.erase(ready.begin());
        order.push_back(next);
        for (std::size_t other : neededBy[next]) {
            if (--waiting[other] == 0) {
                ready.insert(other);
            }
        }
    }
    // Every module left over still has waiting above zero and needs at least one other left-over
    // module, so the walk below always finds a next step and must come back to a module.
    if (order.size() == modules.size()) {
        return true;
    }
    // Name one cycle: from a module left over, follow needs that are left
    // over until a module comes back.
    std::size_t at = 0;
    while (waiting[at] == 0) {
        ++at;
    }
    std::vector<std::size_t> path;
    std::vector<int> seenAt(modules.size(), -1);
    // seenAt holds each module's position in path; reaching one already there closes the cycle.
    // Example: path 3, 5, 7 where 7 needs 5 gives seenAt[5] = 1, so the message runs 5 needs 7
    // needs 5.
    while (seenAt[at] < 0) {
        seenAt[at] = static_cast<int>(path.size());
        path.push_back(at);
        for (std::size_t n : needs[at]) {
            if (waiting[n] != 0) {
                at = n;
                break;
            }
        }
    }
    problem = "the modules need each other in a cycle: ";
    for (std::size_t k = static_cast<std::size_t>(seenAt[at]); k < path.size(); ++k) {
        problem += "\"" + modules[path[k]].name + "\" needs ";
    }
    problem += "\"" + modules[at].name + "\"";
    // A failed call never leaves a partial order behind.
    order.clear();
    return false;
}

}  // namespace orven::frontend
