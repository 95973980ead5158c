/*
 * Finds, classifies and parses the "#TPX-" directives of a script text. A table of keyword rows
 * gives each kind its argument limits, whether it opens a block, which argument labels its end
 * marker and whether an else marker can split its body; infoAt matches a position against that
 * table. The free functions search the text and, to parse, build a fresh Lexer and copy its
 * view-based result into owned strings. Lexer::parse reads the closing "#", the argument list and,
 * for a block, the labelled end marker, using memoised searches so repeated scans of one unchanged
 * text reuse earlier results.
 */
#include "macroscript/Lexer.h"

#include <array>
#include <cstring>
#include <limits>

namespace orven::macroscript {

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Used as an argument limit meaning the list is read to its end, however many arguments it holds.
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// One row of the directive table: required is the fewest arguments a parse accepts, maxArguments
// the most it reads (later ones are left unread), and endMarker is the text before the label for a
// labelled block or the whole marker for LIT.
struct KindInfo {
    std::string_view keyword;
    DirectiveKind kind;
    std::size_t maxArguments;  // 0 for LIT: no argument list at all
    std::size_t required;
    bool block;
    bool conditional;           // has an else marker
    std::size_t labelArgument;  // 1-based; 0 none
    std::string_view endMarker;
};

// The keyword order matters: every keyword stands before the shorter
// keywords that are its prefixes.
constexpr std::array<KindInfo, 11> kKinds = {{
    {"#TPX-MACRO", DirectiveKind::Macro, 2, 1, false, false, 0, {}},
    {"#TPX-ZONE", DirectiveKind::Zone, kAll, 1, true, false, 1, "#TPX-ENDZONE("},
    {"#TPX-REPAREA", DirectiveKind::RepArea, 2, 1, true, false, 1, "#TPX-ENDREPAREA("},
    {"#TPX-REPMACRO", DirectiveKind::RepMacro, 3, 2, false, false, 0, {}},
    {"#TPX-IFREPEQ", DirectiveKind::IfRepEq, 3, 3, true, true, 2, "#TPX-ENDIF("},
    {"#TPX-IFREP", DirectiveKind::IfRep, 3, 2, true, true, 2, "#TPX-ENDIF("},
    {"#TPX-IFEQ", DirectiveKind::IfEq, 2, 2, true, true, 1, "#TPX-ENDIF("},
    {"#TPX-IF", DirectiveKind::If, 2, 1, true, true, 1, "#TPX-ENDIF("},
    {"#TPX-INCLUDE", DirectiveKind::Include, kAll, 1, false, false, 0, {}},
    {"#TPX-REPINDEX", DirectiveKind::RepIndex, kAll, 1, false, false, 0, {}},
    {"#TPX-LIT", DirectiveKind::Lit, 0, 0, true, false, 0, "#TPX-ENDLIT#"},
}};

constexpr std::string_view kElseMarker = "#TPX-ELSE(";
constexpr std::string_view kMarkerClose = ")#";
constexpr std::string_view kZoneOpen = "#TPX-ZONE(";
constexpr std::string_view kZoneClose = "#TPX-ENDZONE(";

// Compares the character right after "#TPX-" before the whole keyword, so most rows are rejected
// with one comparison; a text too short to hold that character matches no row.
const KindInfo* infoAt(std::string_view text, std::size_t position) {
    if (position > text.size())
        return nullptr;
    std::string_view rest = text.substr(position);
    const std::size_t first = kDirectiveStart.size();  // the keyword's first letter
    if (rest.size() <= first)
        return nullptr;
    for (const KindInfo& info : kKinds) {
        if (info.keyword[first] == rest[first] && rest.starts_with(info.keyword))
            return &info;
    }
    return nullptr;
}

// "(" + name followed by "," or ")" somewhere in [from, to).
bool namedIn(std::string_view text, std::size_t from, std::size_t to, std::string_view name) {
    // Each "(" in the range is tried in turn; after must stay below to so the character after the
    // name lies in the range, e.g. in "#TPX-ZONE(Main,x)#" the name Main matches at the "("
    // because a "," follows it.
    std::size_t p = from;
    while (p < to) {
        const void* q = std::memchr(text.data() + p, '(', to - p);
        if (q == nullptr)
            return false;
        p = static_cast<const char*>(q) - text.data();
        std::size_t after = p + 1 + name.size();
        if (after < to && text.compare(p + 1, name.size(), name) == 0 &&
            (text[after] == ',' || text[after] == ')')) {
            return true;
        }
        ++p;
    }
    return false;
}

}  // namespace

std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t from) {
    // An empty pattern would match everywhere, so it is reported as absent; a start past the end
    // finds nothing.
    if (pattern.empty() || from > text.size())
        return npos;
    // A long pattern (an end marker) is searched for by the C library, which
    // skips ahead by pairs of characters; a plain search would stop at every
    // "#" of the directives in between. A short one is found where its first
    // character is.
    if (pattern.size() < 8)
        return text.find(pattern, from);
    const void* hit =
        ::memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
                          : npos;
}

