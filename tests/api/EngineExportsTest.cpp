// Start and end of the engine and the general utilities.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "api/EngineState.h"
#include "orven.h"
#include "platform/Platform.h"

using orven::test::EngineWorkDir;
using orven::test::TempDir;
using orven::test::writeFile;

namespace {

// The engine is finalized before and after each test, so no module or loaded script carries over;
// the tests here expect nonportable.cps to be reachable by relative path.
class EngineStart : public ::testing::Test {
  protected:
    void SetUp() override { FinalizeOrvenInterface(); }
    void TearDown() override { FinalizeOrvenInterface(); }
    EngineWorkDir work;
};

TEST_F(EngineStart, InitializeLoadsTheCatalogueAndLeavesNoModule) {
    // A module made before initialization shows that initializing discards it.
    ASSERT_EQ(CreateNewOXAModule("Old", ""), 1);
    char error[128] = "untouched";
    ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, error, sizeof error), 1);
    EXPECT_EQ(IsDefinedCurrentOXAModule(), 0);
    EXPECT_TRUE(orven::engine().ready);
    EXPECT_FALSE(orven::engine().deportabilizationBackupTaken);
    EXPECT_GT(orven::engine().catalogue.size(), 0);
    EXPECT_EQ(orven::engine().externalsDirectory, "externals");
}

TEST_F(EngineStart, InitializeDropsTheAssistantScript) {
    writeFile("atoms.tpx", "#TPX-ZONE(A,x)#a#TPX-ENDZONE(A)#");
    ASSERT_EQ(LoadMacroScript("atoms.tpx"), 1);
    ASSERT_EQ(NumberOfMacrosFromMacroScript("A"), 1);
    char error[128];
    ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, error, sizeof error), 1);
    // -1 here, against 1 before, shows no script is loaded after initializing.
    EXPECT_EQ(NumberOfMacrosFromMacroScript("A"), -1);
}

TEST_F(EngineStart, DefaultExternalsDirectory) {
    for (const char* dir : {static_cast<const char*>(nullptr), ""}) {
        // A different value is set first, so the test shows null and "" both reset the directory
        // to "externals".
        orven::engine().externalsDirectory = "other";
        ASSERT_EQ(InitializeOrvenInterface(dir, "reserved", nullptr, 0), 1);
        EXPECT_EQ(orven::engine().externalsDirectory, "externals");
    }
    // Backslash separators are kept as given.
    ASSERT_EQ(InitializeOrvenInterface("tmp\\ext", nullptr, nullptr, 0), 1);
    EXPECT_EQ(orven::engine().externalsDirectory, "tmp\\ext");
}

TEST_F(EngineStart, ExternalsDirectoryMustStayUnder160Bytes) {
    char error[128] = "";
    // 159 bytes is the longest name accepted; 160 is refused.
    const std::string longest(159, 'd');
    EXPECT_EQ(InitializeOrvenInterface(longest.c_str(), nullptr, error, sizeof error), 1);
    const std::string tooLong(160, 'd');
    EXPECT_EQ(InitializeOrvenInterface(tooLong.c_str(), nullptr, error, sizeof error), 0);
    EXPECT_STREQ(error, "Externals directory name too long");
    EXPECT_FALSE(orven::engine().ready);
    // A refused name leaves the engine not ready but keeps the directory from the last accepted
    // call.
    EXPECT_EQ(orven::engine().externalsDirectory, longest);
}

TEST_F(EngineStart, MissingComponentsFileFails) {
    ASSERT_TRUE(orven::platform::deleteFile("nonportable.cps"));
    char error[128] = "";
    EXPECT_EQ(InitializeOrvenInterface("externals", nullptr, error, sizeof error), 0);
    EXPECT_STREQ(error, "Could not initiate non-portable component definitions");
    EXPECT_FALSE(orven::engine().ready);
    // The copy rule applies to the message; a null buffer is left alone.
    EXPECT_EQ(InitializeOrvenInterface("externals", nullptr, error, 6), 0);
    EXPECT_STREQ(error, "Could");
    // A null buffer still gives the failure result.
    EXPECT_EQ(InitializeOrvenInterface("externals", nullptr, nullptr, 10), 0);
}

TEST_F(EngineStart, FinalizeDeletesTheModule) {
    ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, nullptr, 0), 1);
    ASSERT_EQ(CreateNewOXAModule("M", ""), 1);
    EXPECT_EQ(FinalizeOrvenInterface(), 1);
    EXPECT_EQ(IsDefinedCurrentOXAModule(), 0);
    // Finalizing again with nothing to finalize still gives 1.
    EXPECT_EQ(FinalizeOrvenInterface(), 1);
}

