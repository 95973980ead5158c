// The example module files load, keep their external files, and are
// written again byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "orven.h"

using orven::test::readFile;

TEST(ModuleFileExamples, LoadAndSaveAgain) {
    // Finalizing first makes the initialization start from a closed engine, whatever an earlier
    // test left. Initialization reports success with 1.
    FinalizeOrvenInterface();
    orven::test::EngineWorkDir work;
    ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, nullptr, 0), 1);
    // The examples are copied into the work directory, so the ".again" files are written beside
    // copies and the sources stay untouched.
    std::filesystem::copy(orven::test::sourceDir() + "/examples", work.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    struct Example {
        const char* file;
        const char* name;
        int externals[4];  // entries of kinds 0 .. 3 (2 unused)
    };
    const Example examples[] = {{"counter.oxa", "Counter", {0, 1, 0, 0}},
                                {"camera.oxa", "Camera", {1, 1, 0, 1}},
                                {"cell_supervisor.oxa", "Cell Supervisor", {0, 0, 0, 0}},
                                {"robot_arm.oxa", "Robot Arm", {1, 1, 0, 1}}};
    for (const Example& e : examples) {
        char error[256];
        // The buffer size is passed along, so the error message is cut to fit.
        ASSERT_EQ(LoadOXAModule(e.file, sizeof error, error), 1) << e.file << ": " << error;
        char name[64];
        NameOXAModule(name, sizeof name);
        EXPECT_STREQ(name, e.name);
        // Only kinds 0, 1 and 3 are checked.
        for (int kind : {0, 1, 3})
            EXPECT_EQ(NumberOfExternalDataEntries(kind), e.externals[kind]) << e.file;
        const std::string again = std::string(e.file) + ".again";
        ASSERT_EQ(SaveOXAModule(again.c_str()), 1);
        // The saved file must equal the loaded one byte for byte.
        EXPECT_TRUE(readFile(work.file(again)) == readFile(work.file(e.file))) << e.file;
    }
    // The monitors that the examples' read-me calls PERMANENT are: MONITOR
    // and PERMANENT (UNPRIORITIZED was set in their place once).
    struct Permanent {
        const char* file;
        const char* group;
        const char* service;
        const char* characteristics;
    };
    for (const Permanent& p :
         {Permanent{"clock.oxa", "Time", "advance", " * *  "},
          Permanent{"camera.oxa", "Acquisition", "streamFrames", " * *  "},
          Permanent{"robot_arm.oxa", "Servo", "servoLoop", " * * *"},
          Permanent{"cell_supervisor.oxa", "Supervision", "supervise", " * *  "}}) {
        char error[256];
        ASSERT_EQ(LoadOXAModule(p.file, sizeof error, error), 1) << p.file << ": " << error;
        // The call fills exactly six characters, so they are read with an explicit length rather
        // than as a terminated string.
        char flags[6];
        ASSERT_EQ(OXAServiceCharacteristics(p.group, p.service, flags), 1) << p.service;
        EXPECT_EQ(std::string(flags, 6), p.characteristics) << p.file << " " << p.service;
    }
    // The arm depends on services the camera offers.
    char error[256];
    ASSERT_EQ(LoadOXAModule("robot_arm.oxa", sizeof error, error), 1) << error;
    // The camera module is read as a source of dependencies on top of the loaded arm module, which
    // stays loaded.
    ASSERT_EQ(LoadOtherModuleAsDependencies("camera.oxa"), 1);
    // calibrate, exposureTime, frameInfo, grabFrame, reportFault, setExposure
    EXPECT_EQ(NumberOfDependenciesOtherModule(), 6);
    EXPECT_EQ(ExistsModuleDependency("Camera", "grabFrame"), 1);
    // Finalizing at the end leaves no engine state for the next test.
    FinalizeOrvenInterface();
}
