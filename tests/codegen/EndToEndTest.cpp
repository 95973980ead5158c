// Generates modules with the real resources and the IDL compiler stand-in,
// then checks the result with the real tools: omniidl on the IDL files and
// g++ -fsyntax-only on the generated sources against omniORB and the
// support trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EndToEndModules.h"
#include "TestSupport.h"
#include "api/EngineState.h"
#include "codegen/ModuleNames.h"
#include "model/OxaModule.h"
#include "orven.h"

namespace fs = std::filesystem;
namespace model = orven::model;
using orven::engine;
using orven::test::armModule;
using orven::test::cameraModule;
using orven::test::EngineWorkDir;
using orven::test::readFile;
using orven::test::runIn;

namespace {
// The options string passed to Generate in both tests. It has eleven characters, the only length
// the refusal cases in GenerateTest accept.
const char* kDefaults = "******* * *";

// One generated module, recorded as it is generated so that the checks after all runs know which
// base name to look for in which directory.
struct Generated {
    std::string name;       // module name
    std::string base;       // moduleBaseName
    std::string directory;  // where it was generated
};
}  // namespace

// Besides the tao_idl tool built under the binary directory, this needs omniidl, pkg-config with
// omniORB4 and omnithread4, and g++ to be reachable.
TEST(EndToEnd, GeneratedModulesPassTheIdlCompilerAndTheCppCompiler) {
    const std::string toolDir = orven::test::binaryDir() + "/tools/bin";
    // The tool directory is put first on PATH below, so this tao_idl is found before any other.
    // The test stops here rather than failing later inside a generation run.
    ASSERT_TRUE(fs::exists(toolDir + "/tao_idl")) << "build the tao_idl stand-in first";
    EngineWorkDir work;
    char error[400] = "";
    // Initialization must return 1 before any module is loaded or generated. On failure, its
    // reason is in error.
    ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, error, sizeof error), 1) << error;
    std::string path = toolDir + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
    // The examples in one directory (their dependencies meet there), the
    // modules made here in another (they have the examples' names).
    const std::string examplesOut = work.file("out/examples");
    const std::string builtInOut = work.file("out/builtin");
    // generateCurrent captures out by reference, so assigning builtInOut to it later sends the two
    // modules made here to the other directory.
    std::string out = examplesOut;
    fs::create_directories(examplesOut);
    fs::create_directories(builtInOut);
    fs::create_directories(work.file("src"));

    std::vector<Generated> generated;
    // Generates whatever module the engine holds into the current out, then records it. An ASSERT
    // inside a lambda returns only from the lambda, so a failed run is reported, skips the
    // push_back and lets the loop go on.
    auto generateCurrent = [&](const std::string& what) {
        char message[400] = "";
        ASSERT_EQ(Generate(0, out.c_str(), sizeof message - 1, message, kDefaults), 1)
            << what << ": " << message;
        // The name is read back from the engine after the run, so the record matches the module
        // actually generated.
        generated.push_back({engine().module->name(),
                             orven::codegen::moduleBaseName(engine().module->name()), out});
    };

    // The example modules, then two modules made here.
    std::vector<std::string> examples;
    const std::string exampleDir = orven::test::sourceDir() + "/examples";
    for (const auto& e : fs::directory_iterator(exampleDir)) {
        if (e.path().extension() == ".oxa")
            examples.push_back(e.path().string());
    }
    // directory_iterator yields entries in no fixed order. Sorting makes the load order, and so
    // the order of generated, the same on every file system.
    std::sort(examples.begin(), examples.end());
    for (const std::string& file : examples) {
        char message[400] = "";
        // Each example is loaded into the engine and generated at once, before the next one is
        // loaded.
        ASSERT_EQ(LoadOXAModule(file.c_str(), sizeof message, message), 1) << file << message;
        generateCurrent(file);
    }
    out = builtInOut;
    engine().module = cameraModule();
    generateCurrent("Camera");
    engine().module = armModule(work.file("src"));
    generateCurrent("Robot Arm");
    // The checks below read only files on disk.
    engine().module.reset();

    // No expansion failed anywhere.
    for (const auto& e : fs::recursive_directory_iterator(work.file("out"))) {
        if (e.is_regular_file()) {
            EXPECT_EQ(readFile(e.path().string()).find("PARSING ERROR"), std::string::npos)
                << e.path();
        }
    }

    // This is shell command substitution, expanded when the command runs, so the compiles get
    // omniORB's include flags.
    const std::string orb = "$(pkg-config --cflags omniORB4 omnithread4)";
    for (const Generated& g : generated) {
        // The eight files each module must have, including the C.h and S.h headers that the IDL
        // compilation leaves beside the IDL file.
        for (const std::string& f :
             {g.base + ".idl", g.base + "_i.h", g.base + "_i.cpp", g.base + "_main.cpp",
              g.base + "_workspace.dsw", g.base + "_project.dsp", g.base + "C.h", g.base + "S.h"}) {
            EXPECT_TRUE(fs::exists(g.directory + "/" + f)) << f;
        }
        // One log per module is reused by the omniidl run and both compiles, so each failure
        // message shows the output of the command that just ran.
        const std::string log = work.file(g.base + ".log");
        // -I. lets the module's IDL include other IDL files written into the same directory.
        EXPECT_EQ(runIn(g.directory, "omniidl -I. " + g.base + ".idl", log), 0) << g.name << ":\n"
                                                                                << readFile(log);
        for (const std::string& source : {g.base + "_i.cpp", g.base + "_main.cpp"}) {
            // Only syntax is checked. -Ivoxl and -IACE51TAO11 point into the support trees copied
            // into the output directory.
            EXPECT_EQ(
                runIn(g.directory,
                      "g++ -fsyntax-only -Wall " + orb + " -I. -Ivoxl -IACE51TAO11 " + source, log),
                0)
                << source << ":\n"
                << readFile(log);
        }
    }
    // orven.idl is checked once, in the examples directory.
    EXPECT_EQ(runIn(examplesOut, "omniidl -I. orven.idl", work.file("orven.log")), 0)
        << readFile(work.file("orven.log"));
    // Only the Camera and Robot Arm modules generate into builtInOut, so this file comes from one
    // of them and must have exactly this content.
    EXPECT_EQ(readFile(builtInOut + "/pulse.h"), "#define PULSE 1\n");
}

