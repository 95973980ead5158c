/*
 * Turns captured build output into error records. Lines are cut out, isReportedLine picks the
 * complaints, and parseBuildLine chooses a parser by the marker text in the line, each filling
 * file, line number and text from fixed delimiters. BuildOutputParser does the same on output
 * arriving in pieces: feed gathers each line up to a byte bound, endLine keeps or counts its
 * record, and finish flushes the last line and appends a count of what was dropped.
 */
#include "codegen/BuildOutput.h"

#include <cmath>
#include <limits>

namespace orven::codegen {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool contains(std::string_view line, std::string_view what) {
    return line.find(what) != npos;
}

// Everything after position `colon` and one more byte; empty when the line
// ends before.
std::string after(std::string_view line, std::size_t colon) {
    // The byte after the colon is skipped unchecked, as the formats put a blank there; with colon
    // 1 in "x: msg" the result is "msg".
    return colon + 2 <= line.size() ? std::string(line.substr(colon + 2)) : std::string();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number at the start of the text, as the C library's reading of
// a floating-point value does it for decimal notation: leading blanks, an
// optional sign, digits with an optional fraction and exponent; reading
// stops at the first byte that cannot continue the number. The value is
// truncated towards zero and held within the range of a line number.
std::uint32_t readLineNumber(std::string_view text) {
    // Examples: " 12" gives 12, "3.9" gives 3, "1e2" gives 100, "1e" gives 1 since an exponent
    // without digits is ignored, and "-5", "0.5" or "abc" give 0.
    std::size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    bool digits = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            value += (text[i] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            int exponent = 0;
            for (; j < text.size() && isDigit(text[j]); ++j) {
                // Exponent digits past the cap are read but not added, so the int cannot overflow;
                // a huge exponent still makes pow return infinity or zero.
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[j] - '0');
            }
            value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
        }
    }
    // The negated test also catches NaN, which "0e99999" yields as zero times infinity, and turns
    // it into 0.
    if (negative || !(value >= 1))
        return 0;
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    // Values at or above 4294967295 clamp to it, infinity included.
    if (value >= kMax)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// "tao_idl: "file", line N: text".
bool parseIdlLine(std::string_view line, BuildMessage& m) {
    std::size_t q1 = line.find('"');
    if (q1 == npos)
        return false;
    std::size_t q2 = line.find('"', q1 + 1);
    if (q2 == npos)
        return false;
    std::size_t word = line.find("line", q2);
    if (word == npos)
        return false;
    std::size_t number = word + 5;
    if (number > line.size())
        return false;
    std::size_t colon = line.find(':', number);
    if (colon == npos)
        return false;
    m.kind = kCompilationError;
    m.file = std::string(line.substr(q1 + 1, q2 - q1 - 1));
    m.line = readLineNumber(line.substr(number, colon - number));
    m.text = after(line, colon);
    return true;
}

// "file : error LNKnnnn: text" and "file : fatal error LNKnnnn: text".
bool parseLinkErrorLine(std::string_view line, BuildMessage& m) {
    std::size_t blankColon = line.find(" :");
    if (blankColon == npos)
        return false;
    // The colon ending the error code, past the " :" separator: "x.obj : error LNK2019:
    // unresolved" gives file x.obj and text unresolved, with line left 0.
    std::size_t colon = line.find(':', blankColon + 2);
    if (colon == npos)
        return false;
    m.kind = kLinkError;
    m.file = std::string(line.substr(0, blankColon));
    m.text = after(line, colon);
    return true;
}

// "LINK : warning LNKnnnn: text" and "... Build : warning : text".
bool parseLinkWarningLine(std::string_view line, BuildMessage& m) {
    std::size_t first = line.find(':');
    if (first == npos)
        return false;
    // The text follows the second colon of the line; file and line stay empty and 0.
    std::size_t second = line.find(':', first + 1);
    if (second == npos)
        return false;
    m.kind = kLinkWarning;
    m.text = after(line, second);
    return true;
}

// "fatal error Cnnnn: text" at the start of a line.
bool parseFatalCompilerLine(std::string_view line, BuildMessage& m) {
    std::size_t colon = line.find(':');
    if (colon == npos)
        return false;
    m.kind = kCompilationError;
    m.text = after(line, colon);
    return true;
}

// "file(line) : error Cnnnn: text", with "fatal error" or "warning".
bool parseCompilerLine(std::string_view line, BuildMessage& m) {
    std::size_t open = line.find('(');
    if (open == npos)
        return false;
    std::size_t close = line.find(')', open + 1);
    if (close == npos)
        return false;
    // A fatal error holds no ": error", so it is searched for on its own; both give a compilation
    // error, and only a ": warning" match makes a warning.
    std::size_t message = line.find(": fatal error C");
    std::int32_t kind = kCompilationError;
    if (message == npos)
        message = line.find(": error");
    if (message == npos) {
        message = line.find(": warning");
        kind = kCompilationWarning;
    }
    if (message == npos)
        return false;
    std::size_t colon = line.find(':', message + 1);
    if (colon == npos)
        return false;
    m.kind = kind;
    m.file = std::string(line.substr(0, open));
    m.line = readLineNumber(line.substr(open + 1, close - open - 1));
    m.text = after(line, colon);
    return true;
}

}  // namespace

