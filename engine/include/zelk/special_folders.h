#pragma once
// The system's folders as the engine asks for them, and the product's own temporary folder.

#include <string>

namespace zelk {

// "TEMP" (any letter case): the folder below which the user's temporary folders lie, with a
// trailing "/". "SYSTEM" and "WINDOWS" have no counterpart here and, like any other kind,
// give "".
std::string GetSpecialFolder(const std::string& kind);

// The user's private temporary folder of that name (mode 0700, the user's own), created
// when missing; "" when there is no temporary folder. A folder that cannot be made, or that
// is another user's, raises automation::EngineError 75 (path/file access error).
std::string GetProductTempFolder(const std::string& name);

}  // namespace zelk
