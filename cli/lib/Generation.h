// The road of a generation, as the designer's "GENERATE" takes it, for
// several modules into one directory: each module is loaded, its external
// files and descriptions are checked, it is verified, generated with the
// chosen stages and, on request, compiled and linked; the modules are taken
// in dependency order.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orven::frontend {

enum class VerifyMode { kRepair, kReport, kNone };

// The stage names of the option text, in the order they are listed.
const std::vector<std::string>& stageNames();

// The option text of the generator from a comma-separated list of stage
// names ("all" for every stage); the options that are not stages keep the
// designer's defaults. False with the problem for an unknown name.
bool optionsFromStages(const std::string& list, std::string& options, std::string& error);

struct ModuleFile {
    std::string path;   // for the engine (absolute)
    std::string shown;  // as the user named it
};

struct GenerationRequest {
    std::vector<ModuleFile> modules;
    std::string directory;       // for the engine (absolute)
    std::string shownDirectory;  // as the user named it
    std::string options;         // the generator's option text (optionsFromStages)
    VerifyMode verify = VerifyMode::kRepair;
    bool build = false;
    bool reloadExternals = false;  // take changed external files from disk
    // Called once, before the first module is generated (the modules are
    // read, ordered and the first one verified): makes the directory ready,
    // false with the problem.
    std::function<bool(std::string& problem)> prepareDirectory;
};

struct GenerationEvents {
    // One step of one module done: module, step text, seconds it took.
    std::function<void(const std::string& module, int position, int count, const std::string& step,
                       double seconds)>
        step;
    // A warning or a note about a module.
    std::function<void(const std::string& text)> note;
    // The verification report of a module, when it found something.
    std::function<void(const std::string& module, const std::string& report)> report;
    // One line of the build's messages ("file:line: error: text").
    std::function<void(const std::string& line)> buildMessage;
};

// False with the problem at the first module that fails.
bool generateModules(const GenerationRequest& request, const GenerationEvents& events,
                     std::string& error);

}  // namespace orven::frontend
