/*
 * Tests the generator queries and the Generate entry point of the orven C interface, using a work
 * directory of fixture resources and a fake tao_idl controlled through environment variables. The
 * GenerateTest fixture writes the resources and a skeleton header, builds a C++ module "Arm", and
 * installs it in the global engine. Tests that loop over cases call SetUp, and some TearDown, once
 * per case, so each case starts with a fresh directory and module. FAKE_IDL_EXIT makes the fake
 * compiler fail and FAKE_IDL_HEADER makes it write the skeleton header; both are cleared in SetUp
 * and TearDown so no case leaks them. generate() wraps Generate, and value() reads key=[value]
 * markers that the fixture scripts leave in generated files.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "GeneratorFixture.h"
#include "api/EngineState.h"
#include "codegen/CorbaCppGenerator.h"
#include "codegen/GenerationOptions.h"
#include "model/OxaModule.h"
#include "orven.h"
#include "platform/Platform.h"

using namespace orven::test;
using orven::engine;
using orven::codegen::GenerationFlag;
using orven::codegen::GenerationOptions;
namespace model = orven::model;
namespace catalogues = orven::catalogues;

namespace {
// Content of the quenoratoms.tpx resource: a single zone line in the script syntax.
const std::string kAtoms = "#TPX-ZONE(LOG,text)#log(\"#TPX-MACRO(text,?)#\");#TPX-ENDZONE(LOG)#\n";
const std::string kDefaults = "******* * *";

// The engine with a C++ module "Arm" (a callable service "ping" and a
// monitor) in a work dir with fixture resources and a fake tao_idl.
struct GenerateTest : ::testing::Test {
    // work owns the directory, and d is a plain alias to it that the tests use.
    std::unique_ptr<GeneratorWorkDir> work;
    GeneratorWorkDir* d = nullptr;
    void SetUp() override {
        // Resetting first destroys the previous directory before a new one is created, which
        // matters when a case loop calls SetUp again.
        work.reset();
        work = std::make_unique<GeneratorWorkDir>();
        d = work.get();
        GeneratorWorkDir& dir = *d;
        // The engine is global. Without clearing the catalogue, entries added by an earlier test
        // would change the platform counts.
        engine().module.reset();
        engine().catalogue.clear();
        ::unsetenv("FAKE_IDL_EXIT");
        ::unsetenv("FAKE_IDL_HEADER");
        dir.addResource("scripts.tpx", fixtureScripts());
        dir.addResource("quenoratoms.tpx", kAtoms);
        dir.addResource("otherfileslist.txt", "extra.txt\n");
        dir.addResource("extra.txt", "extra\n");
        dir.addSupportTrees();
        dir.addFakeIdlCompiler();
        // A declaration line in the form the generator reads from OXA_ArmS.h to get a method's
        // parameters. The fake compiler writes it there when FAKE_IDL_HEADER names this file, and
        // some cases write it there themselves.
        writeFile(dir.file("skeleton.h"), "  virtual void ping ( ::CORBA::Long x ) = 0;\n");
        auto m = cppModule("Arm");
        addService(*m, "G", "ping", 0);
        addService(*m, "G", "watch", 0, model::kMonitor);
        engine().module = std::move(m);
    }
    void TearDown() override {
        work.reset();
        engine().module.reset();
        ::unsetenv("FAKE_IDL_EXIT");
        ::unsetenv("FAKE_IDL_HEADER");
    }
    // The size passed defaults to 159, below the 400-byte buffer, so a message is cut by Generate
    // and never by the buffer.
    int generate(const std::string& options, std::string& error, int size = 159,
                 int generator = 0) {
        char buffer[400];
        // Every byte Generate leaves unwritten stays '#', so a message that is cut without its
        // terminator does not compare equal to the expected text.
        std::memset(buffer, '#', sizeof buffer);
        buffer[0] = '\0';
        int result = Generate(generator, d->output().c_str(), size, buffer, options.c_str());
        error = buffer;
        return result;
    }
    std::string value(const std::string& file, const std::string& key) {
        std::string text = readFile(d->out(file));
        std::size_t at = text.find(key + "=[");
        if (at == std::string::npos)
            return "<none>";
        at += key.size() + 2;
        return text.substr(at, text.find(']', at) - at);
    }
};

// Sets only the listed flags on default options and encodes them for generator 0, so tests name
// stages instead of writing option characters.
std::string optionsWith(std::initializer_list<GenerationFlag> flags) {
    GenerationOptions o;
    for (GenerationFlag f : flags)
        o.set(f);
    return orven::codegen::encodeOptionString(0, o);
}
}  // namespace

TEST_F(GenerateTest, WhatTheGeneratorsSay) {
    EXPECT_EQ(NumberOfExistingGenerators(), 1);
    char buffer[64];
    ASSERT_EQ(NameOfNthExistingGenerator(0, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Vantorel");
    EXPECT_EQ(NameOfNthExistingGenerator(1, buffer, sizeof buffer), 0);
    EXPECT_EQ(NameOfNthExistingGenerator(-1, buffer, sizeof buffer), 0);
    // The 7-byte buffer holds exactly "Visual" and its terminator.
    ASSERT_EQ(CompilerSupportedByNthGenerator(0, buffer, 7), 1);
    EXPECT_STREQ(buffer, "Visual");
    EXPECT_EQ(CompilerSupportedByNthGenerator(1, buffer, sizeof buffer), 0);
    // Generator 0 reports language 0. An index with no generator gives -1.
    EXPECT_EQ(CodificationLanguageSupportedByNthGenerator(0), 0);
    EXPECT_EQ(CodificationLanguageSupportedByNthGenerator(1), -1);
    // None of these needs a module.
    engine().module.reset();
    EXPECT_EQ(NameOfNthExistingGenerator(0, buffer, sizeof buffer), 1);
    EXPECT_EQ(CodificationLanguageSupportedByNthGenerator(0), 0);
}

TEST_F(GenerateTest, SupportedPlatformsComeFromTheCatalogue) {
    // Without C0006 and E0000 in the catalogue nothing is supported.
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(NumberOfPlatformsSupportedByNthGenerator(0, p), 0) << p;
    // Only the entries with codes E0000 and C0006 are counted, one each, at indices 1 and 4. E0001
    // adds nothing, although it shares a category with E0000.
    ASSERT_TRUE(
        engine().catalogue.add({"Win32 threads", catalogues::PlatformCategory(2), "E0001"}));
    ASSERT_TRUE(engine().catalogue.add({"ACE+TAO", catalogues::PlatformCategory(5), "C0006"}));
    ASSERT_TRUE(engine().catalogue.add({"Windows NT", catalogues::PlatformCategory(2), "E0000"}));
    const int expected[] = {0, 1, 0, 0, 1};
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(NumberOfPlatformsSupportedByNthGenerator(0, p), expected[p]) << p;
    // Indices outside 0..4 and a missing generator give 0.
    EXPECT_EQ(NumberOfPlatformsSupportedByNthGenerator(0, 5), 0);
    EXPECT_EQ(NumberOfPlatformsSupportedByNthGenerator(0, -1), 0);
    EXPECT_EQ(NumberOfPlatformsSupportedByNthGenerator(1, 1), 0);
    char buffer[64];
    ASSERT_EQ(NameOfMthPlatformSupportedByNthGenerator(0, 1, 0, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "Windows NT");
    ASSERT_EQ(NameOfMthPlatformSupportedByNthGenerator(0, 4, 0, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "ACE+TAO");
    // Index 4 has a single platform, so M = 1 and M = -1 both give 0.
    EXPECT_EQ(NameOfMthPlatformSupportedByNthGenerator(0, 4, 1, buffer, sizeof buffer), 0);
    EXPECT_EQ(NameOfMthPlatformSupportedByNthGenerator(0, 4, -1, buffer, sizeof buffer), 0);
    EXPECT_EQ(NameOfMthPlatformSupportedByNthGenerator(0, 0, 0, buffer, sizeof buffer), 0);
    EXPECT_EQ(NameOfMthPlatformSupportedByNthGenerator(1, 1, 0, buffer, sizeof buffer), 0);
}

TEST_F(GenerateTest, OnlyCppModulesCanBeGenerated) {
    EXPECT_EQ(GeneratorCanGenerate(0), 1);
    EXPECT_EQ(GeneratorCanGenerate(1), 0);
    engine().module->setCodificationLanguage(
        catalogues::CodificationLanguage(catalogues::CodificationLanguage::kJava));
    EXPECT_EQ(GeneratorCanGenerate(0), 0);
    std::string error;
    // Generate refuses with the same language check and puts its reason into the buffer.
    EXPECT_EQ(generate(kDefaults, error), 0);
    EXPECT_EQ(error, "The generator says that cannot handle that module (maybe the language?)!");
    engine().module.reset();
    EXPECT_EQ(GeneratorCanGenerate(0), 0);
}

TEST_F(GenerateTest, RefusalsBeforeAnyStage) {
    struct Case {
        std::string name;
        int generator;
        bool module;
        std::string options;
        std::string error;
    };
    const std::string noModule =
        "Either the module is empty or the selected generator does not exist";
    // The checks run in order: a missing module or a generator index at or above the count gives
    // noModule, even for index -1 without a module. A negative index with a module passes the
    // count check but fails to instantiate. Only then are the options checked, and any length
    // other than eleven is refused.
    const Case cases[] = {
        {"no module", 0, false, kDefaults, noModule},
        {"generator 1", 1, true, kDefaults, noModule},
        // Below the number of generators, but no generator has the index.
        {"generator -1", -1, true, kDefaults, "Could not instantiate the selected generator"},
        {"lowest index", INT_MIN, true, kDefaults, "Could not instantiate the selected generator"},
        {"no module, generator -1", -1, false, kDefaults, noModule},
        {"10 characters", 0, true, std::string(10, '*'), "Invalid code generation options"},
        {"12 characters", 0, true, std::string(12, '*'), "Invalid code generation options"},
        {"empty", 0, true, "", "Invalid code generation options"},
    };
    for (const Case& c : cases) {
        // SetUp restores the module and gives a fresh directory, so each case sees only its own
        // changes.
        SetUp();
        GeneratorWorkDir& dir = *d;
        if (!c.module)
            engine().module.reset();
        std::string error;
        EXPECT_EQ(generate(c.options, error, 159, c.generator), 0) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // No README means the ACE+TAO copy, which every accepted run makes, never started.
        EXPECT_FALSE(fileExists(dir.out("README"))) << c.name;
    }
}

TEST_F(GenerateTest, AFullRunWritesEveryFileAndReturnsToTheEngineDirectory) {
    GeneratorWorkDir& dir = *d;
    // Generate changes the current directory during the run and must restore it, which is checked
    // right after.
    const std::string engineDir = orven::platform::currentDirectory();
    ::setenv("FAKE_IDL_HEADER", dir.file("skeleton.h").c_str(), 1);
    std::string error;
    ASSERT_EQ(generate(kDefaults, error), 1) << error;
    EXPECT_EQ(orven::platform::currentDirectory(), engineDir);
    for (const char* f : {"README", "ace/OS.h", "orven.idl", "OXA_Arm.idl", "OXA_ArmS.h",
                          "OXA_Arm_i.h", "OXA_Arm_i.cpp", "OXA_Arm_main.cpp",
                          "OXA_Arm_workspace.dsw", "OXA_Arm_project.dsp", "extra.txt", "voxl.h"}) {
        EXPECT_TRUE(fileExists(dir.out(f))) << f;
    }
    // The fake compiler logs its arguments: the output directory and the IDL file name.
    EXPECT_EQ(dir.idlLog(), dir.output() + " OXA_Arm.idl\n");
    // The compiled IDL's skeleton gave the method's parameters.
    EXPECT_NE(readFile(dir.out("OXA_Arm_i.h")).find("serviceparms=[::CORBA::Long x]"),
              std::string::npos);
    EXPECT_EQ(value("OXA_Arm_i.cpp", "withVOXL"), "true");
    EXPECT_EQ(value("OXA_Arm_project.dsp", "WithMFC"), "false");
}

TEST_F(GenerateTest, OptionsSelectTheStages) {
    GeneratorWorkDir& dir = *d;
    std::string error;
    // Nothing but the ACE+TAO copy, which always runs.
    ASSERT_EQ(generate(std::string(11, ' '), error), 1) << error;
    EXPECT_TRUE(fileExists(dir.out("README")));
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.output()))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"README", "ace"}));
    EXPECT_EQ(dir.idlLog(), "");

    // This run uses the same output directory as the one above. WithMFC shows in the project file,
    // while the VOXL copy stays off, so voxl.h is absent.
    ASSERT_EQ(generate(optionsWith({GenerationFlag::MainFile, GenerationFlag::WithMfc,
                                    GenerationFlag::ProjectFiles}),
                       error),
              1)
        << error;
    EXPECT_TRUE(fileExists(dir.out("OXA_Arm_main.cpp")));
    EXPECT_EQ(value("OXA_Arm_project.dsp", "WithMFC"), "true");
    EXPECT_EQ(value("OXA_Arm_project.dsp", "withVOXL"), "false");
    EXPECT_FALSE(fileExists(dir.out("voxl.h")));
    EXPECT_FALSE(fileExists(dir.out("OXA_Arm.idl")));
}

TEST_F(GenerateTest, TheIdlCompilationDecidesHowTheRunGoesOn) {
    using F = GenerationFlag;
    // errno varies between systems, so it is matched as any digits.
    const std::string compileFailed =
        "Compilation of IDL file failed \\(tao_idl=1, errno=[0-9]+\\)";
    // The text written in place of a method's parameters when the skeleton header is not used.
    const std::string notCompiled =
        " /* IDL file not compiled. Consult the OXA_ArmS.h file for "
        "knowing the CORBA parameters of this method */ ";
    struct Case {
        std::string name;
        std::string options;
        bool compilerFails;
        bool headerWritten;  // the compiler writes the skeleton header
        bool preWrittenHeader;
        int result;
        std::string error;       // a regular expression
        std::string parameters;  // of the callable service, when the header is written
    };
    // In these cases, ForceIdlSuccess makes the generator read OXA_ArmS.h and fail with a
    // missing-files message if it is absent. Without compiling or forcing, the placeholder text
    // goes into the implementation. A compile failure returns 0 with StopOnIdlError, but returns 1
    // once ForceIdlSuccess is added and a header exists.
    const Case cases[] = {
        {"compiled", optionsWith({F::ModuleIdl, F::CompileIdl, F::ImplementationClasses}), false,
         true, false, 1, "", "::CORBA::Long x"},
        {"not compiling, forced success reads the header",
         optionsWith({F::ImplementationClasses, F::ForceIdlSuccess}), false, false, true, 1, "",
         "::CORBA::Long x"},
        {"not compiling, forced success without header",
         optionsWith({F::ImplementationClasses, F::ForceIdlSuccess}), false, false, false, 0,
         "Thought that IDL was compiled, but files were not found", ""},
        {"not compiling, not forced", optionsWith({F::ImplementationClasses}), false, false, true,
         1, "", notCompiled},
        {"failure with nothing depending on it",
         optionsWith({F::ModuleIdl, F::CompileIdl, F::CopyOtherFiles}), true, false, false, 0,
         compileFailed, ""},
        {"failure and stop",
         optionsWith({F::ModuleIdl, F::CompileIdl, F::ImplementationClasses, F::StopOnIdlError}),
         true, false, false, 0, compileFailed, ""},
        {"failure forced to success",
         optionsWith({F::ModuleIdl, F::CompileIdl, F::ImplementationClasses, F::StopOnIdlError,
                      F::ForceIdlSuccess}),
         true, false, true, 1, "", "::CORBA::Long x"},
        {"failure, implementation not compiled",
         optionsWith({F::ModuleIdl, F::CompileIdl, F::ImplementationClasses}), true, false, true, 1,
         "", notCompiled},
        {"failure, main file goes on", optionsWith({F::ModuleIdl, F::CompileIdl, F::MainFile}),
         true, false, false, 1, "", ""},
        {"failure, global IDL goes on", optionsWith({F::ModuleIdl, F::CompileIdl, F::GlobalIdl}),
         true, false, false, 1, "", ""},
        {"compiling without IDL file", optionsWith({F::CompileIdl, F::MainFile}), false, false,
         false, 1, "", ""},
    };
    for (const Case& c : cases) {
        SetUp();
        GeneratorWorkDir& dir = *d;
        if (c.compilerFails)
            ::setenv("FAKE_IDL_EXIT", "1", 1);
        if (c.headerWritten)
            ::setenv("FAKE_IDL_HEADER", dir.file("skeleton.h").c_str(), 1);
        // Leaves OXA_ArmS.h in the output before the run, as an earlier compile would.
        if (c.preWrittenHeader)
            writeFile(dir.out("OXA_ArmS.h"), readFile(dir.file("skeleton.h")));
        std::string error;
        EXPECT_EQ(generate(c.options, error), c.result) << c.name << ": " << error;
        if (c.result == 0) {
            EXPECT_TRUE(std::regex_match(error, std::regex(c.error))) << c.name << ": " << error;
        }
        // An empty expectation means the implementation header is not checked in that case.
        if (!c.parameters.empty()) {
            EXPECT_EQ(value("OXA_Arm_i.h", "serviceparms"), c.parameters) << c.name;
        }
        // Clears the variables this case set before the next SetUp.
        TearDown();
    }
}

