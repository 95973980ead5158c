/*
 * Runs the automatic code checks over a module's sections and builds their report. Two helpers
 * keep the scans linear. ScanText holds a text being edited as a finished prefix plus the
 * untouched rest, so edits only ever happen ahead of the scan. EarliestOf remembers each needle's
 * next position, so several needles are searched with one pass per needle. Verifier runs the four
 * checks on each section in turn: each later check sees the repairs made by the earlier ones.
 * Verifier also accumulates one overall result through combineResults.
 */
#include "codegen/Verification.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "model/OxaModule.h"

namespace orven::codegen {

const std::string_view kWarningMarker = " /*- *** WHAT FOLLOWS IS INCORRECT IN QUENOR *** -*/ ";

namespace {

constexpr std::size_t npos = std::string::npos;

// Used to recognise a term that already carries the warning marker: the five bytes just before the
// term must match this tail.
constexpr std::string_view kMarkedTail = " -*/ ";
constexpr std::string_view kFixed = "(fixed).";
constexpr std::string_view kNotFixed = "(NOT FIXED).";
constexpr std::string_view kIndicated = "(INDICATED).";
// The name of the coding rules that the term check enforces; the two pieces
// form one word of the report text.
constexpr std::string_view kRulesName =
    "Quenor spe"
    "cification";

// A text under edit that is scanned once from its start. Everything up to
// the end of the last change lives in `done_`; the rest is still the
// original text from `rest_` on. Changes are made only at or after the end
// of `done_`, so each one costs only the bytes it moves and a whole scan
// with any number of changes stays linear in the text.
class ScanText {
  public:
    explicit ScanText(std::string& text) : text_(text) {}

    // The current length: the edited prefix plus whatever of the original text has not yet been
    // consumed.
    std::size_t size() const { return done_.size() + text_.size() - rest_; }

    char at(std::size_t pos) const {
        // Positions below done_.size() fall in the edited prefix. Positions past it map back into
        // the original text, shifted by rest_.
        return pos < done_.size() ? done_[pos] : text_[rest_ + pos - done_.size()];
    }

    // The first occurrence of needle at or after from, in the current text.
    std::size_t find(std::string_view needle, std::size_t from) const {
        if (needle.empty() || from >= size())
            return npos;
        if (from < done_.size()) {
            // Occurrences that begin in the edited part may run on into the rest.
            std::string window = done_.substr(from);
            // Up to needle.size()-1 bytes of the rest are added, so a match that straddles the
            // boundary is found. With a 7-byte needle, 6 bytes are added.
            window.append(text_, rest_, needle.size() - 1);
            std::size_t i = window.find(needle);
            // Only matches that start inside the edited prefix are taken from the window; later
            // ones are found by the plain search below.
            if (i != npos && from + i < done_.size())
                return from + i;
            from = done_.size();
        }
        std::size_t i = std::string_view(text_).find(needle, rest_ + from - done_.size());
        // Converts the position in the original text back into a position in the current text.
        return i == npos ? npos : i - rest_ + done_.size();
    }

    // Replaces count bytes at pos (at or after the end of the last change).
    void replace(std::size_t pos, std::size_t count, std::string_view with) {
        // Requires pos >= done_.size(). The bytes between the previous change and pos are copied
        // unchanged, then the replacement is added and count bytes of the original are skipped.
        std::size_t at = rest_ + (pos - done_.size());
        done_.append(text_, rest_, at - rest_);
        done_.append(with);
        rest_ = at + count;
        changed_ = true;
    }

    // Writes the edited text back; true when anything was changed.
    bool finish() {
        if (!changed_)
            return false;
        // The untouched tail is appended before done_ is moved into text_, so the caller's string
        // receives the whole edited text.
        done_.append(text_, rest_, npos);
        text_ = std::move(done_);
        done_.clear();
        rest_ = 0;
        changed_ = false;
        return true;
    }

  private:
    std::string& text_;
    std::string done_;
    std::size_t rest_ = 0;
    bool changed_ = false;
};

// The earliest occurrence of any of a few needles at or after a moving start
// position. Each needle's next occurrence is remembered until the start
// passes it, so a scan searches every byte of the text once per needle.
template <std::size_t N>
class EarliestOf {
  public:
    EarliestOf(const ScanText& text, std::array<std::string_view, N> needles)
        : text_(text), needles_(needles) {
        next_.fill(kUnknown);
    }

    // Position of the earliest occurrence at or after from; npos when none.
    std::size_t find(std::size_t from) {
        std::size_t best = npos;
        for (std::size_t i = 0; i < N; ++i) {
            // An empty needle is skipped; this is how checkUndesirableTerms switches off terms
            // that do not apply to a section.
            if (needles_[i].empty())
                continue;
            // A needle is searched again only when it has never been searched or its remembered
            // position lies before from. An npos result is kept, because no later occurrence
            // exists.
            if (next_[i] == kUnknown || (next_[i] != npos && next_[i] < from)) {
                next_[i] = text_.find(needles_[i], from);
            }
            best = std::min(best, next_[i]);
        }
        return best;
    }

