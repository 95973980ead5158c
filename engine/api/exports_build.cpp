// Exports of the automatic build and its error list, and of the
// verification of a module before generation.
#include <string>

#include "api/Boundary.h"
#include "api/EngineState.h"
#include "api/ExportScopes.h"
#include "api/orven.h"
#include "codegen/BuildOutput.h"
#include "codegen/GeneratorRegistry.h"
#include "codegen/MsdevBuild.h"
#include "codegen/Verification.h"

using namespace orven;

ORVEN_API NumberOfErrors(void) {
    // Counts the errors kept from the last build that CompileLinkAutomatically ran to completion.
    return api::guarded([&] { return static_cast<int>(engine().buildErrors.size()); });
}

ORVEN_API ReadError(int index, char* buffer, int size) {
    return api::guarded([&] {
        const auto& errors = engine().buildErrors;
        // Negative or too large indices are refused before the cast to size_t.
        if (index < 0 || static_cast<std::size_t>(index) >= errors.size())
            return 0;
        api::textOut(codegen::buildMessageText(errors[static_cast<std::size_t>(index)]), buffer,
                     size);
        return 1;
    });
}

ORVEN_API GeneratorValidate(int generator, int fix, char* reportBuffer, int size) {
    // An exception inside gives kVerifyError instead of the usual fallback; a null current module
    // is passed on to verifyForGenerator as it is.
    return api::guarded(
        [&] {
            codegen::ValidationOutcome outcome = codegen::verifyForGenerator(
                generator, engine().module.get(), engine().catalogue, fix != 0);
            // The caller's buffer is written only when the outcome carries a report and is
            // otherwise left as it was.
            if (outcome.hasReport)
                api::textOut(outcome.report, reportBuffer, size);
            return outcome.result;
        },
        codegen::kVerifyError);
}

ORVEN_API CompileLinkAutomatically(const char* directory) {
    return api::withModule([&](model::OxaModule& m) {
        codegen::MsdevBuild build(api::textIn(directory), codegen::projectNameForModule(m.name()));
        // The output is parsed as it is read, never held whole.
        codegen::BuildOutputParser parser;
        // A failed build returns before the error list is replaced, so the errors of the previous
        // build stay readable.
        if (!build.Build([&](std::string_view piece) { parser.feed(piece); }))
            return 0;
        engine().buildErrors = parser.finish();
        return 1;
    });
}