TEST_F(GenerateTest, CompilingAMissingIdlFileFailsUnlessAnotherStageDependsOnIt) {
    std::string error;
    // CompileIdl alone, with no IDL file written, fails. With MainFile also chosen, the table
    // above shows the run succeeds.
    EXPECT_EQ(generate(optionsWith({GenerationFlag::CompileIdl}), error), 0);
    EXPECT_EQ(error, "IDL file not found");
}

TEST_F(GenerateTest, MissingResourcesAndUnwritableOutput) {
    GeneratorWorkDir& dir = *d;
    std::string error;
    std::filesystem::remove_all(dir.resource("ACE51TAO11"));
    // The error message names the resource path relative to the engine directory.
    EXPECT_EQ(generate(kDefaults, error), 0);
    EXPECT_EQ(error,
              "1 Error copying ACE+TAO from [./codegeneration/WindowsACE51TAO11CPP/"
              "ACE51TAO11] to [" +
                  dir.output() + "]");

    std::filesystem::remove_all(dir.file("codegeneration"));
    // With the whole resource tree gone, this check comes before the copy.
    EXPECT_EQ(generate(kDefaults, error), 0);
    EXPECT_EQ(error,
              "Directory with code generation resources not found! "
              "(codegeneration/WindowsACE51TAO11CPP/)");
}

