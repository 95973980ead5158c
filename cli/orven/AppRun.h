// "orven app run": the programs of an application started against a naming
// service of their own, their output passed on line by line with the module's
// name in front, until a time is up, a signal comes or "stop" is read.
#pragma once

#include <string>
#include <vector>

namespace orven::cli {

struct RunProgram {
    std::string module;      // the module's name
    std::string program;     // the built program (absolute)
    std::string priorities;  // its priority string
};

struct RunOptions {
    std::string directory;    // where the programs run (the output directory)
    double seconds = 0;       // how long; 0: until a signal or "stop"
    int port = 0;             // the naming service's port; 0: a free one
    bool commands = false;    // read "restart MODULE" and "stop" from the input
    double stopPatience = 5;  // seconds between SIGTERM and SIGKILL
};

// Runs the programs; the exit status of the command (0 when every program
// was still running or ended with 0 when the run ended).
int runPrograms(const std::vector<RunProgram>& programs, const RunOptions& options);

}  // namespace orven::cli
