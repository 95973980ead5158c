/*
 * Writes the workspace (.dsw) and project (.dsp) files from two zones of one stage script, then
 * runs CMakeFilesStage. Order matters: the workspace macros are registered and expanded first,
 * then the script is cleaned so the project starts from an empty macro environment. The project
 * gets client-stub rows for each depended module and for each beta-event producer not already
 * depended on, numbered by one shared counter, plus rows for the external data and code files,
 * which are extracted into the output directory as they are registered.
 */
#include "codegen/ProjectFilesStage.h"

#include <algorithm>
#include <vector>

#include "codegen/CMakeFilesStage.h"
#include "codegen/ExternalExtraction.h"
#include "codegen/ModuleNames.h"
#include "codegen/StageScript.h"
#include "macroscript/TextFunctions.h"
#include "model/OxaModule.h"

namespace orven::codegen {

namespace {
constexpr std::string_view kDswZone = "DSW_FILE_ZONE";
constexpr std::string_view kDspZone = "DSP_FILE_ZONE";
constexpr std::string_view kRegistering = "Error registering macros";

// Exact, case-sensitive match: "Cpp" matches none of the spellings given.
bool oneOf(std::string_view s, std::initializer_list<std::string_view> options) {
    return std::find(options.begin(), options.end(), s) != options.end();
}
}  // namespace

// Text after the last dot: "a.b.obj" gives "obj"; no dot, or a trailing dot, gives "".
std::string fileExtension(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::string();
    return std::string(name.substr(dot + 1));
}

bool ProjectFilesStage::run(std::string& error) {
    StageScript script(context_, error);
    // Each step runs only if the previous one succeeded; the CMake files come last.
    return script.open(kMakefileScriptMessages) && workspace(script) && project(script) &&
           CMakeFilesStage(context_, withVoxl_).run(error);
}

bool ProjectFilesStage::workspace(StageScript& script) {
    const model::OxaModule& module = *context_.module;
    const std::string stem = moduleBaseName(module.name());
    std::string text;
    return script.macros({{"OXAName", module.name()},
                          {"ORVENversion", kOrvenVersion},
                          {"ProjectFileName", stem + "_project"}},
                         "Error registering macros for DSW macroscript") &&
           script.expand(kDswZone, text, "Error applying macros to DSW macroscript") &&
           (writeGeneratedFile(context_.output(stem + "_workspace.dsw"), text) ||
            script.fail("Impossible to write DSW file"));
}

bool ProjectFilesStage::project(StageScript& script) {
    const model::OxaModule& module = *context_.module;
    const std::string stem = moduleBaseName(module.name());
    // From an empty macro environment.
    script.clean();
    const std::vector<std::string> depended = module.dependencies().dependedModules();
    // Shared by depended modules and producers, so the three stub areas have no index gaps or
    // repeats.
    std::uint32_t r = 0;
    for (const std::string& name : depended) {
        if (!clientStubs(script, name, r++))
            return false;
    }
    if (!externalFiles(script))
        return false;
    // Modules whose beta events the handlers receive need their client stubs
    // too, once each.
    for (const std::string& producer : betaEventProducers(module)) {
        // Producers already in the depended list already have rows; betaEventProducers has left
        // out the module's own name.
        if (std::find(depended.begin(), depended.end(), producer) == depended.end() &&
            !clientStubs(script, producer, r++)) {
            return false;
        }
    }

    std::string text;
    return script.macros({{"WithMFC", lowerTruth(withMfc_)},
                          {"withVOXL", lowerTruth(withVoxl_)},
                          {"DSPFileName", stem + "_project"},
                          {"ORVENVersion", kOrvenVersion},
                          {"MainFile", stem + "_main"},
                          {"ImplFiles", stem + "_i"},
                          {"CORBAFiles", stem},
                          {"IDLFile", stem},
                          {"Directory", context_.outputDirectory},
                          {"CORBACompiler", kIdlCompiler}},
                         "Error registering macros in DSP macroscript") &&
           script.expand(kDspZone, text, "Error applying macros to DSP macroscript") &&
           (writeGeneratedFile(context_.output(stem + "_project.dsp"), text) ||
            script.fail("Impossible to write DSP file"));
}

// Builds the same stem as clientHeaderStem inline and registers three rows under one index, one
// per stub area.
bool ProjectFilesStage::clientStubs(StageScript& script, std::string_view module,
                                    std::uint32_t row) {
    const std::string stem = "OXA_" + macroscript::ConvertToIdentifier(module);
    return script.row(kDspZone, "server_objects", row, {{"serverCfile", stem + "C"}},
                      kRegistering) &&
           script.row(kDspZone, "server_idls", row, {{"serverIDLFile", stem}}, kRegistering) &&
           script.row(kDspZone, "server_headers", row, {{"serverCheaderfile", stem + "C"}},
                      kRegistering);
}

bool ProjectFilesStage::externalFiles(StageScript& script) {
    const model::OxaModule& module = *context_.module;
    const model::ModuleExternals& externals = module.externals();
    // Extraction writes its message into the script's error string, so it reaches run's caller.
    std::string& error = script.error();
    std::uint32_t included = 0;
    for (const model::ExternalEntry& entry : externals.list(model::kExternalData)) {
        if (!extractExternalFile(module, model::kExternalData, entry.name(),
                                 context_.outputDirectory, error) ||
            !script.row(kDspZone, "external_toinclude", included++,
                        {{"externaltoinclude", entry.name()}}, kRegistering)) {
            return false;
        }
    }
    std::uint32_t compiled = 0;
    std::uint32_t linked = 0;
    for (const model::ExternalEntry& entry : externals.list(model::kExternalCode)) {
        if (!extractExternalFile(module, model::kExternalCode, entry.name(),
                                 context_.outputDirectory, error))
            return false;
        const std::string extension = fileExtension(entry.name());
        bool ok = true;
        // Code files with any other extension, headers for example, are extracted but get no row.
        if (oneOf(extension, {"CPP", "cpp", "C", "c"})) {
            ok = script.row(kDspZone, "external_tocompile", compiled++,
                            {{"externaltocompile", entry.name()}}, kRegistering);
        } else if (oneOf(extension, {"OBJ", "obj", "lib", "LIB"})) {
            ok = script.row(kDspZone, "external_libs", linked++, {{"externaltolink", entry.name()}},
                            kRegistering);
        }
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace orven::codegen
