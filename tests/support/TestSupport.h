// Helpers shared by the engine's tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orven::test {

// The source tree and the build tree of this build.
std::string sourceDir();
std::string binaryDir();

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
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

// Changes the process's current directory for the lifetime of the object.
class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();

  private:
    std::string previous_;
};

// Writes a file (bytes as given); fails the test when it cannot.
void writeFile(const std::string& path, const std::string& bytes);
// Reads a whole file as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// A working directory for the engine: a temporary directory holding a copy
// of the project's data/ and an empty "externals" directory, made current
// for the lifetime of the object.
class EngineWorkDir {
  public:
    EngineWorkDir();
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    TempDir dir_;
    ScopedCwd cwd_;
};

// A 64-bit FNV-1a digest of a sequence of texts and numbers (each text
// with its length, so that pieces cannot run into each other): what a
// test recorded from one build and compares in another.
class Digest {
  public:
    void add(std::string_view text);
    void add(long long value) { add(std::to_string(value)); }
    std::string hex() const;

  private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

// Compares the lines a test made now with the lines recorded in a file of
// the source tree (relative to it), reporting the first differing ones.
// With ORVEN_RECORD=FILE set, writes them into FILE instead and skips the
// comparison (after a deliberate change of the results). Returns whether
// the comparison ran.
bool compareWithRecorded(const std::string& recordedFile, const std::string& lines);

}  // namespace orven::test