DirectiveKind ClassifyDirective(std::string_view text, std::size_t position) {
    const KindInfo* info = infoAt(text, position);
    return info != nullptr ? info->kind : DirectiveKind::Unrecognised;
}

std::optional<DirectiveHit> FindNextDirective(std::string_view text, std::size_t position,
                                              std::string_view name) {
    std::size_t p = position;
    while (true) {
        p = FindText(text, kDirectiveStart, p);
        if (p == npos)
            return std::nullopt;
        if (name.empty())
            break;
        // With a name, the directive is taken to reach the next "#"; a directive with no "#" after
        // it is accepted without checking the name.
        std::size_t hash = text.find('#', p + 1);
        if (hash == npos || namedIn(text, p, hash, name))
            break;
        // Steps past this "#TPX-" so the next search finds a later one.
        ++p;
    }
    return DirectiveHit{p, ClassifyDirective(text, p)};
}

std::optional<DirectiveRecord> ParseDirective(std::string_view text, std::size_t position,
                                              bool extractBodies) {
    // A fresh Lexer per call starts with empty memos, so nothing found in an earlier call is
    // reused; its views are copied into the record's strings below.
    Lexer lexer(text);
    DirectiveView view;
    if (!lexer.parse(position, view))
        return std::nullopt;
    DirectiveRecord record;
    record.kind = view.kind;
    record.start = view.start;
    record.end = view.end;
    record.arguments.assign(view.arguments.begin(), view.arguments.end());
    // Without extractBodies, thenPart and elsePart stay empty even for a block.
    if (extractBodies) {
        record.thenPart = view.thenPart;
        record.elsePart = view.elsePart;
    }
    return record;
}

std::size_t FindZoneDirective(std::string_view script, std::string_view name) {
    if (name.empty())
        return npos;
    // Only a directive that starts with this is a ZONE; the others that
    // name the zone do not count.
    constexpr std::string_view kZoneKeyword = "#TPX-ZONE";
    std::size_t p = 0;
    while ((p = script.find(kZoneKeyword, p)) != npos) {
        const std::size_t hash = script.find('#', p + 1);
        if (hash == npos || namedIn(script, p, hash, name))
            return p;
        // The next one starts at a "#", so not before that one.
        p = hash;
    }
    return npos;
}

std::optional<DirectiveRecord> FindZone(std::string_view script, std::string_view name,
                                        bool extractBodies) {
    const std::size_t p = FindZoneDirective(script, name);
    if (p == npos)
        return std::nullopt;
    return ParseDirective(script, p, extractBodies);
}

std::optional<std::string> ApplicabilityString(const std::vector<std::string>& declaredNames) {
    if (declaredNames.empty())
        return std::nullopt;
    // Names are checked in order: an empty name met before any eight-character "_" name ends the
    // search, e.g. {"_ABCDEFG"} yields "ABCDEFG" while {"", "_ABCDEFG"} yields nullopt.
    for (const std::string& name : declaredNames) {
        if (name.empty())
            return std::nullopt;
        if (name.size() == 8 && name[0] == '_')
            return name.substr(1);
    }
    return std::string("SEORBNX");
}

std::string WrapInInterpretingZone(std::string_view text) {
    std::string wrapped;
    // Reserves the exact final length: the text, both markers, and the zone name with ")#" twice.
    wrapped.reserve(text.size() + kZoneOpen.size() + kZoneClose.size() +
                    2 * (kInterpretingZone.size() + kMarkerClose.size()));
    // The result parses as a ZONE labelled with the reserved name whose body is the whole text,
    // since its end marker is "#TPX-ENDZONE(" + name + ")#".
    wrapped.append(kZoneOpen).append(kInterpretingZone).append(kMarkerClose);
    wrapped.append(text);
    wrapped.append(kZoneClose).append(kInterpretingZone).append(kMarkerClose);
    return wrapped;
}

// A memo records that the first occurrence of its pattern at or after memo.from is memo.found. As
// the text does not change, any later from up to found has the same answer, and a recorded npos
// holds for every later from; each memo is used with one pattern only, which this relies on.
std::size_t Lexer::find(Memo& memo, std::string_view pattern, std::size_t from) {
    if (memo.from != npos && from >= memo.from && (memo.found == npos || memo.found >= from)) {
        return memo.found;
    }
    memo.from = from;
    memo.found = FindText(text_, pattern, from);
    return memo.found;
}

void Lexer::reset(std::string_view text) {
    text_ = text;
    // The memos describe the old text, so they are cleared; marker_ keeps its capacity.
    start_ = paren_ = listEnd_ = litEnd_ = Memo{};
}

std::size_t Lexer::findNext(std::size_t from) {
    return find(start_, kDirectiveStart, from);
}

