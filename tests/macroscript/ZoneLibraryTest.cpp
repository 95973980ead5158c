// A script that uses a library expands exactly as the library and the
// script joined into one text: for the atom library of the code
// generation resources and for odd libraries (zones named twice or in a
// later argument, zones without end marker whose end the code supplies,
// a library that ends inside a directive, one too odd to index), with
// random code that includes library zones, defines zones of its own and
// ends library zones.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "macroscript/Lexer.h"
#include "macroscript/MacroScript.h"
#include "macroscript/ZoneLibrary.h"

using namespace orven::macroscript;

namespace {

std::vector<std::string> libraries() {
    std::vector<std::string> out;
    out.push_back(orven::test::readFile(
        orven::test::sourceDir() + "/data/codegeneration/WindowsACE51TAO11CPP/quenoratoms.tpx"));
    out.push_back(
        "#TPX-ZONE(A,x)#a=#TPX-MACRO(x,0)##TPX-ENDZONE(A)#\n"
        "#TPX-ZONE(B,x,y)#b#TPX-INCLUDE(A,#TPX-MACRO(y,1)#)##TPX-ENDZONE(B)#\n"
        "#TPX-ZONE(A)#second A#TPX-ENDZONE(A)#\n"
        "#TPX-ZONE(Q,'(B)')#named B in its argument#TPX-ENDZONE(Q)#\n"
        "#TPX-INCLUDE(Y)# #TPX-ZONE(X)#X without its end\n");
    out.push_back("#TPX-ZONE(A)#a#TPX-ENDZONE(A)##TPX-ZONE(Y");
    out.push_back("#TPX-ZONE(A)#a#TPX-ENDZONE(A)##TPX-ZONE(Z)#z#TPX-ENDZONE(Z)");
    std::string odd = "#TPX-ZONE(A)#a#TPX-ENDZONE(A)##TPX-ZONE(";
    for (int i = 0; i < 40; ++i)
        odd += "(n" + std::to_string(i) + ",";
    out.push_back(odd + ")#odd#TPX-ENDZONE(n0)#");
    out.push_back("");
    out.push_back("no directives at all");
    return out;
}

std::string randomCode(std::mt19937& rng) {
    static const char* const kPieces[] = {
        "text ",
        "\n",
        "#TPX-INCLUDE(A)#",
        "#TPX-INCLUDE(A,5)#",
        "#TPX-INCLUDE(B,1,2)#",
        "#TPX-INCLUDE(X)#",
        "#TPX-INCLUDE(Y)#",
        "#TPX-INCLUDE(Z)#",
        "#TPX-INCLUDE(C)#",
        "#TPX-INCLUDE(n7)#",
        "#TPX-INCLUDE(user-log,'\"served\"')#",
        "#TPX-INCLUDE(wait-time,10)#",
        "#TPX-ENDZONE(X)#",
        "#TPX-ENDZONE(Z)#",
        ")#",
        "#TPX-IF(no)##TPX-ZONE(C,k)#c=#TPX-MACRO(k,-)##TPX-ENDZONE(C)##TPX-ENDIF(no)#",
        "#TPX-LIT##TPX-ZONE(Y)#y#TPX-ENDZONE(Y)##TPX-ENDLIT#",
        "#TPX-MACRO(x,none)#",
        "#TPX-REPAREA(L,2)#[#TPX-REPINDEX(L)#]#TPX-ENDREPAREA(L)#",
    };
    std::string code;
    for (int n = static_cast<int>(rng() % 8); n > 0; --n)
        code += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    return code;
}

}  // namespace

TEST(ZoneLibrary, ScriptsExpandAsWithTheLibraryJoined) {
    std::mt19937 rng(17);
    for (const std::string& text : libraries()) {
        auto library = std::make_shared<const ZoneLibrary>(text);
        for (int k = 0; k < 300; ++k) {
            const std::string code = WrapInInterpretingZone(randomCode(rng));
            MacroScript joined(text + code);
            MacroScript split(code, library);
            for (MacroScript* s : {&joined, &split}) {
                ExpansionLimits limits;
                limits.maxSteps = 5000;
                s->SetLimits(limits);
            }
            std::string expected;
            std::string got;
            ASSERT_EQ(split.ApplyZone(kInterpretingZone, got),
                      joined.ApplyZone(kInterpretingZone, expected))
                << code;
            ASSERT_EQ(got, expected) << code;
            for (const char* zone : {"A", "B", "C", "X", "Y", "Z", "Q", "n7", "user-log"}) {
                ASSERT_EQ(split.NumberOfZoneMacros(zone), joined.NumberOfZoneMacros(zone))
                    << zone << "\n"
                    << code;
            }
        }
    }
}
