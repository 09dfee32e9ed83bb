// JetDB's query definitions: the desktop database's stored queries and views, their fields,
// parameters and types, and their runs.

#include "core/catalogues/jet_db.h"

#include "core/catalogues/dao_recordset.h"
#include "core/catalogues/dao_types.h"
#include "core/catalogues/jet_db_calls.h"
#include "core/catalogues/jet_text_recordset.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "jet/query_text.h"

namespace tarnwick {
namespace {

using automation::Variant;

// Raised by OpenRecordset for a query that returns no rows.
constexpr std::int32_t kInvalidOperation = 3219;
// Raised by SetQueryInputParam when there are fewer values than names.
constexpr std::int32_t kSubscriptOutOfRange = 9;

// Decides from the stored type alone, without preparing or running the query, so OpenRecordset can
// ask it before anything is executed.
bool returnsRows(const ado::QueryDefinition& query) {
    return jet::returnsRows(static_cast<jet::DaoQueryType>(query.type));
}

// The rows of a query that returns rows, as DAO copies them.
std::shared_ptr<ado::Recordset> queryRows(ado::Connection& database, const std::string& qname) {
    // This runs the query. Its rows are moved into the DAO description and then copied, so the
    // caller gets the copy and not the recordset of the run.
    ado::QueryRun run = database.queryDefinitions().run(qname);
    return CopyDaoRecordset(DescribeDaoRecordset(database, std::move(run.rows)));
}

}  // namespace

std::optional<ado::QueryDefinition> JetDB::FindQueryDef(const std::string& qname, std::string& msg) {
    return guarded(msg, [&]() -> std::optional<ado::QueryDefinition> {
        if (!CheckReady(msg)) return std::nullopt;
        auto query = database_->queryDefinitions().find(qname);
        // A missing query is no raised error: the message is set by hand and the result is empty.
        // The members below that start with this look-up can therefore return at once, with msg
        // filled in either for a database that is not ready or for an unknown name.
        if (!query) msg = "Cannot find Query " + qname;
        return query;
    });
}

bool JetDB::AddQuery(const std::string& qname, const std::string& qSql, std::string& msg) {
    return guarded(msg, [&] {
        if (!CheckReady(msg)) return false;
        // A refusal, such as a name already taken, comes as a raised error, which guarded turns
        // into msg and False.
        database_->queryDefinitions().add(qname, qSql);
        return true;
    });
}

bool JetDB::DeleteQuery(const std::string& qname, std::string& msg) {
    // The look-up also does the readiness check, so database_ can be used below without another
    // test. From here on the name is the one in the definition found, not the caller's text.
    const auto query = FindQueryDef(qname, msg);
    if (!query) return false;
    return guarded(msg, [&] {
        database_->queryDefinitions().remove(query->name);
        return true;
    });
}

bool JetDB::UpdateQuery(const std::string& qname, const std::string& qSql, std::string& msg) {
    const auto query = FindQueryDef(qname, msg);
    if (!query) return false;
    return guarded(msg, [&] {
        // Only reached for a query that exists; an unknown name ends above with "Cannot find
        // Query" and never creates one.
        database_->queryDefinitions().update(query->name, qSql);
        return true;
    });
}

std::shared_ptr<automation::Collection> JetDB::GetQueryList(std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<automation::Collection> {
        if (!CheckReady(msg)) return nullptr;
        auto names = std::make_shared<automation::Collection>();
        for (const std::string& name : database_->queryDefinitions().names()) names->add(Variant(name));
        return names;
    });
}

std::string JetDB::GetQuerySQL(const std::string& qname, std::string& msg) {
    const auto query = FindQueryDef(qname, msg);
    // The result "" with a message in msg means the query was not found or the database was not
    // ready.
    return query ? query->sql : std::string();
}

std::shared_ptr<ado::Recordset> JetDB::GetQueryFields(const std::string& qname, std::string& msg) {
    const auto query = FindQueryDef(qname, msg);
    if (!query) return nullptr;
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        JetTextRecordset fields("Name|Type|Size|Required|Ordinal");
        std::size_t ordinal = 0;
        for (const ado::QueryField& column : database_->queryDefinitions().fields(query->name)) {
            // The provider's type, size and declared type go together into DaoFieldOf, because the
            // declared type can narrow the DAO type: a whole number may come out as Byte or
            // Integer.
            const ProviderColumn provided{column.field.type, column.field.definedSize, column.declaredType};
            // Required is the reverse of what the provider tells: a column that may be null is not
            // required.
            const DaoField field = DaoFieldOf(column.field.name, provided, !column.field.mayBeNull());
            fields.addRow({field.Name, DaoTypeName(field.Type), std::to_string(field.Size),
                           field.Required ? "True" : "False", std::to_string(ordinal++)});
        }
        return fields.take();
    });
}

bool JetDB::QueryHasParameter(const std::string& qname, std::string& msg) {
    const auto query = FindQueryDef(qname, msg);
    // False also stands for a missing query or a database that is not ready, so callers who need
    // the difference have to read msg.
    return query && !query->parameters.empty();
}

