#include "sqlite_result_widths.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "column_buffer.h"
#include "db_connection.h"
#include "odbc/result_columns.h"
#include "odbc/sql_types.h"
#include "query_object.h"
#include "sqlite_file.h"
#include "sqlite_source.h"
#include "sqltext/scanner.h"

namespace vumo {
namespace {

// A value this long or shorter goes in a row set's buffer; a longer one as a long value.
constexpr uint32_t kWidestBufferedValue = 8000;
// SQLite's text of any number fits in this many characters ("-9223372036854775808",
// "-1.23456789012345e-308").
constexpr uint32_t kNumberTextWidth = 24;
// A double holds every whole number up to this one exactly.
constexpr int64_t kExactInDouble = int64_t{1} << 53;

// How the driver's description of a column can fail its values, and so what a pass over them
// must look at.
enum class Kind {
    Kept,       // a description that takes every value (a long column, a timestamp)
    Text,       // a text or binary buffer of the described width
    Whole,      // a whole number of the described size
    Real,       // a real number
    DateOrTime  // a date or a time, read as a text of its usual width
};

Kind kindOf(const ColumnDescription& column) {
    if (odbc::isLongType(column.sqlType)) return Kind::Kept;
    if (odbc::isCharacterType(column.sqlType) || odbc::isBinaryType(column.sqlType)) return Kind::Text;
    switch (column.sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return Kind::Whole;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return Kind::Real;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return Kind::Text;  // held as text in a buffer a little wider than described
    case SQL_DATE:
    case SQL_TIME: return Kind::DateOrTime;
    default: return Kind::Kept;
    }
}

std::pair<int64_t, int64_t> rangeOf(int16_t sqlType) {
    switch (sqlType) {
    case SQL_BIT: return {0, 1};
    case SQL_TINYINT: return {std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max()};
    case SQL_SMALLINT: return {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
    case SQL_INTEGER: return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    default: return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    }
}

// What one pass found among a column's values.
struct Survey {
    uint32_t longest = 0;             // the longest value as the driver hands it over
    int64_t least = 0, greatest = 0;  // of the whole numbers
    bool anyWhole = false;
    bool anyReal = false;      // a real number where a whole one is described
    bool anyNoNumber = false;  // a text or binary value that no number reads whole
};

// The length of the value as the driver hands it over: a binary value in a text column as X''
// and its hexadecimal digits.
uint32_t handedLength(sqlite3_value* value, bool binaryColumn) {
    const int stored = sqlite3_value_type(value);
    if (stored == SQLITE_NULL) return 0;
    if (stored == SQLITE_BLOB) {
        const auto bytes = static_cast<uint32_t>(sqlite3_value_bytes(value));
        return binaryColumn ? bytes : 2 * bytes + 3;
    }
    sqlite3_value_text(value);
    return static_cast<uint32_t>(sqlite3_value_bytes(value));
}

void noteWhole(Survey& survey, int64_t value) {
    survey.least = survey.anyWhole ? std::min(survey.least, value) : value;
    survey.greatest = survey.anyWhole ? std::max(survey.greatest, value) : value;
    survey.anyWhole = true;
}

// A value of a number column: a number SQLite stores as such fits; a text fits when the driver
// reads it whole as a number of the column's kind.
void surveyNumber(Survey& survey, sqlite3_value* value, Kind kind) {
    const int stored = sqlite3_value_type(value);
    if (stored == SQLITE_NULL) return;
    if (stored == SQLITE_INTEGER) return noteWhole(survey, sqlite3_value_int64(value));
    if (stored == SQLITE_FLOAT) {
        survey.anyReal = true;
        return;
    }
    survey.longest = std::max(survey.longest, handedLength(value, false));
    if (stored == SQLITE_BLOB) {
        survey.anyNoNumber = true;
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    bool whole = false;
    if (kind == Kind::Whole) {
        const std::optional<int64_t> value = wholeNumber(text, &whole);
        if (whole) return noteWhole(survey, *value);
        realNumber(text, &whole);
        if (whole) survey.anyReal = true;
    } else {
        realNumber(text, &whole);
    }
    survey.anyNoNumber = survey.anyNoNumber || !whole;
}

// value: the row's value as the statement holds it (read on the statement's own thread alone).
void surveyValue(Survey& survey, sqlite3_value* value, const ColumnDescription& described) {
    const Kind kind = kindOf(described);
    if (kind == Kind::Whole || kind == Kind::Real) return surveyNumber(survey, value, kind);
    // A text in a buffer wide enough for any number's text needs no look at a stored number.
    const int stored = sqlite3_value_type(value);
    if ((stored == SQLITE_INTEGER || stored == SQLITE_FLOAT) && heldTextCharacters(described) >= kNumberTextWidth)
        return;
    survey.longest = std::max(survey.longest, handedLength(value, odbc::isBinaryType(described.sqlType)));
}

void describeAsLong(ColumnDescription& column, bool binary) {
    if (binary) {
        column.sqlType = SQL_LONGVARBINARY;
    } else {
        column.sqlType =
            column.sqlType == SQL_WCHAR || column.sqlType == SQL_WVARCHAR ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
    }
}

// A column whose values no narrower description takes goes as text, as wide as its longest
// value or the text of any number.
void describeAsText(ColumnDescription& column, uint32_t longest) {
    column.decimalDigits = 0;
    if (longest > kWidestBufferedValue) return describeAsLong(column, false);
    column.sqlType = SQL_VARCHAR;
    column.columnSize = std::max(longest, kNumberTextWidth);
}

// The smallest whole number type at least as wide as the described one that takes the range.
int16_t wholeTypeFor(int16_t described, int64_t least, int64_t greatest) {
    for (const int16_t type : {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT}) {
        if (rangeOf(type).second < rangeOf(described).second) continue;
        const auto [low, high] = rangeOf(type);
        if (least >= low && greatest <= high) return type;
    }
    return SQL_BIGINT;
}

void describeBySurvey(ColumnDescription& column, const Survey& survey) {
    switch (kindOf(column)) {
    case Kind::Text:
        if (survey.longest <= heldTextCharacters(column)) return;
        if (column.sqlType == SQL_DECIMAL || column.sqlType == SQL_NUMERIC) {
            column.columnSize = survey.longest;
        } else if (survey.longest > kWidestBufferedValue) {
            describeAsLong(column, odbc::isBinaryType(column.sqlType));
        } else {
            column.columnSize = survey.longest;
        }
        return;
    case Kind::Whole:
        if (survey.anyNoNumber ||
            (survey.anyReal && survey.anyWhole && (survey.least < -kExactInDouble || survey.greatest > kExactInDouble)))
            return describeAsText(column, survey.longest);
        if (survey.anyReal) {
            column.sqlType = SQL_DOUBLE;
            column.columnSize = 15;
            return;
        }
        if (survey.anyWhole) column.sqlType = wholeTypeFor(column.sqlType, survey.least, survey.greatest);
        return;
    case Kind::Real:
        if (survey.anyNoNumber) describeAsText(column, survey.longest);
        return;
    case Kind::DateOrTime:
        if (survey.longest > heldTextCharacters(column)) describeAsText(column, survey.longest);
        return;
    case Kind::Kept: return;
    }
}

bool namesAny(std::string_view declared, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return sqltext::containsAsciiNoCase(declared, word); });
}

// The statement prepared through SQLite's own interface on a connection of its own, with the
// files the reader attached (a desktop file read through the application database) attached
// under the same names; none when that cannot read it as the driver does.
struct SqliteReading {
    SqliteFile file;
    SqliteStatement statement;
};

std::optional<SqliteReading> readThroughSqlite(DbConnection& reader, const std::string& readStatement,
                                               size_t columnCount) {
    const std::optional<SqliteFileLocation> location = sqliteFileToRead(reader);
    if (!location || holdsDriverEscapes(readStatement)) return std::nullopt;
    try {
        SqliteFile file(*location, SqliteFile::Access::ReadOnly);
        for (const SqliteOpenDatabase& database : openDatabasesOf(reader)) {
            if (database.name == "main" || database.name == "temp" || database.file.empty()) continue;
            file.attach(database.file, database.name);
        }
        SqliteStatement statement = file.prepare(readStatement);
        if (sqlite3_column_count(statement.get()) != static_cast<int>(columnCount)) return std::nullopt;
        return SqliteReading{std::move(file), std::move(statement)};
    } catch (const SqliteFailure&) {
        return std::nullopt;
    }
}

// What the statement's rows hold in each surveyed column (by index), and how many rows it
// read; none when they cannot be read so (a statement with parameters). A statement that fails
// on a row will fail the transfer's own reading there as well: its columns keep their
// description, and its rows are not counted.
struct ValuesSurvey {
    std::vector<Survey> columns;
    std::optional<int64_t> rows;
};

std::optional<ValuesSurvey> surveyValues(SqliteReading& reading, const std::vector<size_t>& surveyed,
                                         const std::vector<ColumnDescription>& columns) {
    sqlite3_stmt* rows = reading.statement.get();
    if (sqlite3_bind_parameter_count(rows) > 0) return std::nullopt;
    ValuesSurvey survey{std::vector<Survey>(surveyed.size()), 0};
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        ++*survey.rows;
        for (size_t k = 0; k < surveyed.size(); ++k)
            surveyValue(survey.columns[k], sqlite3_column_value(rows, static_cast<int>(surveyed[k])),
                        columns[surveyed[k]]);
    }
    if (rc != SQLITE_DONE) return ValuesSurvey{std::vector<Survey>(surveyed.size()), std::nullopt};
    return survey;
}

// A text or binary column whose declared type names a long type without a length is long
// whatever its values; true when it was so described.
bool describedByTypeName(ColumnDescription& column, const std::string& type) {
    if (kindOf(column) != Kind::Text || column.sqlType == SQL_DECIMAL || column.sqlType == SQL_NUMERIC ||
        type.find('(') != std::string::npos)
        return false;
    if (namesAny(type, {"BLOB", "BIN", "BYTEA", "IMAGE"})) {
        describeAsLong(column, true);
        return true;
    }
    if (namesAny(type, {"TEXT", "CLOB", "MEMO", "LONG"})) {
        describeAsLong(column, false);
        return true;
    }
    return false;
}

}  // namespace