TEST_F(GenerateTest, AnOutputDirectoryThatCannotBeEnteredGetsNothing) {
    GeneratorWorkDir& dir = *d;
    // plain is a regular file, so plain/out cannot be created and the copy into it fails.
    writeFile(dir.file("plain"), "x");
    char buffer[300];
    EXPECT_EQ(Generate(0, dir.file("plain/out").c_str(), 299, buffer, kDefaults.c_str()), 0);
    EXPECT_EQ(std::string(buffer).substr(0, 30), "1 Error copying ACE+TAO from [");
    // An empty output directory writes nothing anywhere.
    EXPECT_EQ(Generate(0, "", 299, buffer, kDefaults.c_str()), 0);
    EXPECT_EQ(std::string(buffer).substr(0, 30), "1 Error copying ACE+TAO from [");
    EXPECT_EQ(Generate(0, nullptr, 299, buffer, kDefaults.c_str()), 0);
    // A null output directory must not make the run write into the filesystem root.
    EXPECT_FALSE(fileExists("/README"));
}

TEST_F(GenerateTest, MessagesAreCutToTheBuffer) {
    GeneratorWorkDir& dir = *d;
    std::filesystem::remove_all(dir.file("codegeneration"));
    std::string error;
    // A size of 11 leaves ten characters plus the terminator. A size of 5 keeps four of "Invalid
    // code generation options".
    EXPECT_EQ(generate(kDefaults, error, 11), 0);
    EXPECT_EQ(error, "Directory ");
    EXPECT_EQ(generate("bad", error, 5), 0);
    EXPECT_EQ(error, "Inva");
    // A null buffer receives nothing.
    EXPECT_EQ(Generate(0, dir.output().c_str(), 159, nullptr, kDefaults.c_str()), 0);
}

