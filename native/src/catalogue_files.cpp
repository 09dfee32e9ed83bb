/*
 * Runs the ODBC catalogue functions and turns their rows into separated text lines. Each public
 * writer hands a body to writeCatalogue, which opens the file and the cursor and maps failures to
 * one error text; the body makes the catalogue call, writes the header and walks the rows with
 * eachRow. Columns and parameters give a line per row, while indexes and keys gather several rows
 * into one line, so a collected record is written only when the next one begins or the rows end.
 * Result columns are read in ascending order, which many drivers require of SQLGetData.
 */
#include "catalogue_files.h"

#include <sqlext.h>

#include <initializer_list>

#include "automation/vb_text.h"
#include "catalogue_cursor.h"
#include "odbc/sql_types.h"
#include "text_copy.h"

namespace vumo {
namespace {

constexpr std::string_view kColumnsHeader = "ColumnName,DataType,Length,Precision,Scale,Nullable,OdbcType";
constexpr std::string_view kParamsHeader = "ParamName,ParamType,DataType,Length,Precision,Scale,Nullable,OdbcType";
constexpr std::string_view kIndexHeader = "IndexName|Unique|Columns";
constexpr std::string_view kPrimaryKeyHeader = "PkName|Columns";
constexpr std::string_view kForeignKeyHeader =
    "PkSchema|PkTable|PkName|PkColumns|FkSchema|FkTable|FkName|FkColumns|UpdateRule|DeleteRule";
constexpr std::string_view kColumnSeparator = ", ";

// A name argument of a catalogue function: the text, or none (all) when it is empty.
class SearchArgument {
public:
    // Keeps a copy because the view need not end in a NUL, which SQL_NTS relies on. The object
    // must outlive the catalogue call that gets its pointer.
    explicit SearchArgument(std::string_view text) : text_(text) {}
    SQLCHAR* data() { return text_.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(text_.data()); }
    SQLSMALLINT length() const { return text_.empty() ? 0 : SQL_NTS; }

private:
    std::string text_;
};

// Empty fields keep their place: a, an empty text and b joined by | give a||b. The flag, rather
// than a test for an empty line, makes an empty first field still be followed by its separator.
std::string join(char separator, std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) line += separator;
        line += field;
        first = false;
    }
    return line;
}

std::string valueOrEmpty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

std::string_view paramTypeText(std::optional<int32_t> type) {
    // SQL_PARAM_TYPE_UNKNOWN is 0, so a NULL is mapped to -1, which matches no case and gives the
    // empty text instead of UNKNOWN.
    switch (type.value_or(-1)) {
    case SQL_PARAM_TYPE_UNKNOWN: return "UNKNOWN";
    case SQL_PARAM_INPUT: return "INPUT";
    case SQL_PARAM_INPUT_OUTPUT: return "INPUT/OUTPUT";
    case SQL_RESULT_COL: return "RESULT_SET";
    case SQL_PARAM_OUTPUT: return "OUTPUT";
    case SQL_RETURN_VALUE: return "RET_VALUE";
    default: return "";
    }
}

std::string_view ruleText(std::optional<int32_t> rule) {
    // SQL_CASCADE is 0, so a NULL rule must not fall back to 0 or it would be written as CASCADE.
    // Rules without a case here, such as SQL_NO_ACTION, give the empty text.
    switch (rule.value_or(-1)) {
    case SQL_CASCADE: return "CASCADE";
    case SQL_RESTRICT: return "RESTRICT";
    case SQL_SET_NULL: return "SET NULL";
    default: return "";
    }
}

std::string odbcTypeText(std::optional<int32_t> type) {
    return std::string(odbc::sqlTypeName(type.value_or(SQL_UNKNOWN_TYPE)));
}

// Column names collected into one list.
struct ColumnList {
    std::string text;
    // Counts the calls of add, NULL names included, so that a list holding one empty name still
    // differs from a list without columns.
    int count = 0;

    void add(const std::optional<std::string>& column) {
        // The count is tested before it grows, so the separator comes in front of the second and
        // later names: ID and NO give "ID, NO".
        if (count++ > 0) text += kColumnSeparator;
        text += valueOrEmpty(column);
    }
};