    // The text grew by `added` bytes at pos: remembered positions after it move.
    void inserted(std::size_t pos, std::size_t added) {
        for (std::size_t& p : next_) {
            // The sentinels npos and kUnknown are excluded so they are never shifted into real
            // positions.
            if (p != npos && p != kUnknown && p >= pos)
                p += added;
        }
    }

  private:
    // npos-1 marks a needle that has not been searched yet, which is different from npos, meaning
    // no occurrence.
    static constexpr std::size_t kUnknown = npos - 1;
    const ScanText& text_;
    std::array<std::string_view, N> needles_;
    std::array<std::size_t, N> next_;
};

}  // namespace

int combineResults(int accumulated, int next) {
    // A NotFixed result sticks once reached. Any accumulated value other than 0, 1 or 2 becomes an
    // error. For example, Clean then Fixed gives Fixed, and Fixed then NotFixed gives NotFixed.
    switch (accumulated) {
        case kVerifyNotFixed:
            return kVerifyNotFixed;
        case kVerifyClean:
            return next;
        case kVerifyFixed:
            return next == kVerifyClean ? kVerifyFixed : next;
        default:
            return kVerifyError;
    }
}

int checkPublicDefinitions(std::string_view publicDefinitions, std::string& report) {
    if (publicDefinitions.find("union") == npos)
        return kVerifyClean;
    report = "-Found the use of 'union' ODL type in the public definitions, which is deprecated.";
    return kVerifyNotFixed;
}

int checkCorbaConstruction(std::string& text, bool fix, std::string& findings) {
    static constexpr std::string_view kConstruction = "CORBA::";
    static constexpr std::string_view kReplacement = "ORVEN::";
    ScanText scan(text);
    int result = kVerifyClean;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = scan.find(kConstruction, start);
        if (p == npos)
            break;
        findings += "\t-Found the construction 'CORBA::' inside codification (at position ";
        findings += std::to_string(p);
        findings += "), which is non-portable ";
        if (fix) {
            // The replacement is as long as "CORBA::" (7 bytes), so the positions reported for
            // later findings match the text before and after the fix.
            scan.replace(p, kConstruction.size(), kReplacement);
            findings += kFixed;
            result = combineResults(result, kVerifyFixed);
        } else {
            findings += kNotFixed;
            result = combineResults(result, kVerifyNotFixed);
        }
        findings += '\n';
        start = p + 1;
    }
    scan.finish();
    return result;
}

int checkStringFunctions(std::string& text, bool fix, std::string& findings) {
    static constexpr std::string_view kQualifier = "ORVEN::";
    ScanText scan(text);
    EarliestOf<3> calls(scan, {"string_dup(", "string_alloc(", "string_free("});
    int result = kVerifyClean;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = calls.find(start);
        if (p == npos)
            break;
        // A call preceded by "::", found at position 7 or later, counts as already qualified and
        // is not reported.
        if (p >= 7 && scan.at(p - 2) == ':' && scan.at(p - 1) == ':') {
            start = p + 1;  // already qualified
            continue;
        }
        std::size_t position = p;
        if (fix) {
            scan.replace(p, 0, kQualifier);
            // The remembered position of the call just found moves by the 7 inserted bytes. start
            // = position + 1 then steps past it, so the call is not found again.
            calls.inserted(p, kQualifier.size());
            position = p + kQualifier.size();
        }
        findings +=
            "\t-Found a ODL string manipulation function without the qualifier (at position ";
        findings += std::to_string(position);
        findings += "), which is non-portable ";
        findings += fix ? kFixed : kNotFixed;
        findings += '\n';
        result = combineResults(result, fix ? kVerifyFixed : kVerifyNotFixed);
        start = position + 1;
    }
    scan.finish();
    return result;
}

