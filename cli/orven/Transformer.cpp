/*
 * Wraps the format transformer shared library. load finds and opens the library, binds its eight
 * functions and starts it. formats, formatOf and transform call those bound functions directly, so
 * each of them requires a successful load first. The destructor finalizes the library only when it
 * was started and closes any open handle.
 */
#include "Transformer.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "WorkDirectory.h"

namespace orven::cli {

namespace {
constexpr const char* kLibrary = "libORVEN_transformer_DLL.so";

// Gives false when the symbol is missing. function is assigned in either case, so a failed bind
// leaves it null.
template <typename F>
bool bind(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(handle, name));
    return function != nullptr;
}
}  // namespace

Transformer::~Transformer() {
    if (initialized_ && finalize_ != nullptr) {
        finalize_();
    }
    if (handle_ != nullptr) {
        ::dlclose(handle_);
    }
}

// Candidate paths are tried in this order: toolsDirectory, the program's own directory, then each
// non-empty PATH entry. The first regular file that dlopen accepts wins, and a file that fails to
// open is skipped. If none opens, the bare name falls back to dlopen's own search.
bool Transformer::load(const std::string& toolsDirectory, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<std::string> candidates;
    if (!toolsDirectory.empty()) {
        candidates.push_back((fs::path(toolsDirectory) / kLibrary).string());
    }
    const std::string program = frontend::programPath();
    if (!program.empty()) {
        candidates.push_back((fs::path(program).parent_path() / kLibrary).string());
    }
    if (const char* path = std::getenv("PATH"); path != nullptr) {
        std::stringstream in(path);
        std::string dir;
        while (std::getline(in, dir, ':')) {
            if (!dir.empty()) {
                candidates.push_back((fs::path(dir) / kLibrary).string());
            }
        }
    }
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(c, ec)) {
            handle_ = ::dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle_ != nullptr) {
                break;
            }
        }
    }
    if (handle_ == nullptr) {
        handle_ = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    }
    if (handle_ == nullptr) {
        error = std::string("the format transformer ") + kLibrary + " cannot be loaded";
        return false;
    }
    if (!bind(handle_, "InitializeOrvenTransformerInterface", initialize_) ||
        !bind(handle_, "FinalizeOrvenTransformerInterface", finalize_) ||
        !bind(handle_, "NumberOfFormats", numberOfFormats_) ||
        !bind(handle_, "IDOfFirstFormat", idOfFirstFormat_) ||
        !bind(handle_, "IDOfNextFormatID", idOfNextFormat_) ||
        !bind(handle_, "NameOfFormatID", nameOfFormat_) ||
        !bind(handle_, "ReadFileFormat", readFileFormat_) ||
        !bind(handle_, "TransformFile", transformFile_)) {
        error = std::string("the format transformer ") + kLibrary + " lacks its functions";
        return false;
    }
    // initialized_ is set only after a nonzero start, so a failed start is never finalized by the
    // destructor.
    if (initialize_() == 0) {
        error = "the format transformer cannot start";
        return false;
    }
    initialized_ = true;
    return true;
}

// Walks the format ids from the first one, at most n of them and never more than 1000. The next id
// is requested only when more remain, and a failed step ends the list early. Each name is read
// into a zeroed 256-byte buffer.
std::vector<std::string> Transformer::formats() {
    std::vector<std::string> names;
    const int n = numberOfFormats_();
    int id = 0;
    if (n <= 0 || idOfFirstFormat_(&id) == 0) {
        return names;
    }
    for (int i = 0; i < n && i < 1000; ++i) {
        char name[256] = {};
        nameOfFormat_(id, name, sizeof name);
        names.emplace_back(name);
        int next = 0;
        if (i + 1 < n && idOfNextFormat_(id, &next) == 0) {
            break;
        }
        id = next;
    }
    return names;
}

std::string Transformer::formatOf(const std::string& path) {
    char name[256] = {};
    return readFileFormat_(path.c_str(), name, sizeof name) != 0 ? std::string(name)
                                                                 : std::string();
}

// The log buffer is 64 KiB. log keeps only what precedes its first NUL, and the library's result
// is returned unchanged.
int Transformer::transform(const std::string& source, const std::string& destination, int position,
                           std::string& log) {
    std::string buffer(std::size_t{1} << 16, '\0');
    const int r = transformFile_(source.c_str(), destination.c_str(), position, buffer.data(),
                                 static_cast<int>(buffer.size()));
    log = buffer.c_str();
    return r;
}

}  // namespace orven::cli
