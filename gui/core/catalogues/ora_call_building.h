#pragma once
// What it takes to call an Oracle stored procedure or function through a command, from the
// rows of its argument list (the ALL_ARGUMENTS rows read by ora_dictionary.h): the rules for
// arguments of recordset type, Oracle's type names as parameter types, the call text for
// procedures whose results are PL/SQL tables, and the command's parameters filled with the
// texts the user typed.

#include "ado/data_type.h"
#include "automation/variant.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ado {
class Command;
class Recordset;
}  // namespace ado

namespace tarnwick {

// The verdicts of CheckRecordsetParams ("" is a list refused outright).
inline constexpr const char* kNoRecordset = "NO RECORDSET";
inline constexpr const char* kRefCursor = "REF CURSOR";
inline constexpr const char* kPlsqlTable = "PL/SQL TABLE";
inline constexpr const char* kTooComplicated = "TOO COMPLICATED";

// The texts the user typed, by argument name (without regard to case); an argument without an
// entry gets the empty text.
class OraInputValues {
public:
    void set(const std::string& name, std::string value);
    const std::string& valueOf(const std::string& name) const;

private:
    std::map<std::string, std::string> values_;  // keys upper-cased
};

// True for "REF CURSOR", "PL/SQL RECORD" and "PL/SQL TABLE".
bool IsRecordsetType(std::string_view oracleType);

// The recordset kind of an argument list from its DATA_TYPE texts in POSITION order:
// "NO RECORDSET", "REF CURSOR" (one REF CURSOR, the last argument), "PL/SQL TABLE" (PL/SQL
// TABLE arguments that close the list) or "TOO COMPLICATED" with its four-line message; "" with
// the Boolean message for a list holding a PL/SQL BOOLEAN.
std::string CheckRecordsetParams(const std::vector<std::string>& types, std::string& message);

// The parameter type of an Oracle type name (exact, case-sensitive): VARCHAR2 and PL/SQL
// BOOLEAN adVarChar, DATE adDate, NUMBER adNumeric when the dictionary gives its precision or
// scale and adDouble when it gives neither (a whole-number type would cut fractions), any
// other name 0.
ado::DataType OraTypeToAdoType(std::string_view oracleType, bool numberHasPrecisionOrScale = false);

// The call text of a procedure with PL/SQL TABLE results: "{call NAME(...)}" with "?" for each
// other argument and one "{resultset 1000,A,B}" item per run of consecutive PL/SQL TABLE
// arguments. positions gets the 1-based row numbers of the "?" arguments, ascending.
std::string BuildCallWithResultset(const std::string& procName, ado::Recordset& arguments,
                                   std::vector<std::size_t>& positions);

// The parameters of a stored-procedure command: every argument but a trailing one of recordset
// type (hasResultSet tells whether there was one) and but REF CURSOR arguments.
void AddProcParameters(ado::Command& cmd, ado::Recordset& arguments, bool& hasResultSet, bool& hasOutput,
                       const OraInputValues& values);

// The parameters of the "?" arguments of a call text, by the positions BuildCallWithResultset
// gave.
void AddCallParameters(ado::Command& cmd, ado::Recordset& arguments, bool& hasOutput, const OraInputValues& values,
                       const std::vector<std::size_t>& positions);

// The precision and scale of a NUMBER argument as the dictionary gives them (Null when not).
struct OraNumberShape {
    automation::Variant precision = automation::Variant::null();
    automation::Variant scale = automation::Variant::null();
};

// One parameter appended to the command: its direction from IN_OUT ("IN", "OUT", "IN/OUT";
// an unnamed OUT argument is the return value), its type from OraTypeToAdoType, a VARCHAR2
// input sized to its text but at least 80 characters and a VARCHAR2 output sized 32767 (the
// driver cuts a longer value with no more than a warning). An input's value is its text; a
// DATE input is read as a date, and one that does not read as a date is an error. OUT and
// IN/OUT set hasOutput; nothing clears it.
void AddOraParameter(ado::Command& cmd, const std::string& name, const std::string& oracleType,
                     const std::string& inOut, const std::string& value, bool& hasOutput,
                     const OraNumberShape& number = {});

// True when an element equals the value in the value's own kind: a text exactly, a 16- or
// 32-bit whole number as a 32-bit one, a Single, Double or Decimal as a double, a date as a
// date. A value of any other kind is never found.
bool ValueInArray(const automation::Variant& value, const std::vector<automation::Variant>& array);

}  // namespace tarnwick
