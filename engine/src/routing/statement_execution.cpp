/*
 * Entry points that classify a statement and then switch on its route to reach the executors or
 * the write dispatcher. They differ mainly in what comes back: reads return copied rows,
 * OpenQueryCursor returns the result as the engine opened it, SQLWrite returns a count, and
 * SQLExecute wraps either kind in a collection. The two application database methods at the end
 * skip classification.
 */
#include "routing/statement_execution.h"

#include "ado/recordset.h"
#include "automation/collection.h"
#include "base/engine_services.h"
#include "routing/statement_classifier.h"
#include "zelk/sql_alias_prefixes.h"

namespace zelk {
namespace {

// CopiedResult takes a negative limit as all rows, and the native link treats any limit of 0 or
// less that way.
constexpr std::int32_t kAllRows = -1;

}  // namespace

std::shared_ptr<ado::Recordset> StatementExecution::readRouted(const std::string& query, std::int32_t rowMax) {
    const ClassifiedStatement c = ClassifyStatement(aliases_.Aliases(), query);
    switch (c.route) {
    case kRouteApplicationDatabase:
    case kRouteDistributedRead: return CopiedResult(executors_.RunOnApplicationDatabase(c.statement), rowMax);
    case kRouteJetAlias: return CopiedResult(executors_.RunOnAliasConnection(c.statement, c.target), rowMax);
    // The limit goes down with the statement because the native read applies it itself; the other
    // routes apply it while copying.
    case kRouteOdbcAlias: return executors_.ReadThroughNativeLink(c.statement, c.target, rowMax);
    // A write route returns null here without having run anything.
    default: return nullptr;
    }
}

std::shared_ptr<ado::Recordset> StatementExecution::SQLRead(std::string query) { return readRouted(query, kAllRows); }

std::shared_ptr<ado::Recordset> StatementExecution::SQLReadTop(std::string query, std::int32_t& RowMax) {
    return readRouted(query, RowMax);
}

std::int32_t StatementExecution::SQLWrite(std::string query, bool force) {
    ClassifiedStatement c = ClassifyStatement(aliases_.Aliases(), query);
    // Both parts are needed to read on one side and write on the other. A distributed delete into
    // a desktop-database or file alias has neither, so it keeps its own route even when forced.
    if (force && isDistributedWrite(c.route) && !c.readPart.empty() && !c.writePart.empty()) {
        // The classifier leaves the target's references in the write part for desktop-database and
        // file targets, so they are removed before the route changes.
        RemoveAliasReferences(c.writePart, c.target);
        c.route = kRouteWriteIntoOdbc;
    }
    return writes_.DispatchWrite(c);
}

std::shared_ptr<automation::Collection> StatementExecution::SQLExecute(std::string query) {
    const ClassifiedStatement c = ClassifyStatement(aliases_.Aliases(), query);
    switch (c.route) {
    case kRouteApplicationDatabase: return executors_.ExecuteOnApplicationDatabase(c.statement);
    case kRouteJetAlias: return executors_.ExecuteOnAliasConnection(c.statement, c.target);
    case kRouteOdbcAlias: return executors_.ExecuteThroughNativeLink(c.statement, c.target);
    default: break;
    }
    // Only distributed statements get this far: a read adds one recordset, a write or SELECT INTO
    // adds one row count.
    auto results = std::make_shared<automation::Collection>();
    if (c.route == kRouteDistributedRead)
        results->add(automation::Variant(CopiedResult(executors_.RunOnApplicationDatabase(c.statement))));
    else
        results->add(automation::Variant(writes_.DispatchWrite(c)));
    return results;
}

std::shared_ptr<ado::Recordset> StatementExecution::OpenQueryCursor(const std::string& statement) {
    const ClassifiedStatement c = ClassifyStatement(aliases_.Aliases(), statement);
    switch (c.route) {
    case kRouteApplicationDatabase:
    case kRouteDistributedRead: return executors_.RunOnApplicationDatabase(c.statement);
    case kRouteJetAlias: return executors_.RunOnAliasConnection(c.statement, c.target);
    case kRouteOdbcAlias: return executors_.ReadThroughNativeLink(c.statement, c.target, kAllRows);
    default: return nullptr;
    }
}

std::shared_ptr<ado::Recordset> StatementExecution::ReadAppDbQuery(std::string statement) {
    return CopiedResult(executors_.RunOnApplicationDatabase(std::move(statement)));
}

std::shared_ptr<ado::Recordset> StatementExecution::ExecuteOnAppDb(std::string statement) {
    return executors_.ReadForwardOnApplicationDatabase(std::move(statement));
}

}  // namespace zelk
