#include "routing/table_creation.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/variant.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "routing/create_table_text.h"
#include "routing/query_formatting.h"
#include "routing/statement_classifier.h"
#include "sql/literal_placeholders.h"
#include "sql/select_lists.h"
#include "sql/table_qualification.h"
#include "sqltext/dbms_kind.h"
#include "sqltext/identifiers.h"
#include "storage/result_helpers.h"
#include "types/provider_types_rowset.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_keyword_search.h"

namespace zelk {
namespace {

bool namesAliases(const std::string& query) {
    std::string text = query;
    ProtectedLiterals::Protect(text);
    return !CollectAliasReferences(text).empty();
}

// "pg: select a from t" as "select a from [pg].t", so that an INTO or INSERT naming another
// alias can be put around it.
std::string withQualifiedTables(const std::string& query) {
    const std::string prefix = AliasPrefixOf(query);
    if (prefix.empty() || namesAliases(query)) return query;
    std::string qualified = StripAliasPrefix(query);
    AddAliasToTables(qualified, prefix);
    return qualified;
}

// Called inside a catch block: the error being handled, its description behind the prefix
// (once, however often it passes here).
[[noreturn]] void reRaisePrefixed(const std::string& prefix) {
    const std::string description = CurrentErrorDescription();
    ReRaiseError(description.starts_with(prefix) ? description : prefix + description);
}

constexpr const char* kCreateFailed = "Failed to create table:";
constexpr const char* kCopyFailed = "Failed to copy data:";

}  // namespace

void TableCreation::CreateTableAs(const std::string& tableName, std::string& query, automation::Variant* msg) {
    const std::string targetAlias = ExtractAliasName(aliases_.Aliases().RequireTableName(tableName));
    if (targetAlias.empty()) RaiseEngineError(28);
    std::string text = withQualifiedTables(query);
    const std::string sourceAlias = ClassifyStatement(aliases_.Aliases(), text).target;
    const std::int32_t targetKind = aliases_.FindAlias(targetAlias)->ChannelType();

    // Jet reaches both sides (or a desktop target reaches a source without long columns
    // through its external reference): one SELECT ... INTO does it all.
    const bool oneStatement = aliases_.IsJetPair(targetAlias, sourceAlias) || IsDesktopDatabaseChannel(targetKind);
    const bool forceTransfer = oneStatement && !aliases_.IsJetPair(targetAlias, sourceAlias) && hasLongField(text);
    if (oneStatement && !forceTransfer) {
        try {
            createTableBySelectInto(tableName, text);
        } catch (...) {  // any failure is raised again after this
            reRaisePrefixed(kCreateFailed);
        }
        query = text;  // the caller's query comes back in its SELECT ... INTO form
        if (msg) *msg = automation::Variant(std::string());
        return;
    }
    // The table is made and filled under one name, written as the target needs it.
    const std::string target = targetKind == kChannelOdbc ? writtenTableName(tableName, targetAlias) : tableName;
    try {
        createTable(target, text, targetKind);
    } catch (...) {  // any failure is raised again after this
        log_.LogProgress("Failed to create table " + tableName + ".");
        reRaisePrefixed(kCreateFailed);
    }

    log_.LogProgress("Copying rows to " + tableName);
    std::string select = text;
    std::string insert = "INSERT INTO " + target;
    try {
        BareSelectList(select);
        if (msg) RemoveLongField(select, insert, *msg);
        runner_.SQLWrite(insert + " " + select, forceTransfer);
    } catch (...) {  // any failure is raised again after this
        reRaisePrefixed(kCopyFailed);
    }
}

// PostgreSQL folds unquoted names to lower case: a table "InvoiceLine" made there is quoted, so
// that it keeps its name, as is a name with a blank or a reserved word on any server.
std::string TableCreation::writtenTableName(const std::string& tableName, const std::string& targetAlias) {
    const auto target = aliases_.FindAlias(targetAlias);
    const std::size_t qualifier = tableName.find("].");
    if (qualifier == std::string::npos) RaiseEngineError(28);
    const std::string quote = automation::Trim(target->NativeLink()->GetProperty("IDENTIFIER_QUOTE_CHAR"));
    return tableName.substr(0, qualifier + 2) +
           sqltext::quoteQualifiedNameWhenNeeded(ExtractTableName(tableName), quote.empty() ? "\"" : quote,
                                                 sqltext::dbmsKindOf(target->DbmsName()));
}

void TableCreation::createTable(const std::string& tableName, const std::string& query, std::int32_t targetKind) {
    if (targetKind == kChannelFile) {
        std::string empty = EmptyResultQuery(query);
        createTableBySelectInto(tableName, empty);
        return;
    }
    CreateTableFromQuery(query, tableName);
    log_.LogProgress(tableName + " is created.");
}

void TableCreation::createTableBySelectInto(const std::string& tableName, std::string& query) {
    const std::size_t from = TopLevelKeyword(query, "from", 1);
    if (from < 2) RaiseEngineError(28);
    query = query.substr(0, from - 2) + " into " + tableName + query.substr(from - 2);
    runner_.SQLWrite(query, false);
    log_.LogProgress(tableName + " is created.");
}

bool TableCreation::hasLongField(const std::string& query) {
    std::string probe = EmptyResultQuery(query);
    std::string reason;
    return !runner_.CheckNoLongFields(probe, reason);
}

std::int32_t TableCreation::CreateTableFromQuery(const std::string& query, const std::string& tableName) {
    const std::string targetAlias = ExtractAliasName(aliases_.Aliases().RequireTableName(tableName));
    if (tableName.find("].") == std::string::npos) RaiseEngineError(28);
    // The name was checked to be an object name (RequireTableName): a quoted one keeps its blanks.
    const std::string table = ExtractTableName(tableName);

    const ClassifiedStatement probe = ClassifyStatement(aliases_.Aliases(), EmptyResultQuery(query));
    std::shared_ptr<ado::Connection> connection = runner_.Shared().AppDbConnection();
    std::shared_ptr<DbAlias> source;
    std::string probeText = probe.statement;
    if (probe.route == kRouteJetAlias || probe.route == kRouteOdbcAlias) {
        source = aliases_.FindAlias(probe.target);
        connection = source->AdoConnection();
    } else {
        FormatQuery(aliases_, probeText, {});
    }
    const OpenRowset result(connection->execute(probeText));
    const NotNullFlagList flags = NotNullFlags(probeText, *connection, *result, source.get(), aliases_.Aliases());
    const auto target = aliases_.FindAlias(targetAlias);
    const ProviderTypeList types = ProviderTypesOf(*target->ProviderTypes());
    const std::string quote = target->ChannelType() == kChannelOdbc
                                  ? automation::Trim(target->NativeLink()->GetProperty("IDENTIFIER_QUOTE_CHAR"))
                                  : "\"";
    ColumnNameQuoting quoting{quote.empty() ? '"' : quote.front(), false, sqltext::dbmsKindOf(target->DbmsName())};
    const std::string bare = BuildCreateTable(*result, types, table, &flags, quoting);
    quoting.quoteAll = true;
    const std::string quoted = BuildCreateTable(*result, types, table, &flags, quoting);
    const auto fieldCount = static_cast<std::int32_t>(result->fields().count());
    result->close();
    try {
        runCreateTable(bare, targetAlias);
    } catch (const std::exception&) {
        // The driver may refuse a column name as it stands: once more with every name quoted.
        runCreateTable(quoted, targetAlias);
    }
    return fieldCount;
}

namespace {

std::vector<bool> longColumnFlags(ado::Recordset& result, std::vector<std::string>& longNames) {
    std::vector<bool> flags;
    for (std::size_t i = 0; i < result.fields().count(); ++i) {
        const ado::Field& field = result.fields().item(i);
        flags.push_back(field.info().isLong());
        if (flags.back()) longNames.push_back(field.name());
    }
    return flags;
}

template <typename Name>
std::vector<std::string> keptAt(const std::vector<bool>& isLong, Name name) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < isLong.size(); ++i)
        if (!isLong[i]) kept.push_back(name(i));
    return kept;
}

}  // namespace

