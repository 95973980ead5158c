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
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// The CMake files quote names as bracket arguments ([=[name]=]), which no
// text can leave unless it holds "]" or a line end.
bool quotable(std::string_view text) {
    return text.find_first_of("]\n\r") == std::string_view::npos;
}

}  // namespace

bool CMakeFilesStage::run(std::string& error) {
    const model::OxaModule& module = *context_.module;
    StageScript script;
    if (!script.open(context_, context_.resource(kCodeScriptsFile),
                     "Makefiles macroscripts file not found", "Error creating macroscript object",
                     error)) {
        return false;
    }
    if (!script.hasZone(kCMakeModuleZone)) {
        return true;  // templates without CMake files
    }
    const char* kRegistering = "Error registering macros in CMake macroscript";
    if (!quotable(module.name())) {
        error = "Module name cannot be written into a CMake file";
        return false;
    }

    // The client stubs of the modules this one needs: its dependencies, then
    // the producers of the beta events its handlers receive, once each.
    std::vector<std::string> needed = module.dependencies().dependedModules();
    bool walked = walkServices(module, error, [&](const ServiceVisit& v) {
        std::string producer;
        if (v.service.type() == model::kBetaEventHandler &&
            v.service.eventGeneratorModule(producer) && !producer.empty() &&
            producer != module.name() &&
            std::find(needed.begin(), needed.end(), producer) == needed.end()) {
            needed.push_back(producer);
        }
        return true;
    });
    if (!walked) {
        return false;
    }
    std::uint32_t stubs = 0;
    for (const std::string& name : needed) {
        if (name == module.name()) {
            continue;
        }
        if (!script.repetition(kCMakeModuleZone, "client_stubs", "clientstub", stubs++,
                               "OXA_" + macroscript::ConvertToIdentifier(name))) {
            error = kRegistering;
            return false;
        }
    }

    // External code: sources are compiled, objects and libraries linked.
    std::uint32_t sources = 0;
    std::uint32_t libraries = 0;
    for (const model::ExternalEntry& entry : module.externals().list(model::kExternalCode)) {
        const std::string& name = entry.name();
        const std::string extension = extensionOf(name);
        bool ok = true;
        if (!quotable(name)) {
            error = "External file name cannot be written into a CMake file";
            return false;
        }
        if (oneOf(extension, {"cpp", "CPP", "cxx", "CXX", "cc", "CC", "c", "C"})) {
            ok = script.repetition(kCMakeModuleZone, "external_sources", "externalsource",
                                   sources++, name);
        } else if (oneOf(extension, {"a", "A", "o", "O", "so", "SO", "lib", "LIB", "obj", "OBJ"})) {
            ok = script.repetition(kCMakeModuleZone, "external_libraries", "externallibrary",
                                   libraries++, name);
        }
        if (!ok) {
            error = kRegistering;
            return false;
        }
    }

    const std::string stem = moduleBaseName(module.name());
    if (!script.macro("OXAName", module.name()) || !script.macro("ORVENVersion", kOrvenVersion) ||
        !script.macro("ProgramName", stem + "_project") ||
        !script.macro("MainFile", stem + "_main") || !script.macro("ImplFiles", stem + "_i") ||
        !script.macro("CORBAFiles", stem) || !script.macro("withVOXL", lowerTruth(withVoxl_))) {
        error = kRegistering;
        return false;
    }
    std::string text;
    if (!script.apply(kCMakeModuleZone, text)) {
        error = "Error applying macros to CMake macroscript";
        return false;
    }
    if (!writeGeneratedFile(context_.output(stem + ".cmake"), text)) {
        error = "Impossible to write CMake file";
        return false;
    }

    if (!script.hasZone(kCMakeListsZone)) {
        return true;
    }
    if (!script.apply(kCMakeListsZone, text)) {
        error = "Error applying macros to CMake macroscript";
        return false;
    }
    // The directory's own CMakeLists.txt, when it has one, is kept.
    const std::string lists = context_.output("CMakeLists.txt");
    std::string present;
    if (platform::fileStatus(lists).exists &&
        (!platform::readWholeFile(lists, present) ||
         present.compare(0, kCMakeListsMarker.size(), kCMakeListsMarker) != 0)) {
        return true;
    }
    if (!writeGeneratedFile(lists, text)) {
        error = "Impossible to write CMake file";
        return false;
    }
    return true;
}

}  // namespace orven::codegen
