// Expansions of random scripts compared with the texts that an earlier
// build of the engine gave for them. Each case is a script made by a fixed
// random generator (every kind of directive, nested, quoted and broken ones,
// junk between them) and a sequence of calls on it: registrations between
// expansions, inclusions that change macros for a while, repeated
// expansions of the same zone, expansions of free texts, the zone queries,
// low bounds, and the same through the exports with carriage returns and
// cut buffers. recorded/expansions.txt holds a digest of everything each
// case gave.
//
// After a deliberate change of the results, ORVEN_RECORD=FILE writes the
// digests of this build into FILE instead of comparing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "api/orven.h"
#include "macroscript/MacroScript.h"

using namespace orven::macroscript;
using orven::test::Digest;

namespace {

constexpr int kCases = 1500;

// Random scripts. Only the raw numbers of the generator are used, so the
// same seed gives the same script with every standard library.
class ScriptMaker {
  public:
    explicit ScriptMaker(std::uint32_t seed) : rng_(seed) {}

    unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
    bool chance(unsigned percent) { return pick(100) < percent; }
    template <std::size_t N>
    const char* oneOf(const char* const (&items)[N]) {
        return items[pick(N)];
    }

    std::string macroName() {
        static const char* const kNames[] = {"a", "b", "cnt", "flag", "x y", "n1", "a"};
        return chance(4) ? std::string() : oneOf(kNames);
    }
    std::string areaName() {
        // Mostly an area being repeated around the directive.
        if (!active_.empty() && chance(75))
            return active_[pick(static_cast<unsigned>(active_.size()))];
        static const char* const kAreas[] = {"A", "B", "Items"};
        return chance(4) ? std::string() : oneOf(kAreas);
    }
    std::string value() {
        static const char* const kValues[] = {
            "1",         "0",          "TRUE", "true",  "false", "",     "v",
            "two words", "3.7",        "-2",   "1e2",   "abc",   "T",    "#TPX-MACRO(a,b)#",
            "(x)",       "line\nnext", "A",    "Items", "9",     "TrUe", " 1",
            "\t",        "#",          "end)#"};
        return oneOf(kValues);
    }
    // An argument, plain or quoted (a plain one must not hold its
    // separators; a broken quote now and then).
    std::string argument(const std::string& text) {
        switch (pick(10)) {
            case 0:
                return "'" + text + "'";
            case 1:
                return "\"" + text + "\"";
            case 2:
                if (chance(30))
                    return chance(50) ? "'" + text : text + "'x";
                return text;
            default:
                return text;
        }
    }
    std::string plainValue() {
        std::string v = value();
        std::string out;
        for (char c : v) {
            if (c != ',' && c != ')' && c != '#' && c != '(' && c != '\n')
                out.push_back(c);
        }
        return out;
    }

    // Text between directives: mostly plain, now and then something that
    // looks like a directive or part of one.
    std::string literal() {
        static const char* const kPlain[] = {"text ", "\n",       "line\r\n", "#",    "(",  ")",
                                             ",",     "'",        "\"",       " 12 ", "\t", "zone",
                                             ")#",    "\xc3\xa9", "\r",       "##"};
        static const char* const kTricky[] = {
            "#TPX-",          "#TPX-FOO(x)#",        "#TPX-MACRO",   "#TPX-ELSE(a)#",
            "#TPX-ENDIF(a)#", "#TPX-ENDREPAREA(A)#", "#TPX-ENDLIT#", "#TPX-MACRO(a,b"};
        return chance(6) ? oneOf(kTricky) : oneOf(kPlain);
    }

    // A piece of zone body; zone is the index of the zone it stands in
    // (inclusions name later zones only, unless recursion is allowed).
    std::string body(int depth, int zone) {
        std::string out;
        const unsigned pieces = pick(depth == 0 ? 7 : 4);
        for (unsigned i = 0; i < pieces; ++i)
            out += piece(depth, zone);
        return out;
    }

