/*
 * Writes a recordset's pending changes to the one base table that its fields come from. The
 * changes are picked first, then the target table and the columns that find its rows again are
 * worked out, and each change becomes one parameterised INSERT, UPDATE or DELETE. The statements
 * run in a transaction, begun here unless the connection is in one already. The recordset's
 * changes are accepted only after all of that succeeded, so a failure leaves them pending.
 */
#include "batch_update.h"

#include "schema_rowsets.h"

#include "ado/date_time_value.h"
#include "sqltext/date_time_ranges.h"

#include <algorithm>

namespace ado {
namespace {

using automation::Variant;

struct Column {
    // Index into the recordset's fields and equally into a change's current and original values.
    std::size_t field;
    std::string name;  // the column of the base table
    DataType type;
};

struct Target {
    std::string catalog;
    std::string schema;
    std::string table;
    std::vector<Column> columns;  // the fields that come from the table
    // A subset of columns: the primary key, or without one every column that is not of a long
    // type.
    std::vector<Column> locator;  // the columns that find a row again
};

[[noreturn]] void raiseNoBaseTable() {
    raiseProviderError(kProviderFailure, kConnectionSource,
                       "Insufficient base table information for updating or refreshing.");
}

// Null leaves the catalogue query unrestricted by that name.
Variant restrictionOf(const std::string& name) { return name.empty() ? Variant() : Variant(name); }

// A name of the catalogue row that is the target's, or Null where the catalogue has none
// (the SQLite driver names the catalog "main" in results but not in its catalogue).
bool sameOrUnnamed(const Variant& value, const std::string& name) {
    return value.isNull() || value.textOrEmpty().empty() || name.empty() || value.toString() == name;
}

// Empty when the catalogue reports no key. The rows are matched again here because a catalog or
// schema that is unknown on either side counts as a match, while the table name must be equal.
std::vector<std::string> primaryKeyOf(Provider& provider, const Target& target) {
    std::vector<Variant> restrictions{restrictionOf(target.catalog), restrictionOf(target.schema),
                                      Variant(target.table)};
    auto rowset = provider.schema(adSchemaPrimaryKeys, restrictions);
    std::vector<std::string> names;
    for (const auto& row : rowset.rowValues())  // TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME
        if (sameOrUnnamed(row[0], target.catalog) && sameOrUnnamed(row[1], target.schema) &&
            row[2].textOrEmpty() == target.table)
            names.push_back(row[3].toString());
    return names;
}

Target targetOf(Provider& provider, const Recordset& recordset) {
    Target target;
    const auto& fields = recordset.fields();
    for (std::size_t i = 0; i < fields.count(); ++i) {
        const auto& info = fields.item(i).info();
        // A field without a base table, such as an expression, is left out and so never written.
        if (info.baseTable.empty()) continue;
        // All remaining fields must agree on table, schema and catalog; a join of two tables has
        // no single table to write to and is refused.
        if (!target.table.empty() &&
            (target.table != info.baseTable || target.schema != info.baseSchema || target.catalog != info.baseCatalog))
            raiseNoBaseTable();
        target.catalog = info.baseCatalog;
        target.schema = info.baseSchema;
        target.table = info.baseTable;
        target.columns.push_back({i, info.baseColumn.empty() ? info.name : info.baseColumn, info.type});
    }
    if (target.table.empty()) raiseNoBaseTable();
    auto key = primaryKeyOf(provider, target);
    for (const auto& column : target.columns) {
        bool inKey = std::find(key.begin(), key.end(), column.name) != key.end();
        // Without a key the row is found by its old values, leaving out long types. With a key
        // only the key's columns are compared, so changes that others made to the remaining
        // columns do not stop the write.
        if (key.empty() ? !isLongType(column.type) : inKey) target.locator.push_back(column);
    }
    // A partly selected key could match several rows: for the key (OrderId, LineNo) with only
    // OrderId among the fields, the sizes are 1 and 2, and the update is refused.
    if (target.locator.empty() || (!key.empty() && target.locator.size() != key.size())) raiseNoBaseTable();
    return target;
}

// Makes the SQL text and its parameters together. Markers are positional, so each parameter must
// be appended in the order in which its marker appears in the text. Provider and target are held
// by reference and must outlive the builder.
class StatementBuilder {
public:
    StatementBuilder(Provider& provider, const Target& target, sqltext::DbmsKind kind)
        : provider_(provider), target_(target), kind_(kind) {}

    // The table named with its schema, or with its catalog where there is no schema.
    std::string table() const {
        std::string qualifier = target_.schema.empty() ? target_.catalog : target_.schema;
        return (qualifier.empty() ? std::string() : provider_.quoteIdentifier(qualifier) + ".") +
               provider_.quoteIdentifier(target_.table);
    }

    // Takes the values as they were read, not the edited ones, since the database still holds
    // those; this also lets a key column itself be changed.
    std::string whereClause(const RowValues& original, std::vector<ParameterInfo>& parameters) const {
        std::string text;
        for (const auto& column : target_.locator) {
            text += text.empty() ? " WHERE " : " AND ";
            const auto& value = original[column.field];
            // In SQL "= NULL" is never true, so a Null needs IS NULL and takes no parameter.
            if (value.isNull()) {
                text += provider_.quoteIdentifier(column.name) + " IS NULL";
            } else if (value.type() == automation::VarType::Date && sqltext::comparesDateTimesAsTexts(kind_)) {
                // another program may have written the moment's fraction with other digits
                const sqltext::DateTimeTextRange range =
                    sqltext::dateTimeTextRange(dateTimeValueOf(value.toDate(), dateShapeOf(column.type), kind_));
                text += sqltext::boundDateTimeRange(provider_.quoteIdentifier(column.name));
                for (const std::string* bound : sqltext::boundRangeTexts(range))
                    parameters.push_back(textParameter(*bound));
            } else {
                text += provider_.quoteIdentifier(column.name) + " = ?";
                parameters.push_back(parameterOf(column, value));
            }
        }
        return text;
    }

