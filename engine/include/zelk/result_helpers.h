#pragma once
// Small helpers over the data-access layer's results and connections.

#include "automation/collection.h"

#include <memory>
#include <string>
#include <string_view>

namespace ado {
class Connection;
class Properties;
class Recordset;
}  // namespace ado

namespace zelk {

// The first item of a result collection as a recordset; the caller's reference to the
// collection is released. A first item that is a row count raises "Type mismatch".
std::shared_ptr<ado::Recordset> FirstResultRecordset(std::shared_ptr<automation::Collection>& results);

// Closes the recordset when it is open and drops the reference; never fails.
void CloseRecordset(std::shared_ptr<ado::Recordset>& rs) noexcept;

// The connection's property as text, "" on any failure. "DBMS Name" values that begin with
// "ORA" (other than "ORACLE") read as "Oracle".
std::string GetConnectionProperty(const ado::Connection& connection, std::string_view name);
std::string GetConnectionProperty(const ado::Properties& properties, std::string_view name);

}  // namespace zelk
