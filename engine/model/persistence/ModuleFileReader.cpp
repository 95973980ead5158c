/*
 * Parses the text form of a module file into an OxaModule: the format line and heading, then the
 * module's name, description and link, its included groups and services, and its own lines. Those
 * are the priority, external lists, code sections, codification language, deportabilization,
 * dependencies, signals and general information. ModuleFileReader wraps a TextReader (in_), keeps
 * the last line read in line_, a failure message, and the offset where the text part ends. Each
 * step consumes input, so the steps must run in the order the lines appear. readModuleText parses
 * text held in memory. loadModuleFile also extracts the files appended after the text and matches
 * them against the module's external lists.
 */
#include "model/persistence/ModuleFileReader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <new>
#include <set>

#include "catalogues/CodificationLanguage.h"
#include "catalogues/ComponentCatalogue.h"
#include "catalogues/Deportabilization.h"
#include "model/OxaModule.h"
#include "model/persistence/CompactText.h"
#include "model/persistence/FileFormat.h"
#include "model/persistence/ModuleFileWriter.h"
#include "platform/Platform.h"

namespace orven::model::persistence {

namespace {

// Placeholders for objects created before their real name and description are read.
constexpr const char* kNoName = "<no name>";
constexpr const char* kNoDescription = "<No description>";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text between the first open and the next close after it.
bool between(std::string_view text, char open, char close, std::string_view& out) {
    // For "x [ab] [c]" the result is "ab"; "[]" gives an empty result and still returns true.
    std::size_t a = text.find(open);
    if (a == std::string_view::npos)
        return false;
    std::size_t b = text.find(close, a + 1);
    if (b == std::string_view::npos)
        return false;
    out = text.substr(a + 1, b - a - 1);
    return true;
}

int clampToInt(long long v) {
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

// Skips blanks and line breaks, takes one sign, then reads digits up to the first other character;
// "12abc" gives 12, " -7" gives -7, and an empty or non-numeric text gives 0.
long long parseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (isBlank(text[i]) || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once v reaches (LLONG_MAX - 9) / 10, later digits are passed over, so v * 10 + 9 can
        // never overflow.
        if (v < (LLONG_MAX - 9) / 10)
            v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

double parseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (isBlank(text[i]) || text[i] == '\n' || text[i] == '\r'))
        ++i;
    // std::from_chars takes neither leading blanks nor a '+' sign, so both are skipped first.
    if (i < text.size() && text[i] == '+')
        ++i;
    double v = 0.0;
    auto r =
        std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    // No number or an out-of-range number gives 0.0. from_chars also accepts "nan", so callers
    // check for NaN.
    if (r.ec != std::errc())
        return 0.0;
    return v;
}

TimeRestriction parseTimeRestriction(std::string_view text) {
    TimeRestriction restriction;
    // The shortest usable form, "[a,b]", has five characters; anything shorter, or a text without
    // the bracket, comma and bracket in that order, keeps the default restriction.
    if (text.size() < 5)
        return restriction;
    std::size_t open = text.find('[');
    if (open == std::string_view::npos)
        return restriction;
    std::size_t comma = text.find(',', open + 1);
    if (comma == std::string_view::npos)
        return restriction;
    std::size_t close = text.find(']', comma + 1);
    if (close == std::string_view::npos)
        return restriction;
    // "INF" and NaN mean not set; other values are clamped to about the float range, so the cast
    // stays defined. "[0.5,INF]" sets 0.5 and not set.
    auto value = [](std::string_view v) -> float {
        if (v == "INF")
            return TimeRestriction::kNotSet;
        double d = parseDecimal(v);
        if (std::isnan(d))
            return TimeRestriction::kNotSet;
        if (d > 3.4e38)
            d = 3.4e38;
        if (d < -3.4e38)
            d = -3.4e38;
        return static_cast<float>(d);
    };
    restriction.set(value(text.substr(open + 1, comma - open - 1)),
                    value(text.substr(comma + 1, close - comma - 1)));
    return restriction;
}

// The label's first character is looked for anywhere in the line, and the text from after it up to
// the next colon must equal the rest of the label without its trailing colon. For label "[Name:"
// and line "  [Name: x", the inner text "Name" matches and rest is " x". Only the first occurrence
// of that character is tried.
bool matchLabel(std::string_view line, std::string_view label, std::string_view* rest) {
    if (label.size() < 2)
        return false;
    std::size_t first = line.find(label[0]);
    if (first == std::string_view::npos)
        return false;
    std::size_t colon = line.find(':', first + 1);
    if (colon == std::string_view::npos)
        return false;
    std::string_view inner = label.substr(1);
    if (!inner.empty() && inner.back() == ':')
        inner.remove_suffix(1);
    if (line.substr(first + 1, colon - first - 1) != inner)
        return false;
    if (rest != nullptr)
        *rest = line.substr(colon + 1);
    return true;
}

// Without skipAhead the very next line must fit; with it, lines that do not fit are passed over.
// Reaching the end of the input returns false.
bool ModuleFileReader::expectLine(std::string_view& line, bool skipAhead,
                                  const std::function<bool(std::string_view)>& fits) {
    while (in_.getLine(line)) {
        if (fits(line))
            return true;
        if (!skipAhead)
            return false;
    }
    return false;
}

bool ModuleFileReader::expectLine(std::string& line, bool skipAhead,
                                  const std::function<bool(std::string_view)>& fits) {
    std::string_view view;
    const bool found = expectLine(view, skipAhead, fits);
    // Copies whatever line the search ended on, the last line read when it fails.
    line.assign(view);
    return found;
}

// The line after a label is either a compact header or not. If it is not, the block is empty and
// that line has already been consumed. The end of the input inside a block returns false.
bool ModuleFileReader::readCompactBlock(std::string& text) {
    text.clear();
    if (!in_.getLine(line_))
        return false;
    if (!isCompactHeaderLine(line_))
        return true;
    CompactDecoder decoder;
    decoder.begin(line_);
    for (;;) {
        // The lines of digits that the writer makes are decoded where they
        // lie in the read buffer; any other line is taken on its own.
        if (std::size_t used = decoder.addDigitLines(in_.buffered())) {
            in_.consume(used);
            continue;
        }
        if (!in_.getLine(line_))
            return false;
        if (isCompactEndLine(line_))
            break;
        decoder.addLine(line_);
    }
    text = decoder.finish();
    return true;
}

bool ModuleFileReader::readSection(std::string_view label, CodeSection& section, bool skipAhead) {
    std::string_view rest;
    if (!expectLine(line_, skipAhead,
                    [&](std::string_view l) { return matchLabel(l, label, &rest); })) {
        return false;
    }
    // The text after the label's colon carries the section's time restriction, for example
    // "[0.5,INF]".
    TimeRestriction restriction = parseTimeRestriction(rest);
    std::string text;
    if (!readCompactBlock(text))
        return false;
    section = CodeSection(std::move(text), restriction);
    return true;
}

// The link line must name expectedLink exactly, so a child whose link does not name its parent
// fails; a name that setName refuses fails as well.
bool ModuleFileReader::readCommonLines(LinkedObject& object, std::string_view expectedLink,
                                       bool skipAhead) {
    std::string_view name;
    if (!expectLine(line_, skipAhead,
                    [&](std::string_view l) { return between(l, '[', ']', name); })) {
        return false;
    }
    if (!object.setName(std::string(name)))
        return false;
    if (!expectLine(line_, skipAhead,
                    [](std::string_view l) { return matchLabel(l, format::kDescription); })) {
        return false;
    }
    std::string description;
    if (!readCompactBlock(description))
        return false;
    object.setDescription(std::move(description));
    std::string_view link;
    if (!expectLine(line_, skipAhead,
                    [&](std::string_view l) { return between(l, '[', ']', link); })) {
        return false;
    }
    return link == expectedLink;
}

bool ModuleFileReader::readIncludedObjects(ContainerObject& container, bool skipAhead) {
    std::string_view countText;
    if (!expectLine(line_, skipAhead,
                    [&](std::string_view l) { return between(l, '(', ')', countText); })) {
        return false;
    }
    // A count of zero or less, or a non-numeric count, reads no objects.
    const long long count = parseInteger(countText);
    // Which class each container holds: a tag of another class fails at
    // once, so that nothing nests deeper than the model does.
    const bool isModule = dynamic_cast<OxaModule*>(&container) != nullptr;
    const bool isGroup = dynamic_cast<GroupOfServices*>(&container) != nullptr;
    for (long long k = 0; k < count; ++k) {
        std::string_view tag;
        // Each object line holds "#k " then "(tag)", and k must equal the running index 0, 1, 2
        // and so on; with skipAhead, lines carrying another number are passed over.
        bool ok = expectLine(line_, skipAhead, [&](std::string_view l) {
            std::size_t hash = l.find('#');
            if (hash == std::string_view::npos)
                return false;
            std::size_t space = l.find(' ', hash + 1);
            if (space == std::string_view::npos)
                return false;
            std::string_view number = l.substr(hash + 1, space - hash - 1);
            if (number.empty() || parseInteger(number) != k)
                return false;
            return between(l.substr(space), '(', ')', tag);
        });
        if (!ok)
            return false;
        const std::string tagText(tag);
        std::unique_ptr<LinkedObject> object;
        if (isModule && tagText == "SGr") {
            if (!expectLine(line_, skipAhead, [](std::string_view l) {
                    return trimLeading(l).starts_with("Group of Services:");
                })) {
                return false;
            }
            auto group = std::make_unique<GroupOfServices>(kNoName, kNoDescription);
            // The container's name is passed as the expected link, so each group must link back to
            // the module that holds it.
            if (!readGroup(*group, container.name(), skipAhead))
                return false;
            object = std::move(group);
        } else if (isGroup && tagText == "Srv") {
            if (!expectLine(line_, skipAhead, [](std::string_view l) {
                    return trimLeading(l).starts_with("Service:");
                })) {
                return false;
            }
            auto service = std::make_unique<Service>(kNoName, kNoDescription);
            if (!readService(*service, container.name(), skipAhead))
                return false;
            object = std::move(service);
        } else if (!isModule && !isGroup && includedReader_) {
            bool handled = false;
            if (!includedReader_(*this, container, tagText, skipAhead, handled) || !handled) {
                return false;
            }
            continue;
        } else {
            return false;
        }
        // A refused include fails the whole read.
        if (!container.include(std::move(object)))
            return false;
    }
    return true;
}

bool ModuleFileReader::readGroup(GroupOfServices& group, std::string_view expectedLink,
                                 bool skipAhead) {
    return readCommonLines(group, expectedLink, skipAhead) && readIncludedObjects(group, skipAhead);
}

bool ModuleFileReader::readService(Service& service, std::string_view expectedLink,
                                   bool skipAhead) {
    if (!readCommonLines(service, expectedLink, skipAhead))
        return false;
    // Type: the digit at the seventh character of the line, as in "Type: 1".
    int type = -1;
    if (!expectLine(line_, skipAhead, [&](std::string_view l) {
            std::string_view t = trimLeading(l);
            if (!matchLabel(t, format::kType))
                return false;
            // Checks the trimmed line, so "Type: 1" has '1' at index 6 and gives type 1; only 0-2
            // are taken.
            if (t.size() < 7 || t[6] < '0' || t[6] > '2')
                return false;
            type = t[6] - '0';
            return true;
        })) {
        return false;
    }
    service.setType(type);
    // The handler members: the text between the parentheses; the setters
    // refuse what does not fit the type.
    auto parenthesised = [](std::string_view l, std::string_view& value) {
        std::size_t open = l.find('(');
        if (open == std::string_view::npos)
            return false;
        // The last ')' closes the value, so "(f(x))" gives "f(x)".
        std::size_t close = l.rfind(')');
        if (close == std::string_view::npos || close < open)
            return false;
        value = l.substr(open + 1, close - open - 1);
        return true;
    };
    std::string_view value;
    if (!expectLine(line_, skipAhead, [&](std::string_view l) {
            return matchLabel(l, format::kEventHandlerCode) && parenthesised(l, value);
        })) {
        return false;
    }
    service.setEventHandlerCode(std::string(value));
    if (!expectLine(line_, skipAhead, [&](std::string_view l) {
            return matchLabel(l, format::kEventGeneratorModule) && parenthesised(l, value);
        })) {
        return false;
    }
    service.setEventGeneratorModule(std::string(value));
    // Characteristics: the letters between "<" and ">".
    std::string letters;
    // Read from the stream, not line by line, so '<' may lie on a later line; the rest of the line
    // after '>' is skipped.
    if (!in_.skipPast('<') || !in_.readUntil('>', letters))
        return false;
    in_.skipLine();
    std::uint32_t flags = 0;
    // Letters missing from the table are ignored, and a repeated letter sets the same flag again.
    for (char c : letters) {
        for (const format::CharacteristicLetter& l : format::kCharacteristicLetters) {
            if (c == l.letter)
                flags |= l.flag;
        }
    }
    service.setCharacteristics(flags);
    // Relative priority: a decimal number truncated to an integer.
    if (!expectLine(line_, skipAhead,
                    [&](std::string_view l) { return between(l, '(', ')', value); })) {
        return false;
    }
    // NaN becomes 0, other values are clamped to the int range, and the cast truncates toward
    // zero, so "-2.7" gives -2.
    double priority = parseDecimal(value);
    if (std::isnan(priority))
        priority = 0;
    if (priority > INT_MAX)
        priority = INT_MAX;
    if (priority < INT_MIN)
        priority = INT_MIN;
    service.setRelativePriority(static_cast<int>(priority));
    // The sections are read in table order, each with its label line and compact block.
    for (const format::ServiceSectionLabel& s : format::kServiceSections) {
        if (!readSection(s.label, *service.section(static_cast<int>(s.which)), skipAhead))
            return false;
    }
    return true;
}

bool ModuleFileReader::readModule(OxaModule& module, std::string_view expectedLink,
                                  bool skipAhead) {
    // A failure in the common lines or the included objects reports kNoObject; readModuleLines
    // sets its own messages.
    if (!readCommonLines(module, expectedLink, skipAhead) ||
        !readIncludedObjects(module, skipAhead)) {
        message_ = messages::kNoObject;
        return false;
    }
    return readModuleLines(module, skipAhead);
}

namespace {

// One external list line: "(" count ")" and that many entries
// "[path]/[name]@date ".
bool parseExternalList(std::string_view line, ExternalList& out) {
    // Cleared first, because expectLine may try several lines, and a failed line can leave partial
    // entries behind.
    out.clear();
    std::string_view countText;
    if (!between(line, '(', ')', countText))
        return false;
    // A zero or negative count accepts any line holding parentheses as an empty list.
    const long long count = parseInteger(countText);
    std::size_t pos = line.find(')', line.find('(') + 1) + 1;
    for (long long k = 0; k < count; ++k) {
        std::size_t open = line.find('[', pos);
        if (open == std::string_view::npos)
            return false;
        std::size_t close = line.find(']', open + 1);
        if (close == std::string_view::npos)
            return false;
        std::string_view path = line.substr(open + 1, close - open - 1);
        // Skips the three characters "]/[" between the path and the name without checking them.
        std::size_t nameStart = close + 3;
        if (nameStart > line.size())
            return false;
        std::size_t nameEnd = line.find(']', nameStart);
        if (nameEnd == std::string_view::npos)
            return false;
        ExternalEntry entry;
        entry.setName(line.substr(nameStart, nameEnd - nameStart));
        // A path of "*" marks an entry whose path is unknown.
        if (path == "*") {
            entry.setPathKnown(false);
            entry.setPath("*");
        } else {
            entry.setPath(path);
        }
        pos = nameEnd + 1;
        // The date is optional. When present it must be followed by a space, and it is clamped to
        // 0..4294967295.
        if (pos < line.size() && line[pos] == '@') {
            std::size_t space = line.find(' ', pos + 1);
            if (space == std::string_view::npos)
                return false;
            long long date = parseInteger(line.substr(pos + 1, space - pos - 1));
            entry.setDate(static_cast<std::uint32_t>(
                date < 0 ? 0 : (date > 0xffffffffLL ? 0xffffffffLL : date)));
            pos = space;
        }
        out.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

bool ModuleFileReader::readDependencies(OxaModule& module) {
    DependencyList list;
    // Read character by character: the count is the text between the '(' after '{' and the next
    // ')', at most 30 characters.
    if (!in_.skipPast('{') || !in_.skipPast('('))
        return false;
    std::string countText;
    for (;;) {
        int c = in_.get();
        if (c == TextReader::kEnd)
            return false;
        if (c == ')')
            break;
        if (countText.size() >= 30)
            return false;
        countText.push_back(static_cast<char>(c));
    }
    // Each entry is "[module][service]", optionally followed by '@' and a restriction in brackets.
    const long long count = parseInteger(countText);
    std::string moduleName;
    std::string serviceName;
    std::string restriction;
    for (long long k = 0; k < count; ++k) {
        if (!in_.skipPast('[') || !in_.readUntil(']', moduleName))
            return false;
        if (!in_.skipPast('[') || !in_.readUntil(']', serviceName))
            return false;
        // Without '@' the dependency keeps the default restriction.
        TimeRestriction r;
        if (in_.peek() == '@') {
            in_.get();
            if (!in_.readThrough(']', restriction))
                return false;
            r = parseTimeRestriction(restriction);
        }
        // A dependency that the list refuses (listed twice, a name it cannot
        // hold) is dropped.
        list.add(ModuleDependency(moduleName, serviceName, r));
    }
    // Passes over the rest of the line after the last entry.
    in_.skipLine();
    module.setDependencies(std::move(list));
    return true;
}

bool ModuleFileReader::readSignals(OxaModule& module) {
    // The list is cleared first. A malformed entry or the end of the input stops reading but keeps
    // the signals already put, and still returns true.
    module.clearSignals();
    // The end of the input ends the list wherever it comes.
    if (!in_.skipPast('['))
        return true;
    std::string name;
    std::string code;
    for (;;) {
        int c;
        // Moves to the next entry's '{' or to the ']' that closes the list.
        do {
            c = in_.get();
        } while (c != TextReader::kEnd && c != '{' && c != ']');
        if (c == TextReader::kEnd)
            return true;
        if (c == ']')
            break;
        if (!in_.skipPast('(') || !in_.readUntil(')', name))
            return true;
        if (!in_.skipPast(':') || !in_.skipPast('('))
            return true;
        // The kind letter is the character right after the second '('.
        int letter = in_.get();
        if (letter == TextReader::kEnd)
            return true;
        if (!in_.skipPast(':') || !in_.skipPast('(') || !in_.readUntil(')', code))
            return true;
        if (!in_.skipPast('}'))
            return true;
        // A letter other than "E" and "N" reads as a beta event.
        auto kind = signalKindFromLetter(static_cast<char>(letter));
        module.putSignal(name, DefinedSignal(kind ? *kind : kBetaEvent, code));
    }
    in_.skipLine();
    return true;
}

namespace {

// Appends the next lines of the input to text (each after a line break)
// until it holds `open` and then `close` at least `skip` bytes after it.
// False at the end of the input or once the text outgrows a line.
bool gatherBracketed(TextReader& in, std::string& text, char open, std::size_t skip, char close) {
    // The search continues after the line break added for each new line, so earlier text is not
    // searched again.
    std::size_t at = text.find(open);
    std::string next;
    while (at == std::string::npos) {
        // Stops growing once the text exceeds kMaxLineBytes, which bounds memory for input that
        // never holds the bracket.
        if (text.size() > TextReader::kMaxLineBytes || !in.getLine(next))
            return false;
        text.push_back('\n');
        std::size_t base = text.size();
        text.append(next);
        at = text.find(open, base);
    }
    // The close is looked for from at + skip on: with open '(' and skip 2, "(x)" finds its ')' at
    // index 2, while the ')' in "()" does not count.
    std::size_t from = at + skip;
    while (text.size() < from || text.find(close, from) == std::string::npos) {
        if (text.size() > from)
            from = text.size();
        if (text.size() > TextReader::kMaxLineBytes || !in.getLine(next))
            return false;
        text.push_back('\n');
        text.append(next);
    }
    return true;
}

}  // namespace

bool ModuleFileReader::readBracketedForm(std::string_view label, char open, std::size_t skip,
                                         char close, bool skipAhead,
                                         const std::function<bool(const std::string&)>& read) {
    std::string_view rest;
    if (!expectLine(line_, skipAhead,
                    [&](std::string_view l) { return matchLabel(l, label, &rest); })) {
        return false;
    }
    // The form starts with the text after the label's colon; lines appended by gatherBracketed are
    // consumed from the input.
    std::string text(rest);
    return gatherBracketed(in_, text, open, skip, close) && read(text);
}

bool ModuleFileReader::readModuleLines(OxaModule& module, bool skipAhead) {
    auto fail = [this](const char* message) {
        message_ = message;
        return false;
    };
    std::string_view value;
    if (!expectLine(line_, skipAhead,
                    [&](std::string_view l) { return between(l, '(', ')', value); })) {
        return fail("No priority");
    }
    // Priority is clamped to int, so a longer number gives INT_MAX or INT_MIN.
    module.setPriority(clampToInt(parseInteger(value)));

    // One line per external list, in table order, each parsed whole by parseExternalList.
    for (const format::ExternalListLabel& l : format::kExternalLists) {
        ExternalList list;
        if (!expectLine(line_, skipAhead,
                        [&](std::string_view t) { return parseExternalList(t, list); })) {
            return fail(l.missing);
        }
        module.externals().assignList(l.kind, std::move(list));
    }
    for (const format::ModuleSectionLabel& s : format::kModuleSections) {
        if (!readSection(s.label, module.section(s.which), skipAhead))
            return fail(s.missing);
    }

    // The codification language: its form "(" letter ")" from the text after
    // the label on; the line where it ends is passed over with it.
    catalogues::CodificationLanguage language;
    if (!readBracketedForm(format::kCodificationLanguage, '(', 2, ')', skipAhead,
                           [&](const std::string& text) {
                               std::size_t pos = 0;
                               // Parsing starts at the beginning of the text after the label, so
                               // the form must come first there.
                               return catalogues::CodificationLanguage::read(text, pos, language);
                           })) {
        return fail("No codification language");
    }
    module.setCodificationLanguage(language);
    // The deportabilization: its form "[" ... "]", up to the end of the line
    // that closes it.
    catalogues::Deportabilization deportabilization;
    if (!readBracketedForm(format::kDeportabilization, '[', 1, ']', skipAhead,
                           [&](const std::string& text) {
                               std::size_t pos = 0;
                               return catalogues::Deportabilization::read(text, pos, catalogue_,
                                                                          deportabilization);
                           })) {
        return fail("No deportabilization information");
    }
    module.setDeportabilization(deportabilization);

    if (!expectLine(line_, skipAhead,
                    [](std::string_view l) { return matchLabel(l, format::kDependencies); }) ||
        !readDependencies(module)) {
        return fail("No dependencies list");
    }
    if (!expectLine(line_, skipAhead,
                    [](std::string_view l) { return matchLabel(l, format::kDefinedSignals); }) ||
        !readSignals(module)) {
        return fail("No list of defined signals");
    }
    if (!expectLine(line_, skipAhead, [](std::string_view l) {
            return matchLabel(l, format::kGeneralInformation);
        })) {
        return fail("No general information");
    }
    GeneralInfo info;
    // Pointers to members name the GeneralInfo texts in the order of the file, each read as one
    // compact block.
    for (std::string GeneralInfo::*text : format::kGeneralInfoTexts) {
        if (!readCompactBlock(info.*text))
            return fail("No general information");
    }
    module.setGeneralInfo(std::move(info));
    // The end of the text part.
    if (!in_.skipPast(format::kEndOfText))
        return fail("");
    // The offset just after the marker, where the extraction of appended files starts.
    endOfText_ = in_.offset();
    return true;
}

namespace {

// The header, the heading and the module (all but the appendix).
bool readModuleFileText(ModuleFileReader& reader, OxaModule& module) {
    TextReader& in = reader.input();
    std::string line;
    std::string_view format;
    for (;;) {
        if (!in.getLine(line))
            line.clear();
        // The end of the input clears the line, so it fails as an empty line would.
        std::string_view t = trimLeading(line);
        if (t.find(format::kFormatInfo) != std::string_view::npos) {
            if (!between(t, '[', ']', format)) {
                reader.setMessage("invalid format information");
                return false;
            }
            break;
        }
        if (t.empty()) {
            reader.setMessage("format information not found (maybe older, try Transformer)");
            return false;
        }
        in.getLine(line);
    }
    // The bracketed format must equal kFormatInfo exactly.
    if (format != kFormatInfo) {
        reader.setMessage("invalid format: " + std::string(format) + ", expected " +
                          std::string(kFormatInfo));
        return false;
    }
    // The heading must equal "OXA Module: " after leading blanks are trimmed, trailing space
    // included.
    if (!in.getLine(line) || trimLeading(line) != "OXA Module: ") {
        reader.setMessage("No heading");
        return false;
    }
    // The top module has an empty expected link and no skipping, so every line must come exactly
    // where it is expected.
    return reader.readModule(module, "", false);
}

}  // namespace

bool readModuleText(std::string_view text, const catalogues::ComponentCatalogue& catalogue,
                    std::unique_ptr<OxaModule>& out, std::string& message) {
    // Reset first so that a failure leaves out empty; an over-long line takes precedence over the
    // reader's message.
    out.reset();
    message.clear();
    auto module = std::make_unique<OxaModule>(kNoName, kNoDescription);
    TextReader in(text);
    ModuleFileReader reader(in, catalogue, std::string());
    if (!readModuleFileText(reader, *module)) {
        message = in.lineTooLong() ? messages::kLineTooLong : reader.message();
        return false;
    }
    out = std::move(module);
    return true;
}

namespace {

// Works in two passes. The text is read inside a block, so the reader and its file end before the
// appendix is handled. Then the temporary store is created and the appended files are extracted
// from the end-of-text offset on. Each list entry must claim exactly one record.
bool loadModuleFileOrThrow(std::string_view path, std::string_view externalsDirectory,
                           std::string_view groupName,
                           const catalogues::ComponentCatalogue& catalogue,
                           std::unique_ptr<OxaModule>& out, std::string& message) {
    auto fail = [&](std::string text) {
        message = std::move(text);
        return false;
    };
    auto module = std::make_unique<OxaModule>(
        kNoName, kNoDescription, std::string(externalsDirectory), std::string(groupName));
    std::uint64_t endOfText = 0;
    {
        platform::File file = platform::openForReading(path);
        if (!file)
            return fail("Could not open module file");
        TextReader in(std::move(file));
        ModuleFileReader reader(in, catalogue, std::string(externalsDirectory));
        if (!readModuleFileText(reader, *module))
            return fail(in.lineTooLong() ? messages::kLineTooLong : reader.message());
        endOfText = reader.endOfText();
    }
    // The appendix is read from the file opened as an existing file.
    if (!platform::openExisting(path))
        return fail("End-Of-File character not found");
    ModuleExternals& ext = module->externals();
    if (!ext.createStore(externalsDirectory, groupName)) {
        return fail("Could not create group of temporary external files");
    }
    const ExternalList& data = ext.list(kExternalData);
    const ExternalList& code = ext.list(kExternalCode);
    const ExternalList& passive = ext.list(kExternalPassive);
    // When all three lists are empty, nothing is extracted or checked.
    if (!data.empty() || !code.empty() || !passive.empty()) {
        TemporaryExternals& store = *ext.store();
        if (!store.extract(path, endOfText)) {
            return fail("Error extracting temporary external files");
        }
        // Each entry claims a copy of its own: the records of one name in
        // the order of the lists (data, code, passive), as the writer puts
        // them. A file that holds one copy for a name of two lists gives the
        // second entry a copy of it.
        static constexpr const char* kMissing[] = {"An external data file could not be found",
                                                   "An external code file could not be found",
                                                   "An external passive file could not be found"};
        // kKinds and kMissing run in parallel with lists: data, code, passive.
        static constexpr int kKinds[] = {kExternalData, kExternalCode, kExternalPassive};
        const ExternalList* lists[] = {&data, &code, &passive};
        // Collects every listed name, so that a leftover record can be told apart as a duplicate
        // copy or as a stray file.
        std::set<std::string, std::less<>> used;
        for (int i = 0; i < 3; ++i) {
            // One list names a file once (its setter refuses a second entry).
            std::set<std::string, std::less<>> listed;
            for (const ExternalEntry& e : *lists[i]) {
                if (!listed.insert(e.name()).second)
                    return fail("Duplicate external file entry");
                used.insert(e.name());
                // A record not yet owned is preferred. With name "a" in data and in code and one
                // record, data claims it and code gets a copy; with two records, code claims the
                // second.
                int free = store.indexOf(e.name(), TemporaryExternals::kNoOwner);
                if (free >= 0) {
                    store.setOwner(static_cast<std::size_t>(free), kKinds[i]);
                    continue;
                }
                int any = store.indexOf(e.name());
                if (any < 0)
                    return fail(kMissing[i]);
                if (!store.addCopyOf(static_cast<std::size_t>(any), kKinds[i]))
                    return fail("Error extracting temporary external files");
            }
        }
        // Any record still unowned fails. For example, "a" listed only in data but embedded twice
        // gives a duplicate, while an embedded "b" named by no list is incoherent.
        for (const TemporaryExternals::Record& r : store.records()) {
            if (r.owner != TemporaryExternals::kNoOwner)
                continue;
            // A copy that no entry claims: a second copy of a name for one
            // entry, or a file that no entry names.
            return fail(used.count(r.name) ? "Duplicate embedded external file"
                                           : "External information incoherent");
        }
    }
    // The path is set only when the whole load succeeds.
    module->setFilePath(path);
    out = std::move(module);
    return true;
}

}  // namespace

bool loadModuleFile(std::string_view path, std::string_view externalsDirectory,
                    std::string_view groupName, const catalogues::ComponentCatalogue& catalogue,
                    std::unique_ptr<OxaModule>& out, std::string& message) {
    out.reset();
    message.clear();
    // Only std::bad_alloc is caught; other exceptions leave this function unchanged.
    try {
        return loadModuleFileOrThrow(path, externalsDirectory, groupName, catalogue, out, message);
    } catch (const std::bad_alloc&) {
        // The half-read module has gone with its temporary files.
        out.reset();
        message = messages::kNoMemory;
        return false;
    }
}

}  // namespace orven::model::persistence
