#include "macroscript/MacroScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "macroscript/TextFunctions.h"
#include "platform/Platform.h"

namespace orven::macroscript {

namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr std::string_view kZoneNotFound = "zone not found";
constexpr std::string_view kZoneFailed = "failed to susbstitute everything in zone";
constexpr std::string_view kMalformed = "Error reading a previous located keyword";
constexpr std::string_view kZoneInside = "Unknown keyword case found";
constexpr std::string_view kMacroFailed = "Error reading arguments from a macro";
constexpr std::string_view kRepMacroFailed = "Error dealing with repmacro";
constexpr std::string_view kRepIndexFailed = "Error reading reparea name for a repindex";
constexpr std::string_view kRepAreaFailed = "Error dealing with a reparea";
constexpr std::string_view kIfFailed = "Error dealing with ifarea";
constexpr std::string_view kIfEqFailed = "Error dealing with ifeqarea";
constexpr std::string_view kIfRepArguments = "Error copying arguments from an ifrep";
constexpr std::string_view kIfRepInactive = "Error finding a repareaindex";
constexpr std::string_view kIfRepFailed = "Error dealing with ifreparea";
constexpr std::string_view kIfRepEqArguments = "Error copying arguments for a ifrepeq";
constexpr std::string_view kIfRepEqInactive = "Error finding the index of a ifrepeq";
constexpr std::string_view kIfRepEqFailed = "Error dealing with an ifrepeq";
constexpr std::string_view kIncludeFailed = "Error dealing with include";

void appendErrorLine(std::string& text, std::string_view message) {
    text.append(kErrorLinePrefix).append(message);
}

void appendErrorLine(TextBuilder& text, std::string_view message) {
    text.append(kErrorLinePrefix);
    text.append(message);
}

// A carriage return that stands before a line feed is dropped.
std::string withoutCrBeforeLf(std::string text) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < text.size(); ++r) {
        if (text[r] == '\r' && r + 1 < text.size() && text[r + 1] == '\n')
            continue;
        text[w++] = text[r];
    }
    text.resize(w);
    return text;
}

// A count text: converted as a floating-point number, truncated toward zero;
// text that is not a number gives 0.
double countOf(std::string_view text) {
    std::string copy(text);
    double value = std::strtod(copy.c_str(), nullptr);
    if (std::isnan(value))
        return 0;
    return std::trunc(value);
}

std::string limitMessage(std::string_view what, std::uint64_t bound, std::string_view unit) {
    std::string m("Limit exceeded: ");
    m.append(what).append(std::to_string(bound)).append(unit);
    return m;
}

}  // namespace

// What a directive of a compiled text found: the value of its macro, while
// the macros stay as they were, and the place of its repetition area among
// the active ones, while those stay the same areas.
struct StepMemo {
    const std::string* value = nullptr;
    std::uint64_t generation = 0;
    std::size_t areaSlot = 0;
    std::uint64_t areasVersion = 0;
    // The series of its repetition macro, found in one expansion for one
    // zone (no repetition value is registered while a zone is expanded).
    const MacroEnvironment::Series* series = nullptr;
    std::uint64_t seriesExpansion = 0;
    const char* seriesZone = nullptr;
    std::size_t seriesZoneSize = 0;
};

// The values of simple macros as expansions look them up: a small table of
// the names looked up lately in front of the environment's map, and the
// memo of a compiled directive in front of that. An entry holds while the
// macros stay as they were (an inclusion changes some for a while). The
// script keeps one from expansion to expansion.
class MacroScript::MacroLookup {
  public:
    explicit MacroLookup(const MacroEnvironment& env) : env_(env) {}

    const std::string* find(std::string_view name, StepMemo* memo) {
        if (memo == nullptr)
            return find(name);
        if (memo->generation != env_.generation()) {
            memo->value = find(name);
            memo->generation = env_.generation();
        }
        return memo->value;
    }

