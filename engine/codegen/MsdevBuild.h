// The build of a generated project with the Visual C++ 6.0 driver "msdev".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codegen/BuildTool.h"

namespace orven::codegen {

// The Visual C++ 6.0 command-line driver: builds the project file
// <project>.dsp in its configuration "<project> - Win32 Release" with
//   msdev <project>.dsp /MAKE "<project> - Win32 Release" > tempfile.tmp
// run in the build directory. The engine creates tempfile.tmp itself
// (whatever stood under the name before is removed, never written through),
// reads the output back through the file it created, and removes it
// afterwards: no temporary file stays in the build directory.
class MsdevBuild : public BuildTool {
  public:
    // Build(std::string&) reads the captured output up to this size; a
    // longer output is cut at its last line end within the limit. The
    // streaming Build reads all of it.
    static constexpr std::size_t kMaxOutputBytes = 16u << 20;
    static constexpr std::string_view kOutputFile = "tempfile.tmp";

    MsdevBuild(std::string directory, std::string project, std::string tool = "msdev")
        : BuildTool(std::move(directory)), project_(std::move(project)), tool_(std::move(tool)) {}

    // Records the current directory, enters the build directory, runs the
    // command line and reads the captured output; always returns to the
    // recorded directory. False when the directory cannot be entered, the
    // project name is refused (it contains ".dsp", or a byte other than a
    // letter, digit, "_" or "-", which would reach the command interpreter),
    // the interpreter cannot be started or the output cannot be read.
    bool Build(std::string& output) override;
    bool Build(const OutputConsumer& consume) override;

    const std::string& project() const { return project_; }
    const std::string& tool() const { return tool_; }

    // The command line for the project, as the interpreter runs it with its
    // output going into the capture file.
    std::string commandLine() const;
    // The tool's part of it, without the redirection.
    std::string toolCommand() const;

  private:
    std::string project_;
    std::string tool_;
};

// The project name of a module: "OXA_" + identifier of the module name +
// "_project".
std::string projectNameForModule(std::string_view moduleName);

}  // namespace orven::codegen
