// What most exports begin with, written once: the current module, one of
// its groups or one of its services, found under the engine lock. Each
// helper runs the export's body with the object it found; without it (or
// when the body throws) the export gives `missing`.
#pragma once

#include "api/Boundary.h"
#include "api/EngineState.h"

namespace orven::api {

template <class Body>
int withModule(Body&& body, int missing = 0) noexcept {
    return guarded(
        [&] {
            model::OxaModule* module = engine().module.get();
            return module == nullptr ? missing : body(*module);
        },
        missing);
}

template <class Body>
int withGroup(const char* group, Body&& body, int missing = 0) noexcept {
    return guarded(
        [&] {
            model::GroupOfServices* g = engine().findGroup(textIn(group));
            return g == nullptr ? missing : body(*g);
        },
        missing);
}

template <class Body>
int withService(const char* group, const char* service, Body&& body, int missing = 0) noexcept {
    return guarded(
        [&] {
            model::Service* s = engine().findService(textIn(group), textIn(service));
            return s == nullptr ? missing : body(*s);
        },
        missing);
}

}  // namespace orven::api
