/*
 * Reads one side of a pair as rows in key order, whatever kind of source holds it. ConnectSide
 * settles how the side is reached, and ReadSideInKeyOrder then probes the key types, builds the
 * statement with its ORDER BY and opens the rows. A side with a connection is read by a cursor,
 * wrapped as CursorRows; one without goes through the engine's routed query and becomes
 * RecordsetRows. Callers see both through SideRows and step them with advance.
 */
#include "sync/side_reading.h"

#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "ado/read_ahead_cursor.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "routing/query_formatting.h"
#include "sqltext/date_time_ranges.h"
#include "storage/result_helpers.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"

#include <typeinfo>

namespace zelk {
namespace {

namespace statements = sync_statements;

// Rows streamed from a forward cursor. The constructor already moves to the first row, so a new
// object is either on a row or at its end, and values may be read only while atEnd is false.
class CursorRows final : public SideRows {
public:
    explicit CursorRows(std::unique_ptr<ado::ForwardCursor> cursor)
        : cursor_(std::move(cursor)), atEnd_(!cursor_->moveNext()) {}

    const std::vector<ado::FieldInfo>& fields() const override { return cursor_->fields(); }
    bool atEnd() const override { return atEnd_; }
    const std::vector<automation::Variant>& values() const override { return cursor_->values(); }
    const automation::Variant& value(std::size_t column) const override { return cursor_->value(column); }
    bool holdsSameStoredValue(std::size_t column, const SideRows& other) const override {
        // The exact type check has to come before the cast. A side held as RecordsetRows gives
        // false without any value being compared.
        return typeid(other) == typeid(CursorRows) &&
               cursor_->holdsSameStoredValue(column, *static_cast<const CursorRows&>(other).cursor_);
    }
    void advance() override { atEnd_ = !cursor_->moveNext(); }

private:
    // Must stay declared before atEnd_, whose initializer moves this cursor.
    std::unique_ptr<ado::ForwardCursor> cursor_;
    bool atEnd_;
};

// A side that the engine's routed read serves, held whole as a client-side recordset.
class RecordsetRows final : public SideRows {
public:
    explicit RecordsetRows(std::shared_ptr<ado::Recordset> rows)
        : rows_(std::move(rows)), fields_(FieldInfosOf(*rows_)) {
        if (!rows_->eof()) ReadCurrentRow(*rows_, values_);
    }
    ~RecordsetRows() override { CloseRecordset(rows_); }