void TableCreation::RemoveLongField(std::string& qryR, std::string& qryW, automation::Variant& msg) {
    msg = automation::Variant(std::string());
    std::vector<std::string> longNames;
    std::vector<bool> isLong;
    std::vector<std::string> fields;
    {
        std::string probe = EmptyResultQuery(qryR);
        const OpenRowset read(runner_.SQLRead(probe));
        if (!read) return;
        isLong = longColumnFlags(*read, longNames);
        for (std::size_t i = 0; i < isLong.size(); ++i) fields.push_back(read->fields().item(i).name());
    }
    if (longNames.empty()) return;

    const std::size_t from = TopLevelKeyword(qryR, "from", 1);
    if (from < 2) RaiseEngineError(28);
    const std::string tail = qryR.substr(from - 2);
    const std::string head = automation::Trim(qryR.substr(0, from - 2));
    const std::vector<std::string> items = SplitSelectItems(head.substr(std::min<std::size_t>(7, head.size())));
    // Items that do not match the columns one to one ("*") give way to the columns' names.
    const bool byItem = items.size() == isLong.size();
    qryR = "SELECT " +
           automation::Join(keptAt(isLong, [&](std::size_t i) { return byItem ? items[i] : fields[i]; }), ", ") + tail;

    const std::size_t into = FindSqlKeyword(1, qryW, "into");
    const std::string target = automation::Trim(qryW.substr(into == 0 ? 0 : into + 3));
    std::string targetProbe = "SELECT * FROM " + target + " WHERE 1=2";
    const OpenRowset columns(runner_.SQLRead(targetProbe));
    if (!columns) RaiseEngineError(28);
    const ado::Fields& targetFields = columns->fields();
    const std::vector<std::string> names = keptAt(
        isLong, [&](std::size_t i) { return i < targetFields.count() ? targetFields.item(i).name() : fields[i]; });
    qryW = "INSERT INTO " + target + "(" + automation::Join(names, ", ") + ")";
    msg = automation::Variant(automation::Join(longNames, ", "));
}

void TableCreation::runCreateTable(const std::string& text, const std::string& targetAlias) {
    const auto target = aliases_.FindAlias(targetAlias);
    switch (target->ChannelType()) {
    case kChannelOdbc: target->NativeLink()->ExecDirect(text); return;
    case kChannelJet: {
        std::string statement = text;
        FormatQuery(aliases_, statement, targetAlias);
        target->AdoConnection()->execute(statement, nullptr, ado::adExecuteNoRecords);
        return;
    }
    default: RaiseEngineError(36);
    }
}

}  // namespace zelk