// The frame of every writer: the file, a statement, then the writer's body, which runs the
// catalogue function and lists its rows; false from the body, or a failed catalogue call, is
// the writer's failure.
template <typename Body>
int32_t writeCatalogue(DbConnection& connection, const std::string& path, std::string_view failure, std::string& error,
                       Body&& body) {
    // Opening with "wb" empties an existing file at once, before the catalogue call. A later
    // failure therefore leaves it empty or partly written, and callers must go by the return
    // value.
    CatalogueFile file(path);
    if (!file) {
        error = "Cannot open file.";
        return -1;
    }
    CatalogueCursor cursor(connection);
    if (!cursor) {
        error = "Cannot open handle.";
        return -1;
    }
    bool written = false;
    // A refused catalogue call arrives here as odbc::Error, a failed fetch as false from the body;
    // both end in the same failure text. Exceptions of other types pass through to the caller.
    try {
        written = body(cursor, file);
    } catch (const odbc::Error&) {
        written = false;
    }
    if (!written) {
        error = failure;
        return -1;
    }
    return 0;
}

// Hands each fetched row to the function; false when a fetch fails.
template <typename Row>
bool eachRow(CatalogueCursor& cursor, Row&& row) {
    for (;;) {
        switch (cursor.fetch()) {
        case CatalogueCursor::Fetch::Row: row(); break;
        case CatalogueCursor::Fetch::End: return true;
        case CatalogueCursor::Fetch::Error: return false;
        }
    }
}

// One index being collected from the statistics rows.
struct PendingIndex {
    std::string name;
    // A view is enough, as it is only ever set to the literals Y and N.
    std::string_view unique;
    ColumnList columns;

    void writeTo(CatalogueFile& file) const {
        // Without columns there is nothing to list: this is the state before the first index and
        // after a table statistics row, so writeTo can be called at each change without a check.
        if (columns.count > 0) file.line(join('|', {name, unique, columns.text}));
    }
};

// One key relation being collected from the foreign-key rows.
struct PendingRelation {
    std::string pkSchema, pkTable, pkName, fkSchema, fkTable, fkName;
    std::string_view updateRule, deleteRule;
    ColumnList pkColumns, fkColumns;

    bool refersToItself() const { return automation::equalsNoCase(fkTable, pkTable); }
    void writeTo(CatalogueFile& file) const {
        // Both column lists grow together, one entry per row, so one count speaks for both.
        if (pkColumns.count == 0) return;
        file.line(join('|', {pkSchema, pkTable, pkName, pkColumns.text, fkSchema, fkTable, fkName, fkColumns.text,
                             updateRule, deleteRule}));
    }
};

