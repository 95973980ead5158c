// orven generate --build as a CI job runs it: a module and the module it
// needs, named in the wrong order, generated and built into one directory,
// which then builds again with its own CMakeLists.txt; and a mistake in a
// service's code reported on its line of the generated file.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "CliTestSupport.h"
#include "orven.h"

using namespace orven::clitest;
namespace fs = std::filesystem;

namespace {

bool executable(const std::string& path) {
    std::error_code ec;
    const auto perms = fs::status(path, ec).permissions();
    return !ec && fs::is_regular_file(path, ec) &&
           (perms & fs::perms::owner_exec) != fs::perms::none;
}

TEST(Generate, AModuleAfterTheModuleItNeedsThenWithCMake) {
    TempDir user, work;
    const std::string examples = sourceDir() + "/examples/";
    const Result r = runOrven(
        {"generate", examples + "robot_arm.oxa", examples + "camera.oxa", "-o", "arm", "--build"},
        user.path(), {"ORVEN_WORKDIR=" + work.path()});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // One line per module and step, with its time, the needed module first.
    std::vector<std::string> steps;
    const std::regex step(
        R"(orven: \[(\d)/2\] ([A-Za-z ]+): (loaded|verified|generated|built)[^(]*(\(.*\) )?\(\d+\.\d\d s\))");
    for (const std::string& line : lines(r.err)) {
        std::smatch m;
        if (std::regex_match(line, m, step)) {
            steps.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"1 Camera loaded", "1 Camera verified",
                                               "1 Camera generated", "1 Camera built",
                                               "2 Robot Arm loaded", "2 Robot Arm verified",
                                               "2 Robot Arm generated", "2 Robot Arm built"}))
        << r.err;
    EXPECT_TRUE(executable(user.file("arm/OXA_Camera_project")));
    EXPECT_TRUE(executable(user.file("arm/OXA_Robot_Arm_project")));

    // The same directory with CMake and the system's omniORB only: the
    // arm's program takes its external code and the camera's client stubs.
    const std::string cmake = "/usr/bin/cmake";
    const Result configure =
        run({cmake, "-S", "arm", "-B", "arm/build"}, user.path(), {"ORVEN_WORKDIR=/nowhere"});
    ASSERT_EQ(configure.exit, 0) << configure.out << configure.err;
    const Result build = run({cmake, "--build", "arm/build", "-j2"}, user.path());
    ASSERT_EQ(build.exit, 0) << build.out << build.err;
    EXPECT_NE(build.out.find("trajectory.cpp"), std::string::npos);
    EXPECT_TRUE(executable(user.file("arm/build/OXA_Camera_project")));
    EXPECT_TRUE(executable(user.file("arm/build/OXA_Robot_Arm_project")));
}

TEST(Generate, ABuildErrorNamesTheFileAndTheLine) {
    TempDir user, work;
    const std::string mistake = "orvenUndeclaredCounter = 1;";
    {
        EngineDir engine;
        char message[256];
        ASSERT_EQ(
            LoadOXAModule((sourceDir() + "/examples/clock.oxa").c_str(), sizeof message, message),
            1);
        ASSERT_EQ(ChangeOXAServiceServerCode("Time", "tick", mistake.c_str()), 1);
        ASSERT_EQ(SaveOXAModule(user.file("clock.oxa").c_str()), 1);
    }
    const Result r = runOrven({"generate", "clock.oxa", "-o", "gen/", "--build", "-q"}, user.path(),
                              {"ORVEN_WORKDIR=" + work.path()});
    EXPECT_EQ(r.exit, 1);
    const std::vector<std::string> err = lines(r.err);
    ASSERT_GE(err.size(), 2u) << r.err;
    const std::regex located(R"(gen/OXA_Clock_i\.cpp:(\d+): error: (.*))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err[0], m, located)) << r.err;
    EXPECT_NE(m[2].str().find("orvenUndeclaredCounter"), std::string::npos) << err[0];
    const std::vector<std::string> source = lines(readFile(user.file("gen/OXA_Clock_i.cpp")));
    const std::size_t line = std::stoul(m[1].str());
    ASSERT_TRUE(line >= 1 && line <= source.size());
    EXPECT_NE(source[line - 1].find(mistake), std::string::npos) << source[line - 1];
    EXPECT_EQ(err.back(), "orven: Clock: the build failed (1 error, 0 warnings)");
}

}  // namespace