    const std::vector<ado::FieldInfo>& fields() const override { return fields_; }
    bool atEnd() const override { return rows_->eof(); }
    const std::vector<automation::Variant>& values() const override { return values_; }
    // values_ is a copy of the current row. Moving past the last row does not clear it, so atEnd
    // has to be asked before the values are used.
    void advance() override {
        rows_->moveNext();
        if (!rows_->eof()) ReadCurrentRow(*rows_, values_);
    }

private:
    // Must stay declared before fields_, which is initialized from this member after the
    // constructor's argument has been moved away.
    std::shared_ptr<ado::Recordset> rows_;
    std::vector<ado::FieldInfo> fields_;
    std::vector<automation::Variant> values_;
};

// A copy of the pair whose side names its table as the side's connection knows it.
ParsedSyncPair namedForConnection(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which) {
    ParsedSyncPair named = pair;
    (which == SyncSide::Source ? named.sourceTable : named.targetTable) = side.connection ? side.table : side.reference;
    return named;
}

std::string sideStatement(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which, SideColumns columns) {
    const bool source = which == SyncSide::Source;
    const std::string_view templ = columns == SideColumns::All
                                       ? (source ? statements::kSideSourceRows : statements::kSideTargetRows)
                                       : (source ? statements::kSideSourceKeys : statements::kSideTargetKeys);
    return SideStatement(side, pair, which, templ);
}

// The types of the side's key columns, read from a result of no row.
std::vector<ado::FieldInfo> keyFields(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which) {
    // Without a connection the list comes back empty, and the callers must cope: every key then
    // counts as one that may hold Null, and none is ordered as text or as a moment.
    const bool source = which == SyncSide::Source;
    std::string probe = ExpandTemplate(source ? statements::kSideSourceKeyShape : statements::kSideTargetKeyShape,
                                       namedForConnection(side, pair, which));
    if (!side.connection) return {};
    return FieldInfosOf(*OpenRowset(side.connection->execute(probe)));
}

// A key column that the database says holds no Null is ordered without NULLS FIRST: the
// order is the same, and PostgreSQL then walks the key's index instead of sorting every row.
bool mayHoldNull(const std::vector<ado::FieldInfo>& fields, std::size_t key) {
    // A key whose type is not known is taken to allow Null, which costs speed at most and keeps
    // the order right.
    return key >= fields.size() || (fields[key].attributes & (ado::adFldIsNullable | ado::adFldMayBeNull)) != 0;
}

// A PostgreSQL side's rows by COPY, which sends them in their binary form, several times as fast
// as the driver reads them; none where the rows cannot come so (a column of a type whose
// binary form is not read, say): the driver then reads them, and the line says why.
std::unique_ptr<ado::ForwardCursor> copyCursor(ado::Connection& connection, const std::string& statement,
                                               const SideConnection& side, DriverReadLine& driverRead) {
    std::string whyNot;
    auto cursor = connection.openCopyCursor(statement, whyNot);
    if (!cursor) driverRead.Tell(side, whyNot);
    return cursor;
}

}  // namespace

// Ends in one of three states: a file alias uses the application's own database under the name
// FormatQuery returns; a database alias with an open connection uses that connection; otherwise
// the connection stays empty and the side is read by its full reference.
SideConnection ConnectSide(AliasLookup& aliases, StatementRunner& runner, const std::string& reference) {
    SideConnection side;
    side.reference = reference;
    const auto alias = aliases.FindAlias(ExtractAliasName(reference));
    if (alias->ChannelType() == kChannelFile) {
        std::string rewritten = reference;
        side.table = FormatQuery(aliases, rewritten, {});
        side.connection = runner.Shared().AppDbConnection();
        side.dialect = SqlDialect::Desktop;
        return side;
    }
    side.connection = alias->AdoConnection();
    // A connection that is not open is dropped here, so later code only has to test the pointer to
    // choose between cursor and routed read.
    if (side.connection && side.connection->state() != ado::adStateOpen) side.connection.reset();
    if (side.connection) {
        // Cuts the alias off at the first "]." and keeps the rest: "[Sales].Orders" has it at
        // position 6, so the name starts at 8 and is "Orders", while "[Sales].[dbo].[Orders]"
        // gives "[dbo].[Orders]".
        const std::size_t qualifier = reference.find("].");
        side.table = qualifier == std::string::npos ? reference : reference.substr(qualifier + 2);
        side.dialect = DialectOfDbms(GetConnectionProperty(*side.connection, "DBMS Name"));
    }
    return side;
}

std::string SideStatement(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which,
                          std::string_view templ) {
    return ExpandTemplate(templ, namedForConnection(side, pair, which));
}

std::string SideRowsStatement(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which) {
    return sideStatement(side, pair, which, SideColumns::All);
}

namespace {

// Which of the side's keys hold date-times as texts: a date-time column of SQLite.
std::vector<bool> momentTextKeys(const SideConnection& side, const std::vector<ado::FieldInfo>& fields) {
    // One flag per key field, in key order; an empty field list gives an empty list of flags,
    // which is why keyOrderClause checks the size before it looks one up.
    std::vector<bool> keys;
    for (const ado::FieldInfo& field : fields)
        keys.push_back(ado::isDateType(field.type) && side.dialect == SqlDialect::Desktop);
    return keys;
}

std::string keyOrderClause(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which,
                           const std::vector<ado::FieldInfo>& fields) {
    const bool source = which == SyncSide::Source;
    const std::vector<std::string>& columns = source ? pair.sourceColumns : pair.targetColumns;
    const std::vector<bool> momentTexts = momentTextKeys(side, fields);
    std::string clause;
    // Counts key columns only, while i counts all columns; fields and momentTexts are indexed by
    // key. With columns id, name, day and keys id and day, day has i = 2 but key = 1.
    std::size_t key = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!pair.isKey(i)) continue;
        std::string column = (source ? "s." : "t.") + columns[i];
        clause += key == 0 ? " ORDER BY " : ", ";
        // SQLite keeps date-times as texts of many forms: they come in the order of their moments
        const bool moments = key < momentTexts.size() && momentTexts[key];
        // The moment is only the first sort term. The text follows as a second one, so that
        // different spellings of the same moment still come in a fixed order.
        if (moments) clause += sqltext::sqliteMomentExpression(column) + ", ";
        // Text is ordered by its bytes because two databases may collate differently, and a walk
        // of both sides side by side needs the same order from each.
        if (key < fields.size() && (ado::isTextType(fields[key].type) || moments))
            column = ByteOrderedText(side.dialect, column);
        clause += column;
        if (mayHoldNull(fields, key)) clause += NullsFirst(side.dialect);
        ++key;
    }
    return clause;
}

}  // namespace