    const std::string* find(std::string_view name) {
        // A longer name is not told apart by its key.
        if (name.size() > 16)
            return env_.findMacro(name);
        const Key key = keyOf(name);
        Entry& e = entries_[slot(key)];
        if (e.generation == env_.generation() && e.key == key)
            return e.value;
        const std::string* value = env_.findMacro(name);
        if (++misses_ > 2 * entries_.size() && entries_.size() < kMostEntries) {
            grow();  // e goes with the old table
        } else {
            e = Entry{key, value, env_.generation()};
        }
        return value;
    }

  private:
    // The first and the last (up to) eight bytes of a name and its length:
    // for names of up to 16 bytes, equal keys are equal names.
    struct Key {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::size_t size = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        const std::string* value = nullptr;
        std::uint64_t generation = 0;
    };
    static Key keyOf(std::string_view name) {
        Key k;
        k.size = name.size();
        const char* p = name.data();
        const std::size_t n = name.size();
        if (n >= 8) {
            std::memcpy(&k.first, p, 8);
            std::memcpy(&k.last, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t a;
            std::uint32_t b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            k.first = a;
            k.last = b;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                k.first |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        }
        return k;
    }
    std::size_t slot(const Key& k) const {
        const std::uint64_t h = (k.first ^ (k.last * 0xff51afd7ed558ccdULL) ^ k.size);
        return static_cast<std::size_t>((h * 0x9e3779b97f4a7c15ULL) >> shift_);
    }
    // A script that looks up few names (most of the small ones) keeps a
    // small table; one that keeps missing gets a larger one.
    void grow() {
        entries_.assign(entries_.size() * 4, Entry{});
        shift_ -= 2;
        misses_ = 0;
    }

    static constexpr std::size_t kMostEntries = 256;
    const MacroEnvironment& env_;
    std::vector<Entry> entries_ = std::vector<Entry>(16);
    unsigned shift_ = 60;
    std::size_t misses_ = 0;
};

// A text parsed once into its literal pieces and directives, for a
// repetition body that is expanded many times.
struct MacroScript::Program {
    struct Step {
        std::size_t literalFrom = 0;
        std::size_t literalLength = 0;
        DirectiveView directive;
        StepMemo memo;
    };
    std::vector<Step> steps;
    std::size_t tailFrom = 0;  // literal text after the last directive
    bool malformed = false;    // then the tail ends at malformedAt
    std::size_t malformedAt = 0;

    explicit Program(std::string_view in) {
        Lexer lexer(in);
        std::size_t p = 0;
        while (true) {
            const std::size_t start = lexer.findNext(p);
            if (start == npos)
                break;
            Step s;
            s.literalFrom = p;
            s.literalLength = start - p;
            if (!lexer.parse(start, s.directive)) {
                malformed = true;
                malformedAt = start;
                break;
            }
            p = s.directive.end + 1;
            steps.push_back(std::move(s));
        }
        tailFrom = p;
    }
};

// One run of the expansion: the interpreter of directives with its scratch
// buffers, its step count and the log that restores macros changed by
// inclusions.
class MacroScript::Expansion {
  public:
    explicit Expansion(MacroScript& script)
        : s_(script), macros_(script.lookup()), number_(++script.expansions_) {}
    ~Expansion() {
        // Programs of texts that do not outlive this run go with it.
        for (const auto& key : transient_)
            s_.programs_.erase(key);
    }

    // Expands in and appends the result to out. On failure out holds the
    // expansion of everything before the failing directive, whose position
    // in in is f.start.
    bool run(std::string_view in, std::string_view zone, TextBuilder& out, unsigned depth,
             Failure& f) {
        Scan scan(level(depth), in);
        return interpret(scan, zone, out, depth, f);
    }

  private:
    struct Level {
        Lexer lexer;
        DirectiveView view;
    };
    // The directives of a text one after the other, each with the literal
    // text before it, found as the text is scanned.
    class Scan {
      public:
        Scan(Level& level, std::string_view in) : lexer_(level.lexer), view_(level.view), in_(in) {
            lexer_.reset(in);
        }
        // The next directive (null when it is malformed) and its memo (none
        // here); false when the literal text is the rest of the text.
        bool next(std::string_view& literal, std::size_t& start, const DirectiveView*& directive,
                  StepMemo*& memo) {
            memo = nullptr;
            start = lexer_.findNext(p_);
            if (start == npos) {
                literal = in_.substr(p_);
                return false;
            }
            literal = in_.substr(p_, start - p_);
            directive = lexer_.parse(start, view_) ? &view_ : nullptr;
            if (directive != nullptr)
                p_ = view_.end + 1;
            return true;
        }

