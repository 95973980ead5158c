// The workspace (zone "DSW_FILE_ZONE") and project (zone "DSP_FILE_ZONE")
// files of the generated program, with the module's external including and
// compiling/linking files extracted beside them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "codegen/GenerationContext.h"

namespace orven::codegen {

class StageScript;

class ProjectFilesStage {
  public:
    ProjectFilesStage(const GenerationContext& context, bool withMfc, bool withVoxl)
        : context_(context), withMfc_(withMfc), withVoxl_(withVoxl) {}
    // Writes output directory + "/" + stem + "_workspace.dsw" and
    // + "_project.dsp" for the stem moduleBaseName.
    bool run(std::string& error);

  private:
    bool workspace(StageScript& script);
    bool project(StageScript& script);
    // The client stubs of a module the program needs, as row `row` of the
    // project's stub areas.
    bool clientStubs(StageScript& script, std::string_view module, std::uint32_t row);
    // The module's external including and compiling/linking files: copied
    // beside the project and named in it.
    bool externalFiles(StageScript& script);

    const GenerationContext& context_;
    bool withMfc_;
    bool withVoxl_;
};

// The text after the last "." of a file name; empty when there is none.
std::string fileExtension(std::string_view name);

}  // namespace orven::codegen
