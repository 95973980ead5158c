// The servant class that implements the module's interface: a header
// (zone "IMPL_HEADER_FILE") and a body (zone "IMPL_BODY_FILE") with the
// module's code interpreted against the atom library.
#pragma once

#include <string>
#include <string_view>

#include "codegen/GenerationContext.h"

namespace orven::platform {
class File;
}

namespace orven::codegen {

class CodeInterpreter;
class SkeletonHeaderIndex;
class StageScript;

class ImplementationStage {
  public:
    // idlCompiled: whether the skeleton header written by the IDL compiler
    // is to be read for the methods' parameters and exceptions.
    ImplementationStage(const GenerationContext& context, bool idlCompiled, bool withVoxl)
        : context_(context), idlCompiled_(idlCompiled), withVoxl_(withVoxl) {}
    // Writes output directory + "/" + moduleBaseName + "_i.h" and ".cpp".
    bool run(std::string& error);

  private:
    bool header(std::string& error);
    bool body(std::string& error);
    // What both files begin with: the file created (its name ends with the
    // extension), the code macro scripts opened and the skeleton header read.
    bool open(StageScript& script, platform::File& file, std::string_view extension,
              std::string_view cannotWrite, std::string_view noSkeleton, std::string& skeletonText);
    // The rows of the body's services (their code interpreted) and of the
    // modules it depends on.
    bool serviceRows(StageScript& script, CodeInterpreter& interpreter,
                     const SkeletonHeaderIndex& index, const std::string& skeleton);
    bool dependencyRows(StageScript& script);
    // The skeleton header text, empty when the IDL is not compiled.
    bool skeletonHeader(std::string& text) const;

    const GenerationContext& context_;
    bool idlCompiled_;
    bool withVoxl_;
};

}  // namespace orven::codegen
