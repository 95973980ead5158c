/*
 * Implements the stage kit. Each member works through script_, which is built from the run's code
 * macro scripts text, so open must succeed before any other member is used. Each registration is
 * first added to the run's trace, when there is one, and then passed to the script. Each expansion
 * goes through apply, which caps its output at what is left of the run's budget and charges what
 * it produced afterwards. A failure puts the caller's message into the shared error text and
 * returns false.
 */
#include "codegen/StageScript.h"

#include <algorithm>
#include <new>

#include "codegen/RegistrationTrace.h"
#include "platform/Platform.h"

namespace orven::codegen {

bool StageScript::open(const OpenMessages& messages) {
    // A null text means the run holds no code macro scripts, which is reported as notFound before
    // any script object is built.
    const std::string* text = context_.codeScripts();
    if (text == nullptr)
        return fail(messages.notFound);
    try {
        script_ = std::make_unique<macroscript::MacroScript>(*text);
    } catch (const std::bad_alloc&) {
        // Only an allocation failure is caught here and turned into notCreated; any other
        // exception thrown while building the script leaves this method.
        return fail(messages.notCreated);
    }
    return true;
}

bool StageScript::macro(std::string_view name, std::string_view value) {
    // The trace records the registration before the script sees it, so a registration that then
    // fails is still in the trace.
    if (context_.trace)
        context_.trace->add(Registration::macro(std::string(name), std::string(value)));
    return script_->RegisterMacro(name, value);
}

bool StageScript::repetition(std::string_view zone, std::string_view area, std::string_view name,
                             std::uint32_t index, std::string_view value) {
    if (context_.trace) {
        context_.trace->add(Registration::repetition(std::string(zone), std::string(area),
                                                     std::string(name), index, std::string(value)));
    }
    return script_->RegisterRepetitionMacro(zone, area, name, index, value);
}

bool StageScript::macros(MacroValues values, std::string_view failure) {
    for (const auto& [name, value] : values) {
        if (!macro(name, value))
            return fail(failure);
    }
    return true;
}

bool StageScript::row(std::string_view zone, std::string_view area, std::uint32_t index,
                      MacroValues values, std::string_view failure) {
    for (const auto& [name, value] : values) {
        if (!repetition(zone, area, name, index, value))
            return fail(failure);
    }
    return true;
}

void StageScript::clean() {
    if (context_.trace)
        context_.trace->add(Registration::clean());
    script_->CleanMacros();
}

bool StageScript::hasZone(std::string_view zone) {
    // A negative macro count from the script is taken as the zone being absent; a zone with zero
    // macros still counts as present.
    return script_->NumberOfZoneMacros(zone) >= 0;
}

bool StageScript::apply(std::string_view zone, std::string& text) {
    text.clear();
    // The cap must be set before ApplyZone, because chargeBudget can only recognise an overrun by
    // comparing the script's limit with the default limit.
    limitToBudget(*script_, context_.budget);
    bool expanded = script_->ApplyZone(zone, text, 0, '\t');
    // A budget failure returns false even when the expansion itself succeeded.
    if (!chargeBudget(*script_, context_.budget, text.size(), "zone " + std::string(zone)))
        return false;
    return expanded;
}

bool StageScript::expand(std::string_view zone, std::string& text, std::string_view failure) {
    return apply(zone, text) || fail(failure);
}

bool StageScript::writeZone(std::string_view zone, std::string_view path,
                            std::string_view cannotWrite, std::string_view cannotExpand) {
    std::string text;
    bool expanded = apply(zone, text);
    return zoneWritten(writeGeneratedFile(path, text), expanded, cannotWrite, cannotExpand);
}

bool StageScript::writeZone(std::string_view zone, platform::File& file,
                            std::string_view cannotWrite, std::string_view cannotExpand) {
    std::string text;
    bool expanded = apply(zone, text);
    bool written = file.write(text);
    // close() is called before the && is evaluated, so the file is always closed, even when the
    // write failed.
    written = file.close() && written;
    return zoneWritten(written, expanded, cannotWrite, cannotExpand);
}

bool StageScript::zoneWritten(bool written, bool expanded, std::string_view cannotWrite,
                              std::string_view cannotExpand) {
    if (!written)
        return fail(cannotWrite);
    // The write failure is checked first, so a zone that neither expanded nor was written reports
    // cannotWrite.
    return expanded || fail(cannotExpand);
}

bool StageScript::fail(std::string_view message) {
    error_ = std::string(message);
    return false;
}

// An expansion of a run with a budget may produce at most what is left.
void limitToBudget(macroscript::MacroScript& script, const GenerationBudget* budget) {
    if (budget == nullptr)
        return;
    macroscript::ExpansionLimits limits = script.Limits();
    // The default limit stays in force while the budget has more left. For example, a budget with
    // 500 bytes left and a larger default gives a cap of 500.
    limits.maxOutputBytes =
        std::min(macroscript::ExpansionLimits().maxOutputBytes, budget->remaining());
    script.SetLimits(limits);
}

bool chargeBudget(const macroscript::MacroScript& script, GenerationBudget* budget,
                  std::size_t produced, std::string_view what) {
    if (budget == nullptr)
        return true;
    // Stopped at the limit that the budget set: the run is beyond it.
    if (script.OutputLimitReached() &&
        script.Limits().maxOutputBytes < macroscript::ExpansionLimits().maxOutputBytes) {
        budget->overrun(what);
        return false;
    }
    return budget->charge(produced, what);
}

bool writeGeneratedFile(std::string_view path, std::string_view text) {
    platform::File f = platform::createFile(path);
    if (!f)
        return false;
    bool written = f.write(text);
    // As in writeZone, close runs even when the write failed.
    return f.close() && written;
}

}  // namespace orven::codegen