// Stages run in order: both IDL files, written before the main file's script fails, remain, and
// the project file, which comes after it, is never written.
TEST_F(GenerateTest, AFailingStageKeepsWhatEarlierStagesWrote) {
    GeneratorWorkDir& dir = *d;
    // Replaces the scripts with a set whose MAIN_FILE script fails to expand, as the expected
    // message shows.
    dir.addResource("scripts.tpx", fixtureScripts({"MAIN_FILE"}));
    const std::string engineDir = orven::platform::currentDirectory();
    std::string error;
    EXPECT_EQ(generate(optionsWith({GenerationFlag::GlobalIdl, GenerationFlag::ModuleIdl,
                                    GenerationFlag::CompileIdl, GenerationFlag::MainFile,
                                    GenerationFlag::ProjectFiles}),
                       error),
              0);
    EXPECT_EQ(error, "Error applying macros on main file macroscript");
    EXPECT_TRUE(fileExists(dir.out("orven.idl")));
    EXPECT_TRUE(fileExists(dir.out("OXA_Arm.idl")));
    EXPECT_FALSE(fileExists(dir.out("OXA_Arm_project.dsp")));
    EXPECT_EQ(orven::platform::currentDirectory(), engineDir);
}

TEST_F(GenerateTest, PredictChangeOptionsRewritesTheTextInPlace) {
    struct Case {
        int generator, kind;
        std::string before, after;
        int result;
    };
    // Accepted calls rewrite all eleven characters. Kinds 7 and -1, lengths 10 and 12, generator
    // 1, a null text, a C module and no module all return 0 and leave the text unchanged.
    const Case cases[] = {
        {0, 0, std::string(11, '*'), "  *    ****", 1},
        {0, 6, "x.x.x.x.x.x", "********   ", 1},
        {0, 3, std::string(11, ' '), "****   *   ", 1},
        {0, 7, std::string(11, '*'), std::string(11, '*'), 0},
        {0, -1, "x.x.x.x.x.x", "x.x.x.x.x.x", 0},
        {0, 1, std::string(10, ' '), std::string(10, ' '), 0},
        {0, 1, std::string(12, ' '), std::string(12, ' '), 0},
        {1, 1, std::string(11, ' '), std::string(11, ' '), 0},
    };
    for (const Case& c : cases) {
        char text[32];
        // PredictChangeOptions writes into its argument, so it gets a writable copy.
        std::snprintf(text, sizeof text, "%s", c.before.c_str());
        EXPECT_EQ(PredictChangeOptions(c.generator, c.kind, text), c.result) << c.kind;
        EXPECT_EQ(std::string(text), c.after) << "kind " << c.kind << " [" << c.before << "]";
    }
    EXPECT_EQ(PredictChangeOptions(0, 1, nullptr), 0);

    char text[32] = "* * * * * *";
    engine().module->setCodificationLanguage(
        catalogues::CodificationLanguage(catalogues::CodificationLanguage::kC));
    EXPECT_EQ(PredictChangeOptions(0, 1, text), 0);
    engine().module.reset();
    EXPECT_EQ(PredictChangeOptions(0, 1, text), 0);
    EXPECT_STREQ(text, "* * * * * *");
}

