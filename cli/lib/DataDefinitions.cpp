/*
 * Parses a data section into type and name pairs. Each ";" becomes a line break, and each trimmed
 * line that is neither empty nor a "//" comment is split into words. The last word is the name,
 * and the words before it, joined again, are the type.
 */
#include "DataDefinitions.h"

#include <sstream>

namespace orven::frontend {

namespace {

std::string trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

bool parseDataDefinitions(const std::string& text, std::vector<DataDefinition>& out,
                          std::string& problem) {
    out.clear();
    std::string all = text;
    for (char& c : all) {
        if (c == ';') {
            c = '\n';
        }
    }
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty() || line.rfind("//", 0) == 0) {
            continue;
        }
        // "char *name" and "char* name" alike.
        std::string spaced;
        for (char c : line) {
            if (c == '*') {
                spaced += "* ";
            } else {
                spaced += c;
            }
        }
        std::istringstream words(spaced);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(word);
        }
        if (w.size() < 2) {
            problem = "\"" + line + "\" is not a data definition (TYPE NAME)";
            return false;
        }
        DataDefinition d;
        d.name = w.back();
        // The type words are joined with single blanks, but with no blank before or after a "*":
        // "unsigned long x" keeps "unsigned long", and "const char * * p" gives "const char**".
        for (std::size_t i = 0; i + 1 < w.size(); ++i) {
            if (!d.type.empty() && w[i] != "*" && d.type.back() != '*') {
                d.type += ' ';
            }
            if (w[i] == "*") {
                d.type += '*';
            } else {
                d.type += w[i];
            }
        }
        out.push_back(d);
    }
    return true;
}

}  // namespace orven::frontend
