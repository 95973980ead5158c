/*
 * Runs the IDL compiler on an IDL file from inside that file's directory, then returns to the
 * engine directory before judging the result.
 */
#include "codegen/IdlCompileStage.h"

#include "platform/Platform.h"

namespace orven::codegen {

// The path is split at its last slash or backslash: "a/b.idl" gives "a" and "b.idl", "b.idl" gives
// "." and "b.idl", and "/b.idl" gives "/" and "b.idl".
void splitPath(std::string_view path, std::string& directory, std::string& fileName) {
    std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) {
        directory = ".";
        fileName = std::string(path);
        return;
    }
    directory = std::string(path.substr(0, cut));
    if (directory.empty())
        directory = std::string(path.substr(0, 1));  // the root directory
    fileName = std::string(path.substr(cut + 1));
}

bool IdlCompileStage::run(std::string& error) {
    platform::FileStatus status = platform::fileStatus(idlPath_);
    if (!status.exists || status.isDirectory) {
        error = "IDL file not found";
        return false;
    }
    std::string directory;
    std::string fileName;
    splitPath(idlPath_, directory, fileName);
    platform::DirectoryScope engineDirectory;
    if (!engineDirectory.enter(directory)) {
        error = "Path of IDL file not reachable";
        return false;
    }
    // The file name is the module's base name, an identifier, so the command
    // line needs no quoting.
    int exitCode = platform::runCommand(compiler_ + " " + fileName);
    // The error number is taken right after the command, before restoring the directory can change
    // it.
    int errorNumber = platform::lastErrorNumber();
    // A failed return is reported ahead of the exit code, so in that case even a compiler failure
    // gives the directory message.
    if (!engineDirectory.restore()) {
        error = "Impossible to return to ORVEN path after compilation of the IDL file";
        return false;
    }
    if (exitCode != 0) {
        error = "Compilation of IDL file failed (tao_idl=" + std::to_string(exitCode) +
                ", errno=" + std::to_string(errorNumber) + ")";
        return false;
    }
    return true;
}

}  // namespace orven::codegen
