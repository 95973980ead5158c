/*
 * Reads, writes and evaluates application files, a line format of the keywords application,
 * description, offset, unit and module. readApplicationFile bounds the file's size and hands its
 * text to parseApplication, which fills an Application whose module paths are resolved against the
 * file's directory. applicationText writes an Application back in the same format, making module
 * paths relative to a given directory where they lie inside it. calculatePriorities rebuilds the
 * application in the engine's current state, adds each unit and module, sets fixed priorities,
 * runs the calculation and reads back each module's priority string and name.
 */
#include "ApplicationFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "EngineText.h"
#include "orven.h"

namespace orven::frontend {

namespace {

// Largest accepted file; readApplicationFile reads one byte more than this to tell an oversized
// file from one of exactly this size.
constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;
// Checked before a trailing "\r" is removed, so the carriage return counts toward the limit.
constexpr std::size_t kMaxLine = 4096;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// A text fit to be quoted in a message: at most 40 bytes, controls shown as "?".
std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 40)) {
        out += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
    }
    if (s.size() > 40) {
        out += "...";
    }
    return out;
}

// The whole text must be a decimal int: "12" gives 12, while "12x", "+5", "" and values beyond
// INT_MAX fail, and negatives are refused; value stays untouched on failure.
bool number(std::string_view s, int& value) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0) {
        return false;
    }
    value = v;
    return true;
}

// Splits a value into blank-separated words; a word in double quotes may hold
// blanks. False when a quote is not closed.
bool words(std::string_view s, std::vector<std::string>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        if (blank(s[i])) {
            ++i;
            continue;
        }
        if (s[i] == '"') {
            // A quoted word ends at the next quote, with no escape, so a path holding a double
            // quote cannot be expressed; "" yields an empty word, and a quote inside an unquoted
            // word stays part of it.
            const std::size_t close = s.find('"', i + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            out.emplace_back(s.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && !blank(s[end])) {
            ++end;
        }
        out.emplace_back(s.substr(i, end - i));
        i = end;
    }
    return true;
}

// Applied both when parsing and when writing, so every name applicationText writes parses back.
bool storableName(std::string_view s) {
    return s.find('[') == std::string_view::npos && s.find(']') == std::string_view::npos;
}

}  // namespace

bool parseApplication(std::string_view text, const std::string& baseDirectory,
                      Application& application, std::string& error) {
    // Reset first, so after a failure the application holds whatever was parsed before the failing
    // line.
    application = Application{};
    // Maps each unit name to its line so a duplicate can point at the first one.
    std::map<std::string, int> unitLines;
    bool named = false;
    int lineNumber = 0;
    std::size_t modules = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a newline the rest is the last line; a final "\n" adds no empty line because the
        // loop stops once text is empty.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto fail = [&](const std::string& problem) {
            error = "line " + std::to_string(lineNumber) + ": " + problem;
            return false;
        };
        if (line.size() > kMaxLine) {
            return fail("the line is longer than " + std::to_string(kMaxLine) + " bytes");
        }
        if (line.find('\0') != std::string_view::npos) {
            return fail("not a text line");
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = trim(line);
        // Only a "#" at the first non-blank position starts a comment; later on a line it belongs
        // to the value.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // The keyword runs to the first blank or tab; everything after it, trimmed, is the value.
        std::size_t split = 0;
        while (split < line.size() && !blank(line[split])) {
            ++split;
        }
        const std::string_view keyword = line.substr(0, split);
        const std::string_view value = trim(line.substr(split));
        if (keyword == "application") {
            if (named) {
                return fail("the application is named twice");
            }
            if (value.empty() || !storableName(value)) {
                return fail("an application needs a name without \"[\" or \"]\"");
            }
            application.name = value;
            named = true;
        } else if (keyword == "description") {
            // Repeated description or offset lines overwrite each other, the last one winning.
            application.description = value;
        } else if (keyword == "offset") {
            if (!number(value, application.offset)) {
                return fail("the offset \"" + shown(value) + "\" is not a number from 0 to " +
                            std::to_string(INT_MAX));
            }
        } else if (keyword == "unit") {
            if (value.empty() || !storableName(value)) {
                return fail("a unit needs a name without \"[\" or \"]\"");
            }
            auto [at, added] = unitLines.emplace(std::string(value), lineNumber);
            if (!added) {
                return fail("the unit \"" + shown(value) + "\" is already named on line " +
                            std::to_string(at->second));
            }
            application.units.push_back({std::string(value), lineNumber, {}});
        } else if (keyword == "module") {
            // A module belongs to the unit named most recently above it.
            if (application.units.empty()) {
                return fail("a module must follow the unit it belongs to");
            }
            std::vector<std::string> parts;
            if (!words(value, parts)) {
                return fail("a quote is not closed");
            }
            if (parts.empty() || parts[0].empty()) {
                return fail("a module needs the path of its module file");
            }
            ApplicationModule module;
            module.line = lineNumber;
            std::filesystem::path path(parts[0]);
            // A relative path is joined to the base; with base "." the path "./m.oxa" normalizes
            // to "m.oxa".
            if (path.is_relative() && !baseDirectory.empty()) {
                path = std::filesystem::path(baseDirectory) / path;
            }
            module.path = path.lexically_normal().string();
            // Two forms only: a path alone, or a path followed by "priority N"; for example module
            // "a b.oxa" priority 3 splits into "a b.oxa", "priority" and "3".
            if (parts.size() == 3 && parts[1] == "priority") {
                int priority = 0;
                if (!number(parts[2], priority)) {
                    return fail("the priority \"" + shown(parts[2]) +
                                "\" is not a number from 0 to " + std::to_string(INT_MAX));
                }
                module.priority = priority;
            } else if (parts.size() != 1) {
                return fail("after the module file only \"priority\" and a number may follow");
            }
            application.units.back().modules.push_back(module);
            ++modules;
        } else {
            return fail("unknown keyword \"" + shown(keyword) +
                        "\" (application, description, offset, unit or module)");
        }
    }
    // Units without modules are accepted, but the application as a whole needs at least one
    // module.
    if (modules == 0) {
        error = "the application names no module";
        return false;
    }
    return true;
}

