// The data definitions of a service ("double speed", "char* name"), one a
// line or separated by ";", as the command line's requests and the
// designer's command form read them to know the types of a request.
#pragma once

#include <string>
#include <vector>

namespace orven::frontend {

struct DataDefinition {
    std::string type;  // as written: "double", "unsigned long", "string"
    std::string name;
};

// The definitions of a data section; "//" lines are comments. False with
// the problem for a line that is not "TYPE NAME".
bool parseDataDefinitions(const std::string& text, std::vector<DataDefinition>& out,
                          std::string& problem);

}  // namespace orven::frontend