std::optional<int64_t> describeSqliteColumnsByValues(DbConnection& reader, QueryObject& described,
                                                     const std::string& readStatement,
                                                     std::vector<ColumnDescription>& columns) {
    if (!reader.isSqliteDriver() ||
        std::all_of(columns.begin(), columns.end(), [](const ColumnDescription& c) { return kindOf(c) == Kind::Kept; }))
        return std::nullopt;
    std::optional<SqliteReading> reading = readThroughSqlite(reader, readStatement, columns.size());
    std::vector<size_t> surveyed;
    std::vector<bool> unsizedText(columns.size(), false);
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnDescription& column = columns[i];
        if (kindOf(column) == Kind::Kept) continue;
        // SQLite's own reading tells a declared length and an expression (no declared type);
        // without it (the driver's escape clauses, an in-memory database) the driver's type
        // name, which drops the length, still tells a long type.
        const char* declared =
            reading ? sqlite3_column_decltype(reading->statement.get(), static_cast<int>(i)) : nullptr;
        const std::string type =
            reading
                ? std::string(declared ? declared : "")
                : odbc::columnTextAttribute(described.handle(), static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_TYPE_NAME);
        if (describedByTypeName(column, type)) continue;
        unsizedText[i] = kindOf(column) == Kind::Text && type.find('(') == std::string::npos;
        surveyed.push_back(i);
    }
    const std::optional<ValuesSurvey> survey =
        reading && !surveyed.empty() ? surveyValues(*reading, surveyed, columns) : std::nullopt;
    for (size_t k = 0; k < surveyed.size(); ++k) {
        ColumnDescription& column = columns[surveyed[k]];
        if (survey) {
            describeBySurvey(column, survey->columns[k]);
        } else if (unsizedText[surveyed[k]] && reading) {
            // a width the driver made up, and no pass over the values to correct it
            describeAsLong(column, odbc::isBinaryType(column.sqlType));
        }
    }
    return survey ? survey->rows : std::nullopt;
}

}  // namespace vumo
