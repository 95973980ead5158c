// The IDL compiler stand-in "tao_idl" (tools/tao_idl) on sample files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using orven::test::fileExists;
using orven::test::readFile;
using orven::test::TempDir;
using orven::test::writeFile;

// The tool's path under the build tree.
std::string taoIdl() {
    return orven::test::binaryDir() + "/tools/bin/tao_idl";
}

// Runs a command line in dir; its exit code, stderr in err.
int runIn(const std::string& dir, const std::string& command, std::string& err) {
    // stderr goes to tao_idl_err.txt inside dir, which is why that file appears in the gen listing
    // further down.
    std::string line = "cd '" + dir + "' && " + command + " 2> tao_idl_err.txt";
    int status = std::system(line.c_str());
    err = readFile(dir + "/tao_idl_err.txt");
    // The exit code, or -1 when the shell did not exit normally, for example on a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The global IDL of the generated modules, as the code macro scripts give it.
std::string globalIdl() {
    // Takes the text between the ORVEN_IDL_FILE zone markers; an empty result means a marker is
    // missing, which the caller asserts against.
    std::string scripts = readFile(orven::test::sourceDir() +
                                   "/data/codegeneration/WindowsACE51TAO11CPP/scripts.tpx");
    const std::string open = "#TPX-ZONE(ORVEN_IDL_FILE)#";
    size_t b = scripts.find(open);
    size_t e = scripts.find("#TPX-ENDZONE(ORVEN_IDL_FILE)#");
    if (b == std::string::npos || e == std::string::npos)
        return std::string();
    std::string body = scripts.substr(b + open.size(), e - b - open.size());
    // Each macro is replaced by its second argument; for example, "#TPX-MACRO(t,long)#" becomes
    // "long".
    return std::regex_replace(body, std::regex("#TPX-MACRO\\(([^,)]*),([^)]*)\\)#"), "$2");
}

// The two readers the implementation stage applies to the skeleton header.
std::string methodArguments(const std::string& header, const std::string& m) {
    // The name must have a space on each side and "(" after it, as in "virtual void ping ( ... )";
    // only the first match is used.
    size_t at = header.find(" " + m + " (");
    if (at == std::string::npos)
        return "<not found>";
    size_t open = header.find('(', at);
    size_t close = header.find(')', open);
    // The text between that "(" and the next ")", trimmed: "( CORBA::Long x )" gives "CORBA::Long
    // x", and "(  )" gives "".
    std::string t = header.substr(open + 1, close - open - 1);
    size_t first = t.find_first_not_of(" \t\n");
    size_t last = t.find_last_not_of(" \t\n");
    return first == std::string::npos ? "" : t.substr(first, last - first + 1);
}

std::string methodExceptions(const std::string& header, const std::string& m) {
    size_t at = header.find(" " + m + " (");
    if (at == std::string::npos)
        return "<not found>";
    // From the parameter list's ")" to the next ";". The part from the last "=" before the last
    // "0" is dropped, which removes "= 0". For example, " throw (( CORBA::SystemException )) = 0"
    // gives "throw (( CORBA::SystemException ));" and ") = 0;" gives ";".
    size_t close = header.find(')', at);
    size_t semi = header.find(';', close);
    std::string t = header.substr(close + 1, semi - close - 1);
    size_t zero = t.rfind('0');
    if (zero != std::string::npos) {
        size_t eq = t.rfind('=', zero);
        if (eq != std::string::npos)
            t = t.substr(0, eq);
    }
    size_t first = t.find_first_not_of(" \t\n");
    size_t last = t.find_last_not_of(" \t\n");
    return (first == std::string::npos ? "" : t.substr(first, last - first + 1)) + ";";
}

// A module interface derived from ORVEN::OxaModule. Its operations use a sequence typedef and in,
// out and inout parameters, so several argument mappings are covered.
const char* kArmIdl = R"(#include "orven.idl"
module ORVEN {
	module Arm {
		typedef sequence<long> Positions;
		const long Moved = 102;
		interface OXA_Arm : ORVEN::OxaModule {
			void Move(in long x, in Positions p, out long total, inout string label, in ORVEN::EnteringInfo orveninfo);
			void Watch(/* not callable */ in ORVEN::EnteringInfo orveninfo);
			void OnReady(in string origin, in ORVEN::EnteringInfo orveninfo);
		};
	};
};
)";

