// Application files: a small text file that names an application, its
// conceptual units and the module files of each unit, with the priority of a
// module where it differs from the one its file holds.
//
//     # The arm cell: comments and blank lines are ignored.
//     application Arm cell
//     description The robot arm with its camera
//     offset 10
//     unit Vision
//     module camera.oxa
//     unit Motion
//     module robot_arm.oxa priority 7
//     module "../shared/clock module.oxa"
//
// Each line is a keyword and its value. "application", "description" and
// "unit" take the rest of the line; "offset" (added to every priority of the
// strings, 0 by default) takes a number; "module" takes a path (in double
// quotes when it holds blanks), relative to the application file's
// directory, optionally followed by "priority" and a number. Units keep the
// order of the file; a module belongs to the unit above it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orven::frontend {

struct ApplicationModule {
    std::string path;             // as resolved against the file's directory
    int line = 0;                 // where the file names it (0: not from a file)
    std::optional<int> priority;  // replaces the priority held in the module file
};

struct ApplicationUnit {
    std::string name;
    int line = 0;
    std::vector<ApplicationModule> modules;
};

struct Application {
    std::string name = "Application";
    std::string description;
    int offset = 0;
    std::vector<ApplicationUnit> units;
};

// Reads the text of an application file; relative module paths are taken
// against baseDirectory. False with "line N: problem".
bool parseApplication(std::string_view text, const std::string& baseDirectory,
                      Application& application, std::string& error);

// Reads an application file (at most 1 MiB). False with the problem.
bool readApplicationFile(const std::string& path, Application& application, std::string& error);

// The text of an application file that reads back as the application: module
// paths under directory are written relative to it. False with the problem
// when a name or a path cannot be written (a line break, a double quote in a
// path, "[" or "]" in a name).
bool applicationText(const Application& application, const std::string& directory,
                     std::string& text, std::string& error);

struct ModulePriorities {
    std::string unit;
    std::string path;
    std::string module;      // the module's name
    std::string priorities;  // its priority string, for its command line
};

// Runs the engine's priority calculation over the application and gives
// every module's priority string, units and modules in the order of the
// application. False with the problem (the engine's message for a module
// that cannot be read). The engine's current module is replaced.
bool calculatePriorities(const Application& application, std::vector<ModulePriorities>& result,
                         int& prioritiesUsed, std::string& error);

}  // namespace orven::frontend