      private:
        Lexer& lexer_;
        DirectiveView& view_;
        std::string_view in_;
        std::size_t p_ = 0;
    };
    // The same from a compiled text.
    class Replay {
      public:
        Replay(Program& program, std::string_view in)
            : program_(program),
              in_(in),
              at_(program.steps.data()),
              end_(program.steps.data() + program.steps.size()) {}
        bool next(std::string_view& literal, std::size_t& start, const DirectiveView*& directive,
                  StepMemo*& memo) {
            if (at_ != end_) {
                Program::Step& s = *at_++;
                literal = std::string_view(in_.data() + s.literalFrom, s.literalLength);
                start = s.directive.start;
                directive = &s.directive;
                memo = &s.memo;
                return true;
            }
            memo = nullptr;
            if (program_.malformed && !malformedShown_) {
                malformedShown_ = true;
                literal = in_.substr(program_.tailFrom, program_.malformedAt - program_.tailFrom);
                start = program_.malformedAt;
                directive = nullptr;
                return true;
            }
            literal = in_.substr(program_.tailFrom);
            return false;
        }

      private:
        Program& program_;
        std::string_view in_;
        Program::Step* at_;
        Program::Step* end_;
        bool malformedShown_ = false;
    };
    struct SavedMacro {
        std::string name;
        bool registered = false;
        std::string value;
    };
    // Recently used repetition series. The texts expanded do not change
    // while the expansion runs, so the same views name the same series.
    struct SeriesMemo {
        const char* zone = nullptr;
        const char* area = nullptr;
        const char* macro = nullptr;
        std::size_t zoneSize = 0, areaSize = 0, macroSize = 0;
        const MacroEnvironment::Series* series = nullptr;
    };

    // The one interpreter of directives, over a text scanned as it goes or
    // compiled before: it checks the bounds on nesting and steps for every
    // directive of both.
    template <class Directives>
    bool interpret(Directives& directives, std::string_view zone, TextBuilder& out, unsigned depth,
                   Failure& f);

    Level& level(unsigned depth);
    Program& compiled(std::string_view in, std::unique_ptr<Program>& uncached);
    const std::string* repetition(std::string_view zone, std::string_view area,
                                  std::string_view macro, std::uint32_t index, StepMemo* memo);
    // Replaces most directives of a text: it runs in the interpreter's loop
    // itself, not as a call.
    [[gnu::always_inline]] bool replace(const DirectiveView& d, StepMemo* memo,
                                        std::string_view zone, TextBuilder& out, unsigned depth,
                                        Failure& f);
    bool expand(const DirectiveView& d, StepMemo* memo, std::string_view zone, TextBuilder& out,
                unsigned depth, Failure& f);
    bool part(std::string_view text, std::string_view zone, TextBuilder& out, unsigned depth,
              Failure& f, std::string_view message);
    bool repeat(const DirectiveView& d, std::string_view zone, TextBuilder& out, unsigned depth,
                Failure& f);
    bool include(const DirectiveView& d, TextBuilder& out, unsigned depth, Failure& f);
    // Whether the text has grown beyond its bound; f then says so.
    bool outputTooLarge(const TextBuilder& out, Failure& f) {
        return out.size() > s_.limits_.maxOutputBytes && tooLarge(f);
    }
    bool tooLarge(Failure& f);

    static bool fail(Failure& f, std::string_view message) {
        f.message.assign(message);
        f.limit = false;
        return false;
    }
    static bool failLimit(Failure& f, std::string message) {
        f.message = std::move(message);
        f.limit = true;
        return false;
    }

    const ActiveArea* activeArea(std::string_view area, StepMemo* memo) const;
    void setActive(std::string_view area, std::uint32_t index, StepMemo& memo);
    void removeActive(std::string_view area);

