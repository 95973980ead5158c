// A service's data definitions as requests read them: types of one or more
// words, pointers written either way, ";" or line ends between them,
// comments, and lines that are not "TYPE NAME".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataDefinitions.h"

using namespace orven::frontend;

namespace {

TEST(DataDefinitions, TypesNamesAndRefusals) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::pair<std::string, std::string>> definitions;  // type, name
    };
    const Case cases[] = {
        {"double speed", true, {{"double", "speed"}}},
        {"double force;\nboolean closed;", true, {{"double", "force"}, {"boolean", "closed"}}},
        {"unsigned long  count ; string label",
         true,
         {{"unsigned long", "count"}, {"string", "label"}}},
        {"char* name\nchar *other", true, {{"char*", "name"}, {"char*", "other"}}},
        {"// the goal\n\n  double x  \n", true, {{"double", "x"}}},
        {"", true, {}},
        {"speed", false, {}},
        {"double x;\nlonely", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<DataDefinition> out;
        std::string problem;
        EXPECT_EQ(parseDataDefinitions(c.text, out, problem), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(problem.find("is not a data definition (TYPE NAME)"), std::string::npos)
                << problem;
            continue;
        }
        std::vector<std::pair<std::string, std::string>> got;
        for (const DataDefinition& d : out) {
            got.emplace_back(d.type, d.name);
        }
        EXPECT_EQ(got, c.definitions) << c.text;
    }
}

}  // namespace
