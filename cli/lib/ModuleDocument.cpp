/*
 * Reads the current module through the engine's exports into a ModuleDoc and writes that one
 * ModuleDoc either as line-based text or as JSON. readCurrentModule walks the module part by part
 * (general information, code sections, signals, dependencies, external files, components, then
 * groups with their services), using readEngineText and readEngineTexts to fetch each string.
 * moduleText and moduleJson then render the parts in the same order. Both writers share the tables
 * kSections, kCharacteristics and the kExternal arrays, so an index means the same part when
 * reading and when writing. Size and checksum of external files are filled in only when a scratch
 * directory is given, and both writers leave them out when unset.
 */
#include "ModuleDocument.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "EngineText.h"
#include "orven.h"

namespace orven::frontend {

namespace {

// Links the engine selector, which is used both for the section's length and its time restriction,
// to the function that retrieves its text. It also holds the section's text label and JSON key.
// The position in kSections fixes the index in ModuleDoc::sections, and both writers pair
// kSections[i] with sections[i], so reordering this table reorders reading and writing together.
struct SectionName {
    int selector;
    const char* text;
    const char* json;
    int (*retrieve)(char*, int);
};
// Module code sections, in the order they are shown.
const std::array<SectionName, 6> kSections = {{
    {0, "public definitions", "publicDefinitions", RetrieveOXAModulePreDefinitions},
    {2, "internal status", "internalStatus", RetrieveOXAModuleGlobalData},
    {6, "auxiliary logic", "auxiliaryLogic", RetrieveOXAModuleGlobalCode},
    {3, "startup logic", "startupLogic", RetrieveOXAModuleStartupCode},
    {4, "pre-ending logic", "preEndingLogic", RetrieveOXAModulePreEndingCode},
    {5, "post-ending logic", "postEndingLogic", RetrieveOXAModulePostEndingCode},
}};

// Position i names flag i of the six-character characteristics string; a '*' at that position
// means the flag is set.
const std::array<const char*, 6> kCharacteristics = {"REENTRANT", "MONITOR",       "MODIFIER",
                                                     "PERMANENT", "UNPRIORITIZED", "PRIORITIZED"};
// The three kExternal arrays are parallel, indexed by k, the position in ModuleDoc::externals:
// label for text, key for JSON, and the engine's kind number.
const std::array<const char*, 3> kExternalKinds = {
    "external including", "external compiling/linking", "external passive"};
const std::array<const char*, 3> kExternalJson = {"including", "compilingLinking", "passive"};
// The engine kind number is also the name of the scratch subdirectory that receives that kind's
// copies.
const std::array<int, 3> kExternalEngineKinds = {0, 1, 3};

// A negative value means unset, and the maximum is only taken when a minimum is. For example,
// {2.5, -1} gives minimum 2.5 and no maximum (text "2.5 to INF"), and {-1, 3} gives an empty
// range.
TimeRange timeOf(const float pair[2]) {
    TimeRange t;
    if (pair[0] >= 0) {
        t.minimum = pair[0];
        if (pair[1] >= 0) {
            t.maximum = pair[1];
        }
    }
    return t;
}

std::uint64_t fnv1a(const std::string& bytes) {
    // 64-bit FNV-1a: each byte is XORed in and then multiplied by the FNV prime. Unsigned
    // arithmetic wraps modulo 2^64, so the overflow is well defined.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

std::string serviceText(const std::string& group, const std::string& service, int selector,
                        int (*retrieve)(const char*, const char*, char*, int)) {
    // The length is asked for first and passed to readEngineText along with the retrieval call; a
    // negative length is passed as 0.
    const int length = LengthOXAServiceData(selector, group.c_str(), service.c_str());
    return readEngineText(
        [&](char* b, int n) { return retrieve(group.c_str(), service.c_str(), b, n); }, nullptr,
        static_cast<std::size_t>(length > 0 ? length : 0));
}

SectionDoc serviceSection(const std::string& group, const std::string& service, int selector,
                          int (*retrieve)(const char*, const char*, char*, int)) {
    SectionDoc section;
    section.text = serviceText(group, service, selector, retrieve);
    // Both ends start at -1, so a range the engine leaves untouched comes out empty from timeOf.
    float pair[2] = {-1, -1};
    RetrieveTimeRestrictionService(selector, group.c_str(), service.c_str(), pair);
    section.time = timeOf(pair);
    return section;
}

ServiceDoc readService(const std::string& group, const std::string& name) {
    ServiceDoc s;
    s.name = name;
    s.description = readEngineText(
        [&](char* b, int n) { return DescriptionOXAService(group.c_str(), name.c_str(), b, n); });
    s.type = OXAServiceType(group.c_str(), name.c_str());
    // Prefilled with spaces so that any position the engine does not write reads as an unset flag.
    // Exactly six characters are kept, and no terminator is needed.
    char flags[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    OXAServiceCharacteristics(group.c_str(), name.c_str(), flags);
    s.characteristics.assign(flags, 6);
    s.priorityType = OXAServicePriorityType(group.c_str(), name.c_str());
    s.relativePriority = OXAServiceRelPriority(group.c_str(), name.c_str());
    // The handled signal is read only for handler types 1 and 2, and the event producer only for
    // type 1. The writers print these fields under the same conditions.
    if (s.type == 1 || s.type == 2) {
        s.handledSignal = readEngineText([&](char* b, int n) {
            return OXAServiceEventHandlerCode(group.c_str(), name.c_str(), b, n);
        });
    }
    if (s.type == 1) {
        s.eventProducer = readEngineText([&](char* b, int n) {
            return OXAServiceEventGeneratorModule(group.c_str(), name.c_str(), b, n);
        });
    }
    // Input, output and server code use service selectors 1, 2 and 0; the same selector drives the
    // length and the time restriction.
    s.input = serviceSection(group, name, 1, RetrieveOXAServiceInputData);
    s.output = serviceSection(group, name, 2, RetrieveOXAServiceOutputData);
    s.server = serviceSection(group, name, 0, RetrieveOXAServiceServerCode);
    return s;
}

// For each of the three kinds, the engine may first copy the stored files into scratch/<kind>. For
// example, scratch "/tmp/s" at k = 2 uses "/tmp/s/3". Entries that readExternalEntry rejects are
// skipped, so a list can be shorter than the engine's count.
void readExternals(ModuleDoc& doc, const std::string& scratch) {
    namespace fs = std::filesystem;
    for (std::size_t k = 0; k < 3; ++k) {
        const int kind = kExternalEngineKinds[k];
        std::string copies;
        if (!scratch.empty()) {
            copies = scratch + "/" + std::to_string(kind);
            std::error_code ec;
            fs::create_directories(copies, ec);
            // If the directory cannot be made or the copy reports 0, copies is cleared, and no
            // entry of this kind gets a size or checksum.
            if (ec || CopyExternalsIntoFiles(kind, copies.c_str()) == 0) {
                copies.clear();
            }
        }
        const int n = NumberOfExternalDataEntries(kind);
        for (int i = 0; i < n; ++i) {
            ExternalDoc e;
            ExternalEntry entry;
            if (!readExternalEntry(kind, i, entry)) {
                continue;
            }
            // Shown with the native separator, as the designer shows it.
            e.path = entry.path;
            // Every backslash becomes a forward slash, for example "lib\\x.h" becomes "lib/x.h".
            std::replace(e.path.begin(), e.path.end(), '\\', '/');
            e.name = entry.name;
            e.date = entry.date;
            // The copy is found by the entry's name inside this kind's directory. An empty name
            // would point at the directory itself, so it is not tried. A missing file leaves size
            // and checksum unset, and the two are always set together.
            if (!copies.empty() && !e.name.empty()) {
                std::ifstream in(fs::path(copies) / e.name, std::ios::binary);
                if (in) {
                    std::string bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
                    e.size = bytes.size();
                    e.checksum = fnv1a(bytes);
                }
            }
            doc.externals[k].push_back(e);
        }
    }
}

// ---- Text ------------------------------------------------------------------

bool needsBlock(const std::string& value) {
    // Multi-line values, and values starting or ending with a space or tab, go out as a block so
    // their whitespace survives a round trip. For example, " x" becomes a block, while "x y" stays
    // on the key's line.
    return value.find('\n') != std::string::npos ||
           (!value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                               value.back() == ' ' || value.back() == '\t'));
}

// Each line of text is written as indent plus "|", followed by a space and the line when the line
// is nonempty. Empty text writes nothing. A trailing newline produces a final bare "|" line: "a\n"
// gives "| a" and then "|".
void block(std::string& out, const std::string& indent, const std::string& text) {
    if (text.empty()) {
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        out += indent + "|" + (line.empty() ? "" : " " + line) + "\n";
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
}

// A short value goes on the key's line, and an empty one leaves just "key:". A block value goes
// under the key, indented two more spaces.
void value(std::string& out, const std::string& indent, const std::string& key,
           const std::string& text) {
    if (needsBlock(text)) {
        out += indent + key + ":\n";
        block(out, indent + "  ", text);
    } else {
        out += indent + key + ":" + (text.empty() ? "" : " " + text) + "\n";
    }
}

// A missing bound prints as INF.
std::string timeText(const TimeRange& t) {
    return (t.minimum ? floatText(*t.minimum) : "INF") + " to " +
           (t.maximum ? floatText(*t.maximum) : "INF");
}

void section(std::string& out, const std::string& indent, const std::string& key,
             const SectionDoc& s) {
    // The time suffix is tested on the minimum alone; timeOf never sets a maximum without a
    // minimum, so this covers every range it builds.
    out += indent + key;
    if (s.time.minimum) {
        out += " (time " + timeText(s.time) + ")";
    }
    out += ":\n";
    block(out, indent + "  ", s.text);
}

// Set flags are joined by single spaces in table order, and both lengths bound the loop. For
// example, "*  *  " gives "REENTRANT PERMANENT".
std::string characteristicsText(const std::string& flags) {
    std::string out;
    for (std::size_t i = 0; i < kCharacteristics.size() && i < flags.size(); ++i) {
        if (flags[i] == '*') {
            out += (out.empty() ? "" : " ") + std::string(kCharacteristics[i]);
        }
    }
    return out;
}

std::string typeText(int type) {
    switch (type) {
        case 0:
            return "regular service";
        case 1:
            return "beta event handler";
        case 2:
            return "notification handler";
        default:
            // Unknown types print their number, for example "type 7", rather than failing.
            return "type " + std::to_string(type);
    }
}

std::string priorityText(const ServiceDoc& s) {
    switch (s.priorityType) {
        case 1:
            return "lowest";
        case 2:
            return "highest";
        case 4:
            return "relative " + std::to_string(s.relativePriority);
        // Priority type 3 and any unknown value both print as "none".
        default:
            return "none";
    }
}

// ---- JSON ------------------------------------------------------------------

// Module texts are 8-bit Latin-1, as the designer writes them.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char u[8];
                    std::snprintf(u, sizeof u, "\\u%04x", c);
                    out += u;
                } else if (c >= 0x80) {
                    out += static_cast<char>(0xc0 | (c >> 6));
                    out += static_cast<char>(0x80 | (c & 0x3f));
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// An unset bound becomes JSON null rather than INF.
std::string jsonTime(const TimeRange& t) {
    return std::string("{\"minimum\": ") + (t.minimum ? floatText(*t.minimum) : "null") +
           ", \"maximum\": " + (t.maximum ? floatText(*t.maximum) : "null") + "}";
}

std::string jsonSection(const SectionDoc& s) {
    return "{\"text\": " + jsonString(s.text) + ", \"time\": " + jsonTime(s.time) + "}";
}

// Joins items one per line at the given indentation, as a JSON array body.
std::string jsonList(const std::vector<std::string>& items, const std::string& indent,
                     const std::string& closing) {
    // An empty list stays inline as "[]". Otherwise each item goes on its own line at indent, and
    // closing is placed before the bracket to line it up with the parent.
    if (items.empty()) {
        return "[]";
    }
    std::string out = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += indent + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    }
    return out + closing + "]";
}

}  // namespace

std::string floatText(float value) {
    char text[32];
    // Precision grows from 1 until strtof reads back the same float; nine significant digits
    // always round-trip a float, so finite values stop by then. For example, 2.5 prints as "2" at
    // precision 1, which fails the check, and as "2.5" at precision 2, which passes.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

// Long on purpose: reads the parts of the current module in the order of
// the document, one short block per part.
ModuleDoc readCurrentModule(const std::string& scratchDirectory) {
    ModuleDoc doc;
    // The module's parts are read in the order ModuleDoc lists them. Each count is read before its
    // loop, and nothing here skips a part.
    doc.name = currentModuleName();
    doc.description = readEngineText([](char* b, int n) { return DescriptionOXAModule(b, n); });
    doc.priority = OXAModulePriority();
    const int language = GetOXAModuleCodificationLanguage();
    doc.language =
        readEngineText([&](char* b, int n) { return GetCodificationLanguageName(language, b, n); });
    {
        // All five general texts come from one call. The vector's order follows the call's
        // argument order: version, date, author, other dependencies, comments.
        const std::vector<std::string> info = readEngineTexts(5, [](char* const* b, int n) {
            return GetOXAModuleGeneralInfo(n, b[0], n, b[1], n, b[2], n, b[3], n, b[4]);
        });
        doc.version = info[0];
        doc.date = info[1];
        doc.author = info[2];
        doc.otherDependencies = info[3];
        doc.comments = info[4];
    }
    for (const SectionName& s : kSections) {
        SectionDoc section;
        // The selector gives both the length and the time restriction; a negative length is passed
        // as 0.
        const int length = LengthOXAModuleData(s.selector);
        section.text =
            readEngineText(s.retrieve, nullptr, static_cast<std::size_t>(length > 0 ? length : 0));
        float pair[2] = {-1, -1};
        RetrieveTimeRestriction(s.selector, pair);
        section.time = timeOf(pair);
        doc.sections.push_back(section);
    }
    const int signals = NumberOfDefinedSignals();
    for (int i = 0; i < signals; ++i) {
        SignalDoc s;
        // r starts at 0, and an entry is kept only when r is nonzero after the read. A signal the
        // engine fails to read is dropped. The engine writes the kind directly into s.kind.
        int r = 0;
        const std::vector<std::string> texts = readEngineTexts(
            2,
            [&](char* const* b, int n) { return ReadDefinedSignal(i, b[0], n, &s.kind, b[1], n); },
            &r);
        if (r != 0) {
            s.name = texts[0];
            s.code = texts[1];
            doc.signals.push_back(s);
        }
    }
    const int dependencies = GetNumberOfModuleDependencies();
    for (int i = 0; i < dependencies; ++i) {
        // The range starts at -1 so that a dependency with no time restriction gets an empty
        // range.
        float pair[2] = {-1, -1};
        int r = 0;
        const std::vector<std::string> texts = readEngineTexts(
            2,
            [&](char* const* b, int n) { return ReadModuleDependency(i, b[0], b[1], n, n, pair); },
            &r);
        if (r != 0) {
            doc.dependencies.push_back({texts[0], texts[1], timeOf(pair)});
        }
    }
    readExternals(doc, scratchDirectory);
    const int platforms = NumberOfDefinedGeneralPlatforms();
    for (int p = 0; p < platforms; ++p) {
        const std::string platform =
            readEngineText([&](char* b, int n) { return NameOfGeneralPlatform(p, b, n); });
        // Each selected component is stored with the platform's name. GetSelectedComponent turns
        // the selection index into the component index that NameOfComponent expects.
        const int selected = NumberOfSelectedComponents(p);
        for (int i = 0; i < selected; ++i) {
            const int c = GetSelectedComponent(p, i);
            doc.components.push_back({platform, readEngineText([&](char* b, int n) {
                                          return NameOfComponent(p, c, b, n);
                                      })});
        }
    }
    const int groups = NumberOfGroups();
    for (int g = 0; g < groups; ++g) {
        GroupDoc group;
        // The group's name is read first because the description and the service lookups are keyed
        // by that name, not by position.
        group.name = readEngineText([&](char* b, int n) { return GetNameOfGroupByPos(g, n, b); });
        group.description = readEngineText(
            [&](char* b, int n) { return DescriptionGroupOfServices(group.name.c_str(), b, n); });
        const int services = NumberOfServices(group.name.c_str());
        for (int s = 0; s < services; ++s) {
            const std::string name = readEngineText(
                [&](char* b, int n) { return GetNameOfServiceByPos(group.name.c_str(), s, n, b); });
            group.services.push_back(readService(group.name, name));
        }
        doc.groups.push_back(std::move(group));
    }
    return doc;
}

std::string moduleText(const ModuleDoc& m) {
    std::string out;
    // Headings such as "signals:" and "components:" are written even when their lists are empty,
    // so the text's shape does not depend on the module's content.
    value(out, "", "module", m.name);
    value(out, "", "description", m.description);
    value(out, "", "priority", std::to_string(m.priority));
    value(out, "", "codification language", m.language);
    out += "general information:\n";
    value(out, "  ", "version", m.version);
    value(out, "  ", "date", m.date);
    value(out, "  ", "author", m.author);
    value(out, "  ", "other dependencies", m.otherDependencies);
    value(out, "  ", "comments", m.comments);
    for (std::size_t i = 0; i < kSections.size() && i < m.sections.size(); ++i) {
        section(out, "", kSections[i].text, m.sections[i]);
    }
    out += "signals:\n";
    for (const SignalDoc& s : m.signals) {
        // Any kind other than 'N' is shown as a beta event.
        value(out, "  ", s.kind == 'N' ? "notification" : "beta event",
              s.name + " (code " + s.code + ")");
    }
    out += "dependencies:\n";
    for (const DependencyDoc& d : m.dependencies) {
        std::string text = d.module + " / " + d.service;
        if (d.time.minimum) {
            text += " (time " + timeText(d.time) + ")";
        }
        value(out, "  ", "service", text);
    }
    for (std::size_t k = 0; k < 3; ++k) {
        out += std::string(kExternalKinds[k]) + ":\n";
        for (const ExternalDoc& e : m.externals[k]) {
            out += "  file: " + e.name + "\n";
            value(out, "    ", "path", e.path);
            value(out, "    ", "date", e.date);
            // The stored copy line appears only when a scratch copy was measured. The checksum is
            // set together with the size, so *e.checksum is read only when e.size is set.
            if (e.size) {
                // Twenty bytes hold the sixteen hex digits and the terminator.
                char checksum[20];
                std::snprintf(checksum, sizeof checksum, "%016llx",
                              static_cast<unsigned long long>(*e.checksum));
                value(out, "    ", "stored copy",
                      std::to_string(*e.size) + " bytes, checksum " + checksum);
            }
        }
    }
    out += "components:\n";
    for (const ComponentDoc& c : m.components) {
        value(out, "  ", c.platform, c.component);
    }
    for (const GroupDoc& g : m.groups) {
        out += "group " + g.name + ":\n";
        value(out, "  ", "description", g.description);
        for (const ServiceDoc& s : g.services) {
            out += "  service " + s.name + ":\n";
            value(out, "    ", "description", s.description);
            value(out, "    ", "type", typeText(s.type));
            if (s.type == 1) {
                value(out, "    ", "handles", s.handledSignal + " of " + s.eventProducer);
            } else if (s.type == 2) {
                value(out, "    ", "handles", s.handledSignal);
            }
            value(out, "    ", "characteristics", characteristicsText(s.characteristics));
            value(out, "    ", "priority", priorityText(s));
            section(out, "    ", "input data", s.input);
            section(out, "    ", "output data", s.output);
            section(out, "    ", "server code", s.server);
        }
    }
    return out;
}

// Long on purpose: the JSON document written in the order of its keys, one
// short block per part of the module, as the text form above.
std::string moduleJson(const ModuleDoc& m) {
    // field builds the text "key": json. Every part is built as a finished string, and the parts
    // are joined with commas at the end. Indentation is hard-coded per nesting level: two spaces
    // at the top, four inside it, and so on.
    auto field = [](const std::string& key, const std::string& json) {
        return "\"" + key + "\": " + json;
    };
    std::vector<std::string> top;
    top.push_back(field("module", jsonString(m.name)));
    top.push_back(field("description", jsonString(m.description)));
    top.push_back(field("priority", std::to_string(m.priority)));
    top.push_back(field("codificationLanguage", jsonString(m.language)));
    top.push_back(field("generalInformation",
                        "{" + field("version", jsonString(m.version)) + ", " +
                            field("date", jsonString(m.date)) + ", " +
                            field("author", jsonString(m.author)) + ", " +
                            field("otherDependencies", jsonString(m.otherDependencies)) + ", " +
                            field("comments", jsonString(m.comments)) + "}"));
    {
        std::vector<std::string> sections;
        for (std::size_t i = 0; i < kSections.size() && i < m.sections.size(); ++i) {
            sections.push_back(field(kSections[i].json, jsonSection(m.sections[i])));
        }
        // The sections are written as an object keyed by each section's JSON name, in kSections
        // order, not as an array.
        std::string body = "{\n";
        for (std::size_t i = 0; i < sections.size(); ++i) {
            body += "    " + sections[i] + (i + 1 < sections.size() ? ",\n" : "\n");
        }
        top.push_back(field("sections", body + "  }"));
    }
    {
        std::vector<std::string> items;
        for (const SignalDoc& s : m.signals) {
            items.push_back("{" + field("name", jsonString(s.name)) + ", " +
                            field("kind", s.kind == 'N' ? "\"notification\"" : "\"beta event\"") +
                            ", " + field("code", jsonString(s.code)) + "}");
        }
        top.push_back(field("signals", jsonList(items, "    ", "  ")));
    }
    {
        std::vector<std::string> items;
        for (const DependencyDoc& d : m.dependencies) {
            items.push_back("{" + field("module", jsonString(d.module)) + ", " +
                            field("service", jsonString(d.service)) + ", " +
                            field("time", jsonTime(d.time)) + "}");
        }
        top.push_back(field("dependencies", jsonList(items, "    ", "  ")));
    }
    {
        // The externals are written as an object with three keys; a comma follows only the first
        // two.
        std::string body = "{\n";
        for (std::size_t k = 0; k < 3; ++k) {
            std::vector<std::string> items;
            for (const ExternalDoc& e : m.externals[k]) {
                std::string item = "{" + field("name", jsonString(e.name)) + ", " +
                                   field("path", jsonString(e.path)) + ", " +
                                   field("date", jsonString(e.date));
                if (e.size) {
                    char checksum[20];
                    std::snprintf(checksum, sizeof checksum, "%016llx",
                                  static_cast<unsigned long long>(*e.checksum));
                    item += ", " + field("size", std::to_string(*e.size)) + ", " +
                            field("checksum", "\"" + std::string(checksum) + "\"");
                }
                items.push_back(item + "}");
            }
            body += "    " + field(kExternalJson[k], jsonList(items, "      ", "    ")) +
                    (k < 2 ? ",\n" : "\n");
        }
        top.push_back(field("externals", body + "  }"));
    }
    {
        std::vector<std::string> items;
        for (const ComponentDoc& c : m.components) {
            items.push_back("{" + field("platform", jsonString(c.platform)) + ", " +
                            field("component", jsonString(c.component)) + "}");
        }
        top.push_back(field("components", jsonList(items, "    ", "  ")));
    }
    {
        std::vector<std::string> groups;
        for (const GroupDoc& g : m.groups) {
            std::vector<std::string> services;
            for (const ServiceDoc& s : g.services) {
                std::vector<std::string> flags;
                // The characteristics become an array of the names of the set flags, for example
                // ["MONITOR", "PERMANENT"], and "[]" when none are set.
                for (std::size_t i = 0; i < kCharacteristics.size(); ++i) {
                    if (i < s.characteristics.size() && s.characteristics[i] == '*') {
                        flags.push_back(jsonString(kCharacteristics[i]));
                    }
                }
                std::string flagList = "[";
                for (std::size_t i = 0; i < flags.size(); ++i) {
                    flagList += (i > 0 ? ", " : "") + flags[i];
                }
                flagList += "]";
                std::string item = "{\n";
                // Each service's fields sit ten spaces in, one level inside the services array of
                // a group.
                const std::string in = "          ";
                item += in + field("name", jsonString(s.name)) + ",\n";
                item += in + field("description", jsonString(s.description)) + ",\n";
                item += in + field("type", jsonString(typeText(s.type))) + ",\n";
                // The optional handler fields carry their own trailing commas. This is valid
                // because serverCode is always the last field and is written without a comma.
                if (s.type == 1 || s.type == 2) {
                    item += in + field("handledSignal", jsonString(s.handledSignal)) + ",\n";
                }
                if (s.type == 1) {
                    item += in + field("eventProducer", jsonString(s.eventProducer)) + ",\n";
                }
                item += in + field("characteristics", flagList) + ",\n";
                item += in + field("priority", jsonString(priorityText(s))) + ",\n";
                item += in + field("inputData", jsonSection(s.input)) + ",\n";
                item += in + field("outputData", jsonSection(s.output)) + ",\n";
                item += in + field("serverCode", jsonSection(s.server)) + "\n";
                services.push_back(item + "        }");
            }
            groups.push_back("{\n      " + field("name", jsonString(g.name)) + ",\n      " +
                             field("description", jsonString(g.description)) + ",\n      " +
                             field("services", jsonList(services, "        ", "      ")) +
                             "\n    }");
        }
        top.push_back(field("groups", jsonList(groups, "    ", "  ")));
    }
    std::string out = "{\n";
    // Each top-level part goes on its own line, two spaces in, with a comma after all but the
    // last.
    for (std::size_t i = 0; i < top.size(); ++i) {
        out += "  " + top[i] + (i + 1 < top.size() ? ",\n" : "\n");
    }
    return out + "}\n";
}

}  // namespace orven::frontend