    MacroScript& s_;
    MacroLookup& macros_;
    std::uint64_t steps_ = 0;
    std::vector<std::unique_ptr<Level>> levels_;
    std::vector<SavedMacro> saved_;
    SeriesMemo memo_[16];
    std::vector<ProgramKey> transient_;
    std::uint64_t number_;  // of this expansion among the script's
};

template <class Directives>
bool MacroScript::Expansion::interpret(Directives& directives, std::string_view zone,
                                       TextBuilder& out, unsigned depth, Failure& f) {
    const ExpansionLimits& limits = s_.limits_;
    if (depth > limits.maxDepth) {
        f.start = 0;
        return failLimit(f,
                         limitMessage("inclusions, conditions and repetitions nested deeper than ",
                                      limits.maxDepth, " levels"));
    }
    std::string_view literal;
    std::size_t start = 0;
    const DirectiveView* d = nullptr;
    StepMemo* memo = nullptr;
    while (directives.next(literal, start, d, memo)) {
        out.append(literal);
        const std::size_t mark = out.size();
        if (++steps_ > limits.maxSteps) {
            f.start = start;
            return failLimit(f,
                             limitMessage("an expansion of more than ", limits.maxSteps, " steps"));
        }
        if (d == nullptr) {
            f.start = start;
            return fail(f, kMalformed);
        }
        if (!replace(*d, memo, zone, out, depth, f) || outputTooLarge(out, f)) {
            out.truncate(mark);
            f.start = start;
            return false;
        }
    }
    out.append(literal);
    return true;
}

MacroScript::Expansion::Level& MacroScript::Expansion::level(unsigned depth) {
    while (levels_.size() <= depth)
        levels_.push_back(std::make_unique<Level>());
    return *levels_[depth];
}

// The compiled form of a text, made once: kept with the script for the
// script's own text (and its library's), for this run for any other text.
// Beyond a bound on what is kept, a text is compiled for the one use.
MacroScript::Program& MacroScript::Expansion::compiled(std::string_view in,
                                                       std::unique_ptr<Program>& uncached) {
    const ProgramKey key{in.data(), in.size()};
    auto it = s_.programs_.find(key);
    if (it != s_.programs_.end())
        return *it->second;
    auto program = std::make_unique<Program>(in);
    constexpr std::size_t kMaxKeptSteps = std::size_t{1} << 20;
    if (s_.programSteps_ + program->steps.size() > kMaxKeptSteps) {
        uncached = std::move(program);
        return *uncached;
    }
    if (!s_.outlives(in))
        transient_.push_back(key);
    s_.programSteps_ += program->steps.size();
    return *s_.programs_.emplace(key, std::move(program)).first->second;
}

bool MacroScript::Expansion::tooLarge(Failure& f) {
    s_.outputLimitReached_ = true;
    failLimit(f, limitMessage("an expansion larger than ", s_.limits_.maxOutputBytes, " bytes"));
    return true;
}

const std::string* MacroScript::Expansion::repetition(std::string_view zone, std::string_view area,
                                                      std::string_view macro, std::uint32_t index,
                                                      StepMemo* memo) {
    if (memo != nullptr) {
        if (memo->seriesExpansion != number_ || memo->seriesZone != zone.data() ||
            memo->seriesZoneSize != zone.size()) {
            memo->series = s_.env_.findSeries(zone, area, macro);
            memo->seriesExpansion = number_;
            memo->seriesZone = zone.data();
            memo->seriesZoneSize = zone.size();
        }
        return memo->series != nullptr ? memo->series->find(index) : nullptr;
    }
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(area.data()) ^
                               (reinterpret_cast<std::uintptr_t>(macro.data()) >> 3);
    SeriesMemo& m = memo_[(key ^ (key >> 5)) & 15];
    if (m.zone != zone.data() || m.area != area.data() || m.macro != macro.data() ||
        m.zoneSize != zone.size() || m.areaSize != area.size() || m.macroSize != macro.size() ||
        m.zone == nullptr) {
        m.zone = zone.data();
        m.area = area.data();
        m.macro = macro.data();
        m.zoneSize = zone.size();
        m.areaSize = area.size();
        m.macroSize = macro.size();
        m.series = s_.env_.findSeries(zone, area, macro);
    }
    return m.series != nullptr ? m.series->find(index) : nullptr;
}

bool MacroScript::Expansion::part(std::string_view text, std::string_view zone, TextBuilder& out,
                                  unsigned depth, Failure& f, std::string_view message) {
    Failure inner;
    bool ok;
    if (!s_.activeAreas_.empty() && s_.outlives(text)) {
        // A part inside a repetition is most likely expanded again: it is
        // parsed once, like the repetition's body.
        std::unique_ptr<Program> uncached;
        Replay replay(compiled(text, uncached), text);
        ok = interpret(replay, zone, out, depth + 1, inner);
    } else {
        ok = run(text, zone, out, depth + 1, inner);
    }
    if (ok)
        return true;
    // Only the outermost directive's message is shown, unless a bound was
    // hit: that message says what really went wrong.
    if (inner.limit)
        return failLimit(f, std::move(inner.message));
    return fail(f, message);
}

const MacroScript::ActiveArea* MacroScript::Expansion::activeArea(std::string_view area,
                                                                  StepMemo* memo) const {
    auto& list = s_.activeAreas_;
    if (memo != nullptr && memo->areasVersion == s_.areasVersion_)
        return memo->areaSlot < list.size() ? &list[memo->areaSlot] : nullptr;
    std::size_t slot = 0;
    while (slot < list.size() && list[slot].name != area)
        ++slot;
    if (memo != nullptr) {
        memo->areaSlot = slot;
        memo->areasVersion = s_.areasVersion_;
    }
    return slot < list.size() ? &list[slot] : nullptr;
}

void MacroScript::Expansion::setActive(std::string_view area, std::uint32_t index, StepMemo& memo) {
    // The area of a repetition stays in its place from one repetition to
    // the next, unless the areas inside it took it away.
    auto& list = s_.activeAreas_;
    if (memo.areasVersion == s_.areasVersion_ && memo.areaSlot < list.size()) {
        list[memo.areaSlot].setIndex(index);
        return;
    }
    if (activeArea(area, &memo) == nullptr) {
        list.emplace_back();
        list.back().name.assign(area);
        ++s_.areasVersion_;
        memo.areaSlot = list.size() - 1;
        memo.areasVersion = s_.areasVersion_;
    }
    list[memo.areaSlot].setIndex(index);
}

void MacroScript::Expansion::removeActive(std::string_view area) {
    auto& list = s_.activeAreas_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.name == area; });
    if (it != list.end()) {
        list.erase(it);
        ++s_.areasVersion_;
    }
}

