#include "sqlite_execution.h"

#include "../execution_source.h"
#include "../field_value.h"
#include "../packed_rows.h"
#include "../rowset_sizes.h"
#include "ado/connection_errors.h"
#include "ado/forward_cursor.h"
#include "ado/sqlite_handles.h"
#include "ado/sqlite_statement_rows.h"
#include "automation/vb_date.h"
#include "sqlite_types.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <typeinfo>

namespace ado::sqlite {
namespace {

using automation::Variant;
using automation::VarType;

int bindStored(sqlite3_stmt* statement, int index, const Variant& value) {
    switch (value.type()) {
    case VarType::Null: return sqlite3_bind_null(statement, index);
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Byte: return sqlite3_bind_int64(statement, index, value.toInt64());
    case VarType::Single:
    case VarType::Double: return sqlite3_bind_double(statement, index, value.toDouble());
    default: {
        const auto text = value.toString();
        return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// Texts and byte arrays are bound from where the value holds them: SQLite copies them once
// (SQLITE_TRANSIENT), or not at all where the value outlives the statement (SQLITE_STATIC).
void bindValue(sqlite3* database, sqlite3_stmt* statement, int index, const Variant& given,
               sqlite3_destructor_type lifetime = SQLITE_TRANSIENT) {
    int rc = SQLITE_OK;
    if (const automation::ByteArray* bytes = given.bytesValue())
        // An empty array may hold no buffer at all, which SQLite would take for Null.
        rc = bytes->empty() ? sqlite3_bind_zeroblob(statement, index, 0)
                            : sqlite3_bind_blob64(statement, index, bytes->data(), bytes->size(), lifetime);
    else if (const std::string* text = given.stringValue())
        rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), lifetime, SQLITE_UTF8);
    else
        rc = bindStored(statement, index, storedValueOf(given));
    check(rc, database, "sqlite3_bind");
}

}  // namespace

Variant storedColumn(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return Variant(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return Variant(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
    case SQLITE_BLOB: {
        auto bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        return Variant(automation::ByteArray(bytes, bytes + sqlite3_column_bytes(statement, column)));
    }
    default: return Variant::null();
    }
}

namespace {

bool columnNullable(sqlite3* database, sqlite3_stmt* statement, int column) {
    const char* table = sqlite3_column_table_name(statement, column);
    const char* origin = sqlite3_column_origin_name(statement, column);
    if (!table || !origin) return true;
    int notNull = 0;
    sqlite3_table_column_metadata(database, sqlite3_column_database_name(statement, column), table, origin, nullptr,
                                  nullptr, &notNull, nullptr, nullptr);
    return notNull == 0;
}

FieldInfo describeColumn(sqlite3* database, sqlite3_stmt* statement, int column, const std::vector<Variant>& values,
                         const char* declared) {
    std::string name = sqlite3_column_name(statement, column);
    FieldInfo field = declared ? fieldInfoOfDeclared(name, declared, columnNullable(database, statement, column))
                               : fieldInfoOfValues(name, values);
    if (!valuesFit(field, values)) {
        // an INTEGER column holding larger numbers, a DATE column holding other texts...
        FieldInfo widened = fieldInfoOfValues(name, values);
        field = valuesFit(widened, values) ? widened : fieldInfoOfDeclared(name, "TEXT");
        if (!valuesFit(field, values)) field = fieldInfoOfDeclared(name, "BLOB");
    }
    if (const char* table = sqlite3_column_table_name(statement, column)) field.baseTable = table;
    // a table of an attached database is named with that database
    if (const char* base = sqlite3_column_database_name(statement, column); base && std::string(base) != "main")
        field.baseCatalog = base;
    if (const char* origin = sqlite3_column_origin_name(statement, column)) field.baseColumn = origin;
    return field;
}

// declaredTypes[i], when there and not empty, stands for column i's declared type.
Rowset readRows(sqlite3* database, sqlite3_stmt* statement, int rc,
                const std::vector<std::string>& declaredTypes = {}) {
    const int columns = sqlite3_column_count(statement);
    std::vector<std::vector<Variant>> byColumn(static_cast<std::size_t>(columns));
    for (; rc == SQLITE_ROW; rc = check(sqlite3_step(statement), database, "sqlite3_step"))
        for (int i = 0; i < columns; ++i) byColumn[static_cast<std::size_t>(i)].push_back(storedColumn(statement, i));
    Rowset rowset;
    for (int i = 0; i < columns; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const char* declared = index < declaredTypes.size() && !declaredTypes[index].empty()
                                   ? declaredTypes[index].c_str()
                                   : sqlite3_column_decltype(statement, i);
        rowset.fields.push_back(describeColumn(database, statement, i, byColumn[index], declared));
    }
    const std::size_t rows = columns > 0 ? byColumn[0].size() : 0;
    rowset.rows.resize(rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t i = 0; i < byColumn.size(); ++i)
            rowset.rows[r].push_back(valueOf(rowset.fields[i], std::move(byColumn[i][r])));
    fitSizesToValues(rowset);  // SQLite keeps longer values than a VARCHAR(n) declares
    return rowset;
}

// Puts the current row's value of the column into the row being packed, in the field's type,
// and keeps the longest text or byte array; false when the field cannot give the value.
bool packColumn(sqlite3_stmt* statement, int column, const FieldInfo& field, PackedRows& rows, std::size_t& longest) {
    const int stored = sqlite3_column_type(statement, column);
    if (stored == SQLITE_NULL) {
        rows.putNull();
        return true;
    }
    // The values that most columns hold go in without a Variant made for them.
    if (stored == SQLITE_TEXT || stored == SQLITE_BLOB) {
        const auto* bytes = static_cast<const char*>(stored == SQLITE_TEXT ? sqlite3_column_text(statement, column)
                                                                           : sqlite3_column_blob(statement, column));
        const std::string_view value(bytes ? bytes : "",
                                     static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        if (stored == SQLITE_TEXT && (field.type == adVarWChar || field.type == adLongVarWChar)) {
            longest = std::max(longest, value.size());
            rows.putText(value);
            return true;
        }
        if (stored == SQLITE_BLOB && field.type == adLongVarBinary) {
            rows.putBytes(value);
            return true;
        }
        if (stored == SQLITE_TEXT && field.type == adDBTimeStamp) {
            const std::optional<double> date = automation::parsePreciseDate(value);
            if (!date) return false;
            rows.putDate(*date);
            return true;
        }
    } else if (stored == SQLITE_INTEGER && (field.type == adInteger || field.type == adBigInt)) {
        const sqlite3_int64 number = sqlite3_column_int64(statement, column);
        if (field.type == adBigInt) {
            rows.putLongLong(number);
            return true;
        }
        if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
            return false;
        rows.putLong(static_cast<std::int32_t>(number));
        return true;
    }
    std::optional<Variant> value = fittedValue(field, storedColumn(statement, column));
    if (!value) return false;
    longest = std::max(longest, valueLength(*value));
    rows.put(*value);
    return true;
}

// The fields of the statement's columns before its rows are read: a column's declared type
// (declaredTypes[i] where given) makes its field; a column that declares none (an expression)
// is typed by its value in the first row, as readRows types it by all its values. None when an
// undeclared column's first value is Null: its type then takes all the values to tell.
std::optional<std::vector<FieldInfo>> fieldsBeforeRows(sqlite3* database, sqlite3_stmt* statement, int rc,
                                                       const std::vector<std::string>& declaredTypes) {
    std::vector<FieldInfo> fields;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto index = static_cast<std::size_t>(i);
        const char* declared = index < declaredTypes.size() && !declaredTypes[index].empty()
                                   ? declaredTypes[index].c_str()
                                   : sqlite3_column_decltype(statement, i);
        std::vector<Variant> first;
        if (!declared && rc == SQLITE_ROW) {
            first.push_back(storedColumn(statement, i));
            if (first.front().isNull()) return std::nullopt;
        }
        fields.push_back(describeColumn(database, statement, i, first, declared));
    }
    return fields;
}

// The rows of a query kept as a recordset keeps them: packed, each value in the type of its
// field, without a Variant held per value. None, with the statement reset, when a value does
// not fit its field (readRows then types such a column by all its values).
std::optional<Rowset> readPackedRows(sqlite3* database, sqlite3_stmt* statement, int rc,
                                     std::vector<FieldInfo> fields) {
    const int columns = sqlite3_column_count(statement);
    Rowset rowset;
    rowset.fields = std::move(fields);
    rowset.packed = std::make_shared<PackedRows>(rowset.fields.size());
    PackedRows& rows = *rowset.packed;
    std::vector<std::size_t> longest(rowset.fields.size(), 0);
    for (; rc == SQLITE_ROW; rc = check(sqlite3_step(statement), database, "sqlite3_step")) {
        rows.beginRow();
        for (int i = 0; i < columns; ++i) {
            const auto index = static_cast<std::size_t>(i);
            if (!packColumn(statement, i, rowset.fields[index], rows, longest[index])) {
                sqlite3_reset(statement);
                return std::nullopt;
            }
        }
        rows.endRow();
    }
    for (std::size_t i = 0; i < rowset.fields.size(); ++i) fitSizeToLongest(rowset.fields[i], longest[i]);
    return rowset;
}

bool changesRows(sqlite3_stmt* statement) {
    std::string text = sqlite3_sql(statement);
    auto start = std::find_if(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
    std::string keyword;
    for (auto it = start; it != text.end() && std::isalpha(static_cast<unsigned char>(*it)); ++it)
        keyword += static_cast<char>(std::toupper(static_cast<unsigned char>(*it)));
    return keyword == "INSERT" || keyword == "UPDATE" || keyword == "DELETE" || keyword == "REPLACE" ||
           (keyword == "WITH" && !sqlite3_stmt_readonly(statement));
}

// Whether two statements' current rows store the same value in the column: the same storage
// class and the same bytes (reals bit for bit), so that a field of one type gives one value.
bool sameStoredValue(sqlite3_stmt* a, sqlite3_stmt* b, int column) {
    const int type = sqlite3_column_type(a, column);
    if (type != sqlite3_column_type(b, column)) return false;
    switch (type) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_column_int64(a, column) == sqlite3_column_int64(b, column);
    case SQLITE_FLOAT: {
        const double x = sqlite3_column_double(a, column);
        const double y = sqlite3_column_double(b, column);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
        const void* x = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(a, column))
                                            : sqlite3_column_blob(a, column);
        const void* y = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(b, column))
                                            : sqlite3_column_blob(b, column);
        const int size = sqlite3_column_bytes(a, column);
        return size == sqlite3_column_bytes(b, column) &&
               (size == 0 || std::memcmp(x, y, static_cast<std::size_t>(size)) == 0);
    }
    }
}

// One query stepped as the cursor moves. The fields come from the declared column types, an
// expression's from its first value; a value its field cannot give stays as SQLite holds it.
class SqliteForwardCursor final : public ForwardCursor {
public:
    SqliteForwardCursor(sqlite3* database, StatementPtr statement, std::shared_ptr<void> keepAlive)
        : keepAlive_(std::move(keepAlive)), database_(database), statement_(std::move(statement)) {
        pending_ = firstStepWaiting(database_, statement_.get()) == SQLITE_ROW;
        const int columns = sqlite3_column_count(statement_.get());
        for (int i = 0; i < columns; ++i) {
            std::vector<Variant> first;
            if (pending_) first.push_back(storedColumn(statement_.get(), i));
            const char* declared = sqlite3_column_decltype(statement_.get(), i);
            fields_.push_back(describeColumn(database_, statement_.get(), i, first, declared));
        }
    }

