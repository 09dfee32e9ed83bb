#include "sqlite_source.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "automation/vb_text.h"
#include "db_connection.h"
#include "query_object.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// Real numbers are read with a point whatever the process's locale, as the driver reads them.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Whether only blanks follow where a number's reading stopped.
bool readsToTheEnd(const char* end) {
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    return *end == '\0';
}

template <typename T>
void put(ColumnBuffer& buffer, int32_t row, T value) {
    std::memcpy(buffer.element(row), &value, sizeof value);
    buffer.indicator(row) = sizeof value;
}

// Bytes into a text or binary element as a fetch puts them: as many as fit (a text keeps room
// for its terminating NUL), the indicator the whole length.
void putBytes(ColumnBuffer& buffer, int32_t row, std::string_view bytes) {
    const bool text = buffer.cType() == SQL_C_CHAR;
    const auto room = static_cast<size_t>(buffer.elementSize()) - (text ? 1 : 0);
    const size_t copied = std::min(room, bytes.size());
    auto* element = static_cast<char*>(buffer.element(row));
    if (copied > 0) std::memcpy(element, bytes.data(), copied);
    if (text) element[copied] = '\0';
    buffer.indicator(row) = static_cast<SQLLEN>(bytes.size());
}

bool isDigits(std::string_view text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// A declared type that may be written into a statement as it is: words, numbers in parentheses.
bool isPlainTypeName(std::string_view declared) {
    return !declared.empty() && std::all_of(declared.begin(), declared.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '(' ||
               c == ')' || c == ',' || c == '_';
    });
}

// A declared type the driver describes as a timestamp column: TIMESTAMP or DATETIME, in any
// letter case.
bool isDateTimeTypeName(std::string_view declared) {
    const std::string upper = automation::UCase(declared);
    return upper.find("TIMESTAMP") != std::string::npos || upper.find("DATETIME") != std::string::npos;
}

}  // namespace

std::optional<int64_t> wholeNumber(const char* text, bool* whole) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 0);
    if (whole) *whole = end != text && errno != ERANGE && readsToTheEnd(end);
    if (end == text) return std::nullopt;
    return static_cast<int64_t>(value);
}

std::optional<double> realNumber(const char* text, bool* whole) {
    char* end = nullptr;
    const double value = strtod_l(text, &end, cLocale());
    if (whole) *whole = end != text && readsToTheEnd(end);
    if (end == text) return std::nullopt;
    return value;
}

std::optional<SQL_TIMESTAMP_STRUCT> plainTimestamp(std::string_view text) {
    if (text.size() < 10 || !isDigits(text, 0, 4) || text[4] != '-' || !isDigits(text, 5, 2) || text[7] != '-' ||
        !isDigits(text, 8, 2))
        return std::nullopt;
    SQL_TIMESTAMP_STRUCT stamp{};
    stamp.year = static_cast<SQLSMALLINT>(number(text, 0, 4));
    stamp.month = static_cast<SQLUSMALLINT>(number(text, 5, 2));
    stamp.day = static_cast<SQLUSMALLINT>(number(text, 8, 2));
    if (stamp.year < 1 || stamp.month < 1 || stamp.month > 12 || stamp.day < 1 ||
        stamp.day > daysInMonth(stamp.year, stamp.month))
        return std::nullopt;
    if (text.size() == 10) return stamp;
    if ((text[10] != ' ' && text[10] != 'T') || text.size() < 19 || !isDigits(text, 11, 2) || text[13] != ':' ||
        !isDigits(text, 14, 2) || text[16] != ':' || !isDigits(text, 17, 2))
        return std::nullopt;
    stamp.hour = static_cast<SQLUSMALLINT>(number(text, 11, 2));
    stamp.minute = static_cast<SQLUSMALLINT>(number(text, 14, 2));
    stamp.second = static_cast<SQLUSMALLINT>(number(text, 17, 2));
    if (stamp.hour > 23 || stamp.minute > 59 || stamp.second > 59) return std::nullopt;
    if (text.size() == 19) return stamp;
    const size_t digits = text.size() - 20;
    if (text[19] != '.' || digits < 1 || digits > 9 || !isDigits(text, 20, digits)) return std::nullopt;
    SQLUINTEGER fraction = 0;
    for (size_t i = 0; i < 9; ++i)
        fraction = fraction * 10 + (i < digits ? static_cast<SQLUINTEGER>(text[20 + i] - '0') : 0);
    stamp.fraction = fraction;
    return stamp;
}