inline bool MacroScript::Expansion::replace(const DirectiveView& d, StepMemo* memo,
                                            std::string_view zone, TextBuilder& out, unsigned depth,
                                            Failure& f) {
    // The substitutions, most of what a text holds, here; the blocks and
    // inclusions in expand.
    const std::vector<std::string_view>& a = d.arguments;
    switch (d.kind) {
        case DirectiveKind::Macro: {
            if (a.size() < 2)
                return fail(f, kMacroFailed);
            const std::string* v = macros_.find(a[0], memo);
            if (v != nullptr) {
                out.append(*v);
            } else {
                out.append(a[1]);
            }
            return true;
        }
        case DirectiveKind::RepMacro: {
            if (a.size() < 3)
                return fail(f, kRepMacroFailed);
            const ActiveArea* active = activeArea(a[0], memo);
            const std::string* v =
                active != nullptr ? repetition(zone, a[0], a[1], active->index, memo) : nullptr;
            if (v != nullptr) {
                out.append(*v);
            } else {
                out.append(a[2]);
            }
            return true;
        }
        case DirectiveKind::RepIndex: {
            if (a.empty())
                return fail(f, kRepIndexFailed);
            if (const ActiveArea* active = activeArea(a[0], memo))
                out.append(active->decimal());
            return true;
        }
        case DirectiveKind::Lit:
            out.append(d.thenPart);
            return true;
        default:
            return expand(d, memo, zone, out, depth, f);
    }
}