// One pass over the foreign-key catalogue: the relations on the given side of the table. The
// first pass writes the header once its catalogue call has run.
bool listRelations(CatalogueCursor& cursor, CatalogueFile& file, const CatalogueTarget& target, ForeignKeySide side,
                   bool firstPass) {
    // The first pass has already listed a relation of the table to itself, and the second would
    // meet it again from the other side.
    const bool skipSelfReferences = !firstPass;
    SearchArgument schema(target.schema), table(target.name), none({});
    // The target's name goes to one side only. As primary-key table it yields the keys of other
    // tables that point to it, as foreign-key table its own keys; the other side gets null
    // arguments and is not restricted.
    const bool referenced = side == ForeignKeySide::Referenced;
    SearchArgument& pkSchema = referenced ? schema : none;
    SearchArgument& pkTable = referenced ? table : none;
    SearchArgument& fkSchema = referenced ? none : schema;
    SearchArgument& fkTable = referenced ? none : table;
    cursor.check(SQLForeignKeys(cursor.handle(), nullptr, 0, pkSchema.data(), pkSchema.length(), pkTable.data(),
                                pkTable.length(), nullptr, 0, fkSchema.data(), fkSchema.length(), fkTable.data(),
                                fkTable.length()),
                 "SQLForeignKeys");
    // Written only after the call succeeded, and not by the second pass, which appends to the same
    // file.
    if (firstPass) file.line(kForeignKeyHeader);
    std::optional<PendingRelation> pending;
    auto flush = [&] {
        if (pending && !(skipSelfReferences && pending->refersToItself())) pending->writeTo(file);
    };
    const bool rowsRead = eachRow(cursor, [&] {
        PendingRelation row;
        row.pkSchema = valueOrEmpty(cursor.text(2));
        row.pkTable = valueOrEmpty(cursor.text(3));
        // The two column names are held apart from row, since they may belong to the relation
        // already pending.
        const std::optional<std::string> pkColumn = cursor.text(4);
        row.fkSchema = valueOrEmpty(cursor.text(6));
        row.fkTable = valueOrEmpty(cursor.text(7));
        const std::optional<std::string> fkColumn = cursor.text(8);
        const std::optional<int32_t> keySequence = cursor.number(9);
        row.updateRule = ruleText(cursor.number(10));
        row.deleteRule = ruleText(cursor.number(11));
        row.fkName = valueOrEmpty(cursor.text(12));
        row.pkName = valueOrEmpty(cursor.text(13));
        // Drivers without key names (SQLite) leave the names empty; the first column of a key
        // (sequence 1) then still starts a relation of its own.
        const bool firstKeyColumn = keySequence && *keySequence == 1;
        // The side that can vary decides: with the target as referenced table, rows differ by
        // foreign table and key name, otherwise by primary table and key name. Rows with sequence
        // 1, 2, 1 and the same names make two relations, the first of two columns. Where the
        // sequence is NULL, the names alone decide.
        const bool sameRelation = pending && !firstKeyColumn &&
                                  (referenced ? (row.fkTable == pending->fkTable && row.fkName == pending->fkName)
                                              : (row.pkTable == pending->pkTable && row.pkName == pending->pkName));
        if (!sameRelation) {
            // The finished relation must be written before the new row replaces it. The new one
            // starts with empty lists, so the lines below add the first column and later ones
            // alike.
            flush();
            pending = std::move(row);
        }
        pending->pkColumns.add(pkColumn);
        pending->fkColumns.add(fkColumn);
    });
    if (!rowsRead) return false;
    // No further row follows to push out the last relation.
    flush();
    return true;
}

}  // namespace

int32_t writeColumnsFile(DbConnection& connection, const CatalogueTarget& target, std::string& error) {
    return writeCatalogue(connection, target.path, "Failed to get columns.", error, [&](auto& cursor, auto& file) {
        SearchArgument schema(target.schema), table(target.name);
        cursor.check(SQLColumns(cursor.handle(), nullptr, 0, schema.data(), schema.length(), table.data(),
                                table.length(), nullptr, 0),
                     "SQLColumns");
        file.line(kColumnsHeader);
        return eachRow(cursor, [&] {
            // Read in the order of the result but written in the order of the header: size (7)
            // comes before buffer length (8) here, while Length stands before Precision in the
            // file.
            const std::string name = valueOrEmpty(cursor.text(4));
            const std::optional<int32_t> dataType = cursor.number(5);
            const std::string typeName = valueOrEmpty(cursor.text(6));
            const std::string precision = numberText(cursor.number(7));
            const std::string length = numberText(cursor.number(8));
            const std::string scale = numberText(cursor.number(9));
            const std::optional<int32_t> nullable = cursor.number(11);
            // The text made by odbcTypeText is a temporary that join only views; it lives until
            // the end of this statement, long enough for the line to be written.
            file.line(
                join(',', {name, typeName, length, precision, scale, nullableFlag(nullable), odbcTypeText(dataType)}));
        });
    });
}

int32_t writeParamsFile(DbConnection& connection, const CatalogueTarget& target, std::string& error) {
    return writeCatalogue(connection, target.path, "Failed to get parameters.", error, [&](auto& cursor, auto& file) {
        SearchArgument schema(target.schema), procedure(target.name);
        cursor.check(SQLProcedureColumns(cursor.handle(), nullptr, 0, schema.data(), schema.length(), procedure.data(),
                                         procedure.length(), nullptr, 0),
                     "SQLProcedureColumns");
        file.line(kParamsHeader);
        return eachRow(cursor, [&] {
            // SQLProcedureColumns has the kind of parameter in column 5, so the type columns stand
            // one place further right than in SQLColumns: the type name is 7 here and 6 there.
            const std::string name = valueOrEmpty(cursor.text(4));
            const std::string_view paramType = paramTypeText(cursor.number(5));
            const std::optional<int32_t> dataType = cursor.number(6);
            const std::string typeName = valueOrEmpty(cursor.text(7));
            const std::string precision = numberText(cursor.number(8));
            const std::string length = numberText(cursor.number(9));
            const std::string scale = numberText(cursor.number(10));
            const std::optional<int32_t> nullable = cursor.number(12);
            file.line(join(',', {name, paramType, typeName, length, precision, scale, nullableFlag(nullable),
                                 odbcTypeText(dataType)}));
        });
    });
}

