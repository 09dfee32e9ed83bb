#pragma once

#include <string>

namespace zelk {

// True when path names an existing file that is not hidden (its name does not start with
// "."); folders do not count.
bool FileFound(const std::string& path);

}  // namespace zelk