    const std::vector<FieldInfo>& fields() const override { return fields_; }

    bool moveNext() override {
        if (!step()) return false;
        // The values are converted when they are asked for: a walk that compares stored
        // values converts only the rows it keeps.
        converted_.assign(fields_.size(), false);
        values_.resize(fields_.size());
        return true;
    }

    bool moveNextInto(std::vector<Variant>& row) override {
        if (!step()) return false;
        converted_.assign(fields_.size(), false);  // values_ is not this row's
        row.resize(fields_.size());
        for (std::size_t i = 0; i < row.size(); ++i) readColumnInto(static_cast<int>(i), row[i]);
        return true;
    }

    const std::vector<Variant>& values() const override {
        for (std::size_t i = 0; i < values_.size(); ++i) value(i);
        return values_;
    }

    const Variant& value(std::size_t column) const override {
        if (!converted_[column]) {
            values_[column] = columnValue(static_cast<int>(column));
            converted_[column] = true;
        }
        return values_[column];
    }

    bool holdsSameStoredValue(std::size_t column, const ForwardCursor& other) const override {
        if (typeid(other) != typeid(SqliteForwardCursor)) return false;  // asked once a value, for every row
        const auto& cursor = static_cast<const SqliteForwardCursor&>(other);
        return column < fields_.size() && column < cursor.fields_.size() &&
               fields_[column].type == cursor.fields_[column].type &&
               sameStoredValue(statement_.get(), cursor.statement_.get(), static_cast<int>(column));
    }

private:
    bool step() {
        if (!pending_ && (done_ || check(sqlite3_step(statement_.get()), database_, "sqlite3_step") != SQLITE_ROW)) {
            done_ = true;
            return false;
        }
        pending_ = false;
        return true;
    }

