/*
 * Turns other modules into dependency material: loadOtherModule reads a module file with its store
 * under the temporary group name, and fillWithCallableServices lists the module's callable
 * services.
 */
#include "model/OtherModules.h"

#include "model/OxaModule.h"
#include "model/persistence/ModuleFileReader.h"

namespace orven::model {

bool fillWithCallableServices(const OxaModule& module, DependencyList& list) {
    list.clear();
    bool filled = module.forEachService([&](const ServiceVisit& v) {
        const Service& service = v.service;
        // Handler services and monitors are skipped; returning true keeps the walk going.
        if (service.type() != kRegularService || (service.characteristics() & kMonitor) != 0)
            return true;
        return list.add(ModuleDependency(module.name(), service.name(),
                                         service.serverCode().timeRestriction()));
    });
    // A refused add ends the walk, so the list is emptied rather than left partial.
    if (!filled)
        list.clear();
    return filled;
}

std::unique_ptr<OxaModule> loadOtherModule(std::string_view path,
                                           std::string_view externalsDirectory,
                                           const catalogues::ComponentCatalogue& catalogue) {
    std::unique_ptr<OxaModule> module;
    std::string message;
    if (!persistence::loadModuleFile(path, externalsDirectory, kTemporaryGroupName, catalogue,
                                     module, message)) {
        return nullptr;
    }
    return module;
}

}  // namespace orven::model
