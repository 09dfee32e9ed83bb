#pragma once
// Write statements with "?" parameters run once for each row of a read statement, on another
// connection: the row-by-row update of a distributed UPDATE, and the row copies and keyed
// updates of the blob statements with the parameter rules that carry long values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Command;
class Connection;
class Field;
struct FieldInfo;
class Parameter;
class Recordset;
}  // namespace ado

namespace zelk {

class EngineLog;

// The most columns a read statement of RunParameterisedUpdate may give.
inline constexpr std::size_t kMaxParameterisedColumns = 201;

// Runs readStatement on readConnection and, for each of its rows, writeStatement on
// writeConnection with the row's values bound to its "?" marks in column order, each
// parameter typed as its column. Returns the sum of the rows each execution reports affected
// (an execution that reports none adds nothing). Nothing runs in a transaction: rows written
// before a failure stay written; failures are passed on. A read of more than
// kMaxParameterisedColumns columns raises "Subscript out of range" before any row is written.
// keys: the columns whose conditions end writeStatement ("k=?" joined by " and "), whose values
// are the read's last columns; on a connection that compares date-times as texts a date-time
// key's condition becomes the range of the texts that read as its moment, as in
// ApplyKeyedUpdates.
std::int32_t RunParameterisedUpdate(const std::shared_ptr<ado::Connection>& readConnection,
                                    const std::shared_ptr<ado::Connection>& writeConnection,
                                    const std::string& readStatement, const std::string& writeStatement,
                                    const std::vector<std::string>& keys = {});

// The parameter rules of values copied between aliases: an unnamed input parameter; for a
// long field (long text, long binary) of the field's long type and unbounded size, for any
// other field a text of the field's defined size.
std::shared_ptr<ado::Parameter> ParameterForField(const ado::Command& command, const ado::FieldInfo& field);
// Sets the parameter to the field's value on the current row (Null first, so that a Null
// value leaves it Null).
void SetParameterFromField(ado::Parameter& parameter, const ado::Field& field);

// Runs select on source and, for each of its rows, insert on target with the row's values
// bound by the parameter rules. Returns the rows written. A failure shows its description in
// a message box and ends the copy: the rows written before it stay written and count; no
// error reaches the caller.
std::int32_t CopyRowsWithParameters(EngineLog& log, const std::shared_ptr<ado::Connection>& source,
                                    const std::shared_ptr<ado::Connection>& target, const std::string& select,
                                    const std::string& insert);

// For each row of keyPairs (the target keys, then the source keys): reads the source row with
// the source keys on source and, when there is one, runs targetUpdate on target with its
// values and the target keys. Both statements end with their key conditions, "k=?" joined by
// " and " in the order of the key names; on a connection that compares date-times as texts
// (SQLite, the desktop database) a date-time key's condition becomes the range of the texts
// that read as its moment (sqltext::boundDateTimeRange), with its texts bound: those of the
// key's moment, or, for a key that holds a text, of the moment SQLite reads it as (a text it
// reads as none finds itself alone). A second source row shows "Warning:
// target value is not unique" and is not applied. Returns the updates executed; failures are
// passed on, the updates before them stay done.
std::int32_t ApplyKeyedUpdates(EngineLog& log, ado::Recordset& keyPairs, const std::shared_ptr<ado::Connection>& source,
                               const std::shared_ptr<ado::Connection>& target, const std::string& sourceRowQuery,
                               const std::string& targetUpdate, const std::vector<std::string>& sourceKeys,
                               const std::vector<std::string>& targetKeys);

}  // namespace zelk
