// What every stage of a generation run shares: the module, the engine
// directory (the working directory at the start of the run, which is
// current again whenever a stage ends), the output directory, the resource
// paths and an optional trace of the macro registrations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orven::model {
class OxaModule;
}

namespace orven::codegen {

class RegistrationTrace;

// The code-generation resources, relative to the engine directory.
inline constexpr std::string_view kResourceDirectory = "codegeneration/WindowsACE51TAO11CPP/";
inline constexpr std::string_view kCodeScriptsFile = "scripts.tpx";
inline constexpr std::string_view kAtomLibraryFile = "quenoratoms.tpx";
inline constexpr std::string_view kOtherFilesList = "otherfileslist.txt";
inline constexpr std::string_view kVoxlTree = "voxl";
inline constexpr std::string_view kAceTaoTree = "ACE51TAO11";
// The version text written into every generated file.
inline constexpr std::string_view kOrvenVersion = "03.800";
// The IDL compiler's command.
inline constexpr std::string_view kIdlCompiler = "tao_idl";

// a + "/" + b.
std::string joinPath(std::string_view a, std::string_view b);

// The expanded text that one generation run may produce in all: the sum of
// every zone expansion of every stage and of every interpreted code section.
// Each expansion may produce at most what is left of it, so a module whose
// code expands hugely stops the run instead of exhausting the memory.
class GenerationBudget {
  public:
    // As much as one expansion may produce on its own.
    static constexpr std::uint64_t kDefaultBytes = std::uint64_t{512} << 20;

    explicit GenerationBudget(std::uint64_t bytes = kDefaultBytes) : limit_(bytes) {}

    // The most the next expansion may produce.
    std::size_t remaining() const;
    // Counts what an expansion produced (what names it, for the message);
    // false once the run has gone beyond its budget.
    bool charge(std::uint64_t bytes, std::string_view what);
    // Counts an expansion that stopped at the limit of remaining(): the
    // run is beyond its budget.
    void overrun(std::string_view what);
    bool exceeded() const { return exceeded_; }
    // "Memory budget of the generation run exceeded: ..." naming the budget
    // and the expansion that went beyond it.
    std::string message() const;

  private:
    std::uint64_t limit_;
    std::uint64_t used_ = 0;
    bool exceeded_ = false;
    std::string what_;
};

struct GenerationContext {
    const model::OxaModule* module = nullptr;
    std::string engineDirectory;
    std::string outputDirectory;
    // When set, every macro registration of the stages is recorded here.
    RegistrationTrace* trace = nullptr;
    // When set, every expansion of the run is counted against it.
    GenerationBudget* budget = nullptr;

    // engine directory + "/" + resource directory + name.
    std::string resource(std::string_view name) const;
    // output directory + "/" + name.
    std::string output(std::string_view name) const { return joinPath(outputDirectory, name); }
    // The code macro scripts of the resources: read at their first use in
    // the run and kept for its other stages; none when they cannot be read.
    const std::string* codeScripts() const;

  private:
    mutable std::optional<std::string> codeScripts_;
    mutable bool codeScriptsRead_ = false;
};

}  // namespace orven::codegen
