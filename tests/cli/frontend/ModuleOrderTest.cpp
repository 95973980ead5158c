// The order in which modules are generated into one directory, and which
// modules a module needs.
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "EngineText.h"
#include "ModuleOrder.h"
#include "orven.h"

using namespace orven::frontend;

namespace {

struct Case {
    const char* what;
    std::vector<ModuleSummary> modules;
    // An empty order alone does not mean refusal: "no module" also has one. Success is judged by
    // an empty problem.
    std::vector<std::size_t> order;  // empty: refused
    std::string problem;
};

// Builds a summary whose file is the name plus ".oxa", so two summaries with the same name clash
// only when given different files.
ModuleSummary m(const std::string& name, std::vector<std::string> needs = {}) {
    return {name + ".oxa", name, std::move(needs)};
}

TEST(ModuleOrder, NeededModulesComeFirstOtherwiseTheGivenOrderHolds) {
    const Case cases[] = {
        {"independent modules keep their order", {m("X"), m("Y"), m("Z")}, {0, 1, 2}, ""},
        {"a dependency named after its user", {m("Arm", {"Camera"}), m("Camera")}, {1, 0}, ""},
        {"a chain named backwards", {m("A", {"B"}), m("B", {"C"}), m("C")}, {2, 1, 0}, ""},
        {"only what is needed moves",
         {m("P"), m("Arm", {"Camera", "Clock"}), m("Q"), m("Clock"), m("Camera")},
         {0, 2, 3, 4, 1},
         ""},
        {"modules outside the list are not waited for",
         {m("Arm", {"Elsewhere"}), m("B")},
         {0, 1},
         ""},
        {"two files of one module",
         {m("A"), {"copy.oxa", "A", {}}},
         {},
         "the module files A.oxa and copy.oxa both hold the module \"A\""},
        {"a cycle is named",
         {m("Free"), m("A", {"B"}), m("B", {"C"}), m("C", {"A"})},
         {},
         "the modules need each other in a cycle: \"A\" needs \"B\" needs \"C\" needs \"A\""},
        {"no module", {}, {}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> order;
        std::string problem;
        const bool ok = orderModules(c.modules, order, problem);
        EXPECT_EQ(ok, c.problem.empty()) << c.what;
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
}

// Dependencies first, then producers of handled beta events; each once,
// never the module itself.
TEST(ModuleOrder, WhatAModuleNeeds) {
    orven::clitest::EngineDir engine;
    ASSERT_EQ(CreateNewOXAModule("Arm", "The arm of the tests, with handlers"), 1);
    const float none[2] = {-1, -1};
    ASSERT_EQ(AddModuleDependency("Camera", "grab", none), 1);
    // The second Camera dependency, the one on Arm itself, and later the Lidar and Arm handlers
    // test that each needed module is listed once, and never the module itself.
    ASSERT_EQ(AddModuleDependency("Camera", "", none), 1);
    ASSERT_EQ(AddModuleDependency("Arm", "", none), 1);
    ASSERT_EQ(AddNewGroupOfServices("H", "Handlers of other modules' events"), 1);
    auto handler = [](const char* service, const char* producer) {
        ASSERT_EQ(CreateOXAService("H", service, "A handler of the tests"), 1);
        ASSERT_EQ(ChangeOXAServiceType("H", service, 1), 1);
        ASSERT_EQ(SetOXAServiceEventHandlerCode("H", service, "E1"), 1);
        ASSERT_EQ(SetOXAServiceEventGeneratorModule("H", service, producer), 1);
    };
    handler("a", "Lidar");
    handler("b", "Camera");
    handler("c", "Arm");
    handler("d", "Lidar");
    // A handler with no producer module adds nothing to the needs.
    handler("e", "");
    const ModuleSummary s = summarizeCurrentModule("arm.oxa");
    EXPECT_EQ(s.name, "Arm");
    EXPECT_EQ(s.file, "arm.oxa");
    // Camera comes first because it is a dependency. Lidar follows as the first producer of a
    // handled event that is not already listed.
    EXPECT_EQ(s.needs, (std::vector<std::string>{"Camera", "Lidar"}));
}

}  // namespace