bool MacroScript::Expansion::expand(const DirectiveView& d, StepMemo* memo, std::string_view zone,
                                    TextBuilder& out, unsigned depth, Failure& f) {
    const std::vector<std::string_view>& a = d.arguments;
    switch (d.kind) {
        case DirectiveKind::RepArea:
            return repeat(d, zone, out, depth, f);
        case DirectiveKind::If: {
            if (a[0].empty())
                return fail(f, kIfFailed);
            const std::string* v = macros_.find(a[0], memo);
            std::string_view value =
                v != nullptr ? std::string_view(*v) : (a.size() >= 2 ? a[1] : std::string_view());
            return part(IsTrueText(value) ? d.thenPart : d.elsePart, zone, out, depth, f,
                        kIfFailed);
        }
        case DirectiveKind::IfEq: {
            if (a[0].empty())
                return fail(f, kIfEqFailed);
            const std::string* v = macros_.find(a[0], memo);
            std::string_view value = v != nullptr ? std::string_view(*v) : std::string_view();
            return part(value == a[1] ? d.thenPart : d.elsePart, zone, out, depth, f, kIfEqFailed);
        }
        case DirectiveKind::IfRep: {
            if (a.size() < 3)
                return fail(f, kIfRepArguments);
            if (a[0].empty() || a[1].empty())
                return fail(f, kIfRepFailed);
            const ActiveArea* active = activeArea(a[0], memo);
            if (active == nullptr)
                return fail(f, kIfRepInactive);
            const std::string* v = repetition(zone, a[0], a[1], active->index, memo);
            bool chooseThen = v != nullptr && IsTrueText(*v);
            return part(chooseThen ? d.thenPart : d.elsePart, zone, out, depth, f, kIfRepFailed);
        }
        case DirectiveKind::IfRepEq: {
            if (a.size() < 3)
                return fail(f, kIfRepEqArguments);
            if (a[0].empty() || a[1].empty())
                return fail(f, kIfRepEqFailed);
            const ActiveArea* active = activeArea(a[0], memo);
            if (active == nullptr)
                return fail(f, kIfRepEqInactive);
            const std::string* v = repetition(zone, a[0], a[1], active->index, memo);
            std::string_view value = v != nullptr ? std::string_view(*v) : std::string_view();
            return part(value == a[2] ? d.thenPart : d.elsePart, zone, out, depth, f,
                        kIfRepEqFailed);
        }
        case DirectiveKind::Include:
            return include(d, out, depth, f);
        case DirectiveKind::Zone:
            return fail(f, kZoneInside);
        default:
            break;
    }
    return fail(f, kMalformed);
}

bool MacroScript::Expansion::repeat(const DirectiveView& d, std::string_view zone, TextBuilder& out,
                                    unsigned depth, Failure& f) {
    const ExpansionLimits& limits = s_.limits_;
    const std::string_view area = d.arguments[0];
    if (area.empty())
        return fail(f, kRepAreaFailed);
    // An index is 32 bits wide, so no area has more repetitions than 2^32.
    const std::uint64_t bound =
        std::min<std::uint64_t>(limits.maxRepetitions, std::uint64_t{1} << 32);
    double counted = d.arguments.size() >= 2 ? countOf(d.arguments[1]) : 0;
    std::uint64_t n = 0;
    if (counted > 0)
        n = counted > static_cast<double>(bound) ? bound + 1 : static_cast<std::uint64_t>(counted);
    n = std::max(n, s_.env_.repetitionCount(area));
    if (n > bound)
        return failLimit(f, limitMessage("a repetition of more than ", bound, " times"));
    // A body expanded more than once is parsed once.
    std::unique_ptr<Program> uncached;
    Program* program = n >= 2 ? &compiled(d.thenPart, uncached) : nullptr;
    StepMemo place;
    for (std::uint64_t i = 0; i < n; ++i) {
        setActive(area, static_cast<std::uint32_t>(i), place);
        if (++steps_ > limits.maxSteps) {
            removeActive(area);
            return failLimit(f,
                             limitMessage("an expansion of more than ", limits.maxSteps, " steps"));
        }
        Failure inner;
        bool ok = true;
        if (program != nullptr) {
            Replay replay(*program, d.thenPart);
            ok = interpret(replay, zone, out, depth + 1, inner);
        } else {
            ok = run(d.thenPart, zone, out, depth + 1, inner);
        }
        if (!ok) {
            removeActive(area);
            if (inner.limit)
                return failLimit(f, std::move(inner.message));
            return fail(f, kRepAreaFailed);
        }
        if (outputTooLarge(out, f)) {
            removeActive(area);
            return false;
        }
    }
    removeActive(area);
    return true;
}

