/*
 * Runs the msdev command in the build directory with its output captured into a file, hands that
 * file to a consumer in pieces, and removes it only while it is still the file this run created.
 * The string overload wraps the streaming one and caps what it keeps.
 */
#include "codegen/MsdevBuild.h"

#include <algorithm>

#include "macroscript/TextFunctions.h"
#include "platform/Platform.h"

namespace orven::codegen {

namespace {

// Only these bytes of a project name may reach the command line.
bool isSafeProjectName(std::string_view name) {
    if (name.empty())
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

}  // namespace

std::string MsdevBuild::toolCommand() const {
    std::string line = tool_;
    line += ' ';
    line += project_;
    line += ".dsp /MAKE \"";
    line += project_;
    line += " - Win32 Release\"";
    return line;
}

std::string MsdevBuild::commandLine() const {
    return toolCommand() + " > " + std::string(kOutputFile);
}

bool MsdevBuild::Build(const OutputConsumer& consume) {
    // An empty recorded directory means the current one could not be read, so the build is refused
    // before leaving it.
    platform::DirectoryScope back;
    if (back.previous().empty() || !back.enter(directory()))
        return false;
    // The project check comes after entering the directory, so the scope still returns on refusal.
    if (project_.find(".dsp") != std::string::npos || !isSafeProjectName(project_))
        return false;
    platform::File captured;
    platform::FileIdentity identity;
    if (platform::runCommandCapturing(toolCommand(), kOutputFile, captured, identity) == -1)
        return false;
    // 65536-byte reads; consume is called only for non-empty pieces.
    std::string piece(1 << 16, '\0');
    bool ok = true;
    for (;;) {
        std::size_t n = captured.readSome(piece.data(), piece.size());
        if (n > 0)
            consume(std::string_view(piece.data(), n));
        // A short read ends the loop; the file's error state then decides the result.
        if (n < piece.size()) {
            ok = !captured.error();
            break;
        }
    }
    captured.close();
    // The capture file is removed even when reading failed.
    platform::deleteFileIfSame(kOutputFile, identity);
    return ok;
}

bool MsdevBuild::Build(std::string& output) {
    std::string captured;
    bool cut = false;
    bool ran = Build([&](std::string_view piece) {
        // Never underflows: the lambda keeps captured at or below kMaxOutputBytes.
        std::size_t room = kMaxOutputBytes - captured.size();
        if (piece.size() > room) {
            piece = piece.substr(0, room);
            cut = true;
        }
        captured.append(piece);
    });
    if (!ran)
        return false;
    if (cut) {
        // Drops the partial last line: if the limit falls inside "abc\ndef", "abc\n" is kept; with
        // no line end at all, nothing is.
        std::size_t end = captured.find_last_of("\r\n");
        captured.resize(end == std::string::npos ? 0 : end + 1);
    }
    output = std::move(captured);
    return true;
}

std::string projectNameForModule(std::string_view moduleName) {
    return "OXA_" + macroscript::ConvertToIdentifier(moduleName) + "_project";
}

}  // namespace orven::codegen
