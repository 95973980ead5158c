#include "codegen/StageScript.h"

#include <algorithm>
#include <new>

#include "codegen/RegistrationTrace.h"
#include "platform/Platform.h"

namespace orven::codegen {

bool StageScript::open(const GenerationContext& context, std::string_view path,
                       std::string_view notFound, std::string_view notCreated, std::string& error) {
    trace_ = context.trace;
    budget_ = context.budget;
    std::string text;
    if (!platform::readWholeFile(path, text, true)) {
        error = std::string(notFound);
        return false;
    }
    try {
        script_ = std::make_unique<macroscript::MacroScript>(std::move(text));
    } catch (const std::bad_alloc&) {
        error = std::string(notCreated);
        return false;
    }
    return true;
}

bool StageScript::macro(std::string_view name, std::string_view value) {
    if (trace_)
        trace_->add(Registration::macro(std::string(name), std::string(value)));
    return script_->RegisterMacro(name, value);
}

bool StageScript::repetition(std::string_view zone, std::string_view area, std::string_view name,
                             std::uint32_t index, std::string_view value) {
    if (trace_) {
        trace_->add(Registration::repetition(std::string(zone), std::string(area),
                                             std::string(name), index, std::string(value)));
    }
    return script_->RegisterRepetitionMacro(zone, area, name, index, value);
}

void StageScript::clean() {
    if (trace_)
        trace_->add(Registration::clean());
    script_->CleanMacros();
}

bool StageScript::hasZone(std::string_view zone) {
    return script_->NumberOfZoneMacros(zone) >= 0;
}

// An expansion of a run with a budget may produce at most what is left.
void limitToBudget(macroscript::MacroScript& script, const GenerationBudget* budget) {
    if (budget == nullptr)
        return;
    macroscript::ExpansionLimits limits = script.Limits();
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

bool StageScript::apply(std::string_view zone, std::string& text) {
    text.clear();
    limitToBudget(*script_, budget_);
    bool expanded = script_->ApplyZone(zone, text, 0, '\t');
    if (!chargeBudget(*script_, budget_, text.size(), "zone " + std::string(zone)))
        return false;
    return expanded;
}

bool writeGeneratedFile(std::string_view path, std::string_view text) {
    platform::File f = platform::createFile(path);
    if (!f)
        return false;
    bool written = f.write(text);
    return f.close() && written;
}

}  // namespace orven::codegen