bool readApplicationFile(const std::string& path, Application& application, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": no such application file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    // A buffer of kMaxFileSize + 1 bytes and gcount give the size actually read, so a larger file
    // shows up as a full buffer.
    std::string text(kMaxFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileSize) {
        error = path + ": larger than 1 MiB, not an application file";
        return false;
    }
    // A path with no directory part yields an empty parent, replaced by "." so relative module
    // paths stay relative to the working directory.
    const std::string base = std::filesystem::path(path).parent_path().string();
    // The parser's message already starts with "line N: "; the file's path is put in front of it.
    if (!parseApplication(text, base.empty() ? "." : base, application, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool applicationText(const Application& application, const std::string& directory,
                     std::string& text, std::string& error) {
    auto oneLine = [](const std::string& s) {
        return s.find_first_of("\r\n") == std::string::npos;
    };
    auto fit = [&](const std::string& name) {
        // A name fits when it is non-empty, one line, free of brackets and of surrounding blanks,
        // exactly the conditions under which parseApplication reads it back unchanged.
        return !name.empty() && oneLine(name) && storableName(trim(name)) && trim(name) == name;
    };
    if (!fit(application.name)) {
        error = "the application's name cannot be written: \"" + shown(application.name) + "\"";
        return false;
    }
    if (!oneLine(application.description)) {
        error = "the description must be one line";
        return false;
    }
    text = "application " + application.name + "\n";
    if (!trim(application.description).empty()) {
        text += "description " + std::string(trim(application.description)) + "\n";
    }
    // The offset line is written only for a nonzero offset.
    if (application.offset != 0) {
        text += "offset " + std::to_string(application.offset) + "\n";
    }
    const std::filesystem::path base = std::filesystem::path(directory).lexically_normal();
    for (const ApplicationUnit& unit : application.units) {
        if (!fit(unit.name)) {
            error = "the unit's name cannot be written: \"" + shown(unit.name) + "\"";
            return false;
        }
        text += "unit " + unit.name + "\n";
        for (const ApplicationModule& module : unit.modules) {
            std::filesystem::path path = std::filesystem::path(module.path).lexically_normal();
            // An absolute path inside directory becomes relative: with directory /home/x,
            // /home/x/m/a.oxa is written as m/a.oxa, while /other/a.oxa stays absolute because its
            // relative form starts with "..".
            if (!directory.empty() && path.is_absolute()) {
                const std::filesystem::path relative = path.lexically_relative(base);
                if (!relative.empty() && *relative.begin() != "..") {
                    path = relative;
                }
            }
            const std::string written = path.string();
            // words has no escape, so a path holding a double quote could not be read back.
            if (written.empty() || !oneLine(written) || written.find('"') != std::string::npos) {
                error = "the module file cannot be written: \"" + shown(written) + "\"";
                return false;
            }
            // Paths containing a blank or tab are quoted so that words keeps them as one word.
            const bool quote = written.find_first_of(" \t") != std::string::npos;
            text += "module " + (quote ? "\"" + written + "\"" : written);
            if (module.priority) {
                text += " priority " + std::to_string(*module.priority);
            }
            text += "\n";
        }
    }
    return true;
}

bool calculatePriorities(const Application& application, std::vector<ModulePriorities>& result,
                         int& prioritiesUsed, std::string& error) {
    result.clear();
    prioritiesUsed = 0;
    // Deletes the engine's current application on every return, successful or not.
    struct Discard {
        ~Discard() { DeleteCurrentApplication(); }
    } discard;
    if (CreateNewApplication(application.name.c_str(), application.description.c_str()) == 0) {
        error = "the application \"" + application.name + "\" cannot be created";
        return false;
    }
    for (const ApplicationUnit& unit : application.units) {
        if (AddNewConceptualUnit(unit.name.c_str(), "") == 0) {
            error = "the unit \"" + unit.name + "\" cannot be created";
            return false;
        }
    }
    // The engine keeps its units in the byte order of their names.
    std::vector<std::string> names;
    for (const ApplicationUnit& unit : application.units) {
        names.push_back(unit.name);
    }
    std::sort(names.begin(), names.end());
    // Index of a unit among the sorted names; parseApplication keeps names unique, so with units
    // "b" then "a" the engine sees "a" as 0 and "b" as 1.
    auto unitPosition = [&](const std::string& name) {
        return static_cast<int>(std::lower_bound(names.begin(), names.end(), name) - names.begin());
    };
    auto where = [](const ApplicationModule& m) {
        return m.line > 0 ? "line " + std::to_string(m.line) + ": " + m.path : m.path;
    };
    for (const ApplicationUnit& unit : application.units) {
        const int u = unitPosition(unit.name);
        for (const ApplicationModule& module : unit.modules) {
            int added = 0;
            const std::string message = callOnce(
                kMessageBytes,
                [&](char* b, int n) {
                    return AddModuleToConceptualUnit(u, module.path.c_str(), n, b);
                },
                &added);
            // A zero result means the engine refused the module; the message holds its text.
            if (added == 0) {
                error = where(module) + ": " + message;
                return false;
            }
        }
    }
    for (const ApplicationUnit& unit : application.units) {
        const int u = unitPosition(unit.name);
        for (const ApplicationModule& module : unit.modules) {
            if (!module.priority) {
                continue;
            }
            // An index at or beyond the unit's module count means the file was not found in that
            // unit.
            const int m = ModuleInConceptualUnitByOXAFile(u, module.path.c_str());
            if (m >= NumberOfModulesInConceptualUnit(u) ||
                SetModulePriorityIntoApplication(u, m, *module.priority) == 0) {
                error = where(module) + ": the priority cannot be set";
                return false;
            }
        }
    }
    // Runs only after every module has been added and every fixed priority set.
    if (CalculatePrioritiesOfApplication(0) == 0) {
        error = "the priority calculation failed";
        return false;
    }
    prioritiesUsed = NumberOfPrioritiesUsed();
    for (const ApplicationUnit& unit : application.units) {
        const int u = unitPosition(unit.name);
        for (const ApplicationModule& module : unit.modules) {
            const int m = ModuleInConceptualUnitByOXAFile(u, module.path.c_str());
            ModulePriorities row;
            row.unit = unit.name;
            row.path = module.path;
            // The buffer grows fourfold from 256 bytes while the engine returns neither 0 nor 1,
            // up to 64 MiB (256 times 4 to the ninth), so there are at most ten attempts; at the
            // cap the buffer's content is taken as it is.
            std::size_t size = 256;
            for (;;) {
                std::vector<char> buffer(size, '\0');
                const int r = ReadPriorityStringOfModule(u, m, application.offset, buffer.data(),
                                                         static_cast<int>(size));
                if (r == 0) {
                    error = where(module) + ": no priority string";
                    return false;
                }
                if (r == 1 || size >= (std::size_t{64} << 20)) {
                    row.priorities = buffer.data();
                    break;
                }
                size *= 4;
            }
            // The module's name, from its own file.
            std::string message;
            // Loading the file makes that module the engine's current one, which is where
            // currentModuleName reads its name from.
            if (!loadModule(module.path, message)) {
                error = where(module) + ": " + message;
                return false;
            }
            row.module = currentModuleName();
            result.push_back(row);
        }
    }
    // The module loaded last is still current here and is discarded.
    DeleteCurrentOXAModule();
    return true;
}

}  // namespace orven::frontend
