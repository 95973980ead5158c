// Names derived from a module for the files and classes a generation run
// writes, the service kinds the stages tell apart, and the other modules a
// module's program needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orven::model {
class GroupOfServices;
class OxaModule;
class Service;
}  // namespace orven::model

namespace orven::codegen {

// "OXA_" + the identifier form of the module name: the stem of every
// generated file name.
std::string moduleBaseName(std::string_view moduleName);
// The implementation (servant) name: moduleBaseName + "_i".
std::string implementationName(std::string_view moduleName);
// The client header stem of a module's IDL compilation: "OXA_" + D + "C"
// for the identifier D of a module name.
std::string clientHeaderStem(std::string_view moduleName);

// Handlers: beta-event and notification handlers.
bool isHandler(const model::Service& service);
// Monitors: regular services with MONITOR.
bool isMonitor(const model::Service& service);
// Regular services without MONITOR: the callable services.
bool isCallable(const model::Service& service);

// The other modules whose beta events the module's handlers receive: each
// once, in the order of the services.
std::vector<std::string> betaEventProducers(const model::OxaModule& module);

}  // namespace orven::codegen
