/*
 * Runs a classified write on the engine its route names and returns the count that engine reports.
 * DispatchWrite hands single statements to the executors, sends an update of a Jet target to
 * updateRowByRow, and moves rows to an ODBC target through FastTransferRows. That transfer first
 * has PrepareNativeTransfer settle a link and a text for each side, then lets the write link pull
 * the rows across. An INSERT may arrive with an empty values() list, which has to be filled before
 * the transfer starts.
 */
#include "routing/write_dispatch.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "routing/link_statements.h"
#include "routing/parameterised_update.h"
#include "routing/query_formatting.h"
#include "routing/statement_executors.h"
#include "sql/select_lists.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"

namespace zelk {
namespace {

constexpr std::string_view kValuesMarker = "values()";

// Counts the columns by running the read with no rows; a read that gives no recordset raises error
// 28.
std::int32_t columnCount(StatementRunner& runner, const std::string& readStatement) {
    std::string probe = EmptyResultQuery(readStatement);
    const auto fields = runner.SQLRead(probe);
    if (!fields) RaiseEngineError(28);
    const auto count = static_cast<std::int32_t>(fields->fields().count());
    fields->close();
    return count;
}

}  // namespace

// With three columns, "values()" becomes a list of three parameter marks. A negative count means
// it is not known yet and costs a probe of the read; a statement without the marker is left alone
// and costs none.
void FillValuesMarker(StatementRunner& runner, std::string& writeStatement, const std::string& readStatement,
                      std::int32_t columns) {
    if (FindSqlKeyword(1, writeStatement, kValuesMarker) == 0) return;
    if (columns < 0) columns = columnCount(runner, readStatement);
    ReplaceFirst(writeStatement, kValuesMarker, "values(" + ParameterMarks(static_cast<std::size_t>(columns)) + ")");
}

std::int32_t WriteDispatch::DispatchWrite(const ClassifiedStatement& c) {
    // The target is either a table, "[pg].orders", or the bare alias, "pg"; both give "pg".
    const std::string alias = c.target.find("].") != std::string::npos ? ExtractAliasName(c.target) : c.target;
    switch (c.route) {
    case kRouteApplicationDatabase:
    case kRouteWriteIntoFile:
    case kRouteSelectIntoFile: return executors_.WriteOnApplicationDatabase(c.statement);
    case kRouteJetAlias: return executors_.WriteOnAliasConnection(c.statement, alias, false);
    case kRouteOdbcAlias: return executors_.WriteThroughNativeLink(c.statement, alias);
    case kRouteWriteIntoJet:
        if (StartsWithWord(c.statement, "update")) return updateRowByRow(c, alias);
        return executors_.WriteOnAliasConnection(c.statement, alias, true);
    case kRouteSelectIntoJet: return executors_.WriteOnAliasConnection(c.statement, alias, true);
    case kRouteWriteIntoOdbc: {
        // Copies, because the transfer rewrites the texts it is given and the classified statement
        // is const.
        std::string write = c.writePart, read = c.readPart;
        return FastTransferRows(write, read, alias);
    }
    case kRouteSelectIntoOdbc: {
        std::string write = c.writePart, read = c.readPart;
        // The table must exist before rows are inserted. Its field count fills the marker here, so
        // PrepareNativeTransfer finds none left and does not probe the read again.
        const std::int32_t columns = runner_.CreateTableFromQuery(read, c.target);
        FillValuesMarker(runner_, write, read, columns);
        return FastTransferRows(write, read, alias);
    }
    default: return 0;
    }
}

// The rows are read in the application database, which reaches both aliases; each update
// runs on the target's own connection, where it needs no external reference (reaching the
// target from the application database would attach its file once per row).
std::int32_t WriteDispatch::updateRowByRow(const ClassifiedStatement& c, const std::string& targetAlias) {
    std::string read = c.readPart, write = c.writePart;
    // Each text is formatted for the place it runs: the read for the application database, the
    // write for the target's own connection.
    FormatQuery(aliases_, read, {});
    FormatQuery(aliases_, write, targetAlias);
    return RunParameterisedUpdate(runner_.Shared().AppDbConnection(), aliases_.FindAlias(targetAlias)->AdoConnection(),
                                  read, write, c.writeKeys);
}

NativeTransferSides PrepareNativeTransfer(AliasLookup& aliases, StatementRunner& runner, std::string& writeStatement,
                                          const std::string& readStatement, const std::string& target) {
    // Comes first, since both branches below take the write text as it then stands.
    FillValuesMarker(runner, writeStatement, readStatement);
    const auto& appDbLink = runner.Shared().AppDbLink();
    NativeTransferSides sides;

    const ClassifiedStatement read = ClassifyStatement(aliases.Aliases(), readStatement, "R");
    sides.readLink = appDbLink;
    // An ODBC source is read on its own link with the classified text; any other read goes through
    // the application database's link, with its references resolved there.
    if (read.route == kRouteOdbcAlias) {
        sides.readLink = aliases.FindAlias(read.target)->NativeLink();
        sides.read.sql = read.statement;
    } else {
        std::string formatted = readStatement;
        sides.read = ResolvedOnLink(*appDbLink, FormatQuery(aliases, formatted, {}));
    }

    const auto targetAlias = aliases.FindAlias(target);
    sides.writeLink = appDbLink;
    if (targetAlias->ChannelType() == kChannelFile) {
        sides.write = ResolvedOnLink(*appDbLink, FormatQuery(aliases, writeStatement, {}));
    } else {
        // The target's own link knows the table without its alias, so the prefixes go; a file
        // target keeps the application database's link instead.
        RemoveAliasPrefixes(writeStatement);
        sides.write.sql = writeStatement;
        sides.writeLink = targetAlias->NativeLink();
    }
    return sides;
}

std::int32_t WriteDispatch::FastTransferRows(std::string& writeStatement, std::string& readStatement,
                                             const std::string& target) {
    const NativeTransferSides sides = PrepareNativeTransfer(aliases_, runner_, writeStatement, readStatement, target);
    // Declared outside the try so that the handler can still report the rows that went through
    // before a failure.
    std::int32_t ok = 0, failed = 0;
    std::int32_t moved = 0;
    try {
        moved = sides.writeLink->FastDataTransfer(sides.write.sql, *sides.writeLink, sides.read.sql, *sides.readLink,
                                                  ok, failed);
    } catch (...) {  // any failure is raised again after this
        log_.LogProgress(TransferFailureLine(sides.write.sql, ok, sides.writeLink->CommitOutcomeUnknown()));
        throw;
    }
    for (const std::string& line : TransferOutcomeLines(sides.write.sql, ok, failed)) log_.LogProgress(line);
    return moved;
}

}  // namespace zelk
