/*
 * Answers schema requests by running ODBC catalogue functions and copying their rows into the
 * columns ADO expects. catalogueRowset picks one builder per kind; the builder turns the
 * restrictions into arguments, has catalogue run the call on a statement of its own, and fills a
 * SchemaRows from the rows by column position. SQLPrimaryKeys and SQLStatistics work on one named
 * table, so their builders first list the tables with tablesToVisit and then call once per table.
 * Each result is read whole before the next call starts, and the builders share nothing but the
 * connection.
 */
#include "odbc_schema.h"

#include "../schema_rowsets.h"
#include "odbc_core.h"
#include "odbc_info.h"
#include "odbc_results.h"
#include "odbc_types.h"

#include "ado/query_definitions.h"
#include "odbc/driver_info.h"
#include "sqltext/dbms_kind.h"
#include "sqltext/scanner.h"

#include <sqlext.h>

#include <functional>
#include <map>
#include <set>

namespace ado::odbc {
namespace {

using automation::Variant;
using Restrictions = std::vector<Variant>;

// An optional text argument of a catalogue function: null means "any".
class Argument {
public:
    // Null and empty text are different arguments to ODBC: no text gives a null pointer, which
    // sets no condition, while an empty text gives a valid pointer with length 0, which the
    // enumerations in catalogs and schemata need.
    explicit Argument(std::optional<std::string> text) : text_(std::move(text)) {}
    // The pointer leads into text_, so the Argument must outlive the ODBC call. The callers keep
    // theirs as locals or parameters and capture them by reference, which is sound because
    // catalogue runs the callback before it returns.
    SQLCHAR* data() { return text_ ? reinterpret_cast<SQLCHAR*>(text_->data()) : nullptr; }
    SQLSMALLINT length() const { return text_ ? static_cast<SQLSMALLINT>(text_->size()) : 0; }

private:
    std::optional<std::string> text_;
};

// Restrictions are positional and counted from 0, in the order ADO defines for the schema kind, so
// the same index can mean different things to different builders.
Argument argument(const Restrictions& restrictions, std::size_t index) {
    return Argument(restrictionText(restrictions, index));
}

// Runs a catalogue function on a new statement and reads its rows. Catalogue results are
// small: they are read a row at a time, every value with SQLGetData, whatever the driver allows.
Rowset catalogue(const ConnectionHandle& connection, const char* what, const std::function<SQLRETURN(SQLHSTMT)>& call) {
    // The statement lives only for this call. The rows are returned as a Rowset by value, so no
    // caller holds a cursor open while it makes the next catalogue call.
    StatementHandle statement = ::odbc::allocateStatement(connection.get());
    check(call(statement.get()), statement, what);
    return readRowset(statement, ::odbc::DriverFetching{});
}

// Columns are counted from 1, as in the ODBC tables of result columns, so column 5 reads row[4]. A
// row shorter than asked for gives Null, which lets a driver leave out trailing columns. Column 0
// must not be passed: the subtraction would wrap around.
Variant at(const RowValues& row, std::size_t column) {
    return column <= row.size() ? row[column - 1] : Variant::null();
}

// Null stays Null here, so callers that need a type to choose by must test for it; columns and
// procedureParameters fall back to adVarChar for that choice but still report Null as DATA_TYPE.
Variant adoTypeCode(const Variant& sqlType) {
    if (sqlType.isNull()) return sqlType;
    return Variant(static_cast<std::int32_t>(adoTypeOf(static_cast<SQLSMALLINT>(sqlType.toInt32()))));
}

// SQL_TRUE as True, anything else as False, Null kept.
Variant trueFlag(const Variant& value) { return value.isNull() ? value : Variant(value.toInt32() == SQL_TRUE); }

// Only SQL_NO_NULLS gives False. A driver that answers SQL_NULLABLE_UNKNOWN is taken as allowing
// nulls, so True means "may be null", not "is known to be nullable".
Variant nullableFlag(const Variant& nullable) {
    return nullable.isNull() ? nullable : Variant(nullable.toInt32() != SQL_NO_NULLS);
}

// The arguments are taken by value so that the callback has its own texts to point into, also when
// the caller passes temporaries. The result columns are catalog, schema, name, type and remarks, 1
// to 5.
Rowset tablesOf(const ConnectionHandle& connection, Argument catalog, Argument schema, Argument table, Argument type) {
    return catalogue(connection, "SQLTables", [&](SQLHSTMT statement) {
        return SQLTables(statement, catalog.data(), catalog.length(), schema.data(), schema.length(), table.data(),
                         table.length(), type.data(), type.length());
    });
}

// The SQLite driver lists the hidden table in which a desktop database keeps its query
// definitions; no list of the program shows it.
bool isHiddenTable(const ConnectionHandle& connection, const Variant& name) {
    // The name is compared first, so the driver is asked for its DBMS name only when a table
    // really bears the reserved name, not once for every table listed.
    if (!sqltext::equalsAsciiNoCase(name.textOrEmpty(), kQueryStoreTable)) return false;
    try {
        return sqltext::dbmsKindOf(::odbc::infoText(connection.get(), SQL_DBMS_NAME)) == sqltext::DbmsKind::Sqlite;
    } catch (const ::odbc::Error&) {
        // When the driver cannot name its DBMS, the table is shown: a listing should not fail over
        // this question.
        return false;
    }
}

// The (catalog, schema, table) names that a per-table catalogue function must visit.
std::vector<RowValues> tablesToVisit(const ConnectionHandle& connection, const Restrictions& restrictions,
                                     std::size_t catalogIndex, std::size_t tableIndex) {
    // The schema is expected right after the catalog, but the table has an index of its own,
    // because its place varies: primaryKeys passes 0 and 2, indexes passes 0 and 4.
    auto tables = tablesOf(connection, argument(restrictions, catalogIndex), argument(restrictions, catalogIndex + 1),
                           argument(restrictions, tableIndex), Argument(std::nullopt));
    std::vector<RowValues> names;
    for (auto& row : tables.rows) {
        // Other kinds, such as synonyms, are left out, as is the query store. A row with an empty
        // type is kept, since a driver that gives no type may still mean a table. The comparison
        // is exact, in upper case as ODBC writes these names.
        auto type = at(row, 4).textOrEmpty();
        if ((type == "TABLE" || type == "VIEW" || type == "SYSTEM TABLE" || type.empty()) &&
            !isHiddenTable(connection, at(row, 3)))
            names.push_back({at(row, 1), at(row, 2), at(row, 3)});
    }
    return names;
}

// A Null name must become a null pointer and not an empty text: to ODBC an empty catalog or schema
// asks for tables that have none.
Argument nameArgument(const Variant& value) {
    return Argument(value.isNull() ? std::nullopt : std::optional<std::string>(value.toString()));
}

// Serves both tables and views. For views the type is fixed to VIEW, the fourth restriction is not
// read, and TABLE_TYPE is not set.
Rowset tables(const ConnectionHandle& connection, const Restrictions& restrictions, bool viewsOnly) {
    auto rows = tablesOf(connection, argument(restrictions, 0), argument(restrictions, 1), argument(restrictions, 2),
                         viewsOnly ? Argument(std::string("VIEW")) : argument(restrictions, 3));
    SchemaRows result(viewsOnly ? adSchemaViews : adSchemaTables);
    for (const auto& row : rows.rows) {
        // The test comes before add(), which begins a new row; the set calls after it fill that
        // row. Skipping later would leave a row without values.
        if (isHiddenTable(connection, at(row, 3))) continue;
        result.add().set("TABLE_CATALOG", at(row, 1)).set("TABLE_SCHEMA", at(row, 2)).set("TABLE_NAME", at(row, 3));
        result.set("DESCRIPTION", at(row, 5));
        if (!viewsOnly) result.set("TABLE_TYPE", at(row, 4));
    }
    return result.take();
}

// SQL_ALL_CATALOGS with empty schema and table names is ODBC's special form of SQLTables that
// lists the catalogs instead of tables. Null instead of the empty texts would make it an ordinary
// search. Only the first column of such rows carries a value.
Rowset catalogs(const ConnectionHandle& connection) {
    auto rows = tablesOf(connection, Argument(std::string(SQL_ALL_CATALOGS)), Argument(std::string()),
                         Argument(std::string()), Argument(std::nullopt));
    SchemaRows result(adSchemaCatalogs);
    for (const auto& row : rows.rows) result.add().set("CATALOG_NAME", at(row, 1));
    return result.take();
}

// psqlODBC lists the schemata without their catalog: they are those of the current database.
Variant catalogOfSchemata(const ConnectionHandle& connection) {
    try {
        return Variant(currentCatalog(connection));
    } catch (const ::odbc::Error&) {
        // A driver without a current catalog still gets its schemata listed, with a Null catalog.
        return Variant::null();
    }
}

// Uses the other special form of SQLTables, SQL_ALL_SCHEMAS with empty catalog and table names,
// which lists schemata with the name in column 2.
Rowset schemata(const ConnectionHandle& connection) {
    auto rows = tablesOf(connection, Argument(std::string()), Argument(std::string(SQL_ALL_SCHEMAS)),
                         Argument(std::string()), Argument(std::nullopt));
    SchemaRows result(adSchemaSchemata);
    // Filled at the first row that lacks a catalog and reused for the rest, so a list of 50 such
    // schemata asks the driver once, and a driver that gives the catalogs is never asked. A Null
    // answer is remembered too.
    std::optional<Variant> currentCatalog;
    for (const auto& row : rows.rows) {
        Variant catalog = at(row, 1);
        if (catalog.isNull() || catalog.textOrEmpty().empty()) {
            if (!currentCatalog) currentCatalog = catalogOfSchemata(connection);
            catalog = *currentCatalog;
        }
        result.add().set("CATALOG_NAME", catalog).set("SCHEMA_NAME", at(row, 2));
    }
    return result.take();
}

// One SQLColumns call covers every matching table, so no list of tables is needed first; the
// hidden table's columns are dropped row by row instead.
Rowset columns(const ConnectionHandle& connection, const Restrictions& restrictions) {
    Argument catalog = argument(restrictions, 0), schema = argument(restrictions, 1), table = argument(restrictions, 2),
             column = argument(restrictions, 3);
    auto rows = catalogue(connection, "SQLColumns", [&](SQLHSTMT statement) {
        return SQLColumns(statement, catalog.data(), catalog.length(), schema.data(), schema.length(), table.data(),
                          table.length(), column.data(), column.length());
    });
    SchemaRows result(adSchemaColumns);
    for (const auto& row : rows.rows) {
        if (isHiddenTable(connection, at(row, 3))) continue;
        auto type = adoTypeCode(at(row, 5));
        result.add().set("TABLE_CATALOG", at(row, 1)).set("TABLE_SCHEMA", at(row, 2)).set("TABLE_NAME", at(row, 3));
        result.set("COLUMN_NAME", at(row, 4)).set("DATA_TYPE", type).set("IS_NULLABLE", nullableFlag(at(row, 11)));
        result.set("ORDINAL_POSITION", at(row, 17)).set("DESCRIPTION", at(row, 12)).set("TYPE_NAME", at(row, 6));
        // Column 13 is the default as text. Its being Null is what tells that there is no default.
        result.set("COLUMN_HASDEFAULT", Variant(!at(row, 13).isNull())).set("COLUMN_DEFAULT", at(row, 13));
        // A missing type is handled as text only to choose which size columns to fill.
        DataType adoType = type.isNull() ? adVarChar : static_cast<DataType>(type.toInt32());
        // Column 7 counts characters or bytes for text and binary types but digits for numbers, so
        // it goes to a different ADO column by type. A VARCHAR(40) gives a maximum length of 40, a
        // NUMERIC(10,2) a precision of 10 and a scale of 2. Types of neither group, such as dates,
        // get none of these.
        if (isTextType(adoType) || isBinaryType(adoType)) {
            result.set("CHARACTER_MAXIMUM_LENGTH", at(row, 7)).set("CHARACTER_OCTET_LENGTH", at(row, 16));
        } else if (isNumberType(adoType)) {
            result.set("NUMERIC_PRECISION", at(row, 7));
            if (adoType == adNumeric) result.set("NUMERIC_SCALE", at(row, 9));
        }
        std::int32_t flags = isLongType(adoType) ? adFldLong : adFldFixed;
        // As in nullableFlag, unknown counts as nullable; a Null answer, however, sets no flag.
        if (!at(row, 11).isNull() && at(row, 11).toInt32() != SQL_NO_NULLS) flags |= adFldIsNullable | adFldMayBeNull;
        result.set("COLUMN_FLAGS", Variant(flags));
    }
    return result.take();
}

// Expects a row from tablesToVisit: exactly catalog, schema and name at 0, 1 and 2. It reads them
// without the bounds check of at().
Rowset primaryKeysOf(const ConnectionHandle& connection, const RowValues& table) {
    Argument catalog = nameArgument(table[0]), schema = nameArgument(table[1]), name = nameArgument(table[2]);
    return catalogue(connection, "SQLPrimaryKeys", [&](SQLHSTMT statement) {
        return SQLPrimaryKeys(statement, catalog.data(), catalog.length(), schema.data(), schema.length(), name.data(),
                              name.length());
    });
}

// A table without a primary key simply adds no rows. A key over two columns adds two, told apart
// by ORDINAL.
Rowset primaryKeys(const ConnectionHandle& connection, const Restrictions& restrictions) {
    SchemaRows result(adSchemaPrimaryKeys);
    for (const auto& table : tablesToVisit(connection, restrictions, 0, 2)) {
        for (const auto& row : primaryKeysOf(connection, table).rows) {
            result.add().set("TABLE_CATALOG", at(row, 1)).set("TABLE_SCHEMA", at(row, 2)).set("TABLE_NAME", at(row, 3));
            result.set("COLUMN_NAME", at(row, 4)).set("ORDINAL", at(row, 5)).set("PK_NAME", at(row, 6));
        }
    }
    return result.take();
}

// The index of a table that is its primary key: the one named as the key, or else the unique
// index over exactly the key's columns.
std::string primaryIndexName(const Rowset& statistics, const Rowset& key) {
    // The empty name means "no primary index". indexes tests for it before comparing, since
    // otherwise an index without a name would match it.
    if (key.rows.empty()) return {};
    // The key's name is trusted only if an index really bears it; a driver may name the constraint
    // and its index differently, and then the columns decide.
    if (auto name = at(key.rows.front(), 6); !name.isNull()) {
        for (const auto& row : statistics.rows)
            if (at(row, 6).textOrEmpty() == name.toString()) return name.toString();
    }
    // Sets are compared, so column order does not matter. With a key over a and b, a unique index
    // over a alone is passed over, while one over b and a is taken.
    std::set<std::string> keyColumns;
    for (const auto& row : key.rows) keyColumns.insert(at(row, 4).textOrEmpty());
    std::map<std::string, std::set<std::string>> indexColumns;
    // Column 4 says whether an index is not unique, so SQL_FALSE marks a unique one. The name is
    // tested first, because the row with table statistics has neither a name nor this flag.
    for (const auto& row : statistics.rows)
        if (!at(row, 6).isNull() && at(row, 4).toInt32() == SQL_FALSE)
            indexColumns[at(row, 6).toString()].insert(at(row, 9).textOrEmpty());
    // If several unique indexes cover the key's columns, the first by name is taken, as the map is
    // sorted, so the choice does not depend on the order of the driver's rows.
    for (const auto& [name, columnSet] : indexColumns)
        if (columnSet == keyColumns) return name;
    return {};
}

// Gives one row per index column, so an index over two columns appears twice with the same
// INDEX_NAME. The whole set of statistics is needed before the first row is written, because
// primaryIndexName compares complete indexes.
Rowset indexes(const ConnectionHandle& connection, const Restrictions& restrictions) {
    SchemaRows result(adSchemaIndexes);
    for (const auto& table : tablesToVisit(connection, restrictions, 0, 4)) {
        Argument catalog = nameArgument(table[0]), schema = nameArgument(table[1]), name = nameArgument(table[2]);
        // SQL_INDEX_ALL asks for non-unique indexes as well. SQL_QUICK lets the driver give
        // CARDINALITY and PAGES only where it has them at hand, so they can be Null or out of
        // date.
        auto statistics = catalogue(connection, "SQLStatistics", [&](SQLHSTMT statement) {
            return SQLStatistics(statement, catalog.data(), catalog.length(), schema.data(), schema.length(),
                                 name.data(), name.length(), SQL_INDEX_ALL, SQL_QUICK);
        });
        auto primary = primaryIndexName(statistics, primaryKeysOf(connection, table));
        for (const auto& row : statistics.rows) {
            // A SQL_TABLE_STAT row describes the table itself and has no index columns; it must be
            // skipped before its uniqueness is read below.
            if (at(row, 7).isNull() || at(row, 7).toInt32() == SQL_TABLE_STAT) continue;
            auto indexName = at(row, 6).textOrEmpty();
            result.add().set("TABLE_CATALOG", at(row, 1)).set("TABLE_SCHEMA", at(row, 2)).set("TABLE_NAME", at(row, 3));
            result.set("INDEX_NAME", at(row, 6)).set("UNIQUE", Variant(at(row, 4).toInt32() == SQL_FALSE));
            result.set("PRIMARY_KEY", Variant(!primary.empty() && indexName == primary));
            result.set("CLUSTERED", Variant(at(row, 7).toInt32() == SQL_INDEX_CLUSTERED));
            result.set("TYPE", Variant(std::int32_t{at(row, 7).toInt32() == SQL_INDEX_HASHED ? 2 : 1}));
            result.set("ORDINAL_POSITION", at(row, 8)).set("COLUMN_NAME", at(row, 9));
            // ODBC marks a descending column with "D"; "A" and a missing mark both count as
            // ascending.
            result.set("COLLATION", Variant(std::int32_t{at(row, 10).textOrEmpty() == "D" ? 2 : 1}));
            result.set("CARDINALITY", at(row, 11)).set("PAGES", at(row, 12)).set("FILTER_CONDITION", at(row, 13));
        }
    }
    return result.take();
}

// SQL_RESTRICT has no case of its own and comes out as NO ACTION, together with SQL_NO_ACTION and
// unknown codes. Null is kept, for drivers that do not report the rule.
Variant ruleText(const Variant& rule) {
    if (rule.isNull()) return rule;
    switch (rule.toInt32()) {
    case SQL_CASCADE: return Variant("CASCADE");
    case SQL_SET_NULL: return Variant("SET NULL");
    case SQL_SET_DEFAULT: return Variant("SET DEFAULT");
    default: return Variant("NO ACTION");
    }
}

// Which tables are given decides the question: only the primary table asks for the keys that refer
// to it, only the foreign table for the keys it holds, and both for the keys between the two. At
// least one must be named.
Rowset foreignKeysBetween(const ConnectionHandle& connection, Argument pkCatalog, Argument pkSchema, Argument pkTable,
                          Argument fkCatalog, Argument fkSchema, Argument fkTable) {
    return catalogue(connection, "SQLForeignKeys", [&](SQLHSTMT statement) {
        return SQLForeignKeys(statement, pkCatalog.data(), pkCatalog.length(), pkSchema.data(), pkSchema.length(),
                              pkTable.data(), pkTable.length(), fkCatalog.data(), fkCatalog.length(), fkSchema.data(),
                              fkSchema.length(), fkTable.data(), fkTable.length());
    });
}

Rowset foreignKeys(const ConnectionHandle& connection, const Restrictions& restrictions) {
    std::vector<Rowset> found;
    // With either table named, one call answers. Otherwise SQLForeignKeys would have no table to
    // start from, so each table is asked in turn for the foreign keys it holds, which finds each
    // key once, at its owning side.
    if (restrictionText(restrictions, 2) || restrictionText(restrictions, 5)) {
        found.push_back(foreignKeysBetween(connection, argument(restrictions, 0), argument(restrictions, 1),
                                           argument(restrictions, 2), argument(restrictions, 3),
                                           argument(restrictions, 4), argument(restrictions, 5)));
    } else {
        // Drops the three primary-side restrictions so that the foreign side starts at 0: of six
        // values, those at 3, 4 and 5 become catalog, schema and table. The min keeps the start
        // within a list of fewer than three values, which then gives an empty one.
        for (const auto& table : tablesToVisit(
                 connection,
                 Restrictions{restrictions.begin() + std::min<std::size_t>(3, restrictions.size()), restrictions.end()},
                 0, 2))
            found.push_back(foreignKeysBetween(connection, Argument(std::nullopt), Argument(std::nullopt),
                                               Argument(std::nullopt), nameArgument(table[0]), nameArgument(table[1]),
                                               nameArgument(table[2])));
    }
    SchemaRows result(adSchemaForeignKeys);
    for (const auto& rows : found) {
        for (const auto& row : rows.rows) {
            result.add().set("PK_TABLE_CATALOG", at(row, 1)).set("PK_TABLE_SCHEMA", at(row, 2));
            result.set("PK_TABLE_NAME", at(row, 3)).set("PK_COLUMN_NAME", at(row, 4));
            result.set("FK_TABLE_CATALOG", at(row, 5)).set("FK_TABLE_SCHEMA", at(row, 6));
            result.set("FK_TABLE_NAME", at(row, 7)).set("FK_COLUMN_NAME", at(row, 8)).set("ORDINAL", at(row, 9));
            result.set("UPDATE_RULE", ruleText(at(row, 10))).set("DELETE_RULE", ruleText(at(row, 11)));
            result.set("FK_NAME", at(row, 12)).set("PK_NAME", at(row, 13)).set("DEFERRABILITY", at(row, 14));
        }
    }
    return result.take();
}

Rowset procedures(const ConnectionHandle& connection, const Restrictions& restrictions) {
    Argument catalog = argument(restrictions, 0), schema = argument(restrictions, 1), name = argument(restrictions, 2);
    auto rows = catalogue(connection, "SQLProcedures", [&](SQLHSTMT statement) {
        return SQLProcedures(statement, catalog.data(), catalog.length(), schema.data(), schema.length(), name.data(),
                             name.length());
    });
    SchemaRows result(adSchemaProcedures);
    for (const auto& row : rows.rows) {
        result.add().set("PROCEDURE_CATALOG", at(row, 1)).set("PROCEDURE_SCHEMA", at(row, 2));
        result.set("PROCEDURE_NAME", at(row, 3)).set("DESCRIPTION", at(row, 7));
        // ODBC counts kinds from 0 (unknown, procedure, function), OLE DB from 1
        auto type = at(row, 8);
        // A missing kind counts as unknown, 1. A procedure, 1 in ODBC, becomes 2 and a function,
        // 2, becomes 3.
        result.set("PROCEDURE_TYPE", type.isNull() ? Variant(std::int32_t{1}) : Variant(type.toInt32() + 1));
    }
    return result.take();
}

// No value means that the row is not a parameter and must be left out. A Null or unknown kind
// falls there too, since its direction could not be told.
std::optional<std::int32_t> parameterTypeOf(const Variant& columnType) {
    switch (columnType.isNull() ? SQL_PARAM_TYPE_UNKNOWN : columnType.toInt32()) {
    case SQL_PARAM_INPUT: return DBPARAMTYPE_INPUT;
    case SQL_PARAM_INPUT_OUTPUT: return DBPARAMTYPE_INPUTOUTPUT;
    case SQL_PARAM_OUTPUT: return DBPARAMTYPE_OUTPUT;
    case SQL_RETURN_VALUE: return DBPARAMTYPE_RETURNVALUE;
    default: return std::nullopt;  // result-set columns are no parameters
    }
}

Rowset procedureParameters(const ConnectionHandle& connection, const Restrictions& restrictions) {
    Argument catalog = argument(restrictions, 0), schema = argument(restrictions, 1), name = argument(restrictions, 2),
             column = argument(restrictions, 3);
    auto rows = catalogue(connection, "SQLProcedureColumns", [&](SQLHSTMT statement) {
        return SQLProcedureColumns(statement, catalog.data(), catalog.length(), schema.data(), schema.length(),
                                   name.data(), name.length(), column.data(), column.length());
    });
    SchemaRows result(adSchemaProcedureParameters);
    for (const auto& row : rows.rows) {
        auto parameterType = parameterTypeOf(at(row, 5));
        // SQLProcedureColumns mixes parameters with the columns of the procedure's result sets.
        // ORDINAL_POSITION is the driver's own number, so skipping rows does not renumber the
        // parameters.
        if (!parameterType) continue;
        auto type = adoTypeCode(at(row, 6));
        result.add().set("PROCEDURE_CATALOG", at(row, 1)).set("PROCEDURE_SCHEMA", at(row, 2));
        result.set("PROCEDURE_NAME", at(row, 3)).set("PARAMETER_NAME", at(row, 4));
        result.set("PARAMETER_TYPE", Variant(*parameterType)).set("DATA_TYPE", type).set("TYPE_NAME", at(row, 7));
        result.set("IS_NULLABLE", nullableFlag(at(row, 12))).set("DESCRIPTION", at(row, 13));
        result.set("PARAMETER_HASDEFAULT", Variant(!at(row, 14).isNull())).set("PARAMETER_DEFAULT", at(row, 14));
        result.set("ORDINAL_POSITION", at(row, 18));
        DataType adoType = type.isNull() ? adVarChar : static_cast<DataType>(type.toInt32());
        // The same split by type as in columns, but SQLProcedureColumns has its octet length in
        // column 17, not 16, and the scale is passed on for every number type.
        if (isTextType(adoType) || isBinaryType(adoType))
            result.set("CHARACTER_MAXIMUM_LENGTH", at(row, 8)).set("CHARACTER_OCTET_LENGTH", at(row, 17));
        else if (isNumberType(adoType))
            result.set("NUMERIC_PRECISION", at(row, 8)).set("NUMERIC_SCALE", at(row, 10));
    }
    return result.take();
}

Rowset providerTypes(const ConnectionHandle& connection) {
    auto rows = catalogue(connection, "SQLGetTypeInfo",
                          [](SQLHSTMT statement) { return SQLGetTypeInfo(statement, SQL_ALL_TYPES); });
    SchemaRows result(adSchemaProviderTypes);
    // Holds the ADO types already seen. Several of the driver's types can map to one ADO type, and
    // only the first of them is marked BEST_MATCH; this relies on ODBC's rule that SQLGetTypeInfo
    // lists the closest type first for each SQL type.
    std::set<std::int32_t> matched;
    for (const auto& row : rows.rows) {
        // The attribute is Null for types that are not numbers, which then count as signed. It has
        // to be known before the mapping: SQL_INTEGER becomes adInteger or adUnsignedInt by it.
        bool isUnsigned = !at(row, 10).isNull() && at(row, 10).toInt32() == SQL_TRUE;
        DataType type = adoTypeOf(static_cast<SQLSMALLINT>(at(row, 2).toInt32()), isUnsigned);
        result.add().set("TYPE_NAME", at(row, 1)).set("DATA_TYPE", Variant(static_cast<std::int32_t>(type)));
        result.set("COLUMN_SIZE", at(row, 3)).set("LITERAL_PREFIX", at(row, 4)).set("LITERAL_SUFFIX", at(row, 5));
        result.set("CREATE_PARAMS", at(row, 6)).set("IS_NULLABLE", nullableFlag(at(row, 7)));
        result.set("CASE_SENSITIVE", trueFlag(at(row, 8))).set("SEARCHABLE", at(row, 9));
        result.set("UNSIGNED_ATTRIBUTE", trueFlag(at(row, 10))).set("FIXED_PREC_SCALE", trueFlag(at(row, 11)));
        result.set("AUTO_UNIQUE_VALUE", trueFlag(at(row, 12)));
        result.set("LOCAL_TYPE_NAME", at(row, 13)).set("MINIMUM_SCALE", at(row, 14)).set("MAXIMUM_SCALE", at(row, 15));
        result.set("IS_LONG", Variant(isLongType(type)))
            .set("IS_FIXEDLENGTH", Variant(!isTextType(type) && !isBinaryType(type)));
        result.set("BEST_MATCH", Variant(matched.insert(type).second));
    }
    return result.take();
}

}  // namespace

// Each kind defines the meaning of the restrictions' positions. Kinds without a case here are no
// error: they give the rowset that emptySchemaRowset makes for them.
Rowset catalogueRowset(const ConnectionHandle& connection, SchemaEnum kind, const Restrictions& restrictions) {
    switch (kind) {
    case adSchemaTables: return tables(connection, restrictions, false);
    case adSchemaViews: return tables(connection, restrictions, true);
    case adSchemaCatalogs: return catalogs(connection);
    case adSchemaSchemata: return schemata(connection);
    case adSchemaColumns: return columns(connection, restrictions);
    case adSchemaIndexes: return indexes(connection, restrictions);
    case adSchemaPrimaryKeys: return primaryKeys(connection, restrictions);
    case adSchemaForeignKeys: return foreignKeys(connection, restrictions);
    case adSchemaProcedures: return procedures(connection, restrictions);
    case adSchemaProcedureParameters: return procedureParameters(connection, restrictions);
    case adSchemaProviderTypes: return providerTypes(connection);
    }
    return emptySchemaRowset(kind);
}

}  // namespace ado::odbc
