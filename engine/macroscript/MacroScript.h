// A macro script and its expansion engine: the script text, the registered
// values (MacroEnvironment) and the expansion of zones into finished text.
//
// Expansion appends pieces to a text built in kept pieces of memory (never
// copied to grow), scans a text once as it goes, and compiles a repetition
// body once for all its repetitions (and keeps it, for a body of the
// script's own text); a directive of a compiled body remembers the value it
// found until the macros change. Its cost follows the size of the texts
// and values involved. A failure is reported inside the text, as a line
// "\n**** PARSING ERROR **** : " + message.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "macroscript/Lexer.h"
#include "macroscript/MacroEnvironment.h"
#include "macroscript/TextBuilder.h"
#include "macroscript/ZoneLibrary.h"

namespace orven::macroscript {

// Bounds that keep a hostile or faulty script from exhausting the stack,
// the memory or the time of its caller. Hitting one fails the expansion with
// a message that names the bound.
struct ExpansionLimits {
    // Nesting of inclusions, conditional parts and repetitions.
    unsigned maxDepth = 100;
    // Repetitions of one REPAREA.
    std::uint64_t maxRepetitions = std::uint64_t{1} << 24;
    // Size of the expanded text.
    std::size_t maxOutputBytes = std::size_t{512} << 20;
    // Directives and repetitions handled by one expansion.
    std::uint64_t maxSteps = std::uint64_t{1} << 28;
};

// The text that introduces every error line.
inline constexpr std::string_view kErrorLinePrefix = "\n**** PARSING ERROR **** : ";

class MacroScript {
  public:
    // The whole stream, read as text (a carriage return before a line feed
    // is dropped).
    explicit MacroScript(std::istream& in);
    // A script made of the text as it is.
    explicit MacroScript(std::string text);
    // A script made of the library's text followed by this text (which
    // starts with "#"), without joining them: the library's zones are found
    // through its index.
    MacroScript(std::string text, std::shared_ptr<const ZoneLibrary> library);
    // The script of a file (engine path); null when it cannot be read.
    static std::unique_ptr<MacroScript> FromFile(std::string_view path);
    virtual ~MacroScript();

    MacroScript(const MacroScript&) = delete;
    MacroScript& operator=(const MacroScript&) = delete;

    const std::string& Text() const { return text_; }

    // Sets a simple macro; false (nothing changed) when the name is empty.
    bool RegisterMacro(std::string_view name, std::string_view value);
    // Adds a repetition value (the first one registered for the same zone,
    // area, macro and index wins). Always true.
    bool RegisterRepetitionMacro(std::string_view zone, std::string_view area,
                                 std::string_view macro, unsigned index, std::string_view value);
    // Forgets the simple macros and the repetition values.
    void CleanMacros();
    const MacroEnvironment& Environment() const { return env_; }

    // Expands the zone into text, then indents every line with indentCount
    // copies of indentChar. On failure text ends with error lines ("zone not
    // found" alone, or the directive's message then "failed to susbstitute
    // everything in zone").
    bool ApplyZone(std::string_view zone, std::string& text, int indentCount = 0,
                   char indentChar = ' ');
    // The same into the text the script keeps, Expanded(), which reuses its
    // memory from one expansion to the next and is there until the next one
    // (on failure it ends with the error lines). The zone name must not lie
    // in that text.
    bool ExpandZone(std::string_view zone, int indentCount = 0, char indentChar = ' ');
    const TextBuilder& Expanded() const { return built_; }
    // Frees what the kept text holds beyond what the last expansion needed.
    void ReleaseUnusedMemory() { built_.releaseUnused(); }
    // Expands every directive of text in place; zone names the zone whose
    // repetition values apply. On failure text holds the expansions made so
    // far, the failing directive and the rest unchanged, then one error line.
    bool ExpandText(std::string& text, std::string_view zone);

