// Building a generated project with an outside build tool and capturing what
// the tool writes on its standard output.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace orven::codegen {

// A build of the project in one working directory.
class BuildTool {
  public:
    explicit BuildTool(std::string directory) : directory_(std::move(directory)) {}
    virtual ~BuildTool() = default;
    BuildTool(const BuildTool&) = delete;
    BuildTool& operator=(const BuildTool&) = delete;

    // Runs the build; true when it ran and its output was captured into
    // `output` (whether the build itself succeeded is up to the output).
    virtual bool Build(std::string& output) = 0;

    // The same with the output handed over piece by piece as it is read,
    // so that none of it needs to be held whole.
    using OutputConsumer = std::function<void(std::string_view piece)>;
    virtual bool Build(const OutputConsumer& consume) {
        std::string output;
        if (!Build(output))
            return false;
        consume(output);
        return true;
    }

    const std::string& directory() const { return directory_; }

  private:
    std::string directory_;
};

}  // namespace orven::codegen
