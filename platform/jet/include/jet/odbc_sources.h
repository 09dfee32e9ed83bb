#pragma once
// ODBC connect strings kept in this process under a number, for callers that reach an ODBC
// source through an external reference without writing its credentials into a statement:
// "[ODBC;DSN=sales;UID=u1;SOURCE=7].t" connects with the connect string kept under 7, the
// other attributes only say what the source is. A number that is not kept is refused when
// the statement is resolved.

#include <string>

namespace jet {

int keepOdbcSource(std::string connectString);
void forgetOdbcSource(int source) noexcept;

}  // namespace jet
