/*
 * Expands module code as macro script: the atom library is read once per interpreter and kept,
 * then each call expands the code inside the interpreting zone after that library, charging the
 * run's budget.
 */
#include "codegen/CodeInterpreter.h"

#include <new>

#include "codegen/StageScript.h"
#include "macroscript/MacroScript.h"
#include "platform/Platform.h"

namespace orven::codegen {

bool CodeInterpreter::interpret(std::string_view code, std::string& out, std::string_view what) {
    out.clear();
    try {
        // libraryRead_ is set before the read, so a library that cannot be read is tried only once
        // and every later call fails at once.
        if (!libraryRead_) {
            libraryRead_ = true;
            std::string text;
            if (platform::readWholeFile(context_.resource(kAtomLibraryFile), text, true))
                library_ = std::make_shared<const macroscript::ZoneLibrary>(std::move(text));
        }
        if (!library_)
            return false;
        // The script is the library followed by the code in its zone.
        macroscript::MacroScript script(macroscript::WrapInInterpretingZone(code), library_);
        limitToBudget(script, context_.budget);
        std::string text;
        bool expanded = script.ApplyZone(kInterpretingZone, text, 0, '\t');
        // The budget is charged before the expansion result is checked, so text from a failed
        // expansion still counts against the run.
        if (!chargeBudget(script, context_.budget, text.size(), what))
            return false;
        if (!expanded)
            return false;
        out = std::move(text);
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
}

}  // namespace orven::codegen