int32_t writeIndexFile(DbConnection& connection, const CatalogueTarget& target, std::string& error) {
    return writeCatalogue(connection, target.path, "Failed to get indexes.", error, [&](auto& cursor, auto& file) {
        SearchArgument schema(target.schema), table(target.name);
        // SQL_INDEX_ALL asks for unique and other indexes alike; SQL_ENSURE asks the driver for
        // current statistics even where getting them costs more.
        cursor.check(SQLStatistics(cursor.handle(), nullptr, 0, schema.data(), schema.length(), table.data(),
                                   table.length(), SQL_INDEX_ALL, SQL_ENSURE),
                     "SQLStatistics");
        file.line(kIndexHeader);
        PendingIndex pending;
        const bool rowsRead = eachRow(cursor, [&] {
            const std::optional<int32_t> nonUnique = cursor.number(4);
            const std::string name = valueOrEmpty(cursor.text(6));
            const std::optional<int32_t> type = cursor.number(7);
            const std::optional<std::string> column = cursor.text(9);
            // Such a row describes the table itself and names no index. It ends the index being
            // collected and adds no line.
            if (type && *type == SQL_TABLE_STAT) {
                pending.writeTo(file);
                pending = PendingIndex{};
            } else if (name == pending.name) {
                pending.columns.add(column);
            } else {
                pending.writeTo(file);
                // The result says non-unique and the file says unique, so 0 becomes Y; a NULL
                // counts as not unique.
                pending = PendingIndex{name, nonUnique && *nonUnique == 0 ? "Y" : "N", {}};
                pending.columns.add(column);
            }
        });
        if (!rowsRead) return false;
        // The last index is still pending when the rows end.
        pending.writeTo(file);
        return true;
    });
}

int32_t writePrimaryKeyFile(DbConnection& connection, const CatalogueTarget& target, std::string& error) {
    return writeCatalogue(connection, target.path, "Failed to get PK.", error, [&](auto& cursor, auto& file) {
        SearchArgument schema(target.schema), table(target.name);
        cursor.check(
            SQLPrimaryKeys(cursor.handle(), nullptr, 0, schema.data(), schema.length(), table.data(), table.length()),
            "SQLPrimaryKeys");
        file.line(kPrimaryKeyHeader);
        std::optional<std::string> keyName;
        ColumnList columns;
        const bool rowsRead = eachRow(cursor, [&] {
            // Columns are listed as the driver returns them, which ODBC defines to be by key
            // sequence; column 5, the sequence, is not read.
            columns.add(cursor.text(4));
            const std::optional<std::string> name = cursor.text(6);
            // The first row settles the name. A NULL there is stored as an empty text, so later
            // rows do not set it again.
            if (!keyName) keyName = valueOrEmpty(name);
        });
        if (!rowsRead) return false;
        // A table without a primary key leaves a file with the header alone, which counts as
        // success.
        if (columns.count > 0) file.line(join('|', {keyName.value_or(std::string()), columns.text}));
        return true;
    });
}

int32_t writeForeignKeyFile(DbConnection& connection, const CatalogueTarget& target, ForeignKeySide side,
                            std::string& error) {
    return writeCatalogue(connection, target.path, "Failed to get FK.", error, [&](auto& cursor, auto& file) {
        if (side != ForeignKeySide::Both) return listRelations(cursor, file, target, side, true);
        if (!listRelations(cursor, file, target, ForeignKeySide::Referenced, true)) return false;
        // The statement still has the first result open, and running another catalogue function on
        // it would fail with an invalid cursor state.
        cursor.close();
        return listRelations(cursor, file, target, ForeignKeySide::Referencing, false);
    });
}

}  // namespace vumo
