#include "sqlite_schema.h"

#include "../schema_rowsets.h"
#include "sqlite_execution.h"
#include "sqlite_types.h"

#include "ado/query_definitions.h"
#include "sqltext/scanner.h"

#include <functional>
#include <map>
#include <string_view>

namespace ado::sqlite {
namespace {

using automation::Variant;
using Restrictions = std::vector<Variant>;

// Jet's name for the index and the key that make a table's primary key.
constexpr const char* kPrimaryKeyName = "PrimaryKey";

// One table or view as tableEntries found it; sql is the CREATE statement that SQLite keeps for
// it.
struct TableEntry {
    std::string name;
    std::string type;  // "TABLE", "VIEW" or "SYSTEM TABLE"
    std::string sql;
};

// One table is looked up by its name as statements name it, in any ASCII case.
std::vector<TableEntry> tableEntries(sqlite3* database, const std::optional<std::string>& onlyName) {
    // The rows are all read before the first is used, so callers can run further statements for
    // each entry while they loop. An empty ?1 switches the filter off, so one SQL text serves both
    // the full list and a single name.
    auto rows = query(database,
                      "SELECT name, type, sql FROM sqlite_schema WHERE type IN ('table', 'view') "
                      "AND (?1 = '' OR name = ?1 COLLATE NOCASE) ORDER BY name",
                      {onlyName.value_or("")});
    std::vector<TableEntry> entries;
    for (const auto& row : rows.rows) {
        TableEntry entry{row[0].toString(), row[1].toString() == "view" ? "VIEW" : "TABLE", row[2].textOrEmpty()};
        // Dropping the store here keeps it out of the table, key and index rowsets alike; a lookup
        // by its own name finds no entry either.
        if (sqltext::equalsAsciiNoCase(entry.name, kQueryStoreTable)) continue;  // hidden
        // SQLite reserves the sqlite_ prefix for its own tables, such as sqlite_sequence, which it
        // makes for AUTOINCREMENT keys.
        if (entry.name.starts_with("sqlite_")) entry.type = "SYSTEM TABLE";
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The restrictions come in the order catalog, schema, name, so index 2 is the name. With viewsOnly
// the rows carry the view's whole CREATE VIEW statement in place of a table type.
Rowset tables(sqlite3* database, const Restrictions& restrictions, bool viewsOnly) {
    SchemaRows result(viewsOnly ? adSchemaViews : adSchemaTables);
    for (const auto& entry : tableEntries(database, restrictionText(restrictions, 2))) {
        if (viewsOnly && entry.type != "VIEW") continue;
        result.add().set("TABLE_NAME", Variant(entry.name));
        if (viewsOnly)
            result.set("VIEW_DEFINITION", Variant(entry.sql)).set("IS_UPDATABLE", Variant(false));
        else
            result.set("TABLE_TYPE", Variant(entry.type));
    }
    return result.take();
}

// Every table's columns come from one statement over the schema: a catalogue of ten thousand
// tables is read in one pass, not one prepared statement per table. onColumn is given each
// column's row (table, column, declared type, not null, default), in table and column order,
// with its table's name and its place in the table from 1.
void forEachColumn(sqlite3* database, const Restrictions& restrictions,
                   const std::function<void(sqlite3_stmt*, const std::string&, std::int64_t)>& onColumn) {
    // table_xinfo lists generated columns too, which a SELECT * gives; the hidden columns of a
    // virtual table (hidden = 1) are left out, as the SELECT * leaves them out.
    const std::string sql =
        "SELECT m.name, c.name, c.type, c.\"notnull\", c.dflt_value FROM sqlite_schema AS m, "
        "pragma_table_xinfo(m.name) AS c WHERE m.type IN ('table', 'view') "
        "AND (?1 = '' OR m.name = ?1 COLLATE NOCASE) AND c.hidden <> 1 ORDER BY m.name, c.cid";
    // These two live across the rows: the name of the table being read and the place of its last
    // column. They work only because the statement orders by table name, which keeps the rows of
    // one table together.
    std::string table;
    std::int64_t ordinal = 0;
    forEachQueryRow(database, sql, {restrictionText(restrictions, 2).value_or("")}, [&](sqlite3_stmt* row) {
        // The text is fetched before its byte count, so that the count is that of the UTF-8 form.
        // The view below points into memory of the statement, which the next step may release;
        // that is why the name is copied into table.
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        const std::string_view text(name ? name : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        if (text != table) {
            // This returns before table is updated, so each further row of the hidden table
            // arrives here again and is dropped; none reaches onColumn.
            if (sqltext::equalsAsciiNoCase(text, kQueryStoreTable)) return;  // hidden
            table = text;
            ordinal = 0;
        }
        // The place is counted and not taken from cid, so a column left out leaves no gap: with
        // cids 0, 1 and 2 and column 1 hidden, the places are 1 and 2.
        onColumn(row, table, ++ordinal);
    });
}

Rowset columns(sqlite3* database, const Restrictions& restrictions) {
    SchemaRows result(adSchemaColumns);
    // Positions in both kNames and at. The enumerators must stay in the order of kNames, and
    // kColumns must stay last, since its value is the size of the two arrays.
    enum Column {
        Table,
        Name,
        TypeName,
        Ordinal,
        DataType,
        Nullable,
        Flags,
        HasDefault,
        Default,
        MaxLength,
        OctetLength,
        Precision,
        Scale,
        kColumns
    };
    constexpr const char* kNames[kColumns] = {"TABLE_NAME",
                                              "COLUMN_NAME",
                                              "TYPE_NAME",
                                              "ORDINAL_POSITION",
                                              "DATA_TYPE",
                                              "IS_NULLABLE",
                                              "COLUMN_FLAGS",
                                              "COLUMN_HASDEFAULT",
                                              "COLUMN_DEFAULT",
                                              "CHARACTER_MAXIMUM_LENGTH",
                                              "CHARACTER_OCTET_LENGTH",
                                              "NUMERIC_PRECISION",
                                              "NUMERIC_SCALE"};
    std::size_t at[kColumns];
    // The fields are looked up by name once, before the rows, so that filling each row of a large
    // catalogue needs no search by name.
    for (int i = 0; i < kColumns; ++i) at[i] = result.column(kNames[i]);
    forEachColumn(database, restrictions, [&](sqlite3_stmt* row, const std::string& name, std::int64_t ordinal) {
        const Variant column = storedColumn(row, 1);
        const std::string declared = storedColumn(row, 2).textOrEmpty();
        const bool nullable = storedColumn(row, 3).toInt64() == 0;
        // SQLite gives the default as the text of its expression, with the quotes of a string
        // literal, and NULL where the column declares none. COLUMN_HASDEFAULT below rests on that
        // NULL.
        const Variant defaultValue = storedColumn(row, 4);
        auto field = fieldInfoOfDeclared(column.toString(), declared, nullable);
        result.add().set(at[Table], Variant(name)).set(at[Name], column);
        result.set(at[TypeName], Variant(declared));
        result.set(at[Ordinal], Variant(ordinal)).set(at[DataType], Variant(std::int32_t{field.type}));
        result.set(at[Nullable], Variant(nullable)).set(at[Flags], Variant(field.attributes));
        result.set(at[HasDefault], Variant(!defaultValue.isNull())).set(at[Default], defaultValue);
        if (isTextType(field.type) || isBinaryType(field.type)) {
            result.set(at[MaxLength], Variant(std::int64_t{field.definedSize}));
            // The size is widened to 64 bits before it is doubled, since twice a large 32-bit size
            // could overflow. VARCHAR(40) gives 40 characters and 80 octets.
            result.set(at[OctetLength], Variant(std::int64_t{field.definedSize} * 2));
        } else if (field.type == adNumeric) {
            result.set(at[Precision], Variant(std::int32_t{field.precision}));
            result.set(at[Scale], Variant(std::int32_t{field.numericScale}));
        }
    });
    return result.take();
}

// The columns of the table's primary key, in key order.
std::vector<std::string> primaryKeyColumns(sqlite3* database, const std::string& table) {
    // pk is 0 for a column outside the key and otherwise its place in the key from 1, so PRIMARY
    // KEY (b, a) yields b, then a, whatever order the table declares them in. A table without a
    // key, or a name that no table has, yields an empty list.
    auto rows = query(database, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk", {table});
    std::vector<std::string> names;
    for (const auto& row : rows.rows) names.push_back(row[0].toString());
    return names;
}

// Whether SQLite keeps the key in the table itself (INTEGER PRIMARY KEY), without an index.
bool keyIsRowid(sqlite3* database, const std::string& table) {
    // Both conditions are needed: a TEXT key has an index of origin 'pk', while a table with no
    // key has neither such an index nor key columns.
    auto rows = query(database, "SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk'", {table});
    return rows.rows.empty() && !primaryKeyColumns(database, table).empty();
}

// Gives one row for each key column, with ORDINAL starting again at 1 for each table. A table
// without a primary key adds no rows.
Rowset primaryKeys(sqlite3* database, const Restrictions& restrictions) {
    SchemaRows result(adSchemaPrimaryKeys);
    for (const auto& entry : tableEntries(database, restrictionText(restrictions, 2))) {
        if (entry.type == "VIEW") continue;
        std::int64_t ordinal = 0;
        for (const auto& column : primaryKeyColumns(database, entry.name))
            result.add()
                .set("TABLE_NAME", Variant(entry.name))
                .set("COLUMN_NAME", Variant(column))
                .set("ORDINAL", Variant(++ordinal))
                .set("PK_NAME", Variant(kPrimaryKeyName));
    }
    return result.take();
}

// Adds the row of one column of an index. An index on several columns becomes several rows, so
// callers pass the same name and flags for each and change only ordinal, column and direction.
// COLLATION is 1 for ascending and 2 for descending.
void addIndexRow(SchemaRows& result, const std::string& table, const Variant& index, bool primary, bool unique,
                 std::int64_t ordinal, const Variant& column, bool descending) {
    result.add().set("TABLE_NAME", Variant(table)).set("INDEX_NAME", index).set("PRIMARY_KEY", Variant(primary));
    result.set("UNIQUE", Variant(unique)).set("CLUSTERED", Variant(false)).set("TYPE", Variant(std::int32_t{1}));
    result.set("ORDINAL_POSITION", Variant(ordinal)).set("COLUMN_NAME", column);
    result.set("COLLATION", Variant(std::int32_t{descending ? 2 : 1})).set("NULLS", Variant(std::int32_t{1}));
}

Rowset indexes(sqlite3* database, const Restrictions& restrictions) {
    SchemaRows result(adSchemaIndexes);
    // For indexes the table name is the fifth restriction, at index 4, and not the third as for
    // tables and columns.
    for (const auto& entry : tableEntries(database, restrictionText(restrictions, 4))) {
        if (entry.type == "VIEW") continue;
        // An INTEGER PRIMARY KEY has no entry in SQLite's index list, so its row is made here. The
        // list read below cannot report the same key again, because keyIsRowid is true only when
        // that list has no 'pk' entry.
        if (keyIsRowid(database, entry.name)) {
            std::int64_t ordinal = 0;
            for (const auto& column : primaryKeyColumns(database, entry.name))
                addIndexRow(result, entry.name, Variant(kPrimaryKeyName), true, true, ++ordinal, Variant(column),
                            false);
        }
        // the primary key's index first, as the rowid key's, then the others by name
        auto list = query(database,
                          "SELECT name, \"unique\", origin FROM pragma_index_list(?1) "
                          "ORDER BY origin = 'pk' DESC, name",
                          {entry.name});
        for (const auto& index : list.rows) {
            // The index that SQLite makes for a primary key has a generated name, so it is
            // reported as kPrimaryKeyName, like the rowid key above; other indexes keep their
            // names.
            const bool primary = index[2].toString() == "pk";
            // index_xinfo also lists the columns that SQLite adds to find the row, such as the
            // rowid, and key = 1 leaves those out. seqno starts at 0, hence the + 1 below. An
            // indexed expression has a NULL name, which goes into COLUMN_NAME as it is.
            auto keys = query(database,
                              "SELECT seqno, name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 "
                              "ORDER BY seqno",
                              {index[0].toString()});
            for (const auto& key : keys.rows)
                addIndexRow(result, entry.name, primary ? Variant(kPrimaryKeyName) : index[0], primary,
                            index[1].toInt64() != 0, key[0].toInt64() + 1, key[1], key[2].toInt64() != 0);
        }
    }
    return result.take();
}

// Turns a foreign key's action into a rule name. RESTRICT and an empty action both become NO
// ACTION; CASCADE, SET NULL and SET DEFAULT pass unchanged.
Variant ruleText(const Variant& action) {
    auto text = action.textOrEmpty();
    return Variant(text.empty() || text == "RESTRICT" ? std::string("NO ACTION") : text);
}

// SQLite numbers a table's foreign keys from the last declared one: the keys are taken in
// the order the table declares them. A key is named as Jet names a relation, the parent's
// name followed by the child's, with 1, 2... after it for a further key from the same child
// to the same parent; the name depends on neither the other keys of the table nor their ids.
std::map<std::int64_t, std::string> foreignKeyNames(const std::string& child, const Rowset& keys) {
    std::map<std::int64_t, std::string> names;
    std::map<std::string, int> keysPerParent;
    for (const auto& key : keys.rows) {
        const auto id = key[0].toInt64();
        // A key on several columns has one row for each of them, all with the same id. Only the
        // first may name the key, or the others would be counted as further keys to that parent.
        if (names.count(id)) continue;
        const auto parent = key[2].toString();
        // A parent not yet in the map starts at 0, so its first key gets no number: two keys from
        // Orders to Customers become CustomersOrders and CustomersOrders1.
        const int earlier = keysPerParent[parent]++;
        names[id] = parent + child + (earlier > 0 ? std::to_string(earlier) : std::string());
    }
    return names;
}

Rowset foreignKeys(sqlite3* database, const Restrictions& restrictions) {
    SchemaRows result(adSchemaForeignKeys);
    for (const auto& entry : tableEntries(database, restrictionText(restrictions, 5))) {
        if (entry.type == "VIEW") continue;
        auto keys = query(database,
                          "SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete "
                          "FROM pragma_foreign_key_list(?1) ORDER BY id DESC, seq",
                          {entry.name});
        const auto names = foreignKeyNames(entry.name, keys);
        for (const auto& key : keys.rows) {
            auto parent = key[2].toString();
            auto parentColumn = key[4];
            if (parentColumn.isNull()) {
                // a reference without columns names the parent's primary key
                auto parentKey = primaryKeyColumns(database, parent);
                // seq is the column's place in the foreign key from 0, and primaryKeyColumns is in
                // key order, so the two pair up by position. SQLite lets a table refer to one that
                // does not exist; the list is then empty and the column stays null.
                auto seq = static_cast<std::size_t>(key[1].toInt64());
                if (seq < parentKey.size()) parentColumn = Variant(parentKey[seq]);
            }
            result.add().set("PK_TABLE_NAME", Variant(parent)).set("PK_COLUMN_NAME", parentColumn);
            result.set("FK_TABLE_NAME", Variant(entry.name)).set("FK_COLUMN_NAME", key[3]);
            result.set("ORDINAL", Variant(key[1].toInt64() + 1)).set("UPDATE_RULE", ruleText(key[5]));
            result.set("DELETE_RULE", ruleText(key[6])).set("PK_NAME", Variant(kPrimaryKeyName));
            // The ids come from the same rows that foreignKeyNames read, so at() finds each one.
            result.set("FK_NAME", Variant(names.at(key[0].toInt64())));
        }
    }
    return result.take();
}

// The query definitions that are no views (action queries and those with parameters), as
// Jet's provider lists its stored queries.
Rowset procedures(sqlite3* database, const Restrictions& restrictions) {
    SchemaRows result(adSchemaProcedures);
    QueryDefinitions queries(database);
    const auto onlyName = restrictionText(restrictions, 2);
    for (const auto& name : queries.names()) {
        // The name is compared before find is called, so a restricted request looks up only the
        // definition it asks for.
        if (onlyName && !sqltext::equalsAsciiNoCase(*onlyName, name)) continue;
        const auto definition = queries.find(name);
        // A definition whose name is also among the tables and views is left to those rowsets and
        // not listed twice. The result of find is tested first because it may be empty.
        if (!definition || !definition->stored || !tableEntries(database, name).empty()) continue;
        result.add().set("PROCEDURE_NAME", Variant(definition->name)).set("PROCEDURE_TYPE", Variant(std::int16_t{2}));
        result.set("PROCEDURE_DEFINITION", Variant(definition->sql));
    }
    return result.take();
}

Rowset catalogs(sqlite3* database) {
    SchemaRows result(adSchemaCatalogs);
    // seq 0 is the main database, so it comes first, ahead of the temporary one and any attached
    // files.
    for (const auto& row : query(database, "SELECT name FROM pragma_database_list ORDER BY seq").rows)
        result.add().set("CATALOG_NAME", row[0]);
    return result.take();
}

Rowset providerTypes() {
    struct Type {
        const char* name;
        DataType type;
        std::int64_t size;
        const char* createParams;
    };
    // Each name here, used as a column's declared type, is read by fieldInfoOfDeclared as the type
    // beside it. A change to one of the two needs a matching change to the other.
    const Type types[] = {
        {"INTEGER", adInteger, 10, nullptr},
        {"BIGINT", adBigInt, 19, nullptr},
        {"BOOLEAN", adBoolean, 1, nullptr},
        {"DOUBLE", adDouble, 15, nullptr},
        {"NUMERIC", adNumeric, 38, "precision,scale"},
        {"DATETIME", adDBTimeStamp, 19, nullptr},
        {"TEXT", adVarWChar, kUnboundedTextSize, nullptr},
        {"VARCHAR", adVarWChar, kUnboundedTextSize, "max length"},
        {"CLOB", adLongVarWChar, kUnboundedTextSize, nullptr},
        {"BLOB", adLongVarBinary, kUnboundedTextSize, nullptr},
    };
    SchemaRows result(adSchemaProviderTypes);
    for (const auto& type : types) {
        const bool text = isTextType(type.type);
        result.add().set("TYPE_NAME", Variant(type.name)).set("DATA_TYPE", Variant(std::int32_t{type.type}));
        result.set("COLUMN_SIZE", Variant(type.size)).set("IS_NULLABLE", Variant(true));
        result.set("CREATE_PARAMS", type.createParams ? Variant(type.createParams) : Variant::null());
        result.set("LITERAL_PREFIX", text ? Variant("'") : Variant::null());
        result.set("LITERAL_SUFFIX", text ? Variant("'") : Variant::null());
        result.set("CASE_SENSITIVE", Variant(text)).set("SEARCHABLE", Variant(std::int32_t{4}));
        result.set("IS_LONG", Variant(isLongType(type.type)))
            .set("IS_FIXEDLENGTH", Variant(!text && !isBinaryType(type.type)));
        // TEXT and VARCHAR share adVarWChar, and only TEXT is marked as its best match; each other
        // type has a single name here. The std::string makes == compare characters, where two char
        // pointers would compare addresses.
        result.set("BEST_MATCH", Variant(type.type != adVarWChar || std::string(type.name) == "TEXT"));
        result.set("AUTO_UNIQUE_VALUE", Variant(false)).set("FIXED_PREC_SCALE", Variant(false));
    }
    return result.take();
}

}  // namespace

// The restrictions are passed on whole, because the position of the table name differs by kind and
// each builder knows its own. Catalogs and provider types take none.
Rowset schemaRowset(sqlite3* database, SchemaEnum kind, const Restrictions& restrictions) {
    switch (kind) {
    case adSchemaTables: return tables(database, restrictions, false);
    case adSchemaViews: return tables(database, restrictions, true);
    case adSchemaColumns: return columns(database, restrictions);
    case adSchemaIndexes: return indexes(database, restrictions);
    case adSchemaPrimaryKeys: return primaryKeys(database, restrictions);
    case adSchemaForeignKeys: return foreignKeys(database, restrictions);
    case adSchemaCatalogs: return catalogs(database);
    case adSchemaProcedures: return procedures(database, restrictions);
    case adSchemaProviderTypes: return providerTypes();
    default: return emptySchemaRowset(kind);  // no schemata or procedure parameters
    }
}

// Runs the same forEachColumn as columns(), so the order and places agree with the full rowset. It
// never reads the declared type, default or nullability, which spares the parsing of a type name
// for every column.
Rowset columnNameRowset(sqlite3* database, const Restrictions& restrictions) {
    SchemaRows result(adSchemaColumns, columnNameFields());
    const std::size_t table = result.column("TABLE_NAME");
    const std::size_t column = result.column("COLUMN_NAME");
    const std::size_t place = result.column("ORDINAL_POSITION");
    forEachColumn(database, restrictions, [&](sqlite3_stmt* row, const std::string& name, std::int64_t ordinal) {
        result.add().set(table, Variant(name)).set(column, storedColumn(row, 1)).set(place, Variant(ordinal));
    });
    return result.take();
}

}  // namespace ado::sqlite