bool MacroScript::Expansion::include(const DirectiveView& d, TextBuilder& out, unsigned depth,
                                     Failure& f) {
    const std::vector<std::string_view>& a = d.arguments;
    const ZoneInfo* included = s_.zone(a[0]);
    if (included == nullptr)
        return fail(f, kIncludeFailed);
    const std::size_t savedMark = saved_.size();
    bool ok = true;
    for (std::size_t k = 1; k <= included->declaredNames.size() && k < a.size(); ++k) {
        if (a[k].empty())
            continue;
        const std::string& name = included->declaredNames[k - 1];
        if (name.empty()) {
            ok = fail(f, kIncludeFailed);
            break;
        }
        SavedMacro entry;
        entry.name = name;
        if (const std::string* v = s_.env_.findMacro(name)) {
            entry.registered = true;
            entry.value = *v;
        }
        saved_.push_back(std::move(entry));
        s_.env_.registerMacro(name, a[k]);
    }
    if (ok)
        ok = part(included->body, a[0], out, depth, f, kIncludeFailed);
    // The environment is exactly what it was before, also when this failed.
    while (saved_.size() > savedMark) {
        SavedMacro& entry = saved_.back();
        if (entry.registered) {
            s_.env_.registerMacro(entry.name, entry.value);
        } else {
            s_.env_.eraseMacro(entry.name);
        }
        saved_.pop_back();
    }
    return ok;
}

MacroScript::MacroScript(std::istream& in)
    : text_(withoutCrBeforeLf(
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))) {}

MacroScript::MacroScript(std::string text) : text_(std::move(text)) {}

MacroScript::MacroScript(std::string text, std::shared_ptr<const ZoneLibrary> library)
    : text_(std::move(text)), library_(std::move(library)) {}

MacroScript::~MacroScript() = default;

MacroScript::MacroLookup& MacroScript::lookup() {
    if (lookup_ == nullptr)
        lookup_ = std::make_unique<MacroLookup>(env_);
    return *lookup_;
}

std::unique_ptr<MacroScript> MacroScript::FromFile(std::string_view path) {
    std::string text;
    if (!platform::readWholeFile(path, text, true))
        return nullptr;
    return std::make_unique<MacroScript>(std::move(text));
}

bool MacroScript::RegisterMacro(std::string_view name, std::string_view value) {
    return env_.registerMacro(name, value);
}

bool MacroScript::RegisterRepetitionMacro(std::string_view zone, std::string_view area,
                                          std::string_view macro, unsigned index,
                                          std::string_view value) {
    env_.registerRepetition(zone, area, macro, index, value);
    return true;
}

void MacroScript::CleanMacros() {
    env_.clear();
}

const MacroScript::ZoneInfo* MacroScript::zone(std::string_view name) {
    if (name.empty())
        return nullptr;
    auto it = zones_.find(name);
    if (it == zones_.end()) {
        // The texts do not change, so an answer holds for good, misses too.
        ZoneInfo info;
        ZoneLibrary::Answer answer = library_ != nullptr
                                         ? library_->find(name, info.body, info.declaredNames)
                                         : ZoneLibrary::Answer::NotHere;
        if (answer == ZoneLibrary::Answer::Found) {
            info.found = true;
        } else if (answer == ZoneLibrary::Answer::NotHere) {
            findZoneIn(text_, name, info);
        } else {
            if (joined_.empty())
                joined_ = library_->text() + text_;
            findZoneIn(joined_, name, info);
        }
        it = zones_.emplace(std::string(name), std::move(info)).first;
    }
    return it->second.found ? &it->second : nullptr;
}

