// The help texts of the orven command.
#pragma once

#include <string>

namespace orven::cli {

std::string generalHelp();
// False for a command that does not exist.
bool commandHelp(const std::string& command, std::string& text);

}  // namespace orven::cli