// Each call runs the probe for the key types; ReadSideInKeyOrder calls the inner function instead,
// with fields it has already read.
std::string KeyOrderClause(const SideConnection& side, const ParsedSyncPair& pair, SyncSide which) {
    return keyOrderClause(side, pair, which, keyFields(side, pair, which));
}

void DriverReadLine::Tell(const SideConnection& side, const std::string& whyNot) {
    // Without a log nothing is marked as told. With one, the first reason is written and later
    // ones are dropped, so reads that share a DriverReadLine give one line between them.
    if (!log_ || told_) return;
    log_->LogProgress("The rows of " + side.reference + " are read through the driver: " + whyNot);
    told_ = true;
}

std::unique_ptr<SideRows> ReadSideInKeyOrder(StatementRunner& runner, const SideConnection& side,
                                             const ParsedSyncPair& pair, SyncSide which, SideColumns columns,
                                             SideFetching fetching, EngineLog* log) {
    // A line object made here lasts for this read only; a caller that reads a side several times
    // can pass its own to the other overload and get a single line.
    DriverReadLine driverRead(log);
    return ReadSideInKeyOrder(runner, side, pair, which, columns, fetching, driverRead);
}

std::unique_ptr<SideRows> ReadSideInKeyOrder(StatementRunner& runner, const SideConnection& side,
                                             const ParsedSyncPair& pair, SyncSide which, SideColumns columns,
                                             SideFetching fetching, DriverReadLine& driverRead) {
    const std::vector<ado::FieldInfo> fields = keyFields(side, pair, which);
    const std::string statement = sideStatement(side, pair, which, columns) + keyOrderClause(side, pair, which, fields);
    std::unique_ptr<SideRows> read;
    if (side.connection) {
        // An empty cursor from the COPY attempt is no failure: the next line opens the same
        // statement through the driver, as for the other dialects.
        auto cursor = side.dialect == SqlDialect::PostgreSql ? copyCursor(*side.connection, statement, side, driverRead)
                                                             : nullptr;
        if (!cursor) cursor = side.connection->openForwardCursor(statement);
        // The wrapper takes over whichever cursor was opened. A side without a connection ignores
        // the fetching choice, as its recordset is already held whole.
        if (fetching == SideFetching::ReadAhead) cursor = std::make_unique<ado::ReadAheadCursor>(std::move(cursor));
        read = std::make_unique<CursorRows>(std::move(cursor));
    } else {
        auto rows = runner.OpenQueryCursor(statement);
        if (!rows) RaiseTextError("The rows of " + side.reference + " cannot be read.");
        read = std::make_unique<RecordsetRows>(std::move(rows));
    }
    // The flags are the same ones the ORDER BY was built from, so the reader of the rows knows
    // which keys came in the order of their moments.
    read->setMomentTexts(momentTextKeys(side, fields));
    return read;
}

SideFetching FetchingFor(StatementRunner& runner, const SideConnection& side, const SideConnection& other) {
    // Reading ahead needs a connection that neither the other side nor the application's database
    // uses. Two tables reached through one connection are both read in step, and so is a file
    // side. The pointers are compared, so two separate connections to one database count as apart.
    const bool apart =
        side.connection && side.connection != other.connection && side.connection != runner.Shared().AppDbConnection();
    return apart ? SideFetching::ReadAhead : SideFetching::InStep;
}

// Needs no current row, so it also serves the probes that return columns only.
std::vector<ado::FieldInfo> FieldInfosOf(ado::Recordset& recordset) {
    std::vector<ado::FieldInfo> fields;
    for (std::size_t i = 0; i < recordset.fields().count(); ++i) fields.push_back(recordset.fields()[i].info());
    return fields;
}

// The recordset must stand on a row. The vector is resized to the field count and overwritten, so
// one vector can serve row after row.
void ReadCurrentRow(ado::Recordset& recordset, std::vector<automation::Variant>& values) {
    auto& fields = recordset.fields();
    values.resize(fields.count());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = fields[i].value();
}

}  // namespace zelk
