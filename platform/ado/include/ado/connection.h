#pragma once
// An ADO connection: opened from a connection string through the ODBC provider (any "DSN="
// or "DRIVER=" string, and "Provider=MSDASQL") or the desktop-database provider (a SQLite
// file, named as a Jet provider's "Data Source" or an Access driver's "DBQ"). Results are
// client-side recordsets; failures raise EngineError and leave every provider record in
// Errors.

#include "ado/connection_errors.h"
#include "ado/data_type.h"
#include "ado/properties.h"
#include "ado/schema.h"
#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {

class ForwardCursor;
class QueryDefinitions;
class Recordset;
struct ConnectionCore;

enum ExecuteOption : std::int32_t { adOptionUnspecified = -1, adExecuteNoRecords = 0x80 };

class Connection : public automation::Object {
public:
    Connection();
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static std::shared_ptr<Connection> create() { return std::make_shared<Connection>(); }

    const std::string& connectionString() const { return connectionString_; }
    void setConnectionString(const std::string& text);
    CursorLocation cursorLocation() const { return cursorLocation_; }
    void setCursorLocation(CursorLocation location) { cursorLocation_ = location; }
    ObjectState state() const;

    // Opens with the given string, or with connectionString() when it is empty. The user and
    // password fill UID and PWD when the string has none.
    void open(const std::string& connectionString = {}, const std::string& user = {}, const std::string& password = {});
    void close();

    // Runs the text; returns the first result: an open recordset, a closed one for a
    // statement without rows, or null with adExecuteNoRecords. recordsAffected gets the
    // statement's count (-1 for rows or an uncounted statement).
    std::shared_ptr<Recordset> execute(const std::string& commandText, std::int64_t* recordsAffected = nullptr,
                                       std::int32_t options = adOptionUnspecified);

    // Runs a query and reads its rows forward only, one at a time, as the cursor moves: a
    // server-side, forward-only cursor, which keeps no row behind it.
    std::unique_ptr<ForwardCursor> openForwardCursor(const std::string& query);
    // The same cursor, its rows read by the server's bulk copy (PostgreSQL's COPY in binary
    // form, on a session of its own) with the same fields and values; none, with the reason in
    // whyNot, where the connection reads none so.
    std::unique_ptr<ForwardCursor> openCopyCursor(const std::string& query, std::string& whyNot);

    // Returns the new transaction level (1); one transaction at a time.
    std::int32_t beginTrans();
    void commitTrans();
    void rollbackTrans();
    // Whether beginTrans started a transaction that is still open.
    bool inTransaction() const;

    const Properties& properties() const;
    std::string defaultDatabase() const;
    // The catalog that unqualified names refer to from now on; raises the driver's error when
    // it refuses the name.
    void setDefaultDatabase(const std::string& name);
    const Errors& errors() const;

    // The schema rowset with ADO's columns; restrictions that are Empty do not restrict. Texts
    // compare exactly, or without regard to ASCII case where namesIgnoreCase() says so.
    std::shared_ptr<Recordset> openSchema(SchemaEnum schema, const std::vector<automation::Variant>& restrictions = {});
    // Whether the database's statements reach tables, columns and indexes by name without
    // regard to ASCII case, as the desktop database does; false where the driver decides.
    bool namesIgnoreCase() const;

    // The query definitions of an open desktop database; raises for a connection of another
    // provider, and when the connection is closed.
    QueryDefinitions& queryDefinitions();

    // The shared state that commands and the recordsets of this connection use.
    const std::shared_ptr<ConnectionCore>& core() const { return core_; }

private:
    std::string connectionString_;
    CursorLocation cursorLocation_ = adUseClient;
    std::shared_ptr<ConnectionCore> core_;
};

}  // namespace ado
