/*
 * Sends statements on long values down the path that can carry them, chosen by the route and
 * target that ClassifyStatement finds. Reads run on one alias's connection and end in
 * ReadBlobResult, after DB2 and Oracle sources were asked for their column types. Writes on one
 * alias go to the ordinary runner, while distributed updates and inserts have row-by-row paths of
 * their own. SQLExecuteBlob only picks between reading and writing by the verb, and the two file
 * transfers share transferBlob. The class keeps references to the lookup, runner and log, so these
 * must outlive it.
 */
#include "routing/blob_statements.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/collection.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/engine_shared.h"
#include "routing/blob_result_reader.h"
#include "routing/distributed_blob_update.h"
#include "routing/link_statements.h"
#include "routing/parameterised_update.h"
#include "routing/statement_classifier.h"
#include "routing/statement_executors.h"
#include "routing/write_dispatch.h"
#include "sql/sql_statement_kinds.h"
#include "system/odbc_dsn_classification.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/user_interface.h"

namespace zelk {
namespace {

constexpr const char* kInvalidBlobQuery = "Invalid blob query";

// The routes on which a single connection can run the whole statement. Reads, writes and file
// transfers ask this before they choose a connection.
bool isOneAliasRoute(StatementRoute route) {
    return route == kRouteApplicationDatabase || route == kRouteJetAlias || route == kRouteOdbcAlias;
}

bool holdsBlank(const std::string& text) { return text.find_first_of(" \t\r\n") != std::string::npos; }

// The first word, lower-cased.
std::string verbOf(const std::string& statement) {
    std::size_t position = 1;
    return automation::LCase(NextBlankToken(statement, position));
}

std::uint8_t dsnKindOf(const DbAlias& alias) {
    // Without a DSN there is nothing to classify, and the kind returned takes neither the DB2 nor
    // the Oracle step in SQLReadBlob.
    if (alias.DSN().empty()) return kDsnNoDriver;
    std::string location, driverFile;
    return ClassifyOdbcDsn(alias.DSN(), location, driverFile);
}

}  // namespace

// Fills columnTypes and, where a collection is given, clobColumns from the alias's native link.
// The link reports failure as a text, so an empty text means success.
void BlobStatements::describeColumns(const std::string& aliasName, const std::string& statement,
                                     std::string& columnTypes, automation::Collection* clobColumns) {
    const std::string failure = aliases_.FindAlias(aliasName)->NativeLink()->GetQryFields(
        statement, nullptr, columnTypes, clobColumns, nullptr);
    if (failure.empty()) return;
    // This one text gets a message of its own about long columns; other failures raise engine
    // message 28 with the statement in it.
    if (failure == "MakeSQL failed") RaiseTextError(kOracleLongColumnsText);
    RaiseEngineError(28, "Bad Query: " + statement);
}

std::shared_ptr<ado::Recordset> BlobStatements::SQLReadBlob(const std::string& query) {
    const ClassifiedStatement c = ClassifyStatement(aliases_.Aliases(), query, "R");
    if (!isOneAliasRoute(c.route)) RaiseEngineError(57);
    const auto alias = aliases_.FindAlias(c.target);
    const std::uint8_t kind = dsnKindOf(*alias);
    // Stays empty for sources other than DB2 and Oracle, and ReadBlobResult then normalises the
    // line breaks of long texts.
    std::string columnTypes;
    ConnectionStatement read = OnAliasConnection(aliases_, runner_, c.target, c.statement);
    if (c.route != kRouteApplicationDatabase && kind == kDsnDb2) {
        automation::Collection clobColumns;
        // The columns are described before the rewrite, because the rewrite needs the collection
        // and changes read.sql.
        describeColumns(c.target, read.sql, columnTypes, &clobColumns);
        if (clobColumns.count() > 0) RewriteDb2ClobSelect(read.sql, clobColumns);
    }
    if (kind == kDsnOracle) {
        describeColumns(c.target, read.sql, columnTypes, nullptr);
        // The alias's separate Oracle connection is used when there is one; otherwise the
        // connection from OnAliasConnection stays.
        if (auto oracle = alias->GetOraObdcCon()) read.connection = std::move(oracle);
    }
    return ReadBlobResult(*read.connection, read.sql, columnTypes);
}

std::int32_t BlobStatements::SQLWriteBlob(const std::string& query) {
    const ClassifiedStatement c = ClassifyStatement(aliases_.Aliases(), query, "W");
    if (isOneAliasRoute(c.route)) return runner_.SQLWrite(query, false);
    if (!isDistributedWrite(c.route)) RaiseEngineError(57);
    const std::string verb = verbOf(c.statement);
    if (verb == "update") return WriteBlobDistributedUpdate(aliases_, runner_, log_, c.statement);
    if (verb == "insert") return writeBlobInsertSelect(c.readPart, c.writePart, c.target);
    // A delete carries no long values, so the ordinary distributed write will do.
    if (verb == "delete") return runner_.SQLWrite(query, false);
    RaiseEngineError(56);
}

// The rows are read on the source alias's own connection and written one by one on the
// target's, so that long values never pass through an external reference.
std::int32_t BlobStatements::writeBlobInsertSelect(const std::string& readPart, std::string writePart,
                                                   const std::string& targetAlias) {
    // Must come before OnAliasConnection, which builds the target's SQL from the changed write
    // part. writePart is taken by value for this change.
    FillValuesMarker(runner_, writePart, readPart);
    const ConnectionStatement write = OnAliasConnection(aliases_, runner_, targetAlias, writePart);
    const ClassifiedStatement read = ClassifyStatement(aliases_.Aliases(), readPart, "R");
    // The SELECT part is classified on its own and must stay on one alias: a join across aliases
    // raises message 57.
    if (!isOneAliasRoute(read.route)) RaiseEngineError(57);
    const ConnectionStatement source = OnAliasConnection(aliases_, runner_, read.target, read.statement);
    return CopyRowsWithParameters(log_, source.connection, write.connection, source.sql, write.sql);
}

std::shared_ptr<automation::Collection> BlobStatements::SQLExecuteBlob(const std::string& query) {
    const std::string statement = TrimBlankChars(query);
    // The statement after an alias prefix: a colon further in (a time, a cast) is no prefix.
    const std::string body = StripAliasPrefix(statement);
    // A single word such as "select" holds no blank and is refused before its verb is looked at;
    // the same goes for what follows an alias prefix.
    if (!holdsBlank(statement) || !holdsBlank(body)) {
        log_.ShowMessage(kInvalidBlobQuery);
        return nullptr;
    }
    const std::string verb = verbOf(body);
    auto results = std::make_shared<automation::Collection>();
    if (verb == "select") {
        // The query is passed on with its prefix, since SQLReadBlob classifies it again to find
        // the target; body served only to find the verb. Errors raised there reach the caller.
        results->add(automation::Variant(SQLReadBlob(query)));
    } else if (verb == "insert" || verb == "update" || verb == "delete") {
        results->add(automation::Variant(SQLWriteBlob(query)));
    } else {
        log_.ShowMessage(kInvalidBlobQuery);
        return nullptr;
    }
    return results;
}

// Runs SaveBlob or LoadBlob, given as a member pointer, on the link that can reach the alias. The
// link fills message, which is shown only when the transfer returns false.
bool BlobStatements::transferBlob(const ClassifiedStatement& c, const std::string& filename, BlobTransfer transfer) {
    const auto alias = aliases_.FindAlias(c.target);
    std::string statement = c.statement;
    std::string message;
    bool done = false;
    if (alias->ChannelType() == kChannelFile) {
        // A file alias is reached through the application database's link, so the statement is
        // formatted and resolved for that link first.
        VumoLink& link = *runner_.Shared().AppDbLink();
        const LinkStatement resolved = ResolvedOnLink(link, runner_.FormatQuery(statement, {}));
        done = (link.*transfer)(resolved.sql, filename, message);
    } else {
        // The alias's own link gets the bare statement, without the prefixes that only the engine
        // understands.
        RemoveAliasPrefixes(statement);
        done = ((*alias->NativeLink()).*transfer)(statement, filename, message);
    }
    if (!done) log_.ShowMessage(message);
    return done;
}

bool BlobStatements::BlobToFile(const std::string& query, const std::string& filename) {
    const ClassifiedStatement c = ClassifyStatement(aliases_.Aliases(), query, "R");
    if (!isOneAliasRoute(c.route)) {
        log_.ShowMessage("Blob Query from more than one source is not supported yet.");
        return false;
    }
    // Exceptions during the transfer become a plain false without a message box; those from the
    // classification above still reach the caller.
    try {
        return transferBlob(c, filename, &VumoLink::SaveBlob);
    } catch (const std::exception&) {
        return false;
    }
}

bool BlobStatements::FileToBlob(const std::string& query, const std::string& filename) {
    const ClassifiedStatement c = ClassifyStatement(aliases_.Aliases(), query, "W");
    if (!isOneAliasRoute(c.route)) {
        log_.ShowMessage("This query is not supported yet.");
        return false;
    }
    // Exceptions from this transfer go on to the caller, unlike in BlobToFile.
    return transferBlob(c, filename, &VumoLink::LoadBlob);
}

}  // namespace zelk
