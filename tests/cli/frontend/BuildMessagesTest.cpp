// The engine's build records read back and written as compilers write their
// messages, with the file's path in the directory that was built.
#include <gtest/gtest.h>

#include "BuildMessages.h"
#include "Generation.h"

using namespace orven::frontend;

namespace {

TEST(BuildMessages, RecordsAsCompilerLines) {
    struct Case {
        std::string record;
        std::string directory;
        std::string line;
    };
    // The text runs to the last ')', so parentheses inside it are kept, as in "text (with)
    // parentheses".
    const Case cases[] = {
        {"Compilation Error [45] : {OXA_Camera_i.cpp} ('x' was not declared in this scope)", "out",
         "out/OXA_Camera_i.cpp:45: error: 'x' was not declared in this scope"},
        {"Compilation Warning [7] : {voxl\\orven_rt.cpp} (unused variable 'y')", "out/",
         "out/voxl/orven_rt.cpp:7: warning: unused variable 'y'"},
        {"Compilation Error [3] : {./a (1).cpp} (text (with) parentheses)", "/tmp/g",
         "/tmp/g/a (1).cpp:3: error: text (with) parentheses"},
        {"Compilation Error [12] : {/usr/include/x.h} (deep)", "out",
         "/usr/include/x.h:12: error: deep"},
        {"Compilation Error [0] : {} (Cannot open source file: 'x.cpp')", "out",
         "out/OXA_Arm_project: error: Cannot open source file: 'x.cpp'"},
        {"Compilation Error [0] : {OXA_Arm.idl} (syntax error)", ".",
         "./OXA_Arm.idl: error: syntax error"},
        {"Link Error [0] : {trajectory.obj} (unresolved external symbol f)", "out",
         "out/OXA_Arm_project: error: trajectory.obj: unresolved external symbol f"},
        {"Link Error [0] : {LINK} (cannot open file 'm.lib')", "out",
         "out/OXA_Arm_project: error: cannot open file 'm.lib'"},
        {"Link Warning [0] : {} (something)", "out", "out/OXA_Arm_project: warning: something"},
        {"Unknown Error [0] : {} ()", "out",
         "out/OXA_Arm_project: error: a build message that could not be read (the whole output "
         "is in out/tempfile.tmp)"},
    };
    for (const Case& c : cases) {
        BuildMessage m;
        ASSERT_TRUE(parseBuildRecord(c.record, m)) << c.record;
        EXPECT_EQ(formatBuildMessage(m, c.directory, "OXA_Arm_project"), c.line) << c.record;
    }
}

// Each record is refused for one reason: it is empty, it stops after its kind, its line is not a
// number, its kind is not known, its brace or parenthesis is not closed, or its line number is too
// large for an int.
TEST(BuildMessages, RecordsOfAnotherShape) {
    for (const std::string record :
         {"", "Compilation Error", "Compilation Error [x] : {f} (t)", "Other Error [1] : {f} (t)",
          "Compilation Error [1] : {f (t)", "Compilation Error [1] : {f} (t",
          "Compilation Error [99999999999999999999999] : {f} (t)"}) {
        BuildMessage m;
        EXPECT_FALSE(parseBuildRecord(record, m)) << record;
    }
}

// Options are one character per position, '*' for on. "all" sets the first eight positions and
// VOXL but not force-success or MFC. "idl" also sets stop-on-IDL-errors. Repeated and empty items
// are ignored. Stage names are case-sensitive, so "IDL" is refused.
TEST(GenerationOptions, StagesAsTheGeneratorsOptionText) {
    struct Case {
        std::string stages;
        std::string options;  // "" when refused
        std::string error;
    };
    // Positions: idl, compile-idl, implementation, main, project, global-idl,
    // other-files, stop on IDL errors, force IDL success, MFC, VOXL.
    const Case cases[] = {
        {"all", "********  *", ""},
        {"idl", "*      *   ", ""},
        {"global-idl,idl,compile-idl", "**   * *   ", ""},
        {"implementation,main,project,other-files,voxl", "  *** **  *", ""},
        {"idl,,idl,", "*      *   ", ""},
        {"", "", "no stage named"},
        {",", "", "no stage named"},
        {"idl,IDL", "",
         "unknown stage \"IDL\" (stages: all, global-idl, idl, compile-idl, implementation, "
         "main, project, other-files, voxl)"},
    };
    for (const Case& c : cases) {
        std::string options, error;
        const bool ok = optionsFromStages(c.stages, options, error);
        // An expected options text of "" marks a refused stage list, so success is read from
        // whether a result is expected.
        EXPECT_EQ(ok, !c.options.empty()) << c.stages;
        if (ok) {
            EXPECT_EQ(options, c.options) << c.stages;
        } else {
            EXPECT_EQ(error, c.error) << c.stages;
        }
    }
}

}  // namespace