TEST_F(GenerateTest, TheResourceTreeIsNeverAnOutputDirectory) {
    GeneratorWorkDir& dir = *d;
    // Maps every regular file under the resources to its contents, so any write by a refused run
    // shows up as a difference.
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file(kResources))) {
            if (e.is_regular_file())
                files[e.path().string()] = readFile(e.path().string());
        }
        return files;
    };
    const auto before = snapshot();
    // More than four files, so the comparison covers the support trees and not an empty tree.
    ASSERT_GT(before.size(), 4u);
    makeDirectories(dir.file("elsewhere"));
    // A link from outside into the resources must be refused as well, so the check follows links.
    std::filesystem::create_directory_symlink(dir.resource("voxl"), dir.file("elsewhere/voxl"));
    const std::string refused =
        "The output directory lies inside the code generation resources "
        "(codegeneration/WindowsACE51TAO11CPP/)";
    // The same tree given as an absolute path, relative paths, backslash separators, a path
    // through ".." and the symlink.
    const std::string outputs[] = {
        dir.file(kResources),
        "codegeneration/WindowsACE51TAO11CPP",
        "codegeneration/WindowsACE51TAO11CPP/voxl",
        "codegeneration\\WindowsACE51TAO11CPP\\voxl",
        "./out/../codegeneration/WindowsACE51TAO11CPP/ACE51TAO11",
        dir.file("elsewhere/voxl"),
    };
    for (const std::string& output : outputs) {
        char buffer[200] = "";
        EXPECT_EQ(Generate(0, output.c_str(), 159, buffer, kDefaults.c_str()), 0) << output;
        // The message is shorter than the 158 characters a size of 159 allows, so it arrives
        // whole.
        EXPECT_EQ(std::string(buffer), refused.substr(0, 158)) << output;
        EXPECT_TRUE(snapshot() == before) << output;
    }
    // Beside the resources is fine.
    ::setenv("FAKE_IDL_HEADER", dir.file("skeleton.h").c_str(), 1);
    std::string error;
    EXPECT_EQ(generate(kDefaults, error), 1) << error;
    EXPECT_TRUE(snapshot() == before);
}

