// The generators of the system, numbered from 0, the factory through which
// every exported call creates the generator it uses, and the verification
// of a module for a generator.
#pragma once

#include <memory>
#include <string>

#include "catalogues/ComponentCatalogue.h"
#include "codegen/CodeGenerator.h"
#include "codegen/Verification.h"

namespace orven::model {
class OxaModule;
}

namespace orven::codegen {

// 1: index 0 is the CORBA C++ generator.
int numberOfGenerators();

// A new generator bound to the module (which may be absent); none for an
// index that has no generator.
std::unique_ptr<CodeGenerator> createGenerator(int index, model::OxaModule* module,
                                               const catalogues::ComponentCatalogue& catalogue);

// The outcome of verifying a module for a generator.
struct ValidationOutcome {
    int result = kVerifyError;
    // False when the caller's report buffer must be left as it is.
    bool hasReport = false;
    std::string report;
};

// The whole verification of the module (which may be absent) for generator
// n: checkModuleDefinitions first (its report is always given), then the
// generator's own checks. An index without a generator gives -1 and no
// report.
ValidationOutcome verifyForGenerator(int generator, model::OxaModule* module,
                                     const catalogues::ComponentCatalogue& catalogue, bool fix);

}  // namespace orven::codegen
