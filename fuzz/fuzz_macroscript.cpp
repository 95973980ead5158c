// Parses and expands arbitrary script text. The input is a script,
// optionally followed by a line "%%" and registration lines:
//   name|value                       a simple macro
//   zone|area|macro|index|value      a repetition value
// Every zone the script names is expanded and queried; the script is also
// interpreted whole through the reserved interpreting zone, and its first
// half as a library before its second half as code must expand as the two
// joined.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "macroscript/Lexer.h"
#include "macroscript/MacroScript.h"
#include "macroscript/TextFunctions.h"
#include "macroscript/ZoneLibrary.h"

using namespace orven::macroscript;

namespace {

// Aborting on a false condition makes the fuzzer keep the input that caused it as a crash.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Keeps empty pieces: "a||b" split on '|' gives "a", "", "b", and an empty text gives one empty
// piece, so the result is never empty.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(sep, from);
        // When no separator is left, at is npos and is passed as the length, so the last piece
        // runs to the end of the text.
        parts.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

void registerAll(MacroScript& script, std::string_view registrations) {
    // Fixed macros go in before the input's own lines, so every script finds some names to expand,
    // including a macro whose value calls another macro.
    script.RegisterMacro("a", "TRUE");
    script.RegisterMacro("b", "x#TPX-MACRO(a,b)#");
    for (unsigned i = 0; i < 3; ++i) {
        // Zone "Z", area "L", macro "m" get values at indices 0 to 2, and index 1 holds "true";
        // the interpreting zone gets the same indices with "w".
        script.RegisterRepetitionMacro("Z", "L", "m", i, i == 1 ? "true" : "v");
        script.RegisterRepetitionMacro(std::string(kInterpretingZone), "L", "m", i, "w");
    }
    for (std::string_view line : split(registrations, '\n')) {
        std::vector<std::string_view> f = split(line, '|');
        if (f.size() == 2) {
            // A simple macro must register exactly when its name is not empty; lines with neither
            // 2 nor 5 fields are skipped.
            check(script.RegisterMacro(f[0], f[1]) == !f[0].empty());
        } else if (f.size() == 5) {
            unsigned index = 0;
            // Any byte counts as a digit by its value mod 10, so "12" gives 9 then 90; unsigned
            // overflow wraps, and % 1000 keeps the index below 1000.
            for (char c : f[3])
                index = index * 10 + static_cast<unsigned char>(c) % 10;
            script.RegisterRepetitionMacro(f[0], f[1], f[2], index % 1000, f[4]);
        }
    }
}

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void expandZones(MacroScript& script) {
    const std::string& text = script.Text();
    std::size_t p = 0;
    int zones = 0;
    // Takes at most 16 zone openings, so a text full of them stays quick.
    while ((p = text.find("#TPX-ZONE(", p)) != std::string::npos && zones < 16) {
        // Skips the 10 bytes of "#TPX-ZONE(", and the name runs to the next ',', ')' or '#', or to
        // the end.
        p += 10;
        std::size_t e = text.find_first_of(",)#", p);
        std::string name = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
        ++zones;
        std::string out = "keep";
        // zones % 3 cycles this argument through 1, 2, 0; out starts non-empty, so a failure must
        // end it with one of the two messages.
        bool ok = script.ApplyZone(name, out, zones % 3, '\t');
        if (!ok) {
            check(endsWith(out, "failed to susbstitute everything in zone") ||
                  endsWith(out, "zone not found"));
        }
        int n = script.NumberOfZoneMacros(name);
        std::string macro;
        // Asks from -1 to n, so exactly the indices 0 to n-1 must give a name and one index each
        // side of that range must fail.
        for (int i = -1; i <= n; ++i)
            check(script.GetZoneMacroName(name, i, macro) == (i >= 0 && i < n));
        std::string letters;
        if (script.ZoneApplicability(name, letters))
            check(letters.size() == 7);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs over 65536 bytes are skipped.
    if (size > 1 << 16)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view scriptText = input;
    std::string_view registrations;
    std::size_t sep = input.find("\n%%\n");
    if (sep != std::string_view::npos) {
        scriptText = input.substr(0, sep);
        // The separator "\n%%\n" is 4 bytes, hence sep + 4; without it the whole input is script
        // and there are no registration lines.
        registrations = input.substr(sep + 4);
    }

    ExpansionLimits limits;
    // Bounds on depth, repetitions, 1 MiB of output and steps keep any expansion finite.
    limits.maxDepth = 40;
    limits.maxRepetitions = 300;
    limits.maxOutputBytes = 1 << 20;
    limits.maxSteps = 100000;

    // The lexical layer on every directive position.
    for (std::size_t p = 0; (p = scriptText.find("#TPX-", p)) != std::string_view::npos; ++p) {
        // The loop's ++p moves past each "#TPX-" found, so each is parsed once; a record must
        // start there, end inside the text past it, and agree with ClassifyDirective.
        std::optional<DirectiveRecord> r = ParseDirective(scriptText, p, true);
        if (r) {
            check(r->start == p && r->end < scriptText.size() && r->end > p);
            check(r->kind == ClassifyDirective(scriptText, p));
        }
    }

    {
        // The plain script: every zone it names is queried, then the whole text is expanded in
        // zone "Z".
        MacroScript script{std::string(scriptText)};
        script.SetLimits(limits);
        registerAll(script, registrations);
        expandZones(script);
        std::string text(scriptText);
        script.ExpandText(text, "Z");
    }
    {
        // The script wrapped in the interpreting zone, applied whole; only a crash or hang counts
        // here.
        MacroScript script{WrapInInterpretingZone(scriptText)};
        script.SetLimits(limits);
        registerAll(script, registrations);
        std::string out;
        script.ApplyZone(kInterpretingZone, out, 1, ' ');
    }
    {
        // The first part of the text as a library before code made of the
        // rest: the same as the two joined.
        const std::size_t cut = scriptText.size() / 2;
        // For an input of 9 bytes, cut is 4: the library holds bytes 0 to 3 and the code wraps
        // bytes 4 to 8.
        auto library = std::make_shared<const ZoneLibrary>(std::string(scriptText.substr(0, cut)));
        const std::string code = WrapInInterpretingZone(scriptText.substr(cut));
        MacroScript joined(library->text() + code);
        MacroScript split(code, library);
        std::string expected;
        std::string got;
        for (MacroScript* s : {&joined, &split}) {
            // Both scripts get the same limits and registrations, so any difference between them
            // comes from the library split alone.
            s->SetLimits(limits);
            registerAll(*s, registrations);
        }
        // The two must agree on success and on output.
        check(split.ApplyZone(kInterpretingZone, got) ==
              joined.ApplyZone(kInterpretingZone, expected));
        check(got == expected);
        expandZones(joined);
        const std::string& text = joined.Text();
        // This pass has no 16-zone cap: every zone name in the joined text must give the same
        // macro count in both.
        for (std::size_t p = 0; (p = text.find("#TPX-ZONE(", p)) != std::string::npos;) {
            p += 10;
            std::string name = text.substr(p, text.find_first_of(",)#", p) - p);
            check(split.NumberOfZoneMacros(name) == joined.NumberOfZoneMacros(name));
        }
    }
    // The identifier may hold only letters, digits and underscores, whatever the input.
    std::string id = ConvertToIdentifier(scriptText);
    for (char c : id) {
        check(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
              (c >= 'A' && c <= 'Z'));
    }
    std::string indented(scriptText);
    // Indenting is run only to catch crashes.
    IndentLines(indented, 2, ' ');
    return 0;
}