    // Number of macro names the zone declares; -1 when it is not found.
    int NumberOfZoneMacros(std::string_view zone);
    // The declared macro name number i (0-based) of the zone.
    bool GetZoneMacroName(std::string_view zone, int i, std::string& name);
    // The zone's seven applicability letters; false when the zone is not
    // found or has no applicability string.
    bool ZoneApplicability(std::string_view zone, std::string& letters);

    const ExpansionLimits& Limits() const { return limits_; }
    void SetLimits(const ExpansionLimits& limits) { limits_ = limits; }
    // Whether the last ApplyZone or ExpandText failed because its text
    // grew beyond maxOutputBytes.
    bool OutputLimitReached() const { return outputLimitReached_; }

  private:
    struct ZoneInfo {
        bool found = false;
        std::string_view body;
        std::vector<std::string> declaredNames;
    };
    struct Failure {
        std::size_t start = 0;
        std::string message;
        bool limit = false;  // a bound was hit: its message is shown as it is
    };
    class Expansion;
    class MacroLookup;
    struct Program;
    // A text by where it lies.
    struct ProgramKey {
        const char* data;
        std::size_t size;
        bool operator==(const ProgramKey&) const = default;
    };
    struct ProgramKeyHash {
        std::size_t operator()(const ProgramKey& k) const {
            return std::hash<const char*>{}(k.data) ^ (k.size * 0x9e3779b97f4a7c15ULL);
        }
    };

    const ZoneInfo* zone(std::string_view name);
    MacroLookup& lookup();
    // The zone's directive in a text, parsed into info; false when none.
    static bool findZoneIn(std::string_view text, std::string_view name, ZoneInfo& info);
    // Whether a text lies in the script's own text, which outlives every
    // expansion.
    bool outlives(std::string_view text) const;

    std::string text_;
    std::shared_ptr<const ZoneLibrary> library_;
    // The library and the text joined, made only for an odd library whose
    // zones its index cannot decide.
    std::string joined_;
    MacroEnvironment env_;
    std::unique_ptr<MacroLookup> lookup_;
    // The repetition areas being expanded, with their indexes; the version
    // changes when an area comes or goes.
    struct ActiveArea {
        std::string name;
        std::uint32_t index = 0;
        // The index in decimal, as REPINDEX writes it.
        char digits[10] = {};
        std::size_t digitCount = 0;
        void setIndex(std::uint32_t i) {
            // The next index is the digits counted up by one.
            if (i == std::uint64_t{index} + 1 && digitCount > 0 && increment()) {
                index = i;
                return;
            }
            index = i;
            digitCount = static_cast<std::size_t>(
                std::to_chars(digits, digits + sizeof digits, i).ptr - digits);
        }
        // Adds one to the digits; false when they are all nines.
        bool increment() {
            for (std::size_t k = digitCount; k-- > 0;) {
                if (digits[k] != '9') {
                    ++digits[k];
                    return true;
                }
                digits[k] = '0';
            }
            // 9...9 became 0...0: one digit more.
            if (digitCount == sizeof digits)
                return false;
            digits[0] = '1';
            digits[digitCount++] = '0';
            return true;
        }
        std::string_view decimal() const { return std::string_view(digits, digitCount); }
    };
    std::vector<ActiveArea> activeAreas_;
    std::uint64_t areasVersion_ = 1;
    void clearActiveAreas() {
        activeAreas_.clear();
        ++areasVersion_;
    }
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, ZoneInfo, NameHash, std::equal_to<>> zones_;
    // Repetition bodies compiled once, by the text they were made from.
    std::unordered_map<ProgramKey, std::unique_ptr<Program>, ProgramKeyHash> programs_;
    std::size_t programSteps_ = 0;
    std::uint64_t expansions_ = 0;  // made so far, counted for their memos
    TextBuilder built_;
    ExpansionLimits limits_;
    bool outputLimitReached_ = false;
};

}  // namespace orven::macroscript
