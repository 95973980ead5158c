// The large module of the module-file benchmarks, the same whether it is
// built through the exports or in the model directly: services in groups of
// 100, each with 10 KB of plausible C++ server code, an input and an output.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace orven::bench {

inline constexpr const char* kModuleName = "Bench";
inline constexpr const char* kModuleDescription = "A module for the benchmark";
inline constexpr const char* kGroupDescription = "Services of one kind";
inline constexpr const char* kServiceDescription = "Moves one axis of the arm";
inline constexpr const char* kInputData = "double target;";
inline constexpr const char* kOutputData = "double position;";

// A plausible piece of C++ of about the given size.
inline std::string serverCode(std::mt19937& rng, std::size_t size) {
    static const char* const kLines[] = {
        "    double error = target - position;\n",
        "    command = kp * error + kd * (error - lastError) / dt;\n",
        "    if (command > limit) command = limit;\n",
        "    lastError = error;\n",
        "    for (int i = 0; i < axes; ++i) sum += samples[i];\n",
        "    status = (status & ~0x0fu) | (mode & 0x0fu);\n",
    };
    std::string code;
    while (code.size() < size)
        code += kLines[rng() % 6];
    code.resize(size);
    return code;
}

struct ModuleFileService {
    std::string group;
    bool firstOfGroup = false;  // the group is new with it
    std::string name;
    std::string serverCode;
};

// Calls add with each service of a module of that many, in order.
template <class Add>
void forEachModuleFileService(std::size_t services, Add add) {
    std::mt19937 rng(42);
    constexpr std::size_t kPerGroup = 100;
    ModuleFileService s;
    for (std::size_t i = 0; i < services; ++i) {
        s.group = "Group" + std::to_string(i / kPerGroup);
        s.firstOfGroup = i % kPerGroup == 0;
        s.name = "service" + std::to_string(i % kPerGroup);
        s.serverCode = serverCode(rng, 10 * 1024);
        add(static_cast<const ModuleFileService&>(s));
    }
}

}  // namespace orven::bench
