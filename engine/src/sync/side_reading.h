#pragma once
// How the classification reads one side of a pair: on the connection that reaches the side's
// table (the alias's own, or the application database's for a file reached through an
// external reference), with the side's own filter, in key order (texts by their bytes, Null
// first) and forward only; and the rows of a side as the classification's walk takes them.

#include "ado/field_info.h"
#include "automation/variant.h"
#include "sql/sql_dialect.h"
#include "sync/sync_definition.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {
class Connection;
class ForwardCursor;
class Recordset;
}  // namespace ado

namespace zelk {

class AliasLookup;
class EngineLog;
class StatementRunner;

enum class SyncSide { Source, Target };
enum class SideColumns { All, Keys };

// The connection that reaches one side's table.
struct SideConnection {
    std::string reference;                        // "[alias].TABLE", as the pair names it
    std::shared_ptr<ado::Connection> connection;  // none: the engine's routed read serves the side
    std::string table;                            // the name the connection knows the table by
    SqlDialect dialect = SqlDialect::Standard;
};

// A file reached through the desktop database is named by its external reference on the
// application database's connection; any other table by its name on its alias's own
// connection. Engine message 44 for an alias that is not registered.
SideConnection ConnectSide(AliasLookup& aliases, StatementRunner& runner, const std::string& reference);

// The rows of one side in the order the walk takes them.
class SideRows {
public:
    virtual ~SideRows() = default;
    virtual const std::vector<ado::FieldInfo>& fields() const = 0;
    virtual bool atEnd() const = 0;
    // The current row's values, in field order.
    virtual const std::vector<automation::Variant>& values() const = 0;
    // One value of the current row, converted only when it is asked for where the reading can.
    virtual const automation::Variant& value(std::size_t column) const { return values()[column]; }
    // True when the current rows of this side and the other hold the same value in the column,
    // told without converting it; false when the values must be compared.
    virtual bool holdsSameStoredValue(std::size_t /*column*/, const SideRows& /*other*/) const { return false; }
    virtual void advance() = 0;

    // Whether the side's key (its ordinal among the keys) is a date-time kept as text (SQLite, the
    // desktop database): its texts are moments however the reading types them, in the order
    // of their moments (KeyKind::Date).
    bool holdsMomentTexts(std::size_t key) const { return key < momentTexts_.size() && momentTexts_[key]; }
    void setMomentTexts(std::vector<bool> keys) { momentTexts_ = std::move(keys); }

private:
    std::vector<bool> momentTexts_;
};

// Whether a side's rows are fetched as the walk takes them, or read ahead on a thread of their
// own while the walk works on the rows before them.
enum class SideFetching { InStep, ReadAhead };

// The line that tells the log why a side's rows are read through the driver and not by COPY:
// told once for all the reads of one side that share it.
class DriverReadLine {
public:
    explicit DriverReadLine(EngineLog* log) : log_(log) {}
    void Tell(const SideConnection& side, const std::string& whyNot);

private:
    EngineLog* log_;
    bool told_ = false;
};

// The side's rows within its filter, its key columns or all its columns in the pair's order,
// ordered by key. A PostgreSQL side's rows come by COPY where they can, with the values the
// driver would give; where they cannot, the line (the log's, when given) says why.
std::unique_ptr<SideRows> ReadSideInKeyOrder(StatementRunner& runner, const SideConnection& side,
                                             const ParsedSyncPair& pair, SyncSide which, SideColumns columns,
                                             SideFetching fetching = SideFetching::InStep, EngineLog* log = nullptr);
std::unique_ptr<SideRows> ReadSideInKeyOrder(StatementRunner& runner, const SideConnection& side,
                                             const ParsedSyncPair& pair, SyncSide which, SideColumns columns,
                                             SideFetching fetching, DriverReadLine& driverRead);
// How a walk reads the side: ahead where the side's connection serves nothing else meanwhile
// (it is neither the other side's nor the application database's, which the walk writes to).
SideFetching FetchingFor(StatementRunner& runner, const SideConnection& side, const SideConnection& other);
// A statement of the pair's templates, the side's table named as the side's connection knows it.
std::string SideStatement(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which,
                          std::string_view templ);
// The side's rows within its filter, all columns, in no order: the statement as the side's
// connection runs it.
std::string SideRowsStatement(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which);
// " ORDER BY " and the side's key columns, each as the engine orders it.
std::string KeyOrderClause(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which);

// The fields and the current row's values of a client-side recordset.
std::vector<ado::FieldInfo> FieldInfosOf(ado::Recordset& recordset);
void ReadCurrentRow(ado::Recordset& recordset, std::vector<automation::Variant>& values);

}  // namespace zelk