int checkUndesirableTerms(std::string& text, int sectionKind, bool fix, std::string& findings) {
    struct Term {
        std::string_view text;
        int mask;
    };
    static constexpr std::array<Term, 3> kTerms = {{
        {"#include", 30},
        {"return(", 30},
        {"return ", 30},
    }};
    std::array<std::string_view, 3> applying{};
    for (std::size_t i = 0; i < kTerms.size(); ++i) {
        // Each mask is 30 (2+4+8+16), so every kind except global code (1) gets all three terms.
        // For kind 1 every needle stays empty and nothing is found.
        if ((kTerms[i].mask & sectionKind) != 0)
            applying[i] = kTerms[i].text;
    }
    ScanText scan(text);
    EarliestOf<3> terms(scan, applying);
    int result = kVerifyClean;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = terms.find(start);
        if (p == npos)
            break;
        bool marked = p >= 6;
        for (std::size_t i = 0; marked && i < kMarkedTail.size(); ++i) {
            // The five bytes before the term are compared with the marker's tail; a match means
            // the term was marked on an earlier run and gets no second marker.
            marked = scan.at(p - kMarkedTail.size() + i) == kMarkedTail[i];
        }
        std::size_t position = p;
        std::string_view status = kNotFixed;
        if (!marked && fix) {
            scan.replace(p, 0, kWarningMarker);
            terms.inserted(p, kWarningMarker.size());
            position = p + kWarningMarker.size();
            status = kIndicated;
        }
        findings += "\t-Found an incorrect or undesirable term (at position ";
        findings += std::to_string(position);
        findings += ") which compromises ";
        findings += kRulesName;
        findings += ' ';
        findings += status;
        findings += '\n';
        // Any undesirable term leaves the result NotFixed, even after it has been marked, because
        // a marker only flags the term.
        result = combineResults(result, kVerifyNotFixed);
        // After an insertion, position is the term's new offset, so the scan restarts just past
        // the term and not inside the inserted marker.
        start = position + 1;
    }
    scan.finish();
    return result;
}

namespace {

bool isWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Words that may stand before another word inside an expression.
bool isPrefixWord(std::string_view word) {
    static constexpr std::array<std::string_view, 21> kWords = {
        "sizeof", "new",    "delete", "const", "unsigned", "signed", "long",
        "short",  "struct", "class",  "enum",  "typename", "not",    "and",
        "or",     "xor",    "bitand", "bitor", "alignof",  "throw",  "volatile"};
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// Where the argument list opened at `open` (just after its '(') ends: the
// position of its closing ')', or npos when a ';', another closing bracket
// or the end of the text comes first. `stop` is where the scan stopped, so
// that the next search goes on from there and the check stays linear.
// Quoted texts and nested brackets are stepped over.
std::size_t argumentEnd(std::string_view text, std::size_t open, std::size_t& stop) {
    int depth = 0;
    std::size_t i = open;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            // The scan stops at the matching quote or at a line end; a backslash skips the byte
            // after it.
            for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) {
                stop = i;
                // A ']' or '}' closing the call's own level ends the scan as well, but means the
                // argument list was not closed by ')'.
                return c == ')' ? i : npos;
            }
            --depth;
        } else if (c == ';') {
            stop = i;
            return npos;
        }
    }
    // The backslash skip can move i past the end, so stop is clamped to the text size.
    stop = std::min(i, text.size());
    return npos;
}

// True when the argument is plain words, not an expression.
bool isPlainWords(std::string_view argument) {
    bool question = false;
    bool loneColon = false;
    std::string_view previousWord;
    bool blankSincePreviousWord = false;
    for (std::size_t i = 0; i < argument.size();) {
        const char c = argument[i];
        if (c == '"' || c == '\'') {
            return false;  // a literal of its own: an expression
        }
        if (isWordByte(c)) {
            std::size_t end = i;
            while (end < argument.size() && isWordByte(argument[end]))
                ++end;
            // Two words separated only by blanks, where the first is not a prefix word, make plain
            // words. For "watch: checking grip force", the pair "checking grip" returns true here.
            if (!previousWord.empty() && blankSincePreviousWord && !isPrefixWord(previousWord))
                return true;
            previousWord = argument.substr(i, end - i);
            blankSincePreviousWord = false;
            i = end;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            blankSincePreviousWord = true;
        } else {
            if (c == '?')
                question = true;
            if (c == ':') {
                const bool doubled = (i + 1 < argument.size() && argument[i + 1] == ':') ||
                                     (i > 0 && argument[i - 1] == ':');
                loneColon = loneColon || !doubled;
            }
            // Any other punctuation breaks the word pairing, so "a + b" is not taken as two words.
            previousWord = {};
        }
        ++i;
    }
    // When no word pair was found, a single ':' that is not part of "::" counts as plain text,
    // unless a '?' shows it is a conditional expression.
    return loneColon && !question;
}

}  // namespace