    // The column's value as columnValue gives it, a text or byte array that its field keeps
    // as stored put in the room of the one value holds.
    void readColumnInto(int column, Variant& value) const {
        const ado::DataType type = fields_[static_cast<std::size_t>(column)].type;
        sqlite3_stmt* statement = statement_.get();
        const int stored = sqlite3_column_type(statement, column);
        if (stored == SQLITE_TEXT && (type == adVarWChar || type == adLongVarWChar)) {
            const auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            assignText(value,
                       std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
        } else if (stored == SQLITE_BLOB && type == adLongVarBinary) {
            const auto bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
            assignBytes(value,
                        std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
        } else {
            value = columnValue(column);
        }
    }

    // The column's value in its field's type, texts read in place where they become dates.
    Variant columnValue(int column) const {
        const FieldInfo& field = fields_[static_cast<std::size_t>(column)];
        if (field.type == adDBTimeStamp && sqlite3_column_type(statement_.get(), column) == SQLITE_TEXT) {
            const auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column));
            if (const auto date = automation::parsePreciseDate(std::string_view(text, size)))
                return Variant::date(*date);
        }
        return valueOf(field, storedColumn(statement_.get(), column));
    }

    std::shared_ptr<void> keepAlive_;  // what the statement reaches; it goes last
    sqlite3* database_;
    StatementPtr statement_;
    std::vector<FieldInfo> fields_;
    mutable std::vector<Variant> values_;
    mutable std::vector<bool> converted_;  // of the current row's values
    bool pending_ = false;                 // the first row was stepped to describe the fields
    bool done_ = false;
};

// The rows of a query: packed when `packed` (a recordset's), else as Variants (the provider's
// own catalogue queries read them so).
std::optional<Rowset> readResultRows(sqlite3* database, sqlite3_stmt* statement, int rc, bool packed,
                                     const std::vector<std::string>& declaredTypes = {}) {
    // A statement that changes the database is never run twice.
    if (packed && sqlite3_stmt_readonly(statement)) {
        if (std::optional<std::vector<FieldInfo>> fields = fieldsBeforeRows(database, statement, rc, declaredTypes)) {
            if (std::optional<Rowset> rows = readPackedRows(database, statement, rc, std::move(*fields))) return rows;
            rc = firstStepWaiting(database, statement);
        }
    }
    return readRows(database, statement, rc, declaredTypes);
}

Result runOne(sqlite3* database, sqlite3_stmt* statement, bool packRows) {
    int rc = firstStepWaiting(database, statement);
    Result result;
    if (sqlite3_column_count(statement) > 0)
        result.rowset = readResultRows(database, statement, rc, packRows);
    else
        result.recordsAffected = changesRows(statement) ? sqlite3_changes64(database) : -1;
    return result;
}

}  // namespace

std::vector<Result> runStatements(sqlite3* database, const std::string& sql,
                                  const std::vector<ParameterInfo>& parameters, bool packRows) {
    std::vector<Result> results;
    std::size_t nextParameter = 0;
    const char* rest = sql.c_str();
    const char* end = rest + sql.size();
    while (rest < end) {
        const char* tail = nullptr;
        StatementPtr statement = prepareWaiting(database, rest, static_cast<int>(end - rest), &tail);
        rest = tail;
        if (!statement) continue;  // blanks or a comment after the last statement
        const int markers = sqlite3_bind_parameter_count(statement.get());
        for (int i = 1; i <= markers; ++i, ++nextParameter) {
            if (nextParameter >= parameters.size())
                raiseProviderError(kProviderFailure, kDesktopProviderSource,
                                   "No value given for one or more required parameters.", "07002");
            // The parameters outlive the statement, which goes at the end of this pass.
            const auto& parameter = parameters[nextParameter];
            if (parameter.sendsValue())
                bindValue(database, statement.get(), i, parameter.value, SQLITE_STATIC);
            else
                check(sqlite3_bind_null(statement.get(), i), database, "sqlite3_bind");
        }
        results.push_back(runOne(database, statement.get(), packRows));
    }
    if (results.empty()) results.push_back(Result{std::nullopt, -1});
    return results;
}

StatementPtr prepareForEachRow(sqlite3* database, const std::string& sql, std::size_t parameterCount) {
    const char* tail = nullptr;
    StatementPtr statement = prepareWaiting(database, sql.c_str(), static_cast<int>(sql.size()), &tail);
    if (!statement || sqlite3_column_count(statement.get()) > 0 ||
        static_cast<std::size_t>(sqlite3_bind_parameter_count(statement.get())) != parameterCount)
        raiseProviderError(kProviderFailure, kDesktopProviderSource,
                           "A statement run for each row takes one value for each of its markers and gives no rows.");
    return statement;
}

std::int64_t runForEachRow(sqlite3* database, sqlite3_stmt* statement, std::size_t parameterCount,
                           const NextRow& nextRow) {
    std::vector<Variant> values(parameterCount);
    std::int64_t rows = 0;
    // The row's values stay where they are until its step is done: SQLite reads them there. No
    // binding outlasts them.
    const auto release = [statement] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    };
    try {
        for (; nextRow(values); ++rows) {
            for (std::size_t i = 0; i < values.size(); ++i)
                bindValue(database, statement, static_cast<int>(i + 1), values[i], SQLITE_STATIC);
            firstStepWaiting(database, statement);
            sqlite3_reset(statement);
        }
    } catch (...) {  // any failure is raised again after this
        release();
        throw;
    }
    release();
    return rows;
}

