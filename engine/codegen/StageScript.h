// The kit of the stages that expand the code macro scripts: the scripts
// opened from the text the run read once, the registrations a stage makes
// (recorded in the run's trace when there is one), whole rows of a
// repetition area and lists of macros registered in one call, and a zone
// expanded into its file with tab indentation. Every failure puts the
// stage's own message into the error text the script was made with.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "codegen/GenerationContext.h"
#include "macroscript/MacroScript.h"

namespace orven::platform {
class File;
}

namespace orven::codegen {

// Macro names with their values, registered together.
using MacroValues = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// What a stage says when the code macro scripts cannot be opened.
struct OpenMessages {
    std::string_view notFound;
    std::string_view notCreated;
};
inline constexpr OpenMessages kCodeScriptMessages{"File of code macroscripts not found",
                                                  "Could not create macroscript object"};
inline constexpr OpenMessages kMakefileScriptMessages{"Makefiles macroscripts file not found",
                                                      "Error creating macroscript object"};

class StageScript {
  public:
    StageScript(const GenerationContext& context, std::string& error)
        : context_(context), error_(error) {}

    // Builds the script of the code macro scripts of the run.
    bool open(const OpenMessages& messages = kCodeScriptMessages);

    bool macro(std::string_view name, std::string_view value);
    bool repetition(std::string_view zone, std::string_view area, std::string_view name,
                    std::uint32_t index, std::string_view value);
    // Registers the macros in order, up to the first that fails; false
    // with the failure message then.
    bool macros(MacroValues values, std::string_view failure);
    // Registers one row of a repetition area: each macro under the index.
    bool row(std::string_view zone, std::string_view area, std::uint32_t index, MacroValues values,
             std::string_view failure);
    void clean();
    // Whether the script holds the zone.
    bool hasZone(std::string_view zone);
    // ApplyZone with indentation count 0 and the tab character; the text
    // counts against the run's budget (an expansion beyond it fails).
    bool apply(std::string_view zone, std::string& text);
    // apply() with the failure message.
    bool expand(std::string_view zone, std::string& text, std::string_view failure);
    // Expands the zone and writes what it produced into the file (at the
    // path, or one the stage created before), also when the expansion
    // failed. The write's failure is reported before the expansion's.
    bool writeZone(std::string_view zone, std::string_view path, std::string_view cannotWrite,
                   std::string_view cannotExpand);
    bool writeZone(std::string_view zone, platform::File& file, std::string_view cannotWrite,
                   std::string_view cannotExpand);

    // Sets the error text; always false.
    bool fail(std::string_view message);
    // The error text, for the stage's other work to report into.
    std::string& error() { return error_; }

  private:
    bool zoneWritten(bool written, bool expanded, std::string_view cannotWrite,
                     std::string_view cannotExpand);

    const GenerationContext& context_;
    std::string& error_;
    std::unique_ptr<macroscript::MacroScript> script_;
};

// Sets the largest expansion of the script to what is left of the budget
// (nothing happens without a budget).
void limitToBudget(macroscript::MacroScript& script, const GenerationBudget* budget);
// Counts an expansion of the script against the budget (true without one);
// false when the run has gone beyond it, also when the expansion stopped at
// the limit that limitToBudget set.
bool chargeBudget(const macroscript::MacroScript& script, GenerationBudget* budget,
                  std::size_t produced, std::string_view what);

// Creates (or empties) a file and writes the text; false when the file
// cannot be created or the text not written completely.
bool writeGeneratedFile(std::string_view path, std::string_view text);

// "TRUE" / "FALSE" and "true" / "false".
inline const char* upperTruth(bool b) {
    return b ? "TRUE" : "FALSE";
}
inline const char* lowerTruth(bool b) {
    return b ? "true" : "false";
}

}  // namespace orven::codegen
