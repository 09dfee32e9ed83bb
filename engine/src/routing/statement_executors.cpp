/*
 * Runs statements over one of three channels: an alias's ADO connection, its native link, or the
 * application database once FormatQuery has made the alias references external. Live results of
 * the ADO channels are turned into independent copies by CopiedResult or copyOf, while writes
 * return affected counts. When the native link reports its long columns error, a single SELECT is
 * run again over the alias's ADO connection. Statements for an alias's own connection or link are
 * expected without their alias references, unless WriteOnAliasConnection is asked to format them.
 */
#include "routing/statement_executors.h"

#include "ado/connection.h"
#include "ado/read_ahead_cursor.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/collection.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/engine_shared.h"
#include "routing/query_formatting.h"
#include "sql/literal_placeholders.h"
#include "sqltext/date_time_ranges.h"
#include "sqltext/scanner.h"
#include "storage/result_helpers.h"
#include "system/odbc_dsn_classification.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/recordset_copy.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_char_classes.h"

namespace zelk {
namespace {

// One SELECT, which can be run a second time without changing anything.
bool isSingleSelect(const std::string& statement) {
    std::string text = TrimBlankChars(statement);
    // Hides quoted text so that a ";" inside a literal does not count as a separator. The text is
    // only examined, so the literals are not restored.
    ProtectedLiterals::Protect(text);
    const std::size_t semicolon = text.find(';');
    // One closing semicolon is allowed: in "select 1;" it is at 8 and the size is 9.
    const bool single = semicolon == std::string::npos || semicolon + 1 == text.size();
    // The length test guards the read of text[6], and the white space there keeps a longer word
    // such as "selection" from passing.
    return single && text.size() > 6 && automation::equalsNoCase(text.substr(0, 6), "select") &&
           isWhitespaceChar(text[6]);
}

// A statement slot of a native link, closed whatever happens; the link is held until then.
class PreparedNativeStatement {
public:
    // If PrepareQuery throws, the object was never constructed and its destructor does not run, so
    // no handle is closed that was not opened.
    PreparedNativeStatement(std::shared_ptr<VumoLink> link, const std::string& statement)
        : link_(std::move(link)), handle_(link_->PrepareQuery(statement)) {}
    ~PreparedNativeStatement() {
        try {
            link_->CloseQuery(handle_);
        } catch (...) {
            // a destructor: the statement's outcome stands whatever closing its handle meets
        }
    }
    // A copy would close the same handle a second time.
    PreparedNativeStatement(const PreparedNativeStatement&) = delete;
    PreparedNativeStatement& operator=(const PreparedNativeStatement&) = delete;