// Each service holds at least 400000 bytes of code. a and b total 800000, within 1048576, and c
// brings the total to 1200000, past the budget.
TEST_F(GenerateTest, ARunStopsAtItsMemoryBudgetAndNamesIt) {
    GeneratorWorkDir& dir = *d;
    // Three services whose code is 400 KB each: two fit a budget of 1 MiB,
    // the third goes beyond it.
    std::string code;
    while (code.size() < 400000)
        code += "counter = counter + 1; // a line of a long service\n";
    for (const char* name : {"a", "b", "c"}) {
        model::Service& s = addService(*engine().module, "H", name);
        s.setServerCode(model::CodeSection(code, model::TimeRestriction()));
    }
    // The options are decoded here because the test calls CorbaCppGenerator directly, to set its
    // budget.
    const std::string options = optionsWith({GenerationFlag::ImplementationClasses});
    GenerationOptions decoded;
    ASSERT_TRUE(orven::codegen::decodeOptionString(0, options, decoded));
    orven::codegen::CorbaCppGenerator generator(engine().module.get(), engine().catalogue);
    generator.setBudget(1 << 20);
    std::string error;
    EXPECT_FALSE(generator.GenerateCode(dir.output(), 0, error, &decoded));
    EXPECT_EQ(error,
              "Memory budget of the generation run exceeded: more than 1048576 bytes of "
              "expanded text (code of service c)");
    // Even a run stopped by the budget returns to the directory it started in.
    EXPECT_EQ(orven::platform::canonicalPath(orven::platform::currentDirectory()),
              orven::platform::canonicalPath(dir.path()));

    // A zone expansion counts as well: here the body that holds all three.
    generator.setBudget(2 << 20);
    EXPECT_FALSE(generator.GenerateCode(dir.output(), 0, error, &decoded));
    EXPECT_EQ(error,
              "Memory budget of the generation run exceeded: more than 2097152 bytes of "
              "expanded text (zone IMPL_BODY_FILE)");

    // The default budget holds this module easily.
    orven::codegen::CorbaCppGenerator plain(engine().module.get(), engine().catalogue);
    EXPECT_TRUE(plain.GenerateCode(dir.output(), 0, error, &decoded)) << error;
    // The implementation file holds all three services' code, so it exceeds three times one
    // service's size.
    EXPECT_GT(readFile(dir.out("OXA_Arm_i.cpp")).size(), 3 * code.size());
}

