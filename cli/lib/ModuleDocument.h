// The whole current module read through the exports, written as readable,
// stable text (one value per line, multi-line texts as "| " lines, so that a
// change shows as a small diff) or as JSON for tools.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orven::frontend {

struct TimeRange {
    std::optional<float> minimum;  // not set when empty
    std::optional<float> maximum;
};

struct SectionDoc {
    std::string text;
    TimeRange time;
};

struct ServiceDoc {
    std::string name;
    std::string description;
    int type = 0;                 // 0 regular, 1 beta-event handler, 2 notification handler
    std::string characteristics;  // the six flags, "*" when set
    int priorityType = 3;         // 1 lowest, 2 highest, 3 none, 4 relative
    int relativePriority = 0;
    std::string handledSignal;  // handlers only
    std::string eventProducer;  // beta-event handlers only
    SectionDoc input;
    SectionDoc output;
    SectionDoc server;
};

struct GroupDoc {
    std::string name;
    std::string description;
    std::vector<ServiceDoc> services;
};

struct SignalDoc {
    std::string name;
    char kind = 'E';  // "E" beta event, "N" notification
    std::string code;
};

struct DependencyDoc {
    std::string module;
    std::string service;
    TimeRange time;
};

struct ExternalDoc {
    std::string name;
    std::string path;
    std::string date;
    std::optional<std::uint64_t> size;      // of the copy the module holds
    std::optional<std::uint64_t> checksum;  // FNV-1a of that copy
};

struct ComponentDoc {
    std::string platform;
    std::string component;
};

struct ModuleDoc {
    std::string name;
    std::string description;
    int priority = 0;
    std::string language;
    std::string version, date, author, otherDependencies, comments;
    // In the order of kSectionNames.
    std::vector<SectionDoc> sections;
    std::vector<SignalDoc> signals;
    std::vector<DependencyDoc> dependencies;
    std::vector<ExternalDoc> externals[3];  // including, compiling/linking, passive
    std::vector<ComponentDoc> components;
    std::vector<GroupDoc> groups;
};

// Reads the current module. scratchDirectory is an empty directory into
// which the stored copies of external files may be written to measure them
// ("" leaves size and checksum out).
ModuleDoc readCurrentModule(const std::string& scratchDirectory);

std::string moduleText(const ModuleDoc& module);
std::string moduleJson(const ModuleDoc& module);

// The shortest decimal text that reads back as the same float.
std::string floatText(float value);

}  // namespace orven::frontend