std::shared_ptr<ado::Recordset> JetDB::GetQueryParameters(const std::string& qname, std::string& msg) {
    const auto query = FindQueryDef(qname, msg);
    if (!query) return nullptr;
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        JetTextRecordset parameters("Name|Direction|Type|Value");
        // Works on the definition that FindQueryDef returned. A parameter without a value passes
        // an empty text, and its cell shows as Null.
        for (const ado::QueryParameter& parameter : query->parameters)
            parameters.addRow({parameter.name, DirectionName(parameter.direction), DaoTypeName(parameter.type),
                               parameter.value ? parameter.value->textOrEmpty() : std::string()});
        return parameters.take();
    });
}

bool JetDB::GetQueryParamCount(const std::string& qname, std::int32_t& inCount, std::int32_t& outCount,
                               std::string& msg) {
    // Zeroed before the look-up, so a missing query leaves 0 and 0 rather than the caller's old
    // numbers.
    inCount = 0;
    outCount = 0;
    const auto query = FindQueryDef(qname, msg);
    if (!query) return true;
    for (const ado::QueryParameter& parameter : query->parameters) {
        // Two separate tests, as an InputOutput parameter counts on both sides: one Input, one
        // InputOutput and one Output give an inCount of 2 and an outCount of 2.
        if (parameter.direction != ado::adParamInput) ++outCount;
        if (parameter.takesValue()) ++inCount;
    }
    return true;
}

bool JetDB::SetQueryInputParam(const std::string& qname, const automation::Collection& pname,
                               const automation::Collection& pval, std::string& msg) {
    const auto query = FindQueryDef(qname, msg);
    if (!query) return true;
    return guarded(msg, [&] {
        // Names and values are paired by position, with this iterator moving one step for each
        // name. Values beyond the last name are ignored.
        auto value = pval.begin();
        for (const Variant& name : pname) {
            // Checked before the iterator is read. With names a, b, c and two values, a and b are
            // already set when error 9 is raised at c; the member then returns False and those two
            // settings are not undone.
            if (value == pval.end()) automation::raiseRuntimeError(kSubscriptOutOfRange);
            database_->queryDefinitions().setParameterValue(query->name, name.toString(), *value++);
        }
        return true;
    });
}

bool JetDB::GetQueryOutputParam(const std::string& qname, std::shared_ptr<automation::Collection>& pname,
                                std::shared_ptr<automation::Collection>& pval, std::string& msg) {
    // Both collections are replaced before the look-up, so the caller holds two empty ones, not
    // old contents, even when the query is missing.
    pname = std::make_shared<automation::Collection>();
    pval = std::make_shared<automation::Collection>();
    const auto query = FindQueryDef(qname, msg);
    if (!query) return true;
    for (const ado::QueryParameter& parameter : query->parameters) {
        if (parameter.direction == ado::adParamInput) continue;
        pname->add(Variant(parameter.name));
        // A parameter without a value adds Null instead of being skipped, which keeps the i-th
        // value beside the i-th name.
        pval->add(parameter.value.value_or(Variant::null()));
    }
    return true;
}

std::string JetDB::GetQueryType(const std::string& qname, std::string& msg) {
    const auto query = FindQueryDef(qname, msg);
    // An empty word with an empty msg means a type that has no word; with a message, the look-up
    // failed.
    return query ? QueryTypeName(query->type) : std::string();
}

std::shared_ptr<ado::Recordset> JetDB::RunQuery(const std::string& qname, std::int64_t& rowAffected, std::string& msg,
                                                bool replaceMadeTable) {
    const auto query = FindQueryDef(qname, msg);
    if (!query) return nullptr;
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        // The field list is asked before any run, so the query is executed once, in one branch or
        // the other. A query with fields goes to queryRows, which leaves rowAffected as it was.
        if (!database_->queryDefinitions().fields(query->name).empty()) return queryRows(*database_, query->name);
        // Assigned only when the run has succeeded; after an error the caller's number is
        // unchanged. The null result below is then a success, and a caller tells it from a failure
        // by the empty msg.
        rowAffected = database_->queryDefinitions().run(query->name, replaceMadeTable).recordsAffected;
        return nullptr;
    });
}

std::shared_ptr<ado::Recordset> JetDB::OpenRecordset(const std::string& qname, std::string& msg) {
    const auto query = FindQueryDef(qname, msg);
    if (!query) return nullptr;
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        // Asked before queryRows, since that would execute an action query and change data. The
        // error thrown here is caught by guarded and reaches the caller as msg.
        if (!returnsRows(*query))
            throw automation::EngineError(kInvalidOperation, "DAO.QueryDef", "Invalid operation.");
        return queryRows(*database_, query->name);
    });
}

std::string MadeTableInTheWay(JetDB& jdb, const std::string& qname, std::string& msg) {
    const auto query = jdb.FindQueryDef(qname, msg);
    if (!query) return "";
    // No table in the way becomes "", the same result as a failure, so msg has to be read too. A
    // caller can ask this before RunQuery to decide on replaceMadeTable.
    return guarded(msg, [&] { return jdb.database()->queryDefinitions().madeTableInTheWay(query->name).value_or(""); });
}

}  // namespace tarnwick
