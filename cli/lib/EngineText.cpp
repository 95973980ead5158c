/*
 * Wraps the engine's C calls that write text into buffers supplied by the caller. readEngineText
 * and readEngineTexts repeat a call with buffers four times larger until no text fills its buffer.
 * callOnce makes a single call with a fixed buffer, for calls that do work and so must not be
 * repeated. The remaining functions build on these to start and end the engine, load a module, and
 * read external entries and module names.
 */
#include "EngineText.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "orven.h"

namespace orven::frontend {

std::string readEngineText(const std::function<int(char*, int)>& read, int* result,
                           std::size_t expected, std::size_t limit) {
    // The first size is expected + 2, clamped to between 2 and limit; the default expected of 255
    // gives 257 bytes.
    std::size_t size = std::clamp<std::size_t>(expected + 2, 2, limit);
    std::vector<char> buffer;
    for (;;) {
        buffer.assign(size, '\0');
        const int r = read(buffer.data(), static_cast<int>(size));
        if (result != nullptr) {
            *result = r;
        }
        const std::size_t length = ::strnlen(buffer.data(), size);
        // A text that filled the buffer may have been cut: try a larger one.
        if (length + 1 < size || size >= limit) {
            return std::string(buffer.data(), length);
        }
        // The size grows fourfold but never beyond limit, so the last attempt uses exactly limit
        // bytes.
        size = size * 4 > limit ? limit : size * 4;
    }
}

std::vector<std::string> readEngineTexts(std::size_t count,
                                         const std::function<int(char* const*, int)>& read,
                                         int* result) {
    constexpr std::size_t kLimit = std::size_t{256} << 20;
    std::size_t size = 256;
    std::vector<std::vector<char>> buffers(count);
    std::vector<char*> pointers(count);
    for (;;) {
        for (std::size_t i = 0; i < count; ++i) {
            buffers[i].assign(size, '\0');
            pointers[i] = buffers[i].data();
        }
        const int r = read(pointers.data(), static_cast<int>(size));
        if (result != nullptr) {
            *result = r;
        }
        bool full = false;
        for (const std::vector<char>& b : buffers) {
            // Since all the buffers share one size, a single nearly full buffer is enough to
            // repeat the whole call with larger ones.
            full = full || ::strnlen(b.data(), size) + 1 >= size;
        }
        // A text that filled its buffer may have been cut: try larger ones.
        if (!full || size >= kLimit) {
            std::vector<std::string> texts;
            for (const std::vector<char>& b : buffers) {
                texts.emplace_back(b.data(), ::strnlen(b.data(), size));
            }
            return texts;
        }
        size = size * 4 > kLimit ? kLimit : size * 4;
    }
}

std::string callOnce(std::size_t bytes, const std::function<int(char*, int)>& call, int* result) {
    // At least one byte, so the call always gets a buffer; strnlen keeps the read inside it when
    // no terminator was left.
    std::vector<char> buffer(std::max<std::size_t>(bytes, 1), '\0');
    const int r = call(buffer.data(), static_cast<int>(buffer.size()));
    if (result != nullptr) {
        *result = r;
    }
    return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

EngineSession::~EngineSession() {
    // The engine is finalized only after a successful start. Copying is deleted, so this runs at
    // most once for each started session.
    if (started_) {
        FinalizeOrvenInterface();
    }
}

bool EngineSession::start(const std::string& externalsDirectory, std::string& message) {
    int r = 0;
    message = callOnce(
        kMessageBytes,
        [&](char* b, int n) {
            return InitializeOrvenInterface(externalsDirectory.c_str(), "", b, n);
        },
        &r);
    // A failed start leaves started_ false, so the destructor does not finalize.
    started_ = r != 0;
    return started_;
}

bool loadModule(const std::string& path, std::string& message) {
    int r = 0;
    message = callOnce(
        kMessageBytes, [&](char* b, int n) { return LoadOXAModule(path.c_str(), n, b); }, &r);
    return r != 0;
}

bool readExternalEntry(int kind, int position, ExternalEntry& entry) {
    int r = 0;
    // Three buffers, receiving the path, the file name and the date in that order.
    std::vector<std::string> texts = readEngineTexts(
        3,
        [&](char* const* b, int size) {
            return RetrieveExternalDataEntry(kind, position, b[0], b[1], b[2], size, size, size);
        },
        &r);
    // On failure the texts are dropped and entry keeps its former value.
    if (r == 0) {
        return false;
    }
    entry = ExternalEntry{std::move(texts[0]), std::move(texts[1]), std::move(texts[2])};
    return true;
}

std::string currentModuleName() {
    // With no current module, "" is returned and NameOXAModule is never called.
    if (IsDefinedCurrentOXAModule() == 0) {
        return {};
    }
    return readEngineText([](char* b, int n) { return NameOXAModule(b, n); });
}

std::string moduleStem(const std::string& moduleName) {
    return "OXA_" + readEngineText([&](char* b, int n) {
               return ConvertToIdentifier(moduleName.c_str(), b, n);
           });
}

}  // namespace orven::frontend
