/*
 * Turns the engine's build error list into one-line messages in the "file:line: severity: text"
 * layout. readBuildMessages fetches each record through readEngineText and hands it to
 * parseBuildRecord, which splits it into kind, line, file and text; a record that does not parse
 * keeps its raw text with the kind left unknown. formatBuildMessage then joins the file to the
 * built directory with joined, or names the program instead for linker messages and for messages
 * without a file.
 */
#include "BuildMessages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "EngineText.h"
#include "orven.h"

namespace orven::frontend {

namespace {

struct KindName {
    std::string_view name;
    BuildMessage::Kind kind;
};
// The names a record may start with, matched whole against the text before the first " ["; any
// other name makes the record unreadable.
constexpr std::array<KindName, 5> kKinds = {{
    {"Compilation Error", BuildMessage::kCompileError},
    {"Compilation Warning", BuildMessage::kCompileWarning},
    {"Link Error", BuildMessage::kLinkError},
    {"Link Warning", BuildMessage::kLinkWarning},
    {"Unknown Error", BuildMessage::kUnknown},
}};

// Backslashes become slashes and leading "./" pairs are dropped while more than two characters
// remain, and an absolute file comes back as it is. Otherwise the directory ("." when empty) loses
// its trailing slashes: "build/" with "./a.cpp" gives "build/a.cpp", and "/" with "a.cpp" gives
// "/a.cpp".
std::string joined(const std::string& directory, std::string file) {
    std::replace(file.begin(), file.end(), '\\', '/');
    while (file.size() > 2 && file.compare(0, 2, "./") == 0) {
        file.erase(0, 2);
    }
    if (!file.empty() && file.front() == '/') {
        return file;
    }
    std::string dir = directory.empty() ? "." : directory;
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir == "/" ? dir + file : dir + "/" + file;
}

}  // namespace

bool parseBuildRecord(const std::string& record, BuildMessage& message) {
    // Reset first, so that no field of an earlier record survives into this one.
    message = BuildMessage{};
    const std::size_t open = record.find(" [");
    if (open == std::string::npos) {
        return false;
    }
    const std::string_view kind(record.data(), open);
    auto known = std::find_if(kKinds.begin(), kKinds.end(),
                              [&](const KindName& k) { return k.name == kind; });
    if (known == kKinds.end()) {
        return false;
    }
    const std::size_t close = record.find("] : {", open);
    if (close == std::string::npos) {
        return false;
    }
    const char* first = record.data() + open + 2;
    const char* last = record.data() + close;
    // The number must fill the whole space between "[" and "]": "[12x]", "[]" and a minus sign all
    // fail.
    auto [end, ec] = std::from_chars(first, last, message.line);
    if (ec != std::errc() || end != last) {
        return false;
    }
    const std::size_t fileStart = close + 5;
    const std::size_t fileEnd = record.find("} (", fileStart);
    // The text runs from after the first "} (" up to the final ")": size - fileEnd - 4 drops the
    // three separator characters and that closing one.
    if (fileEnd == std::string::npos || record.back() != ')') {
        return false;
    }
    message.kind = known->kind;
    message.file = record.substr(fileStart, fileEnd - fileStart);
    message.text = record.substr(fileEnd + 3, record.size() - fileEnd - 4);
    return true;
}

std::string formatBuildMessage(const BuildMessage& message, const std::string& directory,
                               const std::string& program) {
    // Every kind except the two warnings counts as an error, kUnknown included.
    const std::string severity = message.isError() ? "error" : "warning";
    const bool link =
        message.kind == BuildMessage::kLinkError || message.kind == BuildMessage::kLinkWarning;
    const std::string programPath = joined(directory, program);
    // An unknown message with no file and no text is what readBuildMessages leaves when ReadError
    // returned 0 (or the record was empty); it points the user at tempfile.tmp in the built
    // directory.
    if (message.kind == BuildMessage::kUnknown && message.file.empty() && message.text.empty()) {
        return programPath + ": error: a build message that could not be read (the whole " +
               "output is in " + joined(directory, "tempfile.tmp") + ")";
    }
    if (link) {
        // The file of a linker message is an object or the linker itself.
        const bool named = !message.file.empty() && message.file != "LINK";
        return programPath + ": " + severity + ": " + (named ? message.file + ": " : "") +
               message.text;
    }
    if (message.file.empty()) {
        return programPath + ": " + severity + ": " + message.text;
    }
    std::string where = joined(directory, message.file);
    if (message.line > 0) {
        where += ":" + std::to_string(message.line);
    }
    return where + ": " + severity + ": " + message.text;
}

std::vector<BuildMessage> readBuildMessages() {
    std::vector<BuildMessage> messages;
    const int n = NumberOfErrors();
    // One message for each index, even an unreadable one, so the result always has NumberOfErrors
    // entries.
    for (int i = 0; i < n; ++i) {
        int r = 0;
        const std::string record =
            readEngineText([&](char* b, int size) { return ReadError(i, b, size); }, &r);
        BuildMessage message;
        if (r != 0 && !parseBuildRecord(record, message)) {
            message.text = record;  // shown as it is
        }
        messages.push_back(message);
    }
    return messages;
}

}  // namespace orven::frontend