TEST(EngineUtilities, Version) {
    char buf[16];
    std::memset(buf, 'X', sizeof buf);
    // Seven bytes are written, the zero byte included, and the 'X' after them shows nothing more
    // is touched.
    EXPECT_EQ(ORVENVersion(buf), 7);
    EXPECT_EQ(std::memcmp(buf, "03.800\0", 7), 0);
    EXPECT_EQ(buf[7], 'X');
    EXPECT_EQ(ORVENVersion(nullptr), 0);
}

TEST(EngineUtilities, ValidateDescription) {
    struct Case {
        std::string text;
        int valid;
    };
    // Carriage returns are dropped before judging: with "\r\n" the text is 32 bytes and accepted,
    // with "\r\r\n" and one letter fewer it is 31 bytes and refused.
    const Case cases[] = {
        {std::string(26, 'a') + std::string(5, ' '), 0},
        {std::string(32, 'a'), 0},
        {std::string(67, 'a') + std::string(33, ' '), 1},
        {std::string(66, 'a') + std::string(34, ' '), 0},
        {std::string(39, 'a') + " ", 1},
        // 31 bytes plus "\r\n": 32 after the carriage return is dropped.
        {std::string(26, 'a') + std::string(5, ' ') + "\r\n", 1},
        {std::string(25, 'a') + std::string(5, ' ') + "\r\r\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateDescription(c.text.c_str()), c.valid) << '"' << c.text << '"';
    }
    EXPECT_EQ(ValidateDescription(nullptr), 0);
}

TEST(EngineUtilities, TimeIncluded) {
    struct Case {
        float outer[2], inner[2];
        int included;
    };
    // Outer {1,5} includes inner {2,5}, which ends at its end, but not {0.5,4}, which starts
    // before it.
    const Case cases[] = {
        {{-1, -1}, {-1, -1}, 1}, {{-1, -1}, {0.5f, 1}, 0}, {{1, -1}, {2, 3}, 1},
        {{1, 5}, {2, -1}, 0},    {{1, 5}, {2, 5}, 1},      {{1, 5}, {0.5f, 4}, 0},
        {{-3, 7}, {-1, -1}, 1},  {{1, 5}, {4, 2}, 0},  // a refused inner pair is unset
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeIncluded(c.outer, c.inner), c.included)
            << c.outer[0] << "," << c.outer[1] << " / " << c.inner[0] << "," << c.inner[1];
    }
    float pair[2] = {-1, -1};
    // Either null pair gives 0.
    EXPECT_EQ(TimeIncluded(nullptr, pair), 0);
    EXPECT_EQ(TimeIncluded(pair, nullptr), 0);
}

