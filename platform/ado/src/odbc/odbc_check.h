#pragma once
// The one place through which every ODBC call's outcome goes: a failure becomes a
// ProviderError holding every diagnostic record of the handle.

#include "ado/connection_errors.h"

#include <sql.h>

#include <vector>

namespace ado::odbc {

// Every diagnostic record of the handle, in order.
std::vector<Error> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Returns rc when it is a success, SQL_NO_DATA or SQL_NEED_DATA; raises otherwise. `what`
// names the call, for a failure without records.
SQLRETURN check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

template <typename Owner>
SQLRETURN check(SQLRETURN rc, const Owner& owner, const char* what) {
    return check(rc, Owner::type, owner.get(), what);
}

}  // namespace ado::odbc
