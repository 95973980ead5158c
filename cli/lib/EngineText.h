// Texts and modules through the engine's exports: results of any length,
// the engine started and ended around a piece of work, a module loaded with
// the engine's message. Every front end sizes its buffers here: the
// designer's engine calls too.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orven::frontend {

// Calls read(buffer, size) with a buffer that grows until the whole text fits
// (up to limit bytes; a longer text comes back cut), starting with expected
// + 1 bytes when the length is known. The result of read is put into
// *result when asked for.
std::string readEngineText(const std::function<int(char*, int)>& read, int* result = nullptr,
                           std::size_t expected = 255, std::size_t limit = std::size_t{256} << 20);

// The same for a call that fills several buffers at once: read gets `count`
// buffers of one size (their size as its int), which grow together until no
// text fills its buffer.
std::vector<std::string> readEngineTexts(std::size_t count,
                                         const std::function<int(char* const*, int)>& read,
                                         int* result = nullptr);

// A call that does work (a start of the engine, a load, a verification, a
// generation, a build) runs once and cannot be asked again with a larger
// buffer: its message or report gets a buffer of one of these sizes; a
// longer one comes back cut.
inline constexpr std::size_t kMessageBytes = 4096;
inline constexpr std::size_t kReportBytes = std::size_t{4} << 20;

// Runs such a call once with a buffer of that many bytes: the text it left
// there, its result in *result.
std::string callOnce(std::size_t bytes, const std::function<int(char*, int)>& call,
                     int* result = nullptr);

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

// An entry of the current module's external objects of a kind: its path
// (the engine's form), its file name and its stored date; false when it
// cannot be read.
struct ExternalEntry {
    std::string path;
    std::string name;
    std::string date;
};
bool readExternalEntry(int kind, int position, ExternalEntry& entry);

// The current module's name ("" without one).
std::string currentModuleName();

// "OXA_" + the identifier of a module name: the stem of its generated files.
std::string moduleStem(const std::string& moduleName);

}  // namespace orven::frontend