int checkUserLogTexts(std::string& text, bool fix, std::string& findings) {
    static constexpr std::string_view kCall = "userLog(";
    int result = kVerifyClean;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = text.find(kCall, start);
        if (p == npos)
            break;
        start = p + kCall.size();
        // A word byte before the match means the name is longer, such as "myuserLog(", so the
        // match is skipped.
        if (p > 0 && isWordByte(text[p - 1]))
            continue;  // another function whose name ends in userLog
        const std::size_t open = p + kCall.size();
        std::size_t stop = open;
        const std::size_t close = argumentEnd(text, open, stop);
        if (close == npos) {
            // With no closing ')', the next search resumes where argumentEnd stopped.
            start = stop;
            continue;
        }
        std::size_t first = open;
        while (first < close && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        std::size_t last = close;
        while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
            --last;
        const std::string_view argument(text.data() + first, last - first);
        if (!isPlainWords(argument)) {
            start = close;
            continue;
        }
        // A quote, a backslash or a line end inside the argument would break the quotes that the
        // fix adds, so such an argument is only reported.
        const bool repairable = argument.find_first_of("\"\\\n") == npos;
        findings += "\t-Found a text that is not a string literal in a user log call (at position ";
        findings += std::to_string(first);
        findings += "), which does not compile ";
        if (fix && repairable) {
            // The closing quote goes in first, so the offset first is still valid for the opening
            // quote.
            text.insert(last, 1, '"');
            text.insert(first, 1, '"');
            findings += kFixed;
            result = combineResults(result, kVerifyFixed);
            // The two inserted quotes move the ')' from close to close + 2.
            start = close + 2;
        } else {
            findings += kNotFixed;
            result = combineResults(result, kVerifyNotFixed);
            start = close;
        }
        findings += '\n';
    }
    return result;
}

bool Verifier::checkSection(std::string_view heading, int sectionKind, std::string& text) {
    // After fail(), every further section is skipped and reports no change.
    if (failed_)
        return false;
    // A copy of the text is kept so the return value can tell whether any check actually changed
    // the text.
    std::string original = text;
    std::string findings;
    int r1 = checkCorbaConstruction(text, fix_, findings);
    int r2 = checkStringFunctions(text, fix_, findings);
    int r3 = checkUndesirableTerms(text, sectionKind, fix_, findings);
    int r4 = checkUserLogTexts(text, fix_, findings);
    // The heading and the findings go into the report only when some check found something.
    if (r1 != kVerifyClean || r2 != kVerifyClean || r3 != kVerifyClean || r4 != kVerifyClean) {
        report_ += heading;
        report_ += findings;
    }
    result_ =
        combineResults(combineResults(combineResults(combineResults(result_, r1), r2), r3), r4);
    return text != original;
}

void Verifier::fail() {
    report_ += "-ERROR in checking!";
    failed_ = true;
    // The result becomes -1 and, with failed_ set, no later section can change it.
    result_ = kVerifyError;
}

std::string Verifier::moduleSectionHeading(std::string_view word, bool first) {
    std::string heading = first ? "" : "\n\n";
    heading += "-Results of checking ";
    heading += word;
    heading += ":\n\n";
    return heading;
}

std::string Verifier::serviceHeading(std::string_view service, std::string_view group) {
    std::string heading = "\n\n-Results of checking Service '";
    heading += service;
    heading += "' of group '";
    heading += group;
    heading += "':\n\n";
    return heading;
}

int checkModuleDefinitions(const model::OxaModule* module, std::string& report) {
    if (module == nullptr) {
        report = "Error retrieving public definitions!";
        return kVerifyError;
    }
    return checkPublicDefinitions(module->preDefinitions().text(), report);
}

int validateModule(model::OxaModule& module, bool fix, std::string& report) {
    report.clear();
    Verifier verifier(fix);
    auto check = [&](model::CodeSection& section, const std::string& heading, int kind) {
        std::string text = section.text();
        // A section is written back only when the checks changed its text.
        if (verifier.checkSection(heading, kind, text))
            section.setText(std::move(text));
    };
    struct ModuleSectionCheck {
        model::ModuleSection section;
        const char* word;
        int kind;
    };
    static constexpr ModuleSectionCheck kSections[] = {
        {model::ModuleSection::GlobalCode, "Auxiliary Logic", kKindGlobalCode},
        {model::ModuleSection::GlobalData, "Internal Status", kKindGlobalData},
        {model::ModuleSection::StartupCode, "Startup Logic", kKindStartup},
        {model::ModuleSection::PreEndingCode, "Pre-ending Logic", kKindEnding},
        {model::ModuleSection::PostEndingCode, "Post-ending Logic", kKindEnding},
    };
    bool first = true;
    for (const ModuleSectionCheck& s : kSections) {
        check(module.section(s.section), Verifier::moduleSectionHeading(s.word, first), s.kind);
        first = false;
    }
    module.forEachService([&](const model::ServiceVisit& v) {
        // The service's server code is copied, edited and stored back with setServerCode, and only
        // when its text changed.
        model::CodeSection code = v.service.serverCode();
        std::string text = code.text();
        if (verifier.checkSection(Verifier::serviceHeading(v.service.name(), v.group.name()),
                                  kKindServerCode, text)) {
            code.setText(std::move(text));
            v.service.setServerCode(code);
        }
        return true;
    });
    int result = verifier.result();
    // The report is moved out of the verifier, so it must be taken after result() is read.
    report = verifier.takeReport();
    return result;
}

}  // namespace orven::codegen