bool MacroScript::findZoneIn(std::string_view text, std::string_view name, ZoneInfo& info) {
    // The first ZONE directive that names the zone counts; a malformed one
    // means there is no such zone.
    const std::size_t p = FindZoneDirective(text, name);
    Lexer lexer(text);
    DirectiveView view;
    if (p == std::string_view::npos || !lexer.parse(p, view))
        return false;
    info.found = true;
    info.body = view.thenPart;
    info.declaredNames.assign(view.arguments.begin() + 1, view.arguments.end());
    return true;
}

bool MacroScript::outlives(std::string_view text) const {
    std::less_equal<const char*> notAfter;
    auto inside = [&](std::string_view whole) {
        return notAfter(whole.data(), text.data()) &&
               notAfter(text.data() + text.size(), whole.data() + whole.size());
    };
    return inside(text_) || (library_ != nullptr && inside(library_->text())) ||
           (!joined_.empty() && inside(joined_));
}

bool MacroScript::ApplyZone(std::string_view zoneName, std::string& text, int indentCount,
                            char indentChar) {
    if (zone(zoneName) == nullptr) {
        appendErrorLine(text, kZoneNotFound);
        return false;
    }
    const bool ok = ExpandZone(zoneName, indentCount, indentChar);
    // The previous content of text goes, so its buffer is reused.
    built_.copyTo(text);
    return ok;
}

bool MacroScript::ExpandZone(std::string_view zoneName, int indentCount, char indentChar) {
    built_.clear();
    const ZoneInfo* z = zone(zoneName);
    if (z == nullptr) {
        appendErrorLine(built_, kZoneNotFound);
        return false;
    }
    clearActiveAreas();
    outputLimitReached_ = false;
    bool ok;
    {
        Expansion expansion(*this);
        Failure f;
        ok = expansion.run(z->body, zoneName, built_, 0, f);
        if (!ok) {
            built_.append(z->body.substr(f.start));
            appendErrorLine(built_, f.message);
        }
    }
    clearActiveAreas();
    if (ok && indentCount > 0) {
        std::string text = built_.str();
        const std::size_t lines =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        const std::size_t width = static_cast<std::size_t>(indentCount);
        if (text.size() > limits_.maxOutputBytes ||
            lines > (limits_.maxOutputBytes - text.size()) / width) {
            outputLimitReached_ = true;
            appendErrorLine(built_, limitMessage("an expansion larger than ",
                                                 limits_.maxOutputBytes, " bytes"));
            ok = false;
        } else {
            IndentLines(text, indentCount, indentChar);
            built_.clear();
            built_.append(text);
        }
    }
    if (!ok)
        appendErrorLine(built_, kZoneFailed);
    return ok;
}

bool MacroScript::ExpandText(std::string& text, std::string_view zoneName) {
    outputLimitReached_ = false;
    built_.clear();
    bool ok;
    {
        Expansion expansion(*this);
        Failure f;
        ok = expansion.run(text, zoneName, built_, 0, f);
        if (!ok) {
            built_.append(std::string_view(text).substr(f.start));
            appendErrorLine(built_, f.message);
        }
    }
    built_.copyTo(text);
    return ok;
}

int MacroScript::NumberOfZoneMacros(std::string_view zoneName) {
    const ZoneInfo* z = zone(zoneName);
    return z != nullptr ? static_cast<int>(z->declaredNames.size()) : -1;
}

bool MacroScript::GetZoneMacroName(std::string_view zoneName, int i, std::string& name) {
    const ZoneInfo* z = zone(zoneName);
    if (z == nullptr || i < 0 || static_cast<std::size_t>(i) >= z->declaredNames.size()) {
        return false;
    }
    name = z->declaredNames[static_cast<std::size_t>(i)];
    return true;
}

bool MacroScript::ZoneApplicability(std::string_view zoneName, std::string& letters) {
    const ZoneInfo* z = zone(zoneName);
    if (z == nullptr)
        return false;
    std::optional<std::string> s = ApplicabilityString(z->declaredNames);
    if (!s)
        return false;
    letters = std::move(*s);
    return true;
}

}  // namespace orven::macroscript