// Code that names types and helpers of the ORB as CORBA::X is repaired by the
// verification into ORVEN::X (and unqualified string functions are
// qualified); the repaired code builds against the run-time support.
TEST(EndToEnd, CodeRepairedByTheVerificationBuilds) {
    const std::string toolDir = orven::test::binaryDir() + "/tools/bin";
    ASSERT_TRUE(fs::exists(toolDir + "/tao_idl")) << "build the tao_idl stand-in first";
    EngineWorkDir work;
    char error[400] = "";
    ASSERT_EQ(InitializeOrvenInterface("externals", nullptr, error, sizeof error), 1) << error;
    std::string path = toolDir + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);

    // A C++ module built in memory: one group, one service whose server code spells ORB types and
    // helpers as CORBA::X and calls string_alloc and string_free unqualified.
    auto m = std::make_unique<model::OxaModule>("Repaired", "A module whose code names the ORB",
                                                "externals");
    m->setCodificationLanguage(
        orven::catalogues::CodificationLanguage(orven::catalogues::CodificationLanguage::kCpp));
    model::GroupOfServices* g = m->addGroup("Main", "The services of this module");
    model::Service* s = g->addService("count", "Counts what the ORB gives");
    s->setOutputData(model::CodeSection("unsigned long total\nstring name"));
    // The trailing (void) casts keep -Wall -Werror from failing on variables that are set but not
    // used.
    s->setServerCode(model::CodeSection(
        "CORBA::ULong n = 0;\n"
        "CORBA::Long l = -1; CORBA::Short sh = 1; CORBA::UShort us = 1; CORBA::Octet o = 1;\n"
        "CORBA::LongLong ll = 1; CORBA::ULongLong ull = 1; CORBA::Float f = 0.5f;\n"
        "CORBA::Double d = 0.5; CORBA::Boolean b = true; CORBA::Char c = 'a';\n"
        "CORBA::String_var text = CORBA::string_dup(\"counted\");\n"
        "char* raw = string_alloc(4);\n"
        "string_free(raw);\n"
        "CORBA::Object_var object = CORBA::Object::_nil();\n"
        "if (CORBA::is_nil(object)) {\n"
        "    n = n + 1;\n"
        "}\n"
        "CORBA::Any any;\n"
        "any <<= n;\n"
        "try {\n"
        "    throw CORBA::TRANSIENT(0, CORBA::COMPLETED_NO);\n"
        "} catch (const CORBA::SystemException& e) {\n"
        "    n = n + (e.completed() == CORBA::COMPLETED_NO ? 1 : 0);\n"
        "} catch (const CORBA::Exception&) {\n"
        "}\n"
        "CORBA::ORB_var orb;\n"
        "CORBA::ULong_out out(n);\n"
        "(void)l; (void)sh; (void)us; (void)o; (void)ll; (void)ull; (void)f; (void)d; (void)b;\n"
        "(void)c; (void)orb; (void)out;\n"
        "total = n;\n"
        "name = CORBA::string_dup(text.in());\n"));
    engine().module = std::move(m);

    char report[4096] = "";
    // 2 is the result this test expects from a validation that rewrote the code. The report is
    // printed if it is not.
    ASSERT_EQ(GeneratorValidate(0, 1, report, sizeof report), 2) << report;
    // The repair is written back into the service held by the engine, so the code is read from
    // there after validation.
    const std::string code = engine().module->findService("Main", "count")->serverCode().text();
    EXPECT_EQ(code.find("CORBA::"), std::string::npos) << code;
    EXPECT_NE(code.find("ORVEN::string_free(raw)"), std::string::npos) << code;

    const std::string out = work.file("out");
    fs::create_directories(out);
    char message[400] = "";
    // Generated after validation, so the repaired text is what OXA_Repaired_i.cpp contains.
    ASSERT_EQ(Generate(0, out.c_str(), sizeof message - 1, message, kDefaults), 1) << message;
    engine().module.reset();
    const std::string orb = "$(pkg-config --cflags omniORB4 omnithread4)";
    const std::string log = work.file("repaired.log");
    // Unlike the first test, -Werror is used, so any warning in the repaired code fails the
    // compile too.
    EXPECT_EQ(runIn(out,
                    "g++ -fsyntax-only -Wall -Werror " + orb +
                        " -I. -Ivoxl -IACE51TAO11 OXA_Repaired_i.cpp",
                    log),
              0)
        << readFile(log) << "\n"
        << readFile(out + "/OXA_Repaired_i.cpp");
}
