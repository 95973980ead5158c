// Helpers of the tests of the front-end library and of the orven program:
// temporary directories, files, an engine started in a working directory of
// its own, modules made through the exports, and the orven program run as a
// user runs it.
#pragma once

#include <string>
#include <vector>

namespace orven::clitest {

std::string sourceDir();
std::string binaryDir();
std::string orvenProgram();

// A fresh directory, removed with its contents when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
std::vector<std::string> lines(const std::string& text);

// The engine started in a temporary copy of the data (the current directory
// while the object lives), ended when it goes.
class EngineDir {
  public:
    EngineDir();
    ~EngineDir();
    EngineDir(const EngineDir&) = delete;
    EngineDir& operator=(const EngineDir&) = delete;
    std::string file(const std::string& name) const { return dir_.file(name); }
    const std::string& path() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::string previous_;
};

// A saved module of one group "G" with services; each service is
// {name, six-byte characteristics, type, relative priority}.
struct ServiceSpec {
    std::string name;
    std::string characteristics = "      ";
    int type = 0;
    int relativePriority = 0;
};
void saveModule(const std::string& file, const std::string& name, int priority,
                const std::vector<ServiceSpec>& services);

struct Result {
    int exit = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// Runs a program (argv[0] a path) in a directory with the environment of
// this process plus the given "NAME=value" entries.
Result run(const std::vector<std::string>& argv, const std::string& directory,
           const std::vector<std::string>& environment = {});
// Runs the orven program of this build.
Result runOrven(const std::vector<std::string>& args, const std::string& directory,
                const std::vector<std::string>& environment = {});

}  // namespace orven::clitest