namespace {

// Calls f on every line of the output, in order, until f returns false.
template <class F>
void forEachLine(std::string_view output, F&& f) {
    std::size_t i = 0;
    while (i < output.size()) {
        while (i < output.size() && (output[i] == '\r' || output[i] == '\n'))
            ++i;
        std::size_t end = output.find_first_of("\r\n", i);
        if (end == npos)
            end = output.size();
        if (end > i && !f(output.substr(i, end - i)))
            return;
        i = end;
    }
}

}  // namespace

std::vector<std::string_view> splitBuildLines(std::string_view output) {
    std::vector<std::string_view> lines;
    forEachLine(output, [&](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

bool isReportedLine(std::string_view line) {
    return contains(line, ": error") || contains(line, "fatal error C") ||
           contains(line, "Build : warning") || contains(line, ": warning") ||
           contains(line, ": fatal error LNK") ||
           (contains(line, "tao_idl:") && contains(line, ", line"));
}

BuildMessage parseBuildLine(std::string_view line) {
    BuildMessage m;
    bool parsed = false;
    // Order matters: IDL lines are tried first, link shapes before the generic compiler shape, and
    // a line starting with "fatal error C" is parsed without looking for a file in parentheses.
    if (contains(line, "tao_idl:")) {
        parsed = parseIdlLine(line, m);
    } else if (contains(line, ": error LNK") || contains(line, ": fatal error LNK")) {
        parsed = parseLinkErrorLine(line, m);
    } else if (contains(line, ": warning LNK") || contains(line, "Build : warning")) {
        parsed = parseLinkWarningLine(line, m);
    } else if (line.substr(0, 13) == "fatal error C") {
        parsed = parseFatalCompilerLine(line, m);
    } else {
        parsed = parseCompilerLine(line, m);
    }
    // Any failed parse yields a fresh record, so fields are never partly filled.
    return parsed ? m : BuildMessage{};
}

void BuildOutputParser::feed(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size()) {
        std::size_t end = piece.find_first_of("\r\n", i);
        std::size_t stop = end == npos ? piece.size() : end;
        // Bytes of a line past maxLineBytes are dropped until its line end; line_ never grows
        // beyond the bound, so room cannot underflow. With a bound of 4, "abcdef\n" keeps "abcd".
        if (!lineCut_) {
            std::size_t room = limits_.maxLineBytes - line_.size();
            std::size_t n = stop - i;
            if (n > room) {
                n = room;
                lineCut_ = true;
            }
            line_.append(piece.substr(i, n));
        }
        if (end == npos)
            return;
        // Each CR and each LF ends a line, so "\r\n" calls endLine twice and the second call only
        // resets; a line whose end is not in this piece waits in line_ for the next feed.
        endLine();
        i = end + 1;
    }
}

void BuildOutputParser::endLine() {
    if (!line_.empty() && isReportedLine(line_)) {
        BuildMessage m = parseBuildLine(line_);
        std::size_t bytes = m.file.size() + m.text.size();
        // keptBytes_ never exceeds maxRecordBytes, so the subtraction cannot wrap; a record
        // refused for size does not stop later smaller ones.
        if (records_.size() < limits_.maxRecords && bytes <= limits_.maxRecordBytes - keptBytes_) {
            keptBytes_ += bytes;
            records_.push_back(std::move(m));
        } else {
            ++left_;
        }
    }
    line_.clear();
    lineCut_ = false;
}

std::vector<BuildMessage> BuildOutputParser::finish() {
    endLine();
    if (left_ > 0) {
        BuildMessage cut;
        cut.text = "Error list cut: " + std::to_string(left_) +
                   " more complaints of the build are not listed";
        records_.push_back(std::move(cut));
        left_ = 0;
    }
    // Members are reset so the parser can take a new output; line_ was already cleared by endLine.
    std::vector<BuildMessage> records = std::move(records_);
    records_.clear();
    keptBytes_ = 0;
    return records;
}

std::vector<BuildMessage> parseBuildOutput(std::string_view output) {
    BuildOutputParser parser;
    parser.feed(output);
    return parser.finish();
}

std::string buildMessageText(const BuildMessage& message) {
    const char* kind = "Unknown Error";
    // Any kind outside the four known ones reads "Unknown Error"; {0, "a.cpp", "x", 12} gives
    // Compilation Error [12] : {a.cpp} (x).
    switch (message.kind) {
        case kCompilationError:
            kind = "Compilation Error";
            break;
        case kCompilationWarning:
            kind = "Compilation Warning";
            break;
        case kLinkError:
            kind = "Link Error";
            break;
        case kLinkWarning:
            kind = "Link Warning";
            break;
        default:
            break;
    }
    std::string text = kind;
    text += " [";
    text += std::to_string(message.line);
    text += "] : {";
    text += message.file;
    text += "} (";
    text += message.text;
    text += ")";
    return text;
}

}  // namespace orven::codegen
