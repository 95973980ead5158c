// Texts and modules through the engine's exports: results of any length,
// the engine started and ended around a piece of work, a module loaded with
// the engine's message.
#pragma once

#include <functional>
#include <string>

namespace orven::frontend {

// Calls read(buffer, size) with a buffer that grows until the whole text fits
// (up to limit bytes; a longer text comes back cut), starting with expected
// + 1 bytes when the length is known. The result of read is put into
// *result when asked for.
std::string readEngineText(const std::function<int(char*, int)>& read, int* result = nullptr,
                           std::size_t expected = 255, std::size_t limit = std::size_t{256} << 20);

// The engine for the duration of one piece of work: started in the current
// directory (which holds the engine's data) with the given externals
// directory, ended when the object goes.
class EngineSession {
  public:
    EngineSession() = default;
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // False with the engine's message when it cannot start.
    bool start(const std::string& externalsDirectory, std::string& message);

  private:
    bool started_ = false;
};

// Loads a module file as the current module; false with the engine's message.
bool loadModule(const std::string& path, std::string& message);

// The current module's name ("" without one).
std::string currentModuleName();

// "OXA_" + the identifier of a module name: the stem of its generated files.
std::string moduleStem(const std::string& moduleName);

}  // namespace orven::frontend
