/*
 * Builds the rowsets that describe a database's tables, columns, keys and the like. One table
 * gives the columns of each kind and the columns that its restriction values apply to. A provider
 * fills a SchemaRows: add() starts a row, set() fills it, and the next add() or take() converts
 * and packs it. take() then fits the text sizes and gives the rowset away. applyRestrictions()
 * drops the rows that the caller's values do not match, whether they are plain or packed.
 */
#include "schema_rowsets.h"

#include "ado/ado_error.h"
#include "ado/connection_errors.h"
#include "field_value.h"
#include "packed_rows.h"
#include "rowset_sizes.h"
#include "sqltext/scanner.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <map>

namespace ado {
namespace {

struct Column {
    const char* name;
    DataType type;
};

// The order matters in both lists: columns become the fields in this order, and the restriction
// value at an index applies to the name at the same index. A name in restrictions must also stand
// in columns, or columnIndex() throws.
struct Shape {
    std::vector<Column> columns;
    std::vector<const char*> restrictions;  // the columns that the restriction values match
};

constexpr DataType kText = adVarWChar;
// Both the size that text fields start with and the least that take() leaves them with.
constexpr std::int32_t kNameSize = 128;  // ADO's size for the texts of schema rowsets
constexpr DataType kGuid = adGUID;

// Adding a kind of rowset takes only an entry here. The restriction order can differ from the
// column order: for adSchemaIndexes TYPE comes before TABLE_NAME, so a table name is the fifth
// value there, not the third.
const std::map<SchemaEnum, Shape>& shapes() {
    // Built at the first call and kept, so the references that shapeOf() returns stay valid.
    static const std::map<SchemaEnum, Shape> table{
        {adSchemaCatalogs, {{{"CATALOG_NAME", kText}, {"DESCRIPTION", kText}}, {"CATALOG_NAME"}}},
        {adSchemaSchemata,
         {{{"CATALOG_NAME", kText},
           {"SCHEMA_NAME", kText},
           {"SCHEMA_OWNER", kText},
           {"DEFAULT_CHARACTER_SET_CATALOG", kText},
           {"DEFAULT_CHARACTER_SET_SCHEMA", kText},
           {"DEFAULT_CHARACTER_SET_NAME", kText}},
          {"CATALOG_NAME", "SCHEMA_NAME", "SCHEMA_OWNER"}}},
        {adSchemaTables,
         {{{"TABLE_CATALOG", kText},
           {"TABLE_SCHEMA", kText},
           {"TABLE_NAME", kText},
           {"TABLE_TYPE", kText},
           {"TABLE_GUID", kGuid},
           {"DESCRIPTION", kText},
           {"TABLE_PROPID", adUnsignedInt},
           {"DATE_CREATED", adDate},
           {"DATE_MODIFIED", adDate}},
          {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}}},
        {adSchemaViews,
         {{{"TABLE_CATALOG", kText},
           {"TABLE_SCHEMA", kText},
           {"TABLE_NAME", kText},
           {"VIEW_DEFINITION", kText},
           {"CHECK_OPTION", adBoolean},
           {"IS_UPDATABLE", adBoolean},
           {"DESCRIPTION", kText},
           {"DATE_CREATED", adDate},
           {"DATE_MODIFIED", adDate}},
          {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME"}}},
        {adSchemaColumns,
         {{{"TABLE_CATALOG", kText},
           {"TABLE_SCHEMA", kText},
           {"TABLE_NAME", kText},
           {"COLUMN_NAME", kText},
           {"COLUMN_GUID", kGuid},
           {"COLUMN_PROPID", adUnsignedInt},
           {"ORDINAL_POSITION", adUnsignedInt},
           {"COLUMN_HASDEFAULT", adBoolean},
           {"COLUMN_DEFAULT", kText},
           {"COLUMN_FLAGS", adUnsignedInt},
           {"IS_NULLABLE", adBoolean},
           {"DATA_TYPE", adUnsignedSmallInt},
           {"TYPE_GUID", kGuid},
           {"CHARACTER_MAXIMUM_LENGTH", adUnsignedInt},
           {"CHARACTER_OCTET_LENGTH", adUnsignedInt},
           {"NUMERIC_PRECISION", adUnsignedSmallInt},
           {"NUMERIC_SCALE", adSmallInt},
           {"DATETIME_PRECISION", adUnsignedInt},
           {"CHARACTER_SET_CATALOG", kText},
           {"CHARACTER_SET_SCHEMA", kText},
           {"CHARACTER_SET_NAME", kText},
           {"COLLATION_CATALOG", kText},
           {"COLLATION_SCHEMA", kText},
           {"COLLATION_NAME", kText},
           {"DOMAIN_CATALOG", kText},
           {"DOMAIN_SCHEMA", kText},
           {"DOMAIN_NAME", kText},
           {"DESCRIPTION", kText},
           // beyond ADO's columns: the type as the database names it ("VARCHAR(40)", "TINYINT")
           {"TYPE_NAME", kText}},
          {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME"}}},
        {adSchemaIndexes,
         {{{"TABLE_CATALOG", kText},
           {"TABLE_SCHEMA", kText},
           {"TABLE_NAME", kText},
           {"INDEX_CATALOG", kText},
           {"INDEX_SCHEMA", kText},
           {"INDEX_NAME", kText},
           {"PRIMARY_KEY", adBoolean},
           {"UNIQUE", adBoolean},
           {"CLUSTERED", adBoolean},
           {"TYPE", adUnsignedSmallInt},
           {"FILL_FACTOR", adInteger},
           {"INITIAL_SIZE", adInteger},
           {"NULLS", adInteger},
           {"SORT_BOOKMARKS", adBoolean},
           {"AUTO_UPDATE", adBoolean},
           {"NULL_COLLATION", adInteger},
           {"ORDINAL_POSITION", adUnsignedInt},
           {"COLUMN_NAME", kText},
           {"COLUMN_GUID", kGuid},
           {"COLUMN_PROPID", adUnsignedInt},
           {"COLLATION", adSmallInt},
           {"CARDINALITY", adUnsignedBigInt},
           {"PAGES", adInteger},
           {"FILTER_CONDITION", kText},
           {"INTEGRATED", adBoolean}},
          {"TABLE_CATALOG", "TABLE_SCHEMA", "INDEX_NAME", "TYPE", "TABLE_NAME"}}},
        {adSchemaPrimaryKeys,
         {{{"TABLE_CATALOG", kText},
           {"TABLE_SCHEMA", kText},
           {"TABLE_NAME", kText},
           {"COLUMN_NAME", kText},
           {"COLUMN_GUID", kGuid},
           {"COLUMN_PROPID", adUnsignedInt},
           {"ORDINAL", adUnsignedInt},
           {"PK_NAME", kText}},
          {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME"}}},
        {adSchemaForeignKeys,
         {{{"PK_TABLE_CATALOG", kText},
           {"PK_TABLE_SCHEMA", kText},
           {"PK_TABLE_NAME", kText},
           {"PK_COLUMN_NAME", kText},
           {"PK_COLUMN_GUID", kGuid},
           {"PK_COLUMN_PROPID", adUnsignedInt},
           {"FK_TABLE_CATALOG", kText},
           {"FK_TABLE_SCHEMA", kText},
           {"FK_TABLE_NAME", kText},
           {"FK_COLUMN_NAME", kText},
           {"FK_COLUMN_GUID", kGuid},
           {"FK_COLUMN_PROPID", adUnsignedInt},
           {"ORDINAL", adUnsignedInt},
           {"UPDATE_RULE", kText},
           {"DELETE_RULE", kText},
           {"PK_NAME", kText},
           {"FK_NAME", kText},
           {"DEFERRABILITY", adSmallInt}},
          {"PK_TABLE_CATALOG", "PK_TABLE_SCHEMA", "PK_TABLE_NAME", "FK_TABLE_CATALOG", "FK_TABLE_SCHEMA",
           "FK_TABLE_NAME"}}},
        {adSchemaProcedures,
         {{{"PROCEDURE_CATALOG", kText},
           {"PROCEDURE_SCHEMA", kText},
           {"PROCEDURE_NAME", kText},
           {"PROCEDURE_TYPE", adSmallInt},
           {"PROCEDURE_DEFINITION", kText},
           {"DESCRIPTION", kText},
           {"DATE_CREATED", adDate},
           {"DATE_MODIFIED", adDate}},
          {"PROCEDURE_CATALOG", "PROCEDURE_SCHEMA", "PROCEDURE_NAME", "PROCEDURE_TYPE"}}},
        {adSchemaProcedureParameters,
         {{{"PROCEDURE_CATALOG", kText},
           {"PROCEDURE_SCHEMA", kText},
           {"PROCEDURE_NAME", kText},
           {"PARAMETER_NAME", kText},
           {"ORDINAL_POSITION", adUnsignedSmallInt},
           {"PARAMETER_TYPE", adUnsignedSmallInt},
           {"PARAMETER_HASDEFAULT", adBoolean},
           {"PARAMETER_DEFAULT", kText},
           {"IS_NULLABLE", adBoolean},
           {"DATA_TYPE", adUnsignedSmallInt},
           {"CHARACTER_MAXIMUM_LENGTH", adUnsignedInt},
           {"CHARACTER_OCTET_LENGTH", adUnsignedInt},
           {"NUMERIC_PRECISION", adUnsignedSmallInt},
           {"NUMERIC_SCALE", adSmallInt},
           {"DESCRIPTION", kText},
           {"TYPE_NAME", kText},
           {"LOCAL_TYPE_NAME", kText}},
          {"PROCEDURE_CATALOG", "PROCEDURE_SCHEMA", "PROCEDURE_NAME", "PARAMETER_NAME"}}},
        {adSchemaProviderTypes,
         {{{"TYPE_NAME", kText},
           {"DATA_TYPE", adUnsignedSmallInt},
           {"COLUMN_SIZE", adUnsignedInt},
           {"LITERAL_PREFIX", kText},
           {"LITERAL_SUFFIX", kText},
           {"CREATE_PARAMS", kText},
           {"IS_NULLABLE", adBoolean},
           {"CASE_SENSITIVE", adBoolean},
           {"SEARCHABLE", adUnsignedInt},
           {"UNSIGNED_ATTRIBUTE", adBoolean},
           {"FIXED_PREC_SCALE", adBoolean},
           {"AUTO_UNIQUE_VALUE", adBoolean},
           {"LOCAL_TYPE_NAME", kText},
           {"MINIMUM_SCALE", adSmallInt},
           {"MAXIMUM_SCALE", adSmallInt},
           {"GUID", kGuid},
           {"TYPELIB", kText},
           {"VERSION", kText},
           {"IS_LONG", adBoolean},
           {"BEST_MATCH", adBoolean},
           {"IS_FIXEDLENGTH", adBoolean}},
          {"DATA_TYPE", "BEST_MATCH"}}},
    };
    return table;
}

// A kind without an entry is reported to the caller as a feature that is not available, not as an
// empty rowset.
const Shape& shapeOf(SchemaEnum kind) {
    auto found = shapes().find(kind);
    if (found == shapes().end())
        raiseProviderError(error::adErrFeatureNotAvailable, kConnectionSource,
                           "Schema rowset " + std::to_string(kind) + " is not supported by the provider");
    return found->second;
}

// Compares names exactly, case included, and walks the fields from the start at each call.
std::size_t columnIndex(const Rowset& rowset, std::string_view column) {
    for (std::size_t i = 0; i < rowset.fields.size(); ++i)
        if (rowset.fields[i].name == column) return i;
    // A logic_error, not an ADO error, as the column names come from code. It is also thrown for a
    // column that `only` left out of the rowset.
    throw std::logic_error("schema rowset has no column " + std::string(column));
}

bool isUnsigned(DataType type) {
    return type == adUnsignedTinyInt || type == adUnsignedSmallInt || type == adUnsignedInt || type == adUnsignedBigInt;
}

// The largest value of an unsigned column below 64 bits.
double largestOf(DataType type) {
    // A double holds the first three limits exactly. 2^64 - 1 it cannot, and set() leaves 64-bit
    // columns out before it asks.
    switch (type) {
    case adUnsignedTinyInt: return 255.0;
    case adUnsignedSmallInt: return 65535.0;
    case adUnsignedInt: return 4294967295.0;
    default: return 18446744073709551615.0;
    }
}

// Tells whether a row's value meets a restriction that is neither Null nor Empty;
// applyRestrictions() skips those two beforehand.
bool matches(const automation::Variant& value, const automation::Variant& restriction, bool ignoreCase) {
    // a source without catalogs or schemas has Null there: an empty text restriction names that
    if (value.isNull() || value.isEmpty()) return restriction.isString() && restriction.toString().empty();
    // One text is enough to compare both as text, so a numeric column can be restricted by "2" as
    // well as by 2. ignoreCase has an effect only here.
    if (restriction.isString() || value.isString()) {
        const std::string text = value.toString();
        const std::string wanted = restriction.toString();
        return ignoreCase ? sqltext::equalsAsciiNoCase(text, wanted) : text == wanted;
    }
    // Neither side is text, so values of different number types match when they are equal, such as
    // a small integer 3 and a 32-bit 3.
    return value.toDouble() == restriction.toDouble();
}

}  // namespace

Rowset emptySchemaRowset(SchemaEnum kind) { return emptySchemaRowset(kind, {}); }

// An empty `only` means all columns. Otherwise the fields keep the order of the table, not that of
// `only`, and a name that the kind does not have is passed over without an error.
Rowset emptySchemaRowset(SchemaEnum kind, const std::vector<std::string_view>& only) {
    Rowset rowset;
    for (const auto& column : shapeOf(kind).columns) {
        if (!only.empty() && std::find(only.begin(), only.end(), std::string_view(column.name)) == only.end()) continue;
        FieldInfo field;
        field.name = column.name;
        field.type = column.type;
        // Only texts get a size here; take() widens it when a value turns out longer.
        field.definedSize = column.type == kText ? kNameSize : 0;
        // All fields accept Null, because a column that the provider does not set stays Null.
        field.attributes = adFldIsNullable | adFldMayBeNull;
        rowset.fields.push_back(std::move(field));
    }
    return rowset;
}

// In the form that `only` takes: with adSchemaColumns it leaves 5 fields of 29. All four
// restriction columns of that kind are among them, so applyRestrictions() still works on the
// smaller rowset.
const std::vector<std::string_view>& columnNameFields() {
    static const std::vector<std::string_view> names{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME",
                                                     "ORDINAL_POSITION"};
    return names;
}

SchemaRows::SchemaRows(SchemaEnum kind) : SchemaRows(kind, {}) {}

// longest_ and unbounded_ are made from rowset_, so rowset_ must be declared before them in the
// class.
SchemaRows::SchemaRows(SchemaEnum kind, const std::vector<std::string_view>& only)
    : rowset_(emptySchemaRowset(kind, only)), longest_(rowset_.fields.size(), 0), unbounded_(rowset_.fields) {
    // Values are converted against this copy of the fields, whose sizes set no practical limit.
    // Against the real fields, a text longer than 128 would be refused before take() could widen
    // its field.
    for (FieldInfo& field : unbounded_) field.definedSize = std::numeric_limits<std::int32_t>::max();
}

// Closes the row before, if there is one, and opens a new one. It returns the object so that set()
// calls can be chained to it.
SchemaRows& SchemaRows::add() {
    packRow();
    // Refilling with Null keeps a value of the row before from showing up in a column that is not
    // set this time.
    row_.assign(rowset_.fields.size(), automation::Variant::null());
    settingRow_ = true;
    return *this;
}

// For a provider with many rows: look the index up once, then call set() with it and spare the
// search by name for each value.
std::size_t SchemaRows::column(std::string_view name) const { return columnIndex(rowset_, name); }

SchemaRows& SchemaRows::set(std::string_view column, automation::Variant value) {
    return set(columnIndex(rowset_, column), std::move(value));
}

// Needs a row opened by add(), and an index from column(), as neither is checked. The value is
// kept as given apart from the range of unsigned columns; its conversion to the field's type waits
// for packRow().
SchemaRows& SchemaRows::set(std::size_t index, automation::Variant value) {
    // drivers give -1 and the like for "unknown" sizes; an unsigned column holds Null then
    const DataType type = rowset_.fields[index].type;
    // Only unsigned columns are treated so: -1 becomes Null in CHARACTER_MAXIMUM_LENGTH but stays
    // -1 in NUMERIC_SCALE, which is signed. In the same way the next step turns 70000 into 65535
    // for a 16-bit column.
    if (isUnsigned(type) && value.isNumberKind() && value.toDouble() < 0) value = automation::Variant::null();
    // and sizes beyond the column (MariaDB gives a LONGTEXT 17,179,869,180 octets) as its largest
    if (isUnsigned(type) && type != adUnsignedBigInt && value.isNumberKind() && value.toDouble() > largestOf(type))
        value = automation::Variant(static_cast<std::int64_t>(largestOf(type)));
    row_[index] = std::move(value);
    return *this;
}

// The row is packed as a recordset loads it: each value of its field's type.
void SchemaRows::packRow() {
    // Without an open row there is nothing to pack, as at the first add() or at a take() with no
    // rows. Clearing the flag keeps a row from being packed twice.
    if (!settingRow_) return;
    settingRow_ = false;
    for (std::size_t i = 0; i < row_.size(); ++i) {
        // Measured before the next line, which moves the value out. Values other than texts and
        // bytes count as 0.
        longest_[i] = std::max(longest_[i], valueLength(row_[i]));
        row_[i] = toFieldValue(unbounded_[i], std::move(row_[i]));
    }
    // Made with the first row, so a rowset without rows has no packed part; readers of `packed`
    // must test it for null.
    if (!rowset_.packed) rowset_.packed = std::make_shared<PackedRows>(rowset_.fields.size());
    rowset_.packed->append(row_);
}

// Packs the last row, which no add() follows, and then sets the sizes: a longest text of 50 leaves
// 128, one of 300 gives 300. The rowset is moved out, so the object is not to be filled any
// further.
Rowset SchemaRows::take() {
    packRow();
    for (std::size_t i = 0; i < rowset_.fields.size(); ++i) fitSizeToLongest(rowset_.fields[i], longest_[i], kNameSize);
    return std::move(rowset_);
}

// A value that is absent, Empty or Null means no restriction. An empty text is returned as a text,
// since it does restrict: matches() takes it to ask for rows with Null in that column.
std::optional<std::string> restrictionText(const std::vector<automation::Variant>& restrictions, std::size_t index) {
    if (index >= restrictions.size()) return std::nullopt;
    const auto& value = restrictions[index];
    if (value.isEmpty() || value.isNull()) return std::nullopt;
    return value.toString();
}

void applyRestrictions(SchemaEnum kind, Rowset& rowset, const std::vector<automation::Variant>& restrictions,
                       bool namesIgnoreCase) {
    const auto& columns = shapeOf(kind).restrictions;
    // Values beyond the kind's restriction columns are ignored, and columns without a value stay
    // unrestricted. Each value narrows what the ones before it left, so a row must match them all.
    for (std::size_t i = 0; i < restrictions.size() && i < columns.size(); ++i) {
        const auto& restriction = restrictions[i];
        // Skipped before the column is looked up, so a column that `only` left out does no harm as
        // long as nothing restricts it.
        if (restriction.isEmpty() || restriction.isNull()) continue;
        const std::size_t column = columnIndex(rowset, columns[i]);
        const auto unmatched = [&](const automation::Variant& value) {
            return !matches(value, restriction, namesIgnoreCase);
        };
        // The plain rows are filtered in place; the packed ones follow below by the same test.
        std::erase_if(rowset.rows, [&](const RowValues& row) { return unmatched(row[column]); });
        if (!rowset.packed) continue;
        // Packed rows are not removed singly: the matching ones are copied, in their order, to a
        // new batch, once for each restriction given.
        auto kept = std::make_shared<PackedRows>(rowset.fields.size());
        rowset.packed->forEachRecord([&](const void* record) {
            // The test reads a single value, so a row that is dropped is not unpacked as a whole.
            if (!unmatched(rowset.packed->value(record, column))) kept->append(rowset.packed->values(record));
        });
        // Replaced only after the walk, because the records visited belong to the old batch.
        rowset.packed = std::move(kept);
    }
}

}  // namespace ado