// Runs the tool on a module IDL that includes orven.idl. It checks the eight generated files, the
// skeleton's declarations as the stage's readers see them, and that the skeletons compile.
TEST(TaoIdl, WritesClientAndSkeletonFilesWithReadableDeclarations) {
    TempDir dir;
    // orven.idl is built from the scripts so the test matches what the generator emits.
    std::string orven = globalIdl();
    ASSERT_FALSE(orven.empty());
    writeFile(dir.file("orven.idl"), orven);
    writeFile(dir.file("OXA_Arm.idl"), kArmIdl);
    std::string err;
    ASSERT_EQ(runIn(dir.path(), taoIdl() + " OXA_Arm.idl", err), 0) << err;
    // Client and skeleton, header and source, for the module and for the included orven.idl.
    for (const char* f : {"OXA_ArmC.h", "OXA_ArmC.cpp", "OXA_ArmS.h", "OXA_ArmS.cpp", "orvenC.h",
                          "orvenC.cpp", "orvenS.h", "orvenS.cpp"})
        EXPECT_TRUE(fileExists(dir.file(f))) << f;

    std::string s = readFile(dir.file("OXA_ArmS.h"));
    EXPECT_NE(s.find("#include \"OXA_ArmC.h\""), std::string::npos);
    EXPECT_NE(s.find("// Skeleton: POA_ORVEN::Arm::OXA_Arm"), std::string::npos);
    struct Case {
        const char* method;
        const char* arguments;
    };
    // Expected mappings: in long by value, in sequence as a const reference, out long as a
    // reference, inout string as char*&, and in string as const char*.
    const Case cases[] = {
        {"Move",
         "::CORBA::Long x, const ::ORVEN::Arm::Positions& p, ::CORBA::Long& total, char*& label, "
         "const ::ORVEN::EnteringInfo& orveninfo"},
        {"Watch", "const ::ORVEN::EnteringInfo& orveninfo"},
        {"OnReady", "const char* origin, const ::ORVEN::EnteringInfo& orveninfo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(methodArguments(s, c.method), c.arguments) << c.method;
        // No raising list is emitted, so only the ";" is left.
        EXPECT_EQ(methodExceptions(s, c.method), ";") << c.method;
    }
    // One declaration per operation of the module's interface, nothing of the base.
    EXPECT_EQ(s.find("orven_subscribe"), std::string::npos);
    std::string o = readFile(dir.file("orvenS.h"));
    EXPECT_NE(o.find("virtual void orven_deliver ( const char* origin, ::CORBA::Long eventcode, "
                     "const ::ORVEN::EnteringInfo& info, const ::ORVEN::SubscriptionToken& "
                     "token ) = 0;"),
              std::string::npos)
        << o;
    // Other modules include the client header under this name.
    EXPECT_NE(readFile(dir.file("OXA_ArmC.h")).find("#include \"orvenC.h\""), std::string::npos);

    // The skeleton headers are valid C++ for the ORB's headers, also where
    // the mapping leaves type names unqualified (ModuleInfo of orven.idl).
    ASSERT_EQ(runIn(dir.path(), "g++ -fsyntax-only -I. OXA_ArmS.cpp", err), 0) << err;
    // Only the syntax is checked, against the headers in the directory.
    ASSERT_EQ(runIn(dir.path(), "g++ -fsyntax-only -I. orvenS.cpp", err), 0) << err;
}

// A misspelled type, a missing semicolon, an interface named like its enclosing module, and a
// missing include must each fail with a diagnostic and leave no skeleton.
TEST(TaoIdl, BadIdlGivesDiagnosticsAndFailure) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"module M {\n  interface I { void f(in lng a); };\n};\n", "tao_idl: \"bad.idl\", line 2:"},
        {"module M {\n  interface I { void f(in long a) };\n};\n", "tao_idl: \"bad.idl\", line 2:"},
        {"module M {\n  module M2 { interface M2 { }; };\n};\n", "tao_idl: \"bad.idl\", line 2:"},
        {"#include \"missing.idl\"\nmodule M { };\n", "bad.idl"},
    };
    for (const Case& c : cases) {
        writeFile(dir.file("bad.idl"), c.text);
        std::string err;
        EXPECT_NE(runIn(dir.path(), taoIdl() + " bad.idl", err), 0) << c.text;
        EXPECT_NE(err.find(c.diagnostic), std::string::npos) << c.text << "\n" << err;
        EXPECT_FALSE(fileExists(dir.file("badS.h"))) << c.text;
    }
}

