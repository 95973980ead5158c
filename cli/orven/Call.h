// "orven call": one request of a running module's service through the
// dynamic invocation interface of the run-time support, with the service's
// data definitions telling the types of its inputs and outputs.
#pragma once

#include <string>
#include <vector>

#include "DataDefinitions.h"

namespace orven::cli {

using frontend::DataDefinition;
using frontend::parseDataDefinitions;

struct CallRequest {
    std::string naming;   // the naming service's -ORBInitRef value
    std::string module;   // the module's name
    std::string service;  // the service's name
    std::string inputs;   // the service's data definitions
    std::string outputs;
    std::vector<std::string> arguments;  // the input values, in order
    double timeout = 10;
};

// Sends the request and prints its status, the time it took and the
// outputs ("name = value"); the exit status of the command (0 answered,
// 1 failed, 2 bad values).
int callService(const CallRequest& request);

}  // namespace orven::cli
