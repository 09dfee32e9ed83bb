#include "odbc_results.h"

#include "../field_value.h"
#include "../packed_rows.h"
#include "../rowset_sizes.h"
#include "automation/vb_date.h"
#include "odbc/sql_types.h"
#include "odbc_types.h"

#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace ado::odbc {
namespace {

using automation::Variant;

// Character and binary columns whose size the driver reports above this are read as long.
constexpr SQLULEN kLongSize = 4000;
// Room for a UTF-8 text of the column's size in characters.
constexpr SQLULEN kBytesPerCharacter = 4;
// The longest text of a Decimal or a date with microseconds, for a column turned into text.
constexpr std::size_t kLongestNumberOrDateText = 32;

ColumnDescription describeColumn(const StatementHandle& statement, SQLUSMALLINT number) {
    ColumnDescription column;
    static_cast<::odbc::ResultColumn&>(column) = ::odbc::describeColumn(statement.get(), number);
    column.isUnsigned = column.isUnsigned && column.sqlType != SQL_BIT;
    column.baseCatalog = ::odbc::columnTextAttribute(statement.get(), number, SQL_DESC_CATALOG_NAME);
    column.baseSchema = ::odbc::columnTextAttribute(statement.get(), number, SQL_DESC_SCHEMA_NAME);
    column.baseTable = ::odbc::columnTextAttribute(statement.get(), number, SQL_DESC_BASE_TABLE_NAME);
    column.baseColumn = ::odbc::columnTextAttribute(statement.get(), number, SQL_DESC_BASE_COLUMN_NAME);
    column.typeName = ::odbc::columnTextAttribute(statement.get(), number, SQL_DESC_TYPE_NAME);
    return column;
}

using Fetched = ResultReader::Fetched;

Fetched fetchedFor(DataType type, const ::odbc::DriverFetching& fetching) {
    switch (type) {
    case adBoolean: return Fetched::Truth;
    case adTinyInt:
    case adUnsignedTinyInt:
    case adSmallInt:
    case adUnsignedSmallInt:
    case adInteger:
    case adUnsignedInt:
    case adBigInt: return Fetched::Integer;
    case adUnsignedBigInt: return Fetched::Numeric;  // beyond the largest signed one
    case adSingle:
    case adDouble: return Fetched::Real;
    case adDBDate: return fetching.datesAsText ? Fetched::DayText : Fetched::Day;
    case adDBTimeStamp: return Fetched::Stamp;
    // as its text: drivers fold a time beyond a day (MariaDB's up to 838 hours) into one
    case adDBTime: return Fetched::Text;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return Fetched::Bytes;
    case adNumeric: return Fetched::Numeric;
    default: return Fetched::Text;
    }
}

::odbc::FetchColumn fetchColumnOf(const FieldInfo& field, Fetched fetched, SQLULEN size) {
    const bool unbounded = field.isLong() || size == 0 || size > kLongSize;
    switch (fetched) {
    case Fetched::Truth: return {SQL_C_BIT, sizeof(unsigned char)};
    case Fetched::Integer: return {SQL_C_SBIGINT, sizeof(std::int64_t)};
    case Fetched::Real: return {SQL_C_DOUBLE, sizeof(double)};
    case Fetched::Stamp:
    case Fetched::Day: return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    case Fetched::Bytes: return {SQL_C_BINARY, size, unbounded};
    case Fetched::Numeric: return {SQL_C_CHAR, size + 3, size == 0};  // sign, point and terminator
    case Fetched::DayText:
    case Fetched::Text: break;
    }
    return {SQL_C_CHAR, size * kBytesPerCharacter + 1, unbounded};
}

// A timestamp as its text, a Day's without its time.
std::string stampText(const SQL_TIMESTAMP_STRUCT& stamp, Fetched fetched) {
    return fetched == Fetched::Day ? ::odbc::dateTimeText(SQL_DATE_STRUCT{stamp.year, stamp.month, stamp.day})
                                   : ::odbc::dateTimeText(stamp);
}

}  // namespace

void assignStamp(Variant& value, const SQL_TIMESTAMP_STRUCT& stamp, Fetched fetched) {
    if (const std::optional<double> date = dateOfCalendarStamp(stamp))
        value = Variant::date(fetched == Fetched::Day ? std::trunc(*date) : *date);
    else
        value = Variant(stampText(stamp, fetched));
}

