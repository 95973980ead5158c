/*
 * Holds the registry of generators: a count of one, a factory that creates the CORBA C++ generator
 * for index 0, and module verification that runs the definition checks before the generator's own.
 */
#include "codegen/GeneratorRegistry.h"

#include "codegen/CorbaCppGenerator.h"

namespace orven::codegen {

int numberOfGenerators() {
    return 1;
}

std::unique_ptr<CodeGenerator> createGenerator(int index, model::OxaModule* module,
                                               const catalogues::ComponentCatalogue& catalogue) {
    if (index == 0)
        return std::make_unique<CorbaCppGenerator>(module, catalogue);
    return nullptr;
}

ValidationOutcome verifyForGenerator(int generator, model::OxaModule* module,
                                     const catalogues::ComponentCatalogue& catalogue, bool fix) {
    ValidationOutcome outcome;
    int definitions = checkModuleDefinitions(module, outcome.report);
    // A definitions result that is not clean is returned with its report, and no generator is
    // created.
    if (definitions != kVerifyClean) {
        outcome.result = definitions;
        outcome.hasReport = true;
        return outcome;
    }
    auto validator = createGenerator(generator, module, catalogue);
    if (!validator)
        return outcome;  // no such generator: -1, no report
    // The generator's result replaces the default, and its report is flagged for the caller.
    outcome.result = validator->Validate(fix, outcome.report);
    outcome.hasReport = true;
    return outcome;
}

}  // namespace orven::codegen
