#pragma once
// Small helpers for the sources that ask the desktop: finding a program on PATH and reading
// what a program prints. Arguments go to the program directly, never through a shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

// The full path of an executable file of that name in a folder of PATH; "" when none.
std::string findOnPath(std::string_view program);

// What the program prints on its standard output, when it ends with status 0.
std::optional<std::string> commandOutput(const std::vector<std::string>& arguments);

}  // namespace registry