#if !defined(__SANITIZE_ADDRESS__)
// The run happens in a forked child whose address space is capped at its current size plus 32 MiB,
// too little for copies of the 48 MiB data. The child reports result, message and directory
// through a pipe. The test is left out under AddressSanitizer, which reserves a large address
// space.
TEST_F(GenerateTest, RunningOutOfMemoryEndsTheRunWithAMessageInTheEngineDirectory) {
    GeneratorWorkDir& dir = *d;
    // Global data of 48 MB: the implementation header needs copies of it
    // that a process limited to a little more than it holds cannot make.
    engine().module->setSection(
        model::ModuleSection::GlobalData,
        model::CodeSection(std::string(48u << 20, 'g'), model::TimeRestriction()));
    const std::string options = optionsWith({GenerationFlag::ImplementationClasses});
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        struct rlimit r {};
        ::getrlimit(RLIMIT_AS, &r);
        // The first field of /proc/self/statm is the process's total size in pages.
        rlim_t pages = std::stoull(readFile("/proc/self/statm"));
        r.rlim_cur = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (32u << 20);
        ::setrlimit(RLIMIT_AS, &r);
        char error[200] = "";
        int rc = Generate(0, dir.output().c_str(), 159, error, options.c_str());
        std::string report = std::to_string(rc) + ":" + error + ":" +
                             orven::platform::canonicalPath(orven::platform::currentDirectory());
        // _exit ends the child without running the test framework's exit handlers. Its code only
        // tells whether the report was written.
        ssize_t written = ::write(fds[1], report.data(), report.size());
        ::_exit(written > 0 ? 0 : 1);
    }
    ::close(fds[1]);
    char buf[600] = {};
    ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    ASSERT_GT(n, 0);
    // The run must fail with this message and leave the child back in the work directory.
    EXPECT_EQ(std::string(buf), "0:Not enough memory for the generation run:" +
                                    orven::platform::canonicalPath(dir.path()));
}
#endif
