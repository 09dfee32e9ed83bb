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

// Holds a recordset and closes it when it goes, whatever happened to the work done on it;
// a failure of the close is ignored.
class OpenRowset {
public:
    explicit OpenRowset(std::shared_ptr<ado::Recordset> rowset) : rowset_(std::move(rowset)) {}
    OpenRowset(const OpenRowset&) = delete;
    OpenRowset& operator=(const OpenRowset&) = delete;
    ~OpenRowset();
    ado::Recordset& operator*() const { return *rowset_; }
    ado::Recordset* operator->() const { return rowset_.get(); }
    ado::Recordset* get() const { return rowset_.get(); }
    explicit operator bool() const { return rowset_ != nullptr; }

private:
    std::shared_ptr<ado::Recordset> rowset_;
};

// The first item of a result collection as a recordset; the caller's reference to the
// collection is released. A first item that is a row count raises "Type mismatch".
std::shared_ptr<ado::Recordset> FirstResultRecordset(std::shared_ptr<automation::Collection>& results);

// Closes the recordset when it is open and drops the reference; never fails.
void CloseRecordset(std::shared_ptr<ado::Recordset>& rs) noexcept;

// True when the recordset holds no row (it stands before its first and after its last).
bool IsEmptyRecordset(const ado::Recordset& rst);

// The connection's property as text, "" on any failure. "DBMS Name" values that begin with
// "ORA" (other than "ORACLE") read as "Oracle".
std::string GetConnectionProperty(const ado::Connection& connection, std::string_view name);
std::string GetConnectionProperty(const ado::Properties& properties, std::string_view name);

}  // namespace zelk