std::unique_ptr<ForwardCursor> openForwardCursor(sqlite3* database, const std::string& sql,
                                                 std::shared_ptr<void> keepAlive) {
    const char* tail = nullptr;
    StatementPtr statement = prepareWaiting(database, sql.c_str(), static_cast<int>(sql.size()), &tail);
    const bool onlyBlanksAfter =
        std::all_of(tail, sql.c_str() + sql.size(), [](unsigned char c) { return std::isspace(c) || c == ';'; });
    if (!statement || sqlite3_column_count(statement.get()) == 0 || !onlyBlanksAfter)
        raiseProviderError(kProviderFailure, kDesktopProviderSource, "A cursor reads the rows of one query.");
    return std::make_unique<SqliteForwardCursor>(database, std::move(statement), std::move(keepAlive));
}

std::vector<FieldInfo> describeColumns(sqlite3* database, sqlite3_stmt* statement) {
    std::vector<FieldInfo> fields;
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        fields.push_back(describeColumn(database, statement, i, {}, sqlite3_column_decltype(statement, i)));
    return fields;
}

Rowset query(sqlite3* database, const std::string& sql, const std::vector<std::string>& parameters) {
    std::vector<ParameterInfo> values;
    for (const auto& text : parameters)
        values.push_back(ParameterInfo{{}, adVarWChar, adParamInput, 0, 0, 0, Variant(text)});
    auto results = runStatements(database, sql, values, false);
    return results.front().rowset ? std::move(*results.front().rowset) : Rowset{};
}

