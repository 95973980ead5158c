/*
 * Derives names and service kinds from a module; every file name is built on moduleBaseName, so
 * the implementation and client-header names are that stem plus "_i" or "C". isMonitor and
 * isCallable split the regular services on the kMonitor bit, so no service is both, and handlers
 * are neither.
 */
#include "codegen/ModuleNames.h"

#include <algorithm>

#include "macroscript/TextFunctions.h"
#include "model/GroupOfServices.h"
#include "model/OxaModule.h"
#include "model/Service.h"

namespace orven::codegen {

std::string moduleBaseName(std::string_view moduleName) {
    return "OXA_" + macroscript::ConvertToIdentifier(moduleName);
}

std::string implementationName(std::string_view moduleName) {
    return moduleBaseName(moduleName) + "_i";
}

std::string clientHeaderStem(std::string_view moduleName) {
    return moduleBaseName(moduleName) + "C";
}

bool isHandler(const model::Service& service) {
    return service.type() == model::kBetaEventHandler ||
           service.type() == model::kNotificationHandler;
}

bool isMonitor(const model::Service& service) {
    return service.type() == model::kRegularService &&
           (service.characteristics() & model::kMonitor) != 0;
}

bool isCallable(const model::Service& service) {
    return service.type() == model::kRegularService &&
           (service.characteristics() & model::kMonitor) == 0;
}

// Collects producers in the order their handlers are visited, skipping the module's own name and
// any name already collected; the walk callback always returns true, so every service is seen.
std::vector<std::string> betaEventProducers(const model::OxaModule& module) {
    std::vector<std::string> producers;
    module.forEachService([&](const model::ServiceVisit& v) {
        std::string producer;
        if (v.service.type() == model::kBetaEventHandler &&
            v.service.eventGeneratorModule(producer) && !producer.empty() &&
            producer != module.name() &&
            std::find(producers.begin(), producers.end(), producer) == producers.end()) {
            producers.push_back(std::move(producer));
        }
        return true;
    });
    return producers;
}

}  // namespace orven::codegen
