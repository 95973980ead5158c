// Exports of other modules' signals and callable services: scratch lists
// filled from another module's file (or from the current module) and read
// entry by entry.
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>

#include "api/Boundary.h"
#include "api/EngineState.h"
#include "api/ExportScopes.h"
#include "model/OtherModules.h"
#include "model/OxaModule.h"
#include "orven.h"

using namespace orven;
using orven::api::guarded;
using orven::api::textIn;
using orven::api::textOut;

namespace {

// Reads another module's file through otherModule and copies parts of it into the scratch lists in
// engine().otherModules: its signals and name, or its callable services as dependencies. The
// Number... and Read... exports then read those lists by position. A caller fills a list first,
// then asks its count, then reads positions 0 to count - 1. The dependency list can also be filled
// from the current module. Each loaded module lives in a local unique_ptr and is released when its
// export returns, so only the copied values remain.
bool validPosition(int position, std::size_t count) {
    return position >= 0 && static_cast<std::size_t>(position) < count;
}

// Callers treat a null result as a failed load and return 0 without touching the scratch lists.
std::unique_ptr<model::OxaModule> otherModule(const char* path) {
    return model::loadOtherModule(textIn(path), engine().externalsDirectory, engine().catalogue);
}

}  // namespace

ORVEN_API ReadOtherModuleDefinedSignals(const char* moduleFilePath) {
    return guarded([&] {
        std::unique_ptr<model::OxaModule> other = otherModule(moduleFilePath);
        if (!other)
            return 0;
        // Assignment replaces the signals from any earlier read. The module name is stored next to
        // them so that OtherDefinedSignalsModuleName describes the same list.
        engine().otherModules.signals = other->signals();
        engine().otherModules.signalsModuleName = other->name();
        return 1;
    });
}

ORVEN_API NumberOfOtherDefinedSignals(void) {
    return guarded([&] { return static_cast<int>(engine().otherModules.signals.size()); });
}

ORVEN_API ReadOtherDefinedSignal(int position, char* nameBuffer, int nameSize, char* kindOut,
                                 char* codeBuffer, int codeSize) {
    return guarded([&] {
        const model::SignalMap& signals = engine().otherModules.signals;
        // With 3 signals, positions 0 to 2 pass. Position 3 or -1 gives 0 and nothing is written.
        if (nameBuffer == nullptr || kindOut == nullptr || codeBuffer == nullptr ||
            !validPosition(position, signals.size())) {
            return 0;
        }
        // Position n means the n-th entry in the map's iteration order, reached by stepping the
        // iterator n times.
        auto it = signals.begin();
        std::advance(it, position);
        textOut(it->first, nameBuffer, nameSize);
        *kindOut = model::signalKindLetter(it->second.kind());
        textOut(it->second.code(), codeBuffer, codeSize);
        return 1;
    });
}

ORVEN_API OtherDefinedSignalsModuleName(char* buffer, int size) {
    return guarded([&] {
        if (buffer == nullptr)
            return 0;
        textOut(engine().otherModules.signalsModuleName, buffer, size);
        return 1;
    });
}

ORVEN_API LoadOtherModuleAsDependencies(const char* moduleFilePath) {
    return guarded([&] {
        std::unique_ptr<model::OxaModule> other = otherModule(moduleFilePath);
        if (!other)
            return 0;
        return model::fillWithCallableServices(*other, engine().otherModules.dependencies) ? 1 : 0;
    });
}

ORVEN_API LoadThisModuleAsDependencies(void) {
    return api::withModule([&](model::OxaModule& m) {
        return model::fillWithCallableServices(m, engine().otherModules.dependencies) ? 1 : 0;
    });
}

ORVEN_API NumberOfDependenciesOtherModule(void) {
    return guarded([&] { return static_cast<int>(engine().otherModules.dependencies.size()); });
}

ORVEN_API ReadOtherModuleDependency(int position, char* moduleBuffer, char* serviceBuffer,
                                    int moduleSize, int serviceSize, float* pair) {
    return guarded([&] {
        const model::DependencyList& list = engine().otherModules.dependencies;
        if (moduleBuffer == nullptr || serviceBuffer == nullptr || pair == nullptr ||
            !validPosition(position, list.size())) {
            return 0;
        }
        const model::ModuleDependency* d = list.at(static_cast<std::size_t>(position));
        textOut(d->moduleName(), moduleBuffer, moduleSize);
        textOut(d->serviceName(), serviceBuffer, serviceSize);
        // The pair is {minimum, maximum}, where a negative value means "not set".
        pair[0] = d->timeRestriction().minimum();
        pair[1] = d->timeRestriction().maximum();
        return 1;
    });
}

ORVEN_API ClearOtherModuleDependencies(void) {
    return guarded([&] {
        // Only the dependency list is emptied; the other module's signals and name are kept.
        engine().otherModules.dependencies.clear();
        return 1;
    });
}

ORVEN_API ReadOtherModuleAsWholeDependency(const char* moduleFilePath, char* moduleBuffer,
                                           char* serviceBuffer, int moduleSize, int serviceSize,
                                           float* pair) {
    return guarded([&] {
        std::unique_ptr<model::OxaModule> other = otherModule(moduleFilePath);
        if (!other)
            return 0;
        // This fills the caller's buffers directly and leaves the scratch lists alone. The service
        // name is empty and the pair is {0, 0}. The pair is checked for null here, while null text
        // buffers are left to textOut.
        textOut(other->name(), moduleBuffer, moduleSize);
        textOut("", serviceBuffer, serviceSize);
        if (pair != nullptr) {
            pair[0] = 0.0f;
            pair[1] = 0.0f;
        }
        return 1;
    });
}
