// The format transformer of module files (libORVEN_transformer_DLL.so),
// loaded by name at run time as the designer loads it.
#pragma once

#include <string>
#include <vector>

namespace orven::cli {

class Transformer {
  public:
    Transformer() = default;
    ~Transformer();
    Transformer(const Transformer&) = delete;
    Transformer& operator=(const Transformer&) = delete;

    // Loads and initialises the library from the first place that has it:
    // the tools directory, the program's own directory, the directories of
    // PATH, the system's library search. False with the problem.
    bool load(const std::string& toolsDirectory, std::string& error);

    // The names of the formats the library writes, oldest first.
    std::vector<std::string> formats();
    // The name of a file's format; "" when the library does not know it.
    std::string formatOf(const std::string& path);
    // 2 converted, 1 conversion not supported, 0 files could not be read or
    // written; the library's log in log.
    int transform(const std::string& source, const std::string& destination, int position,
                  std::string& log);

  private:
    void* handle_ = nullptr;
    bool initialized_ = false;
    int (*initialize_)() = nullptr;
    int (*finalize_)() = nullptr;
    int (*numberOfFormats_)() = nullptr;
    int (*idOfFirstFormat_)(int*) = nullptr;
    int (*idOfNextFormat_)(int, int*) = nullptr;
    int (*nameOfFormat_)(int, char*, int) = nullptr;
    int (*readFileFormat_)(const char*, char*, int) = nullptr;
    int (*transformFile_)(const char*, const char*, int, char*, int) = nullptr;
};

}  // namespace orven::cli