TEST(EngineUtilities, DateOfFile) {
    TempDir dir;
    const std::string path = dir.file("pulse.h");
    writeFile(path, "int pulse;\n");
    struct utimbuf times {};
    // A fixed modification time lets the expected text come from ctimeText, 24 bytes long.
    times.actime = times.modtime = 1199145600;
    ASSERT_EQ(::utime(path.c_str(), &times), 0);

    char buf[64];
    ASSERT_EQ(GetDateOfFile(path.c_str(), buf, sizeof buf), 1);
    const std::string expected = orven::platform::ctimeText(1199145600);
    EXPECT_EQ(expected.size(), 24u);
    EXPECT_EQ(buf, expected);
    // Size 4 keeps 3 characters and the zero byte.
    ASSERT_EQ(GetDateOfFile(path.c_str(), buf, 4), 1);
    EXPECT_EQ(std::string(buf), expected.substr(0, 3));

    // Engine paths with "\" separators name the same file.
    std::string enginePath = orven::platform::enginePath(path);
    EXPECT_EQ(GetDateOfFile(enginePath.c_str(), buf, sizeof buf), 1);

    std::strcpy(buf, "untouched");
    EXPECT_EQ(GetDateOfFile(dir.file("missing").c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(GetDateOfFile(dir.path().c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(GetDateOfFile(nullptr, buf, sizeof buf), 0);
    // Missing files, directories and null paths fail without touching the buffer.
    EXPECT_STREQ(buf, "untouched");
    // With a null buffer the call still succeeds for an existing file.
    EXPECT_EQ(GetDateOfFile(path.c_str(), nullptr, 10), 1);

    // A file that cannot be opened for writing counts as unopenable.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // A read-only file is refused with 0.
    EXPECT_EQ(GetDateOfFile(path.c_str(), buf, sizeof buf), 0);
}

// What orven.h says of null result buffers: the functions whose only work is
// the result give 0, every other one does its work without writing.
TEST_F(EngineStart, NullResultBuffersGiveTheDocumentedResults) {
    // A module with group, service, signal, dependency, saved file, loaded dependencies and macro
    // script gives every call something to find, so a 0 below comes from the null buffer and not
    // from missing data.
    ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, nullptr, 0), 1);
    ASSERT_EQ(CreateNewOXAModule("Pump", "A pump that moves water from one tank to another"), 1);
    ASSERT_EQ(AddNewGroupOfServices("G", "The services that move the water around"), 1);
    ASSERT_EQ(CreateOXAService("G", "S", "Starts the pump when the tank runs low"), 1);
    ASSERT_EQ(ChangeOXAServiceType("G", "S", 1), 1);
    ASSERT_EQ(AddNewDefinedSignal("started", "E", "4"), 1);
    const float pair[2] = {0, -1};
    ASSERT_EQ(AddModuleDependency("Tank", "level", pair), 1);
    ASSERT_EQ(SetOXAModuleCodificationLanguage(0), 1);
    ASSERT_EQ(SaveOXAModule(work.file("pump.oxa").c_str()), 1);
    ASSERT_EQ(ReadOtherModuleDefinedSignals(work.file("pump.oxa").c_str()), 1);
    ASSERT_EQ(LoadThisModuleAsDependencies(), 1);
    orven::test::writeFile("atoms.tpx", "#TPX-ZONE(A,x)#a#TPX-ENDZONE(A)#");
    ASSERT_EQ(LoadMacroScript("atoms.tpx"), 1);
    char kind = ' ';
    char text[64];
    float out[2];
    char options[] = "***********";
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    // Each result is computed as the array is built, left to right in the order written, so calls
    // that change state run in that order.
    const Case cases[] = {
        {"ORVENVersion", ORVENVersion(nullptr), 0},
        {"DescriptionGroupOfServices", DescriptionGroupOfServices("G", nullptr, 8), 0},
        {"GetNameOfGroupByPos", GetNameOfGroupByPos(0, 8, nullptr), 0},
        {"GetNameOfServiceByPos", GetNameOfServiceByPos("G", 0, 8, nullptr), 0},
        {"DescriptionOXAService", DescriptionOXAService("G", "S", nullptr, 8), 0},
        {"OXAServiceCharacteristics", OXAServiceCharacteristics("G", "S", nullptr), 0},
        {"OXAServiceEventHandlerCode", OXAServiceEventHandlerCode("G", "S", nullptr, 8), 0},
        {"OXAServiceEventGeneratorModule", OXAServiceEventGeneratorModule("G", "S", nullptr, 8), 0},
        {"ReadDefinedSignal", ReadDefinedSignal(0, nullptr, 8, &kind, text, 8), 0},
        {"ReadModuleDependency", ReadModuleDependency(0, text, nullptr, 8, 8, out), 0},
        {"ReadOtherDefinedSignal", ReadOtherDefinedSignal(0, text, 8, &kind, nullptr, 8), 0},
        {"OtherDefinedSignalsModuleName", OtherDefinedSignalsModuleName(nullptr, 8), 0},
        {"ReadOtherModuleDependency", ReadOtherModuleDependency(0, text, text, 8, 8, nullptr), 0},
        {"GetCodificationLanguageName", GetCodificationLanguageName(0, nullptr, 8), 0},
        {"GetAssistantMacroScriptFile", GetAssistantMacroScriptFile(0, nullptr, 8), 0},
        {"NameOfGeneralPlatform", NameOfGeneralPlatform(0, nullptr, 8), 0},
        {"NameOfComponent", NameOfComponent(0, 0, nullptr, 8), 0},
        {"ApplicabilityOfMacroScriptZone", ApplicabilityOfMacroScriptZone("A", nullptr), 0},
        {"GetMacroNameFromMacroScript", GetMacroNameFromMacroScript(0, "A", nullptr, 8), 0},
        {"MakeMacroSubstitutions", MakeMacroSubstitutions("A", nullptr, 8, 0, " "), 0},
        {"PredictChangeOptions", PredictChangeOptions(0, 1, nullptr), 0},
        // The others do their work and write nothing.
        {"NameOXAModule", NameOXAModule(nullptr, 0), 1},
        {"RetrieveOXAModuleGlobalData", RetrieveOXAModuleGlobalData(nullptr, 8), 1},
        {"ConvertToIdentifier", ConvertToIdentifier("a b", nullptr, 8), 1},
        {"NameOfNthExistingGenerator", NameOfNthExistingGenerator(0, nullptr, 8), 1},
        {"ReadOtherModuleAsWholeDependency",
         ReadOtherModuleAsWholeDependency(work.file("pump.oxa").c_str(), nullptr, nullptr, 8, 8,
                                          nullptr),
         1},
        {"ValidateDescriptionsOXAModule", ValidateDescriptionsOXAModule(nullptr, 8), 1},
        {"PredictChangeOptions with a text", PredictChangeOptions(0, 1, options), 1},
    };
    // The export's name goes with any failure.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

}  // namespace
