// Which modules a module needs, and the order in which several modules are
// generated into one directory: a module that another one depends on, or
// whose beta events it handles, comes first, since the other's interface
// includes its IDL and its program is built with its client stubs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orven::frontend {

struct ModuleSummary {
    std::string file;                // the module file as the user named it
    std::string name;                // the module's name
    std::vector<std::string> needs;  // names of the modules it needs, each once, in module order
};

// The current module's name and the modules it needs (its dependencies, then
// the producers of the beta events its handlers receive; never itself).
ModuleSummary summarizeCurrentModule(const std::string& file);

// The positions of the modules in generation order: every module after the
// modules of the list it needs; otherwise the given order is kept. False
// with the problem when two modules have the same name or when modules need
// each other in a cycle.
bool orderModules(const std::vector<ModuleSummary>& modules, std::vector<std::size_t>& order,
                  std::string& problem);

}  // namespace orven::frontend