    std::string piece(int depth, int zone) {
        const unsigned kind = depth >= 3 ? pick(6) : pick(20);
        std::string m = macroName();
        std::string area = areaName();
        switch (kind) {
            case 0:
            case 1:
                return literal();
            case 2:
                return "#TPX-MACRO(" + argument(m) +
                       (chance(95) ? "," + argument(plainValue()) : "") + ")#";
            case 3:
                return "#TPX-REPMACRO(" + argument(area) + "," + argument(m) +
                       (chance(85) ? "," + argument(plainValue()) : "") + ")#";
            case 4:
                return "#TPX-REPINDEX(" + argument(area) + ")#";
            case 5:
                return "#TPX-LIT#" + literal() + "#TPX-MACRO(a,b)#" +
                       (chance(90) ? "#TPX-ENDLIT#" : "");
            case 6:
            case 7: {
                std::string count = chance(60) ? "," + std::to_string(pick(4)) : "";
                if (chance(10))
                    count = "," + std::string(chance(50) ? "x" : "2.9");
                active_.push_back(area);
                std::string inner = body(depth + 1, zone);
                active_.pop_back();
                return "#TPX-REPAREA(" + argument(area) + count + ")#" + inner +
                       (chance(97) ? "#TPX-ENDREPAREA(" + area + ")#" : "");
            }
            case 8:
            case 9:
                return conditional("IF", m, chance(60) ? "," + argument(plainValue()) : "", depth,
                                   zone);
            case 10:
                return conditional("IFEQ", m, "," + argument(plainValue()), depth, zone);
            case 11:
                if (active_.empty() && chance(85))
                    return literal();
                return conditional("IFREP", area, "," + argument(m) + "," + argument(plainValue()),
                                   depth, zone, chance(90) ? m : area);
            case 12:
                if (active_.empty() && chance(85))
                    return literal();
                return conditional("IFREPEQ", area,
                                   "," + argument(m) + "," + argument(plainValue()), depth, zone,
                                   m);
            case 13:
            case 14: {
                // A later zone, or any zone when loops are allowed; now and
                // then one that does not exist.
                int target = static_cast<int>(zones_);
                if (recursive_)
                    target = static_cast<int>(pick(zones_));
                else if (zone + 1 < static_cast<int>(zones_))
                    target = zone + 1 + static_cast<int>(pick(zones_ - zone - 1));
                if (chance(5))
                    target = static_cast<int>(zones_);
                std::string out = "#TPX-INCLUDE(" + argument("Z" + std::to_string(target));
                const unsigned args = pick(4);
                for (unsigned k = 0; k < args; ++k)
                    out += "," + (chance(20) ? std::string() : argument(plainValue()));
                return out + ")#";
            }
            case 15:
            case 16:
            case 17:
            case 18:
                return literal();
            default: {
                // A broken directive.
                static const char* const kBroken[] = {"#TPX-MACRO(a",
                                                      "#TPX-MACRO#",
                                                      "#TPX-IF(a)#x",
                                                      "#TPX-MACRO()#",
                                                      "#TPX-REPMACRO(A)#",
                                                      "#TPX-ZONE(Q)#q#TPX-ENDZONE(Q)#",
                                                      "#TPX-INCLUDE()#",
                                                      "#TPX-IFREP(,a,b)#x#TPX-ENDIF()#",
                                                      "#TPX-MACRO('a,b)#",
                                                      "#TPX-REPAREA()#",
                                                      "#TPX-IFEQ(a)#x#TPX-ENDIF(a)#",
                                                      "#TPX-MACRO(a,b#c)#"};
                return oneOf(kBroken);
            }
        }
    }

    std::string conditional(const std::string& keyword, const std::string& label,
                            const std::string& rest, int depth, int zone,
                            const std::string& elseLabel = {}) {
        // The label of IF and IFEQ is the first argument, of IFREP and
        // IFREPEQ the second; a wrong one now and then.
        std::string endLabel = elseLabel.empty() ? label : elseLabel;
        if (chance(3))
            endLabel = macroName();
        std::string out =
            "#TPX-" + keyword + "(" + argument(label) + rest + ")#" + body(depth + 1, zone);
        if (chance(50))
            out += "#TPX-ELSE(" + endLabel + ")#" + body(depth + 1, zone);
        if (chance(97))
            out += "#TPX-ENDIF(" + endLabel + ")#";
        return out;
    }

    std::string script(int zones, bool recursive) {
        zones_ = static_cast<unsigned>(zones);
        recursive_ = recursive;
        std::string out;
        for (int z = 0; z < zones; ++z) {
            if (chance(30))
                out += literal();
            std::string name = "Z" + std::to_string(z);
            out += "#TPX-ZONE(" + name;
            const unsigned declared = pick(4);
            for (unsigned k = 0; k < declared; ++k) {
                static const char* const kDeclared[] = {"a", "b", "_SEORB-X", "cnt", "", "flag"};
                out += "," + std::string(oneOf(kDeclared));
            }
            out += ")#" + body(0, z);
            if (chance(97))
                out += "#TPX-ENDZONE(" + name + ")#";
            out += chance(50) ? "\n" : "";
        }
        return out;
    }

    // Mostly a zone of the script.
    std::string zone() { return "Z" + std::to_string(pick(chance(90) ? zones_ : zones_ + 1)); }

    void registerSome(MacroScript& s, unsigned count, unsigned maxIndex) {
        for (unsigned k = 0; k < count; ++k) {
            if (chance(50)) {
                s.RegisterMacro(macroName(), value());
            } else {
                s.RegisterRepetitionMacro(zone(), areaName(), macroName(),
                                          chance(3) ? 2000 + pick(3) : pick(maxIndex), value());
            }
        }
    }