    std::shared_ptr<automation::Collection> run(std::int32_t rowMax) {
        std::int32_t arraySize = 1;  // one execution: the statement has no parameter arrays
        // Zero and negative limits both mean no limit here.
        if (rowMax <= 0) return link_->ExecuteQuery(handle_, arraySize);
        return link_->ExecuteQueryTop(handle_, rowMax, arraySize);
    }

private:
    // Declared before handle_ because the handle is prepared through this member, not through the
    // parameter that was moved into it.
    std::shared_ptr<VumoLink> link_;
    std::int16_t handle_;
};

// A failure of the native library that comes without a text, told as the engine tells it.
[[noreturn]] void raiseNativeReadFailure(const DbAlias& alias) {
    // ClassifyOdbcDsn needs these two as outputs; only the kind it returns decides the text.
    std::string location;
    std::string driverFile;
    RaiseTextError(ClassifyOdbcDsn(alias.DSN(), location, driverFile) == kDsnOracle ? kOracleLongColumnsText
                                                                                    : "Unknown error.");
}

}  // namespace

// Pairs a statement with the connection it has to run on. For a file alias that is the application
// database, with external references in the statement; for others it is the alias's own
// connection, with the alias prefixes removed.
ConnectionStatement OnAliasConnection(AliasLookup& aliases, StatementRunner& runner, const std::string& aliasName,
                                      std::string statement) {
    const auto alias = aliases.FindAlias(aliasName);
    if (alias->ChannelType() == kChannelFile) {
        FormatQuery(aliases, statement, {});
        return {runner.Shared().AppDbConnection(), std::move(statement)};
    }
    RemoveAliasPrefixes(statement);
    return {alias->AdoConnection(), std::move(statement)};
}

// Executes the read just to learn its column types. The result is empty when the connection does
// not compare date-times as texts or the read opens no rowset; otherwise it holds one flag per
// column, in column order.
std::vector<bool> TextMomentFields(AliasLookup& aliases, StatementRunner& runner, const std::string& aliasName,
                                   std::string read) {
    const ConnectionStatement shape = OnAliasConnection(aliases, runner, aliasName, std::move(read));
    std::vector<bool> flags;
    if (!sqltext::comparesDateTimesAsTexts(shape.connection->properties().dbmsKind())) return flags;
    const OpenRowset fields(shape.connection->execute(shape.sql));
    if (!fields || fields->state() != ado::adStateOpen) return flags;
    for (std::size_t i = 0; i < fields->fields().count(); ++i)
        flags.push_back(ado::isDateType(fields->fields().item(i).type()));
    return flags;
}

namespace {

std::shared_ptr<ado::Recordset> copyOf(ado::Recordset& live, std::int32_t rowMax) {
    // A cursor that cannot tell its row count reports -1 in ADO, so it is left where it stands, as
    // is an empty one.
    if (live.recordCount() > 0) live.moveFirst();
    return CloneRecordsetTop(live, rowMax, "");
}

}  // namespace

// The live recordset is closed before this returns, so the caller may use only the copy. A closed
// or missing result gives null.
std::shared_ptr<ado::Recordset> CopiedResult(const std::shared_ptr<ado::Recordset>& live, std::int32_t rowMax) {
    if (!isOpen(live)) return nullptr;
    // The live result is let go here: its rows move into the copy rather than being copied.
    auto copy = rowMax < 0 ? TakeRecordsetRows(*live) : copyOf(*live, rowMax);
    live->close();
    return copy;
}

std::shared_ptr<ado::Recordset> StatementExecutors::RunOnAliasConnection(const std::string& statement,
                                                                         const std::string& aliasName) {
    return aliases_.FindAlias(aliasName)->AdoConnection()->execute(statement);
}

std::shared_ptr<ado::Recordset> StatementExecutors::ReadThroughNativeLink(const std::string& statement,
                                                                          const std::string& aliasName,
                                                                          std::int32_t rowMax) {
    const auto alias = aliases_.FindAlias(aliasName);
    try {
        // The statement object lives inside the try block, so its handle is already closed when a
        // handler below runs the statement again.
        PreparedNativeStatement prepared(alias->NativeLink(), statement);
        auto results = prepared.run(rowMax);
        return FirstResultRecordset(results);
    } catch (const automation::EngineError& error) {
        // The failed attempt may already have executed, so only a statement that changes nothing
        // is repeated. A limit of 0 becomes -1, because the copy would take 0 as no rows while the
        // native link takes it as all.
        if (VumoLink::IsLongColumnsError(error) && isSingleSelect(statement))
            return CopiedResult(RunOnAliasConnection(statement, aliasName), rowMax > 0 ? rowMax : -1);
        // An error without a description would tell the user nothing, so it is replaced by one
        // with a text; others pass on unchanged.
        if (error.description().empty()) raiseNativeReadFailure(*alias);
        throw;
    }
}

std::shared_ptr<ado::Recordset> StatementExecutors::RunOnApplicationDatabase(std::string statement) {
    FormatQuery(aliases_, statement, {});
    return runner_.Shared().AppDbConnection()->execute(statement);
}

std::shared_ptr<ado::Recordset> StatementExecutors::ReadForwardOnApplicationDatabase(std::string statement) {
    FormatQuery(aliases_, statement, {});
    auto rows = ado::Recordset::create();
    // Cursor location, type and cache size have to be set before open, as ADO fixes them for an
    // open recordset.
    rows->setCursorLocation(ado::adUseServer);
    rows->setCursorType(ado::adOpenForwardOnly);
    // The reader (a validation) checks and packs each row while the next ones are fetched.
    rows->setCacheSize(static_cast<std::int32_t>(ado::ReadAheadCursor::kBlockRows));
    rows->open(statement, runner_.Shared().AppDbConnection());
    return rows;
}

std::int32_t StatementExecutors::WriteOnAliasConnection(std::string statement, const std::string& aliasName,
                                                        bool formatted) {
    // With the alias as the exception, its own references are removed and those of other aliases
    // become external ones.
    if (formatted) FormatQuery(aliases_, statement, aliasName);
    std::int64_t affected = 0;
    aliases_.FindAlias(aliasName)->AdoConnection()->execute(statement, &affected, ado::adExecuteNoRecords);
    return static_cast<std::int32_t>(affected);
}

std::int32_t StatementExecutors::WriteThroughNativeLink(const std::string& statement, const std::string& aliasName) {
    return aliases_.FindAlias(aliasName)->NativeLink()->ExecDirect(statement);
}

namespace {

// SELECT ... INTO a new sheet names the sheet without the "$" of an existing one.
void fixExcelSheetTarget(std::string& statement) {
    // Quick way out: without "$]" anywhere there is no sheet name to change.
    if (statement.find("$]") == std::string::npos) return;
    const std::string trimmed = automation::Trim(statement);
    const std::size_t into = sqltext::findWord(trimmed, "into");
    const std::size_t from = sqltext::findWord(trimmed, "from");
    if (sqltext::findWord(trimmed, "select") != 0 || into == std::string::npos || from == std::string::npos ||
        into > from)
        return;
    // "select * into [Excel 8.0;DATABASE=b.xls;].[S$] from T" has a head ending in "[S$]", which
    // becomes "[S]". A "$]" after "from" names an existing sheet and is kept.
    std::string head = automation::Trim(trimmed.substr(0, from));
    if (!head.ends_with("$]")) return;
    head.replace(head.size() - 2, 2, "]");
    statement = head + " " + trimmed.substr(from);
}

}  // namespace

std::int32_t StatementExecutors::WriteOnApplicationDatabase(std::string statement) {
    FormatQuery(aliases_, statement, {});
    // Must follow FormatQuery, since the template for Excel aliases is what writes the "$" after
    // the sheet name.
    fixExcelSheetTarget(statement);
    std::int64_t affected = 0;
    runner_.Shared().AppDbConnection()->execute(statement, &affected, ado::adExecuteNoRecords);
    return static_cast<std::int32_t>(affected);
}

std::shared_ptr<automation::Collection> StatementExecutors::ExecuteOnAliasConnection(const std::string& statement,
                                                                                     const std::string& aliasName) {
    auto results = std::make_shared<automation::Collection>();
    // Stays -1 in the collection when the execution reports no count.
    std::int64_t affected = -1;
    auto current = aliases_.FindAlias(aliasName)->AdoConnection()->execute(statement, &affected);
    while (current) {
        if (isOpen(current))
            results->add(automation::Variant(copyOf(*current, -1)));
        else
            results->add(automation::Variant(static_cast<std::int32_t>(affected)));
        try {
            current = current->nextRecordset(&affected);
        } catch (const std::exception&) {
            // The assignment did not take place, so current is still the last good result. It is
            // closed, and the results gathered so far are returned.
            if (isOpen(current)) current->close();
            break;
        }
    }
    return results;
}

std::shared_ptr<automation::Collection> StatementExecutors::ExecuteThroughNativeLink(const std::string& statement,
                                                                                     const std::string& aliasName) {
    const auto alias = aliases_.FindAlias(aliasName);
    try {
        PreparedNativeStatement prepared(alias->NativeLink(), statement);
        // -1 asks for all rows. Unlike ReadThroughNativeLink, this method passes on an error
        // without a description as it is.
        return prepared.run(-1);
    } catch (const automation::EngineError& error) {
        if (VumoLink::IsLongColumnsError(error) && isSingleSelect(statement))
            return ExecuteOnAliasConnection(statement, aliasName);
        throw;
    }
}

// Adds exactly one entry, the rows if a recordset is open and otherwise the affected count; no
// further results are asked for.
std::shared_ptr<automation::Collection> StatementExecutors::ExecuteOnApplicationDatabase(std::string statement) {
    FormatQuery(aliases_, statement, {});
    auto results = std::make_shared<automation::Collection>();
    std::int64_t affected = -1;
    const auto live = runner_.Shared().AppDbConnection()->execute(statement, &affected);
    if (isOpen(live))
        results->add(automation::Variant(CopiedResult(live)));
    else
        results->add(automation::Variant(static_cast<std::int32_t>(affected)));
    return results;
}

}  // namespace zelk