// Date-time texts the driver reads by rules of its own, read by the driver itself: each goes
// into a scratch table of the column's declared type on the reader's connection, and is
// fetched from there as the driver fetches a value of such a column.
class SqliteSource::DriverStamps {
public:
    explicit DriverStamps(DbConnection& reader) : reader_(reader) {}

    ~DriverStamps() {
        for (size_t i = 0; i < declared_.size(); ++i) {
            try {
                reader_.newStatement()->execDirectPlain("DROP TABLE IF EXISTS temp." + tableName(i));
            } catch (...) {
                // The scratch table goes with the connection anyway.
            }
        }
    }

    // The driver's reading of the text in a column so declared; Null in the indicator where it
    // reads none.
    void read(const std::string& declared, std::string_view text, ColumnBuffer& buffer, int32_t row) {
        const std::string table = "temp." + tableName(tableOf(declared));
        reader_.newStatement()->execDirectPlain("DELETE FROM " + table);
        std::unique_ptr<QueryObject> insert = reader_.newStatement();
        ColumnBuffer value(1, static_cast<int32_t>(text.size()) + 1, SQL_VARCHAR);
        putBytes(value, 0, text);
        ColumnDescription parameter{};
        parameter.sqlType = SQL_VARCHAR;
        parameter.columnSize = static_cast<uint32_t>(std::max<size_t>(text.size(), 1));
        insert->bindInputParameter(1, value, parameter);
        insert->execDirectPlain("INSERT INTO " + table + " VALUES (?)");
        std::unique_ptr<QueryObject> select = reader_.newStatement();
        select->execDirectPlain("SELECT value FROM " + table);
        ColumnBuffer stamp(1, 0, 11);
        select->bindColumn(1, stamp);
        if (select->fetch() == SQL_NO_DATA) {
            buffer.indicator(row) = SQL_NULL_DATA;
            return;
        }
        std::memcpy(buffer.element(row), stamp.element(0), buffer.elementSize());
        buffer.indicator(row) = stamp.indicator(0);
    }

private:
    static std::string tableName(size_t index) { return "tarnwick_stamps_" + std::to_string(index + 1); }

    size_t tableOf(const std::string& declared) {
        const std::string type = isPlainTypeName(declared) ? declared : "TIMESTAMP";
        const auto known = std::find(declared_.begin(), declared_.end(), type);
        if (known != declared_.end()) return static_cast<size_t>(known - declared_.begin());
        declared_.push_back(type);
        reader_.newStatement()->execDirectPlain("CREATE TEMP TABLE IF NOT EXISTS " + tableName(declared_.size() - 1) +
                                                " (value " + type + ")");
        return declared_.size() - 1;
    }

    DbConnection& reader_;
    std::vector<std::string> declared_;  // of each scratch table
};

std::unique_ptr<SqliteSource> SqliteSource::open(DbConnection& reader, const std::string& readStatement) {
    const std::optional<SqliteFileLocation> location = sqliteFileToRead(reader);
    if (!location || holdsDriverEscapes(readStatement)) return nullptr;
    try {
        std::unique_ptr<SqliteSource> source(new SqliteSource(reader, *location, readStatement));
        if (sqlite3_column_count(source->statement_.get()) == 0 || !sqlite3_stmt_readonly(source->statement_.get()))
            return nullptr;
        return source;
    } catch (const SqliteFailure&) {
        return nullptr;
    }
}

SqliteSource::SqliteSource(DbConnection& reader, const SqliteFileLocation& location, const std::string& readStatement)
    : reader_(reader), file_(location, SqliteFile::Access::ReadOnly), statement_(file_.prepare(readStatement)) {}

SqliteSource::~SqliteSource() = default;

bool SqliteSource::next() {
    // A statement stepped again after its last row would start over.
    if (done_) return false;
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) return true;
    done_ = true;
    if (rc == SQLITE_DONE) return false;
    reader_.setErrorText(sqlite3_errmsg(file_.handle()));
    raiseError(ErrorCode::SqlError);
}

std::string_view SqliteSource::driverText(int column) {
    sqlite3_stmt* statement = statement_.get();
    if (sqlite3_column_type(statement, column) == SQLITE_BLOB) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
        const auto size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
        hexText_.assign("X'");
        for (size_t i = 0; i < size; ++i) {
            hexText_ += kDigits[bytes[i] >> 4];
            hexText_ += kDigits[bytes[i] & 0x0f];
        }
        hexText_ += '\'';
        return hexText_;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text) : std::string_view();  // to its first NUL, as the driver keeps it
}

