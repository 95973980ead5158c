// Where the front ends (the designer and the command line) find the engine's
// data and the tools, and the per-user working directory in which they run
// the engine: the engine reads its data relative to its working directory,
// so an installed program copies the installed data into a directory of its
// user on first use (and again after the installation changed), keeping
// every file the user changed there.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orven::frontend {

struct Installation {
    // Directories whose contents make up a working directory, each with the
    // subdirectory of the working directory it goes to ("" for the top).
    std::vector<std::pair<std::string, std::string>> seeds;
    // The directory of the tool stand-ins and the format transformer; "" when
    // there is none.
    std::string tools;
    bool installed = false;  // found relative to the program
};

// The running program's file.
std::string programPath();

// An installed program finds its data in ../share/orven and its tools in
// ../libexec/orven, relative to its own directory; a program of the build
// tree uses the source tree's data and the build tree's tools.
Installation locateInstallation(const std::string& program);

// The working directory of the user: $ORVEN_WORKDIR when set, else
// $XDG_DATA_HOME/orven, else ~/.local/share/orven. False when neither a
// home directory nor ORVEN_WORKDIR is known.
bool userWorkDirectory(std::string& directory, std::string& error);

// Whether a directory holds the engine's data and an "externals" directory.
bool isWorkDirectory(const std::string& directory);

// Creates the working directory when needed and brings the installation's
// files into it (with an "externals" directory): missing files are copied,
// files that the installation changed since they were copied are replaced
// unless the user changed them too; those are kept and named in notes. Other
// processes wait while one prepares the directory. False with the problem.
bool prepareWorkDirectory(const std::string& directory, const Installation& installation,
                          std::vector<std::string>& notes, std::string& error);

// Puts a directory first on the program search path (PATH).
void prependToSearchPath(const std::string& directory);

// What a front end does at start: puts the tools of its installation first
// on PATH, prepares the user's working directory and makes it the current
// directory. With keepCurrent a current directory that already is a working
// directory (as scripts/run prepares one) is kept. False with the problem.
bool enterWorkDirectory(bool keepCurrent, std::string& directory, std::vector<std::string>& notes,
                        std::string& problem);

// A private externals directory of this process under the working
// directory's "externals", so that programs running at the same time do not
// share the engine's temporary copies. It is locked while the object lives
// and removed when it goes; directories left by processes that ended
// without removing theirs are removed when the next one is made.
class PrivateExternals {
  public:
    PrivateExternals() = default;
    ~PrivateExternals();
    PrivateExternals(const PrivateExternals&) = delete;
    PrivateExternals& operator=(const PrivateExternals&) = delete;

    // Makes the directory under workDirectory + "/externals"; false with the problem.
    bool create(const std::string& workDirectory, std::string& error);
    // The directory relative to the working directory ("externals/cli-...").
    const std::string& relative() const { return relative_; }

  private:
    std::string absolute_;
    std::string relative_;
    int lock_ = -1;
};

}  // namespace orven::frontend