bool Lexer::parseArguments(std::size_t open, std::size_t listEnd, std::size_t maxArguments,
                           DirectiveView& out) {
    // Every argument's list end is the first ")#" after the separator before
    // it; as separators never pass that point, it is one place for them all.
    const char* base = text_.data();
    // separator is the "(" or "," before the argument being read; it stays below listEnd, so p
    // never passes listEnd.
    std::size_t separator = open;
    // Stops at maxArguments, leaving the rest of the list unread; e.g. "#TPX-MACRO(a,b,c)#" yields
    // a and b.
    while (out.arguments.size() < maxArguments) {
        std::size_t p = separator + 1;
        bool malformed = false;
        bool last = false;
        // A quoted argument runs to the next same quote before listEnd and may contain commas;
        // that quote must be followed by listEnd or a ",", else the argument is malformed.
        if (p < listEnd && (text_[p] == '"' || text_[p] == '\'')) {
            const void* q = std::memchr(base + p + 1, text_[p], listEnd - (p + 1));
            if (q == nullptr) {
                malformed = true;
            } else {
                std::size_t close = static_cast<const char*>(q) - base;
                std::size_t after = close + 1;
                if (after == listEnd) {
                    last = true;
                } else if (text_[after] == ',') {
                    separator = after;
                } else {
                    malformed = true;
                }
                if (!malformed)
                    out.arguments.push_back(text_.substr(p + 1, close - (p + 1)));
            }
        } else {
            // An unquoted argument ends at the next comma or at listEnd; an empty list "()" gives
            // one empty argument, as the search range then has length zero.
            const void* c = std::memchr(base + p, ',', listEnd - p);
            if (c == nullptr) {
                out.arguments.push_back(text_.substr(p, listEnd - p));
                last = true;
            } else {
                std::size_t comma = static_cast<const char*>(c) - base;
                out.arguments.push_back(text_.substr(p, comma - p));
                separator = comma;
            }
        }
        // A malformed argument ends the list: the parse fails only when it is the first, else the
        // arguments before it are kept.
        if (malformed)
            return !out.arguments.empty();
        if (last)
            break;
    }
    return true;
}

bool Lexer::parse(std::size_t position, DirectiveView& out) {
    // Cleared first so a failed parse leaves no parts of an earlier directive in out.
    out.arguments.clear();
    out.thenPart = {};
    out.elsePart = {};
    const KindInfo* info = infoAt(text_, position);
    if (info == nullptr)
        return false;
    out.kind = info->kind;
    out.start = position;
    // One pass over a directive as the writers of scripts make it: its
    // closing "#" is the first after its start, its argument list opens
    // before that and ends with the ")" just before it. Other shapes are
    // searched for as they come.
    const char* base = text_.data();
    // closing is the first "#" after the start; for a simple directive it is the end.
    const void* hash = std::memchr(base + position + 1, '#', text_.size() - position - 1);
    if (hash == nullptr)
        return false;
    const std::size_t closing = static_cast<const char*>(hash) - base;
    out.end = closing;
    if (info->maxArguments > 0) {
        // The "(" is looked for before closing first; only when there is none is the memoised
        // search used, which may find a "(" past closing.
        const void* paren = std::memchr(base + position, '(', closing - position);
        const std::size_t open =
            paren != nullptr ? static_cast<const char*>(paren) - base : find(paren_, "(", position);
        if (open == npos)
            return false;
        // E.g. in "#TPX-IF(A,B)#" the "#" at 12 follows a ")" at 11, so listEnd is 11 and the
        // arguments are A and B; otherwise the first ")#" after the "(" ends the list.
        const std::size_t listEnd = open + 1 < closing && text_[closing - 1] == ')'
                                        ? closing - 1
                                        : find(listEnd_, kMarkerClose, open + 1);
        if (listEnd == npos)
            return false;
        if (!parseArguments(open, listEnd, info->maxArguments, out))
            return false;
        // Checked after parsing, so a list cut short by a malformed argument can still fail here.
        if (out.arguments.size() < info->required)
            return false;
    }
    if (!info->block)
        return true;

    const std::size_t bodyStart = closing + 1;
    std::size_t endMarker;
    std::size_t markerLength;
    std::string_view label;
    // Only LIT has no label; its fixed end marker can use a memo, while a labelled marker differs
    // per directive and is searched directly.
    if (info->labelArgument == 0) {
        endMarker = find(litEnd_, info->endMarker, bodyStart);
        markerLength = info->endMarker.size();
    } else {
        label = out.arguments[info->labelArgument - 1];
        // E.g. a ZONE labelled Main ends at "#TPX-ENDZONE(Main)#"; label views the text, so
        // rebuilding marker_ later leaves it intact.
        marker_.assign(info->endMarker).append(label).append(kMarkerClose);
        endMarker = FindText(text_, marker_, bodyStart);
        markerLength = marker_.size();
    }
    if (endMarker == npos)
        return false;
    // end becomes the position of the end marker's final "#".
    out.end = endMarker + markerLength - 1;
    std::string_view body = text_.substr(bodyStart, endMarker - bodyStart);
    out.thenPart = body;
    if (info->conditional) {
        // Only an else marker wholly inside the body splits it.
        marker_.assign(kElseMarker).append(label).append(kMarkerClose);
        std::size_t elseAt = FindText(body, marker_, 0);
        if (elseAt != npos) {
            out.thenPart = body.substr(0, elseAt);
            out.elsePart = body.substr(elseAt + marker_.size());
        }
    }
    return true;
}

}  // namespace orven::macroscript
