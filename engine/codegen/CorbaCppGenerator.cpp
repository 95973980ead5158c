/*
 * Implements the CORBA C++ generator. The catalogue queries answer with fixed values or catalogue
 * lookups. GenerateCode checks the module's language, remembers the engine directory and calls
 * runStages, which builds a fresh budget and a context that every stage shares. runStageSequence
 * checks the resource directory, the output directory and the options, then runs the stages in a
 * fixed order. Each stage is gated by its option, and the sequence stops at the first failure with
 * that stage's message.
 */
#include "codegen/CorbaCppGenerator.h"

#include <new>

#include "codegen/CorbaCppOptions.h"
#include "codegen/GenerationContext.h"
#include "codegen/GlobalIdlStage.h"
#include "codegen/IdlCompileStage.h"
#include "codegen/IdlStage.h"
#include "codegen/ImplementationStage.h"
#include "codegen/MainFileStage.h"
#include "codegen/ModuleNames.h"
#include "codegen/OtherFilesStage.h"
#include "codegen/ProjectFilesStage.h"
#include "codegen/SupportCopyStages.h"
#include "codegen/Verification.h"
#include "model/OxaModule.h"
#include "platform/Platform.h"

namespace orven::codegen {

using catalogues::CodificationLanguage;

namespace {
// Whether the directory can be made current (it is left again at once).
bool canEnter(std::string_view directory) {
    platform::DirectoryScope scope;
    return scope.enter(directory);
}
}  // namespace

bool CorbaCppGenerator::CanHandleModule() const {
    return module_ != nullptr &&
           module_->codificationLanguage().code() == CodificationLanguage::kCpp;
}

bool CorbaCppGenerator::GetSupportedPlatforms(catalogues::Deportabilization& selection) const {
    selection = catalogues::Deportabilization();
    // Both selections are made before the results are combined, so the second runs even when the
    // first fails; support is claimed only when both components are selected.
    bool communications = selection.Select(catalogue_.ComponentFromIdentifier("C0006"), catalogue_);
    bool execution = selection.Select(catalogue_.ComponentFromIdentifier("E0000"), catalogue_);
    return communications && execution;
}

CodificationLanguage CorbaCppGenerator::GetCodificationLanguage() const {
    return CodificationLanguage(CodificationLanguage::kCpp);
}

bool CorbaCppGenerator::GetCompiler(std::string& compiler) const {
    compiler = "Visual C++ 6.0";
    return true;
}

int CorbaCppGenerator::Validate(bool fix, std::string& report) {
    // The report is left untouched without a module; otherwise fix and report are passed on to
    // validateModule.
    if (module_ == nullptr)
        return kVerifyError;
    return validateModule(*module_, fix, report);
}

std::string CorbaCppGenerator::GetName() const {
    return "Vantorel";
}

GenerationOptions* CorbaCppGenerator::GetDefaultOptions(GenerationOptions* options) const {
    // The object is overwritten with the defaults and handed back; a null pointer is handed back
    // unchanged.
    if (options != nullptr)
        *options = corbaCppDefaultOptions();
    return options;
}

bool CorbaCppGenerator::PredictOptions(int changeKind, GenerationOptions* options) const {
    // False for a null options pointer; otherwise whatever the CORBA C++ prediction returns for
    // that change kind.
    return options != nullptr && predictCorbaCppOptions(changeKind, *options);
}

bool CorbaCppGenerator::GenerateCode(std::string_view outputDirectory, int maxMessageLength,
                                     std::string& error, const GenerationOptions* options) {
    // No module, or a module in another language, fails without setting any error message.
    if (!CanHandleModule())
        return false;
    // The run ends in the engine directory, whatever its stages did.
    platform::DirectoryScope engineDirectory;
    std::string message;
    bool done = false;
    try {
        done = runStages(engineDirectory.previous(), outputDirectory, message, options);
    } catch (const std::bad_alloc&) {
        message = "Not enough memory for the generation run";
    }
    engineDirectory.restore();
    // error is written only on failure, cut to maxMessageLength, so a successful run leaves it as
    // it was.
    if (!done)
        error = cutMessage(std::move(message), maxMessageLength);
    return done;
}

bool CorbaCppGenerator::runStages(std::string_view engineDirectory,
                                  std::string_view outputDirectory, std::string& error,
                                  const GenerationOptions* options) {
    // Each run starts with a fresh budget of budgetBytes_, so what one run expands never counts
    // against the next.
    GenerationBudget budget(budgetBytes_);
    GenerationContext context;
    context.module = module_;
    context.engineDirectory = std::string(engineDirectory);
    context.outputDirectory = std::string(outputDirectory);
    context.trace = trace_;
    // The context points at this local budget, which lives only for this call.
    context.budget = &budget;
    bool done = runStageSequence(context, error, options);
    // A stage that stopped because the run went beyond its budget reports
    // the budget, not its own failure.
    if (!done && budget.exceeded())
        error = budget.message();
    return done;
}

bool CorbaCppGenerator::runStageSequence(GenerationContext& context, std::string& error,
                                         const GenerationOptions* options) {
    // With engine directory /x this is /x/codegeneration/WindowsACE51TAO11CPP/.
    std::string resources = context.resource("");
    // An empty engine directory is rejected outright; otherwise the resource path would start at
    // the root.
    if (context.engineDirectory.empty() || !canEnter(resources)) {
        error = "Directory with code generation resources not found! (" +
                std::string(kResourceDirectory) + ")";
        return false;
    }
    // Generating into the resources would overwrite the templates and copy
    // the support files onto themselves.
    if (platform::isInsideDirectory(context.outputDirectory, resources)) {
        error = "The output directory lies inside the code generation resources (" +
                std::string(kResourceDirectory) + ")";
        return false;
    }
    if (options == nullptr) {
        error = "Code generation options not found";
        return false;
    }
    const GenerationOptions& o = *options;

    // The ACE+TAO copy runs on every generation; every later stage runs only when its option is
    // set.
    if (!AceTaoCopyStage(context).run(error))
        return false;
    if (o.globalIdl() && !GlobalIdlStage(context).run(error))
        return false;
    if (o.moduleIdl() && !IdlStage(context).run(error))
        return false;

    // compiled tells the implementation stage whether to read the skeleton header. Without
    // compileIdl it is just forceIdlSuccess. With it: a successful compile gives true. A failed
    // compile with forceIdlSuccess also gives true. A failed compile with stopOnIdlError, or with
    // none of implementation, main file, project files or global IDL wanted, ends the run with the
    // compiler's error. Any other failure gives false, and the run goes on.
    bool compiled = o.forceIdlSuccess();
    if (o.compileIdl()) {
        // This is the path IdlStage writes; with moduleIdl off, the file must already be in the
        // output directory, or the compile stage reports it not found.
        std::string idlPath = context.output(moduleBaseName(module_->name()) + ".idl");
        std::string compileError;
        if (IdlCompileStage(context, kIdlCompiler, idlPath).run(compileError)) {
            compiled = true;
        } else if (o.forceIdlSuccess()) {
            compiled = true;
        } else if (o.stopOnIdlError() || !(o.implementationClasses() || o.mainFile() ||
                                           o.projectFiles() || o.globalIdl())) {
            error = std::move(compileError);
            return false;
        } else {
            compiled = false;
        }
    }

    // withVoxl is passed to the implementation stage and the project files, and it also gates the
    // VOXL copy at the end.
    if (o.implementationClasses() &&
        !ImplementationStage(context, compiled, o.withVoxl()).run(error)) {
        return false;
    }
    if (o.mainFile() && !MainFileStage(context).run(error))
        return false;
    if (o.projectFiles() && !ProjectFilesStage(context, o.withMfc(), o.withVoxl()).run(error))
        return false;
    if (o.copyOtherFiles() && !OtherFilesStage(context).run(error))
        return false;
    if (o.withVoxl() && !VoxlCopyStage(context).run(error))
        return false;
    return true;
}

}  // namespace orven::codegen