void SqliteSource::store(size_t index, ColumnBuffer& buffer, int32_t row) {
    sqlite3_stmt* statement = statement_.get();
    const int column = static_cast<int>(index);
    const int stored = sqlite3_column_type(statement, column);
    if (stored == SQLITE_NULL) {
        buffer.indicator(row) = SQL_NULL_DATA;
        return;
    }
    const SQLSMALLINT cType = buffer.cType();
    if (cType == SQL_C_CHAR) return putBytes(buffer, row, driverText(column));
    if (cType == SQL_C_BINARY) {
        if (stored != SQLITE_BLOB) return putBytes(buffer, row, driverText(column));
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return putBytes(buffer, row,
                        {bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, column))});
    }
    // A binary value reads as no number and no date.
    if (stored == SQLITE_BLOB) {
        buffer.indicator(row) = SQL_NULL_DATA;
        return;
    }
    if (cType == SQL_C_TIMESTAMP) return storeStamp(column, buffer, row);
    if (cType == SQL_C_FLOAT || cType == SQL_C_DOUBLE) {
        // A stored real number as it is: the driver reads it from SQLite's text of it, which
        // keeps 15 significant digits and so changes many values.
        const std::optional<double> value =
            stored == SQLITE_FLOAT ? std::optional<double>(sqlite3_column_double(statement, column))
                                   : realNumber(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        if (!value) {
            buffer.indicator(row) = SQL_NULL_DATA;
        } else if (cType == SQL_C_FLOAT) {
            put(buffer, row, static_cast<float>(*value));
        } else {
            put(buffer, row, *value);
        }
        return;
    }
    const std::optional<int64_t> value =
        stored == SQLITE_INTEGER ? std::optional<int64_t>(sqlite3_column_int64(statement, column))
                                 : wholeNumber(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    if (!value) {
        buffer.indicator(row) = SQL_NULL_DATA;
        return;
    }
    switch (cType) {
    case SQL_C_STINYINT: return put(buffer, row, static_cast<signed char>(*value));
    case SQL_C_SSHORT: return put(buffer, row, static_cast<SQLSMALLINT>(*value));
    case SQL_C_SLONG: return put(buffer, row, static_cast<SQLINTEGER>(*value));
    case SQL_C_SBIGINT: return put(buffer, row, static_cast<SQLBIGINT>(*value));
    default: raiseError(ErrorCode::UnknownDataType, errorPlaceText(buffer.typeTag(), "SQLite source."));
    }
}

void SqliteSource::storeStamp(int column, ColumnBuffer& buffer, int32_t row) {
    sqlite3_stmt* statement = statement_.get();
    // A number in a date-time column reads as no date.
    if (sqlite3_column_type(statement, column) != SQLITE_TEXT) {
        buffer.indicator(row) = SQL_NULL_DATA;
        return;
    }
    const std::string_view text = driverText(column);
    const char* declared = sqlite3_column_decltype(statement, column);
    // The driver keeps the fraction of a second only for a column it takes as a date-time
    // column; of any other column it reads the value by its own rules.
    if (!declared || isDateTimeTypeName(declared)) {
        if (const std::optional<SQL_TIMESTAMP_STRUCT> stamp = plainTimestamp(text)) return put(buffer, row, *stamp);
    }
    if (!stamps_) stamps_ = std::make_unique<DriverStamps>(reader_);
    stamps_->read(declared ? declared : "TIMESTAMP", text, buffer, row);
}

std::optional<std::string> SqliteSource::whole(size_t index, bool binary) {
    sqlite3_stmt* statement = statement_.get();
    const int column = static_cast<int>(index);
    const int stored = sqlite3_column_type(statement, column);
    if (stored == SQLITE_NULL) return std::nullopt;
    if (binary && stored == SQLITE_BLOB) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    }
    return std::string(driverText(column));
}

int32_t SqliteSource::fill(std::vector<ColumnBuffer>& buffers) {
    const int32_t room = buffers.empty() ? 0 : buffers.front().rows();
    int32_t rows = 0;
    while (rows < room && next()) {
        for (size_t i = 0; i < buffers.size(); ++i) store(i, buffers[i], rows);
        ++rows;
    }
    return rows;
}

}  // namespace vumo
