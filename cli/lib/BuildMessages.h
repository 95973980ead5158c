// The engine's build error list in the layout that compilers and editors
// use: "file:line: error: text", with the file's path in the directory that
// was built.
#pragma once

#include <string>
#include <vector>

namespace orven::frontend {

struct BuildMessage {
    enum Kind { kCompileError, kCompileWarning, kLinkError, kLinkWarning, kUnknown };
    Kind kind = kUnknown;
    unsigned long line = 0;
    std::string file;
    std::string text;
    bool isError() const { return kind != kCompileWarning && kind != kLinkWarning; }
};

// Reads one record of the engine's list ("Compilation Error [12] : {f.cpp}
// (text)"); false when the text has another shape.
bool parseBuildRecord(const std::string& record, BuildMessage& message);

// The message as one line. directory is the built directory as the user
// named it; program the project's program, named for messages without a
// source file (the linker's, unreadable ones).
std::string formatBuildMessage(const BuildMessage& message, const std::string& directory,
                               const std::string& program);

// Every record of the engine's current error list.
std::vector<BuildMessage> readBuildMessages();

}  // namespace orven::frontend
