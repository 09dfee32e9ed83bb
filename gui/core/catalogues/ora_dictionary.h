#pragma once
// What the Oracle data dictionary tells of a stored procedure or function: its argument list
// and overload numbers (ALL_ARGUMENTS) and the source of one procedure inside a package body
// (ALL_SOURCE). Owner and names go into the queries as SQL string literals; overload numbers,
// lines and row limits as decimal digits. Nothing is kept between calls.
//
// A name with a dot is packaged: the package before the first dot, the procedure after it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace ui {
class UserInterface;
}

namespace tarnwick {

// The queries, as the functions below run them.
std::string ArgumentListQuery(const std::string& owner, const std::string& name, const std::string& overloadNo);
std::string OverloadListQuery(const std::string& owner, const std::string& name);

// The ALL_ARGUMENTS rows (ARGUMENT_NAME, POSITION, DATA_TYPE, DATA_LENGTH, DATA_PRECISION,
// DATA_SCALE, IN_OUT) of the top-level arguments of the procedure, or of one overload of it,
// by POSITION. An overload number that is not a whole number and errors of the query are
// raised.
std::shared_ptr<ado::Recordset> GetArgumentList(ado::Connection& con, const std::string& owner, const std::string& name,
                                                const std::string& overloadNo);

// The procedure's overload numbers in numeric order; empty for a procedure with fewer than two.
// A failure is shown in a message box and gives an empty list.
std::vector<std::string> GetOverloadList(ado::Connection& con, const std::string& owner, const std::string& name,
                                         ui::UserInterface& ui);

// The lines of the n-th header of the procedure (n = overload, 1 when 0 or less) up to the
// last line containing END before the next header (before the object's last such line when
// it is the last procedure). On failure the result is empty and msg says why: "Cannot find "
// type " for " object when no header holds the name, "Sorry, failed to get " type " for "
// object when the end cannot be found or a later query fails.
std::string GetProcedureSource(ado::Connection& con, const std::string& objectType, const std::string& objectName,
                               const std::string& procName, std::string& msg, std::int16_t overload);
// The same in the PACKAGE BODY of the package.
std::string GetPackagedProcedureSource(ado::Connection& con, const std::string& packageName,
                                       const std::string& procName, std::string& msg, std::int16_t overload);

}  // namespace tarnwick
