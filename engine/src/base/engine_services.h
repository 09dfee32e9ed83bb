#pragma once
// What the engine's implementation objects (routing, export, synchronisation, validation) use of
// the engine object that owns them, as four narrow interfaces: finding aliases, running
// statements, naming temporary tables and the engine's log. The engine object implements them;
// a test may give an object only the part it needs.

#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

class AliasRegistry;
class DbAlias;
class EngineShared;
class MessageSink;

class AliasLookup {
public:
    virtual AliasRegistry& Aliases() const = 0;
    // The alias of a name or alias-qualified name (engine message 44 when unknown).
    virtual std::shared_ptr<DbAlias> FindAlias(const std::string& aliasName) const = 0;
    // True when both names are registered aliases (or the built-in one) reached as desktop
    // databases or through them.
    virtual bool IsJetPair(const std::string& alias1, const std::string& alias2) const = 0;
    virtual std::string OdbcExternalReference(const DbAlias& alias) = 0;

protected:
    ~AliasLookup() = default;
};

class StatementRunner {
public:
    virtual std::shared_ptr<ado::Recordset> SQLRead(const std::string& query) = 0;
    virtual automation::Variant SQLReadOne(const std::string& query) = 0;
    virtual std::int32_t SQLWrite(const std::string& query) = 0;
    // force: True takes the cross-engine write route.
    virtual std::int32_t SQLWrite(std::string query, bool force) = 0;
    virtual void CreateTableAs(const std::string& tableName, std::string& query, automation::Variant* msg) = 0;
    virtual bool DropTable(const std::string& tableName) = 0;
    virtual bool TableExists(const std::string& tableName) = 0;
    virtual bool SaveRecordsetToTable(std::shared_ptr<ado::Recordset>& rst, const std::string& tableName,
                                      std::string& errmsg) = 0;
    // The result of a routed read, not copied; none for a statement that is not a read.
    virtual std::shared_ptr<ado::Recordset> OpenQueryCursor(const std::string& statement) = 0;
    // A copy of the statement's result in the application database, its alias references
    // made external, without routing.
    virtual std::shared_ptr<ado::Recordset> ReadAppDbQuery(const std::string& statement) = 0;
    // The result of the statement in the application database, read forward only as it moves,
    // the next rows fetched ahead on a thread of their own: the application database serves
    // no other statement of the caller until the result is closed.
    virtual std::shared_ptr<ado::Recordset> ExecuteOnAppDb(const std::string& statement) = 0;
    // The statement with its alias references made external for the desktop database that
    // runs it: exceptAlias's own ("" for the application database) are only removed.
    virtual std::string FormatQuery(std::string& statement, const std::string& exceptAlias) = 0;
    // Rows of readStatement written by writeStatement on the target alias, through the native
    // library; the rows written.
    virtual std::int32_t FastTransferRows(std::string& writeStatement, std::string& readStatement,
                                          const std::string& target) = 0;
    // Creates "[alias].table" empty from the fields of the query's result; their number.
    virtual std::int32_t CreateTableFromQuery(const std::string& query, const std::string& tableName) = 0;
    // True when no field of the query's result is long; else False with the reason in errText.
    virtual bool CheckNoLongFields(std::string& query, std::string& errText) = 0;
    // The name of the first long field of the query's result, none when it has none.
    virtual std::optional<std::string> FirstLongField(std::string query) = 0;
    // The application database's connection and native link, which the engine objects of
    // the process share, for the statements that run there directly.
    virtual EngineShared& Shared() const = 0;

protected:
    ~StatementRunner() = default;
};

class TempTableNaming {
public:
    virtual std::string NewTempTableName() = 0;

protected:
    ~TempTableNaming() = default;
};

// The engine's messages, progress lines, log file and record files.
class EngineLog {
public:
    // Shows the text in a message box on the engine object's own interface.
    virtual void ShowMessage(const std::string& text) = 0;
    // The engine object's own messages, for the helpers that show one.
    virtual const MessageSink& Messages() const = 0;
    virtual void LogProgress(const std::string& text) = 0;
    virtual bool SetLogHead(const std::string& logHead) = 0;
    virtual bool OpenOkRecordFile(const std::string& fname, const std::string& flds) = 0;
    virtual bool CloseOkRecordFile() = 0;

protected:
    ~EngineLog() = default;
};

// All of them, for the objects that steer a whole task (synchronisation, export).
class EngineServices : public AliasLookup, public StatementRunner, public TempTableNaming, public EngineLog {
protected:
    ~EngineServices() = default;
};

}  // namespace zelk
