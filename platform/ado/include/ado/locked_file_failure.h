#pragma once
// Whether a failure came from a database file that another connection held locked.

#include <exception>

namespace ado {

// A failure of the desktop-database provider because its file stayed locked by another
// connection for the whole wait: the same work may succeed when tried again later.
bool isLockedFileFailure(const std::exception& error) noexcept;

}  // namespace ado