  private:
    std::mt19937 rng_;
    unsigned zones_ = 1;
    bool recursive_ = false;
    std::vector<std::string> active_;
};

void addZone(Digest& d, MacroScript& s, const std::string& zone, int indent, char indentChar) {
    std::string text = "previous content";
    bool ok = s.ApplyZone(zone, text, indent, indentChar);
    d.add(ok ? 1 : 0);
    d.add(text);
    d.add(s.OutputLimitReached() ? 1 : 0);
}

// One case through the engine's own interface.
std::string runCase(int k) {
    ScriptMaker r(static_cast<std::uint32_t>(1000 + k));
    Digest d;
    const bool recursive = r.chance(30);
    MacroScript s(r.script(1 + static_cast<int>(r.pick(4)), recursive));
    ExpansionLimits limits;
    limits.maxSteps = 20000;
    limits.maxDepth = 6 + r.pick(10);
    if (r.chance(15))
        limits.maxOutputBytes = r.pick(300);
    if (r.chance(10))
        limits.maxRepetitions = r.pick(4);
    s.SetLimits(limits);
    r.registerSome(s, r.pick(12), 6);
    const unsigned calls = 1 + r.pick(5);
    for (unsigned c = 0; c < calls; ++c) {
        const std::string zone = r.zone();
        switch (r.pick(6)) {
            case 0:
                r.registerSome(s, 1 + r.pick(4), 6);
                break;
            case 1: {
                std::string text = r.literal() + r.piece(0, -1) + r.piece(0, -1) + r.literal();
                d.add(s.ExpandText(text, zone) ? 1 : 0);
                d.add(text);
                break;
            }
            case 2: {
                std::string name;
                d.add(s.NumberOfZoneMacros(zone));
                d.add(s.GetZoneMacroName(zone, static_cast<int>(r.pick(3)), name) ? 1 : 0);
                d.add(name);
                d.add(s.ZoneApplicability(zone, name) ? 1 : 0);
                d.add(name);
                break;
            }
            case 3:
                s.CleanMacros();
                break;
            default:
                break;
        }
        addZone(d, s, zone, r.chance(30) ? static_cast<int>(1 + r.pick(3)) : 0,
                r.chance(50) ? '\t' : ' ');
        // The same zone again: nothing may have been left behind.
        if (r.chance(50))
            addZone(d, s, zone, 0, ' ');
    }
    d.add(static_cast<long long>(s.Environment().macroCount()));
    return d.hex();
}

// One case through the exports: carriage returns in what goes in, buffers
// that cut what comes out, no inclusion loops (the bounds are the
// engine's own there).
std::string runExportsCase(int k, const std::string& dir) {
    ScriptMaker r(static_cast<std::uint32_t>(500000 + k));
    Digest d;
    std::string script = r.script(1 + static_cast<int>(r.pick(3)), false);
    const std::string path = dir + "/case.tpx";
    orven::test::writeFile(path, script);
    d.add(LoadMacroScript(path.c_str()));
    const unsigned calls = 1 + r.pick(4);
    std::vector<char> buffer(1 << 16);
    for (unsigned c = 0; c < calls; ++c) {
        for (unsigned m = r.pick(5); m > 0; --m) {
            std::string name = r.macroName();
            std::string value = r.value();
            if (r.chance(30))
                value += "\r\n\r";
            d.add(RegisterMacroSubstitution(name.c_str(), value.c_str()));
        }
        if (r.chance(15))
            CleanMacroSubstitutions();
        const std::string zone = r.zone() + (r.chance(5) ? "\r" : "");
        const unsigned sizeKind = r.pick(4);
        int size =
            sizeKind == 0 ? 1 + static_cast<int>(r.pick(40)) : static_cast<int>(buffer.size());
        static const char* const kIndents[] = {" ", "\t", "", nullptr, "ab", "\r"};
        const char* indent = kIndents[r.pick(6)];
        const int indentCount = static_cast<int>(r.pick(3));
        std::fill(buffer.begin(), buffer.end(), '~');
        int ok = MakeMacroSubstitutions(zone.c_str(), buffer.data(), size, indentCount, indent);
        // Size 0 (no limit) once the text is known to fit. A failed call
        // leaves the buffer as it was, without an end.
        const void* end = std::memchr(buffer.data(), '\0', buffer.size());
        if (sizeKind == 1 && end != nullptr &&
            static_cast<std::size_t>(static_cast<const char*>(end) - buffer.data()) + 1 <
                buffer.size()) {
            std::fill(buffer.begin(), buffer.end(), '~');
            ok = MakeMacroSubstitutions(zone.c_str(), buffer.data(), 0, indentCount, indent);
        }
        d.add(ok);
        d.add(std::string(buffer.data(), std::min<std::size_t>(buffer.size(), 4096)));
    }
    UnloadMacroScript();
    return d.hex();
}

}  // namespace

TEST(RecordedExpansions, RandomScriptsExpandAsBefore) {
    orven::test::TempDir dir;
    std::ostringstream now;
    for (int k = 0; k < kCases; ++k)
        now << "engine " << k << " " << runCase(k) << "\n";
    for (int k = 0; k < kCases / 3; ++k)
        now << "exports " << k << " " << runExportsCase(k, dir.path()) << "\n";
    if (!orven::test::compareWithRecorded("tests/macroscript/recorded/expansions.txt", now.str()))
        GTEST_SKIP() << "recorded";
}