void forEachQueryRow(sqlite3* database, const std::string& sql, const std::vector<std::string>& parameters,
                     const std::function<void(sqlite3_stmt*)>& onRow) {
    const char* tail = nullptr;
    StatementPtr statement = prepareWaiting(database, sql.c_str(), static_cast<int>(sql.size()), &tail);
    if (!statement) return;
    const int markers = sqlite3_bind_parameter_count(statement.get());
    for (int i = 1; i <= markers; ++i) {
        const std::string& text = parameters.at(static_cast<std::size_t>(i - 1));
        check(sqlite3_bind_text(statement.get(), i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC),
              database, "sqlite3_bind");
    }
    for (int rc = firstStepWaiting(database, statement.get()); rc == SQLITE_ROW;
         rc = check(sqlite3_step(statement.get()), database, "sqlite3_step"))
        onRow(statement.get());
}

}  // namespace ado::sqlite

namespace ado {

std::shared_ptr<Recordset> readStatementRows(sqlite3* database, sqlite3_stmt* statement,
                                             const std::vector<std::string>& declaredTypes) {
    const int rc = sqlite::firstStepWaiting(database, statement);
    return recordsetOf(std::move(*sqlite::readResultRows(database, statement, rc, true, declaredTypes)));
}

}  // namespace ado