void assignNumericText(Variant& value, std::string_view text) {
    // a number beyond a Decimal's range, or none (NaN), is kept as its text
    std::optional<automation::Decimal> decimal;
    try {
        decimal = automation::Decimal::parse(text);
    } catch (const automation::EngineError&) {
    }
    if (decimal)
        value = Variant(*decimal);
    else
        assignText(value, text);
}

void assignDayText(Variant& value, std::string_view text) {
    if (const std::optional<double> date = automation::parsePreciseDate(text))
        value = Variant::date(std::trunc(*date));
    else
        assignText(value, text);
}

namespace {

// Puts the current row's value of a column into value, texts and byte arrays in the room of
// the ones value holds. A timestamp that names no moment a date holds comes as its text.
void readValue(::odbc::BlockFetcher& fetcher, std::size_t column, Fetched fetched, Variant& value) {
    if (fetcher.isNull(column)) {
        value = Variant::null();
        return;
    }
    switch (fetched) {
    case Fetched::Truth: value = Variant(fetcher.fixed<unsigned char>(column) != 0); return;
    case Fetched::Integer: value = Variant(fetcher.fixed<std::int64_t>(column)); return;
    case Fetched::Real: value = Variant(fetcher.fixed<double>(column)); return;
    case Fetched::Stamp:
    case Fetched::Day: assignStamp(value, fetcher.fixed<SQL_TIMESTAMP_STRUCT>(column), fetched); return;
    case Fetched::Bytes: assignBytes(value, fetcher.bytes(column)); return;
    case Fetched::Numeric: assignNumericText(value, fetcher.bytes(column)); return;
    case Fetched::DayText: assignDayText(value, fetcher.bytes(column)); return;
    case Fetched::Text: assignText(value, fetcher.bytes(column)); return;
    }
}

Variant valueAt(::odbc::BlockFetcher& fetcher, std::size_t column, Fetched fetched) {
    Variant value;
    readValue(fetcher, column, fetched, value);
    return value;
}

// Drivers' column sizes are not always bounds (the SQLite driver reports 255 for BLOB and
// TEXT columns of any length): a column holding a longer value becomes a long one.
void widenToValues(FieldInfo& field, std::size_t longest) {
    if (!isTextType(field.type) && !isBinaryType(field.type)) return;
    if (longest <= static_cast<std::size_t>(std::max(field.definedSize, 0))) return;
    field.type = isBinaryType(field.type)                                                              ? adLongVarBinary
                 : (field.type == adWChar || field.type == adVarWChar || field.type == adLongVarWChar) ? adLongVarWChar
                                                                                                       : adLongVarChar;
    field.attributes = (field.attributes & ~adFldFixed) | adFldLong;
    field.definedSize = static_cast<std::int32_t>(std::min<std::size_t>(longest, INT32_MAX));
}

std::int64_t rowCountOf(const StatementHandle& statement) {
    SQLLEN count = -1;
    check(SQLRowCount(statement.get(), &count), statement, "SQLRowCount");
    return count;
}

}  // namespace

ResultReader::ResultReader(const StatementHandle& statement, const ::odbc::DriverFetching& fetching) {
    const SQLSMALLINT columns = ::odbc::resultColumnCount(statement.get());
    std::vector<::odbc::FetchColumn> requests;
    for (SQLUSMALLINT i = 1; i <= columns; ++i) {
        const ColumnDescription column = describeColumn(statement, i);
        fields_.push_back(fieldInfoOf(column));
        fetched_.push_back(fetchedFor(fields_.back().type, fetching));
        requests.push_back(fetchColumnOf(fields_.back(), fetched_.back(), column.size));
    }
    fetcher_ = std::make_unique<::odbc::BlockFetcher>(statement.get(), std::move(requests), fetching);
}

ResultReader::~ResultReader() = default;

bool ResultReader::advance() { return fetcher_->next(); }

bool ResultReader::next(RowValues& row) {
    if (!advance()) return false;
    row.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) readValue(*fetcher_, i, fetched_[i], row[i]);
    return true;
}

