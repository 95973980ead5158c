#include "EngineText.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "orven.h"

namespace orven::frontend {

std::string readEngineText(const std::function<int(char*, int)>& read, int* result,
                           std::size_t expected, std::size_t limit) {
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
        size = size * 4 > limit ? limit : size * 4;
    }
}

EngineSession::~EngineSession() {
    if (started_) {
        FinalizeOrvenInterface();
    }
}

bool EngineSession::start(const std::string& externalsDirectory, std::string& message) {
    char buffer[512] = {};
    if (InitializeOrvenInterface(externalsDirectory.c_str(), "", buffer, sizeof buffer) == 0) {
        message = buffer;
        return false;
    }
    started_ = true;
    return true;
}

bool loadModule(const std::string& path, std::string& message) {
    // One call: a message never needs more, and loading twice would be waste.
    std::vector<char> buffer(4096, '\0');
    const int r = LoadOXAModule(path.c_str(), static_cast<int>(buffer.size()), buffer.data());
    message = buffer.data();
    return r != 0;
}

std::string currentModuleName() {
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
