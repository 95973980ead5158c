/*
 * Writes the CMake files of one generated module from the zones of a stage script. run opens the
 * script and succeeds at once when it has no module zone; clientStubs and externalCode then
 * register their rows into that zone, and only after them are the macros registered and the zone
 * expanded into the stem's .cmake file. A CMakeLists.txt zone, when present, is expanded too and
 * written unless an existing file must be kept.
 */
#include "codegen/CMakeFilesStage.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "codegen/ModuleNames.h"
#include "codegen/StageScript.h"
#include "macroscript/TextFunctions.h"
#include "model/OxaModule.h"
#include "platform/Platform.h"

namespace orven::codegen {

namespace {

bool oneOf(std::string_view s, std::initializer_list<std::string_view> options) {
    return std::find(options.begin(), options.end(), s) != options.end();
}

std::string extensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // Takes what follows the last dot anywhere in the name: "lib.tar.gz" gives "gz", "name" and
    // "name." give "", and "dir.v2/tool" gives "v2/tool".
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// The CMake files quote names as bracket arguments ([=[name]=]), which no
// text can leave unless it holds "]" or a line end.
bool quotable(std::string_view text) {
    return text.find_first_of("]\n\r") == std::string_view::npos;
}

constexpr std::string_view kRegistering = "Error registering macros in CMake macroscript";
constexpr std::string_view kCannotExpand = "Error applying macros to CMake macroscript";

bool writeCMakeFile(StageScript& script, std::string_view path, std::string_view text) {
    // When the write fails, the result is that of script.fail with the message.
    return writeGeneratedFile(path, text) || script.fail("Impossible to write CMake file");
}

}  // namespace

bool CMakeFilesStage::run(std::string& error) {
    const model::OxaModule& module = *context_.module;
    StageScript script(context_, error);
    if (!script.open(kMakefileScriptMessages))
        return false;
    if (!script.hasZone(kCMakeModuleZone)) {
        return true;  // templates without CMake files
    }
    // The name reaches the file through the OXAName macro, so it must pass quotable first.
    if (!quotable(module.name()))
        return script.fail("Module name cannot be written into a CMake file");
    if (!clientStubs(script) || !externalCode(script))
        return false;

    const std::string stem = moduleBaseName(module.name());
    std::string text;
    // The chain stops at its first failure, so nothing is written when registering or expansion
    // fails.
    if (!script.macros({{"OXAName", module.name()},
                        {"ORVENVersion", kOrvenVersion},
                        {"ProgramName", stem + "_project"},
                        {"MainFile", stem + "_main"},
                        {"ImplFiles", stem + "_i"},
                        {"CORBAFiles", stem},
                        {"withVOXL", lowerTruth(withVoxl_)}},
                       kRegistering) ||
        !script.expand(kCMakeModuleZone, text, kCannotExpand) ||
        !writeCMakeFile(script, context_.output(stem + ".cmake"), text)) {
        return false;
    }

    if (!script.hasZone(kCMakeListsZone)) {
        return true;
    }
    if (!script.expand(kCMakeListsZone, text, kCannotExpand))
        return false;
    // The directory's own CMakeLists.txt, when it has one, is kept.
    const std::string lists = context_.output("CMakeLists.txt");
    std::string present;
    // Written only when no file exists or the existing one starts with kCMakeListsMarker; a file
    // that cannot be read, or is shorter than the marker, is kept and the stage still succeeds.
    if (platform::fileStatus(lists).exists &&
        (!platform::readWholeFile(lists, present) ||
         present.compare(0, kCMakeListsMarker.size(), kCMakeListsMarker) != 0)) {
        return true;
    }
    return writeCMakeFile(script, lists, text);
}

bool CMakeFilesStage::clientStubs(StageScript& script) {
    // The modules this one needs: its dependencies, then the producers of
    // the beta events its handlers receive, once each.
    const model::OxaModule& module = *context_.module;
    std::vector<std::string> needed = module.dependencies().dependedModules();
    // A producer is appended only when not already listed; the dependency list itself is taken as
    // given.
    for (std::string& producer : betaEventProducers(module)) {
        if (std::find(needed.begin(), needed.end(), producer) == needed.end())
            needed.push_back(std::move(producer));
    }
    std::uint32_t stubs = 0;
    for (const std::string& name : needed) {
        // stubs++ runs only when the name is not the module's own, so row indices stay contiguous:
        // with needed {self, A, B}, rows 0 and 1 go to A and B.
        if (name != module.name() &&
            !script.row(kCMakeModuleZone, "client_stubs", stubs++,
                        {{"clientstub", "OXA_" + macroscript::ConvertToIdentifier(name)}},
                        kRegistering)) {
            return false;
        }
    }
    return true;
}

bool CMakeFilesStage::externalCode(StageScript& script) {
    // Sources are compiled, objects and libraries linked.
    std::uint32_t sources = 0;
    std::uint32_t libraries = 0;
    for (const model::ExternalEntry& entry :
         context_.module->externals().list(model::kExternalCode)) {
        const std::string& name = entry.name();
        const std::string extension = extensionOf(name);
        // Any unquotable external name fails the stage, even one whose extension would add no row.
        if (!quotable(name))
            return script.fail("External file name cannot be written into a CMake file");
        bool ok = true;
        // Extensions match exactly and by case: "util.cc" is a source and "m.lib" a library, while
        // "x.Cpp" or "readme.txt" add no row and are passed over.
        if (oneOf(extension, {"cpp", "CPP", "cxx", "CXX", "cc", "CC", "c", "C"})) {
            ok = script.row(kCMakeModuleZone, "external_sources", sources++,
                            {{"externalsource", name}}, kRegistering);
        } else if (oneOf(extension, {"a", "A", "o", "O", "so", "SO", "lib", "LIB", "obj", "OBJ"})) {
            ok = script.row(kCMakeModuleZone, "external_libraries", libraries++,
                            {{"externallibrary", name}}, kRegistering);
        }
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace orven::codegen