    std::string insert(const RowValues& values, std::vector<ParameterInfo>& parameters) const {
        std::string names, markers;
        for (const auto& column : target_.columns) {
            // Left out, the column gets the table's default or a generated key, which an explicit
            // NULL would override.
            if (values[column.field].isNull() || values[column.field].isEmpty()) continue;
            names += (names.empty() ? "" : ", ") + provider_.quoteIdentifier(column.name);
            markers += markers.empty() ? "?" : ", ?";
            parameters.push_back(parameterOf(column, values[column.field]));
        }
        if (names.empty()) return "INSERT INTO " + table() + " DEFAULT VALUES";
        return "INSERT INTO " + table() + " (" + names + ") VALUES (" + markers + ")";
    }

    // Empty when no column changed.
    std::string update(const PendingChange& change, std::vector<ParameterInfo>& parameters) const {
        std::string assignments;
        for (const auto& column : target_.columns) {
            const auto& now = change.current[column.field];
            const auto& before = change.original[column.field];
            // The types are compared first, so that a change from Null to a value, or to another
            // type, counts as a change.
            if (now.type() == before.type() && now == before) continue;
            assignments += (assignments.empty() ? "" : ", ") + provider_.quoteIdentifier(column.name) + " = ?";
            parameters.push_back(parameterOf(column, now));
        }
        if (assignments.empty()) return {};
        // The SET parameters are in the list already, and whereClause appends its own after them,
        // matching the markers' order.
        return "UPDATE " + table() + " SET " + assignments + whereClause(change.original, parameters);
    }

    std::string remove(const PendingChange& change, std::vector<ParameterInfo>& parameters) const {
        return "DELETE FROM " + table() + whereClause(change.original, parameters);
    }

private:
    static ParameterInfo parameterOf(const Column& column, const Variant& value) {
        ParameterInfo parameter;
        parameter.type = column.type;
        parameter.value = value;
        return parameter;
    }

    static ParameterInfo textParameter(const std::string& text) {
        ParameterInfo parameter;
        parameter.type = adVarWChar;
        parameter.value = Variant(text);
        return parameter;
    }

    Provider& provider_;
    const Target& target_;
    sqltext::DbmsKind kind_;
};

void writeChange(Provider& provider, const StatementBuilder& builder, const PendingChange& change) {
    std::vector<ParameterInfo> parameters;
    std::string sql = change.status == adRecNew       ? builder.insert(change.current, parameters)
                      : change.status == adRecDeleted ? builder.remove(change, parameters)
                                                      : builder.update(change, parameters);
    // A row edited back to its original values needs no statement; it is still accepted with the
    // others.
    if (sql.empty()) return;
    auto results = provider.execute(sql, parameters);
    auto affected = results.empty() ? -1 : results.front().recordsAffected;
    // Only a count of exactly 0 means that the row was not found; -1, used when there is no
    // result, passes as unknown.
    if (change.status != adRecNew && affected == 0)
        raiseProviderError(
            kRowNotLocated, kConnectionSource,
            "Row cannot be located for updating. Some values may have been changed since it was last read.");
}

std::vector<PendingChange> changesToSend(const Recordset& recordset, AffectEnum affect) {
    auto changes = recordset.pendingChanges();
    if (affect == adAffectCurrent && !recordset.bof() && !recordset.eof()) {
        auto current = static_cast<std::size_t>(recordset.bookmark().toInt64());
        // The bookmark identifies the row, so at most the current row's change stays in the list.
        std::erase_if(changes, [&](const PendingChange& change) { return change.bookmark != current; });
    }
    return changes;
}

// Undoes the batch after a failure; the failure itself is what the caller must see.
void rollbackQuietly(Provider& provider) {
    try {
        provider.rollbackTransaction();
    } catch (const ProviderError&) {
    }
}

}  // namespace

void writePendingChanges(ConnectionCore& core, Recordset& recordset, AffectEnum affect) {
    auto changes = changesToSend(recordset, affect);
    if (changes.empty()) return;
    core.guarded([&](Provider& provider) {
        Target target = targetOf(provider, recordset);
        StatementBuilder builder(provider, target, core.properties.dbmsKind());
        // Inside a caller's transaction nothing is committed or rolled back here: after a failure
        // the statements already run stay in it, and the caller decides.
        const bool ownTransaction = !core.inTransaction;
        if (ownTransaction) provider.beginTransaction();
        try {
            for (const auto& change : changes) writeChange(provider, builder, change);
            if (ownTransaction) provider.commitTransaction();
        } catch (...) {  // any failure is raised again after this
            if (ownTransaction) rollbackQuietly(provider);
            throw;
        }
    });
    // Reached only when guarded returned without raising, hence after the commit of an own
    // transaction.
    for (const auto& change : changes) recordset.acceptChange(change.bookmark);
}

}  // namespace ado