namespace {

void widenToRow(std::vector<FieldInfo>& fields, const RowValues& row) {
    for (std::size_t i = 0; i < row.size(); ++i) widenToValues(fields[i], valueLength(row[i]));
}

// Keeps the current row's value of a column as a recordset holds it: of its field's type, the
// field first widened to hold it. The common types go straight from the bound arrays; the
// rest through a Variant and the conversion that every loaded value takes.
void packValue(ResultReader& reader, std::size_t column, FieldInfo& field, PackedRows& rows) {
    ::odbc::BlockFetcher& fetcher = reader.fetcher();
    const Fetched fetched = reader.fetchedAs(column);
    if (fetcher.isNull(column)) return rows.putNull();
    // A date column made a text one by a value no date holds: every value as its text.
    if ((fetched == Fetched::Stamp || fetched == Fetched::Day) && isTextType(field.type))
        return rows.putText(stampText(fetcher.fixed<SQL_TIMESTAMP_STRUCT>(column), fetched));
    switch (field.type) {
    case adBoolean: return rows.putBool(fetcher.fixed<unsigned char>(column) != 0);
    case adSmallInt: {
        const auto whole = fetcher.fixed<std::int64_t>(column);
        if (whole >= INT16_MIN && whole <= INT16_MAX) return rows.putInteger(static_cast<std::int16_t>(whole));
        break;
    }
    case adInteger: {
        const auto whole = fetcher.fixed<std::int64_t>(column);
        if (whole >= INT32_MIN && whole <= INT32_MAX) return rows.putLong(static_cast<std::int32_t>(whole));
        break;
    }
    case adBigInt: return rows.putLongLong(fetcher.fixed<std::int64_t>(column));
    case adDouble: return rows.putDouble(fetcher.fixed<double>(column));
    case adDBTimeStamp:
    case adDBDate: {
        if (fetched != Fetched::Stamp && fetched != Fetched::Day) break;
        const std::optional<double> date = dateOfCalendarStamp(fetcher.fixed<SQL_TIMESTAMP_STRUCT>(column));
        if (!date) break;  // its text, through the conversion below
        return rows.putDate(fetched == Fetched::Day ? std::trunc(*date) : *date);
    }
    default:
        if (isTextType(field.type) || field.type == adGUID) {
            const std::string_view text = fetcher.bytes(column);
            widenToValues(field, text.size());  // a text has no more characters than bytes
            return rows.putText(text);
        }
        if (isBinaryType(field.type)) {
            const std::string_view bytes = fetcher.bytes(column);
            widenToValues(field, bytes.size());
            return rows.putBytes(bytes);
        }
    }
    Variant value = valueAt(fetcher, column, fetched);
    widenToValues(field, valueLength(value));
    if (!value.isString() || isTextType(field.type)) return rows.put(toFieldValue(field, std::move(value)));
    if (std::optional<Variant> held = heldByField(field, value)) return rows.put(*held);
    // A text its field's type holds no value for (a number of more digits than a Decimal holds,
    // NaN, a time beyond a day, a date of infinity or of month 0): the column becomes a text one, so that the read
    // neither fails nor changes the value. Its values packed before read as their texts.
    const std::string& text = *value.stringValue();
    makeTextField(field, std::max<std::size_t>(
                             {text.size(), static_cast<std::size_t>(field.precision) + 2, kLongestNumberOrDateText}));
    rows.putText(text);
}

// A statement's rows as a recordset holds them: compact, each value of its field's type.
Rowset readPackedRowset(const StatementHandle& statement, const ::odbc::DriverFetching& fetching) {
    ResultReader reader(statement, fetching);
    Rowset rowset{reader.fields(), {}, std::make_shared<PackedRows>(reader.fields().size())};
    PackedRows& rows = *rowset.packed;
    while (reader.advance()) {
        rows.beginRow();
        for (std::size_t i = 0; i < rowset.fields.size(); ++i) packValue(reader, i, rowset.fields[i], rows);
        rows.endRow();
    }
    return rowset;
}

}  // namespace

Rowset readRowset(const StatementHandle& statement, const ::odbc::DriverFetching& fetching) {
    ResultReader reader(statement, fetching);
    Rowset rowset;
    rowset.fields = reader.fields();
    RowValues row;
    while (reader.next(row)) {
        widenToRow(rowset.fields, row);
        rowset.rows.push_back(std::move(row));
    }
    return rowset;
}

std::vector<Result> readResults(const StatementHandle& statement, const ::odbc::DriverFetching& fetching) {
    std::vector<Result> results;
    do {
        Result result;
        if (::odbc::resultColumnCount(statement.get()) > 0)
            result.rowset = readPackedRowset(statement, fetching);
        else
            result.recordsAffected = rowCountOf(statement);
        results.push_back(std::move(result));
    } while (check(SQLMoreResults(statement.get()), statement, "SQLMoreResults") != SQL_NO_DATA);
    return results;
}

}  // namespace ado::odbc
