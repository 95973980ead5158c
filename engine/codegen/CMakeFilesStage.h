// The CMake files of the generated program, written with the project files
// when the code macro scripts hold their zones: OXA_<module>.cmake (zone
// "CMAKE_MODULE_ZONE") names what the module's program is built from - its
// sources, the client stubs of the modules it needs, its external code and
// libraries - and CMakeLists.txt (zone "CMAKE_LISTS_ZONE") builds every
// program of the directory from those files against the system's ORB. A
// CMakeLists.txt that ORVEN did not write is left alone.
#pragma once

#include <string>
#include <string_view>

#include "codegen/GenerationContext.h"

namespace orven::codegen {

inline constexpr std::string_view kCMakeModuleZone = "CMAKE_MODULE_ZONE";
inline constexpr std::string_view kCMakeListsZone = "CMAKE_LISTS_ZONE";
// The first line of every CMakeLists.txt that ORVEN writes.
inline constexpr std::string_view kCMakeListsMarker =
    "# Builds the programs of the ORVEN modules generated into this directory";

class StageScript;

class CMakeFilesStage {
  public:
    CMakeFilesStage(const GenerationContext& context, bool withVoxl)
        : context_(context), withVoxl_(withVoxl) {}
    bool run(std::string& error);

  private:
    // The client stubs of the modules the program needs, and its external
    // code, as rows of the module's CMake file.
    bool clientStubs(StageScript& script);
    bool externalCode(StageScript& script);

    const GenerationContext& context_;
    bool withVoxl_;
};

}  // namespace orven::codegen
