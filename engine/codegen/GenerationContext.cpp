/*
 * Path helpers, the run's expansion budget, and the code scripts that a context reads on their
 * first use.
 */
#include "codegen/GenerationContext.h"

#include <algorithm>
#include <cstdint>

#include "platform/Platform.h"

namespace orven::codegen {

std::string joinPath(std::string_view a, std::string_view b) {
    std::string s(a);
    s += '/';
    s += b;
    return s;
}

std::size_t GenerationBudget::remaining() const {
    // After an over-budget charge, used_ can be above limit_, so the difference is clamped to
    // zero. It is then clamped to SIZE_MAX wherever size_t is narrower than 64 bits.
    std::uint64_t left = used_ < limit_ ? limit_ - used_ : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(left, SIZE_MAX));
}

bool GenerationBudget::charge(std::uint64_t bytes, std::string_view what) {
    // Bytes are still counted after the budget is exceeded, but only the first expansion beyond it
    // is named: with limit 100, charges of 60 then 50 give used 110 and keep the second one's
    // name.
    used_ += bytes;
    if (used_ > limit_ && !exceeded_) {
        exceeded_ = true;
        what_ = std::string(what);
    }
    return !exceeded_;
}

void GenerationBudget::overrun(std::string_view what) {
    // Like charge, this keeps the name of the first overrun only.
    if (!exceeded_) {
        exceeded_ = true;
        what_ = std::string(what);
    }
}

std::string GenerationBudget::message() const {
    return "Memory budget of the generation run exceeded: more than " + std::to_string(limit_) +
           " bytes of expanded text (" + what_ + ")";
}

std::string GenerationContext::resource(std::string_view name) const {
    std::string s = engineDirectory;
    s += '/';
    s += kResourceDirectory;
    s += name;
    return s;
}

const std::string* GenerationContext::codeScripts() const {
    // The read happens once per context: a failed read is not retried, and every later call
    // returns null.
    if (!codeScriptsRead_) {
        codeScriptsRead_ = true;
        std::string text;
        if (platform::readWholeFile(resource(kCodeScriptsFile), text, true))
            codeScripts_ = std::move(text);
    }
    return codeScripts_ ? &*codeScripts_ : nullptr;
}

}  // namespace orven::codegen