TEST(TaoIdl, CommandLineMistakes) {
    TempDir dir;
    std::string err;
    // No arguments and an -I without a value give 3; an unreadable input gives 1; a backend that
    // cannot be started gives 2.
    EXPECT_EQ(runIn(dir.path(), taoIdl(), err), 3);
    EXPECT_NE(err.find("usage"), std::string::npos);
    EXPECT_EQ(runIn(dir.path(), taoIdl() + " -I", err), 3);
    EXPECT_EQ(runIn(dir.path(), taoIdl() + " absent.idl", err), 1);
    EXPECT_NE(err.find("tao_idl: \"absent.idl\""), std::string::npos) << err;
    // omniidl that cannot be run
    writeFile(dir.file("ok.idl"), "module M { };\n");
    // ORVEN_OMNIIDL names the backend program the tool runs.
    EXPECT_EQ(runIn(dir.path(), "ORVEN_OMNIIDL=/nonexistent/omniidl " + taoIdl() + " ok.idl", err),
              2);
    EXPECT_NE(err.find("cannot run"), std::string::npos) << err;
}

}  // namespace

namespace {

// Sorted names, so the comparisons do not depend on directory iteration order.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Checks that outputs go only into the working directory, that planted links are replaced, and
// that a dash-leading file name is read as a file.
TEST(TaoIdl, WritesOnlyInsideItsOutputDirectory) {
    // Public definitions of a module can include any IDL file: one outside
    // the output directory is read, but gets no files written beside it.
    TempDir dir;
    std::filesystem::create_directories(dir.file("gen"));
    writeFile(dir.file("outside.idl"), "module Outside { const long X = 1; };\n");
    writeFile(dir.file("outsideS.h"), "the user's own file");
    writeFile(dir.file("gen/inside.idl"), "module Inside { const long Y = 2; };\n");
    writeFile(dir.file("gen/OXA_M.idl"),
              "#include \"../outside.idl\"\n#include \"inside.idl\"\n"
              "module M { const long Z = 3; };\n");
    // Links planted where stubs go are replaced, not written through.
    std::filesystem::create_symlink(dir.file("created-through-link"), dir.file("gen/OXA_MS.h"));
    std::filesystem::create_symlink(dir.file("outsideS.h"), dir.file("gen/OXA_MC.h"));
    std::string err;
    ASSERT_EQ(runIn(dir.file("gen"), taoIdl() + " OXA_M.idl", err), 0) << err;
    // Nothing is created at the top level: no stubs for outside.idl, and no file through the
    // dangling link.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"gen", "outside.idl", "outsideS.h"}));
    EXPECT_EQ(readFile(dir.file("outsideS.h")), "the user's own file");
    // inside.idl sits in gen, so it does get its four stub files.
    EXPECT_EQ(namesIn(dir.file("gen")),
              (std::vector<std::string>{"OXA_M.idl", "OXA_MC.cpp", "OXA_MC.h", "OXA_MS.cpp",
                                        "OXA_MS.h", "inside.idl", "insideC.cpp", "insideC.h",
                                        "insideS.cpp", "insideS.h", "tao_idl_err.txt"}));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("gen/OXA_MS.h")));
    // The link is now a generated file holding module M's constant Z.
    EXPECT_NE(readFile(dir.file("gen/OXA_MC.h")).find("Z"), std::string::npos);
    // A file name that looks like an option is still a file.
    writeFile(dir.file("gen/-Dx.idl"), "module D { const long W = 4; };\n");
    // The "./" prefix keeps the shell from passing a bare "-Dx.idl"; outputs are still named after
    // "-Dx".
    ASSERT_EQ(runIn(dir.file("gen"), taoIdl() + " ./-Dx.idl", err), 0) << err;
    EXPECT_TRUE(fileExists(dir.file("gen/-DxS.h")));
}
