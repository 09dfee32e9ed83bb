/*
 * Moves parameter values between Variants and the buffers an ODBC statement reads and writes.
 * BoundParameters binds one value per parameter and, after execution, readOutputs brings back what
 * the driver wrote. ParameterArrays sends many rows per execution: gather packs rows into columns,
 * bind lays them out as arrays and execute runs them, in that order for each batch. Both ways
 * share the same choice of C type, the same conversions and the same column sizes. The buffers
 * belong to these objects, which must outlive the execution because the driver keeps pointers into
 * them.
 */
#include "odbc_parameters.h"

#include "../parameter_checks.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "odbc/sql_types.h"
#include "odbc_core.h"
#include "odbc_types.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace ado::odbc {
namespace {

using automation::Variant;

// Bytes of room for a text or binary output whose parameter declares no size.
constexpr std::size_t kDefaultOutputSize = 8000;

// Integers of every width share one 64-bit form and both floating types share double, so
// storeValue and loadValue need few cases. A type not listed travels as text, while sqlTypeOf
// still tells the driver its SQL type.
SQLSMALLINT cTypeOf(DataType type) {
    switch (type) {
    case adBoolean: return SQL_C_BIT;
    case adTinyInt:
    case adUnsignedTinyInt:
    case adSmallInt:
    case adUnsignedSmallInt:
    case adInteger:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt: return SQL_C_SBIGINT;
    case adSingle:
    case adDouble: return SQL_C_DOUBLE;
    case adDate:
    case adDBTimeStamp: return SQL_C_TYPE_TIMESTAMP;
    case adDBDate: return SQL_C_TYPE_DATE;
    case adDBTime: return SQL_C_TYPE_TIME;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return SQL_C_BINARY;
    default: return SQL_C_CHAR;
    }
}

// Leaves the buffer exactly as long as the value, since callers take the buffer's size as the
// value's length. The copy by memcpy avoids any demand on alignment.
template <typename T>
void store(std::vector<char>& data, const T& value) {
    data.resize(sizeof(T));
    std::memcpy(data.data(), &value, sizeof(T));
}

// The buffer must hold at least sizeof(T) bytes; nothing is checked here.
template <typename T>
T load(const std::vector<char>& data) {
    T value{};
    std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

// A text with its terminator.
void storeText(std::vector<char>& data, const Variant& value) {
    const std::string* held = value.stringValue();
    // Kept as a named local because the reference below may point to it; a value that already is a
    // string is not converted.
    const std::string converted = held ? std::string() : value.toString();
    const std::string& text = held ? *held : converted;
    data.reserve(text.size() + 1);
    data.assign(text.begin(), text.end());
    data.push_back('\0');
}

// Replaces the buffer's content with the value in the given C type. A text gets a terminator that
// its length must leave out, which callers subtract; the other forms have none. A conversion that
// fails raises.
void storeValue(std::vector<char>& data, SQLSMALLINT cType, const Variant& value) {
    switch (cType) {
    case SQL_C_BIT: store<unsigned char>(data, value.toBool() ? 1 : 0); return;
    case SQL_C_SBIGINT: store<std::int64_t>(data, value.toInt64()); return;
    case SQL_C_DOUBLE: store<double>(data, value.toDouble()); return;
    case SQL_C_TYPE_TIMESTAMP: store(data, stampOfDate(value.toDate())); return;
    case SQL_C_TYPE_DATE:
    case SQL_C_TYPE_TIME: {
        // The day and the time come from the same date value: a date parameter drops the time of
        // day, a time parameter drops the day.
        auto parts = automation::dateParts(value.toDate());
        if (cType == SQL_C_TYPE_DATE)
            store(data, SQL_DATE_STRUCT{static_cast<SQLSMALLINT>(parts.year), static_cast<SQLUSMALLINT>(parts.month),
                                        static_cast<SQLUSMALLINT>(parts.day)});
        else
            store(data, SQL_TIME_STRUCT{static_cast<SQLUSMALLINT>(parts.hour), static_cast<SQLUSMALLINT>(parts.minute),
                                        static_cast<SQLUSMALLINT>(parts.second)});
        return;
    }
    // Texts and byte arrays go to the buffer straight from the value.
    case SQL_C_BINARY:
        if (const automation::ByteArray* bytes = value.bytesValue()) {
            data.assign(bytes->begin(), bytes->end());
        } else if (const std::string* text = value.stringValue()) {
            data.assign(text->begin(), text->end());
        } else {
            const automation::ByteArray bytes = value.toBytes();  // raises for a kind without bytes
            data.assign(bytes.begin(), bytes.end());
        }
        return;
    default: storeText(data, value); return;
    }
}

// The size of the value that a driver writes for a fixed-size C type; 0 for the others.
std::size_t fixedSizeOf(SQLSMALLINT cType) {
    // Date, time and timestamp structures also give 0. So loadValue does not try to read them as
    // text, and the array binding takes their width from the values gathered.
    switch (cType) {
    case SQL_C_BIT: return sizeof(unsigned char);
    case SQL_C_SBIGINT: return sizeof(std::int64_t);
    case SQL_C_DOUBLE: return sizeof(double);
    default: return 0;
    }
}

Variant loadValue(const std::vector<char>& data, SQLSMALLINT cType, SQLLEN indicator) {
    // Tested first, because the buffer holds no value when the driver reports null.
    if (indicator == SQL_NULL_DATA) return Variant::null();
    // MariaDB's driver writes an output parameter's value as text whatever the C type bound, with
    // the text's length as the indicator: the text is read and converted here
    const std::size_t fixedSize = fixedSizeOf(cType);
    // With a 64-bit integer bound, the text "12" comes back with an indicator of 2 instead of 8,
    // and is converted to 12.
    if (fixedSize > 0 && indicator > 0 && static_cast<std::size_t>(indicator) != fixedSize &&
        static_cast<std::size_t>(indicator) < data.size()) {
        const Variant text(std::string(data.data(), static_cast<std::size_t>(indicator)));
        if (cType == SQL_C_BIT) return Variant(text.toBool());
        return cType == SQL_C_DOUBLE ? Variant(text.toDouble()) : Variant(text.toInt64());
    }
    switch (cType) {
    case SQL_C_BIT: return Variant(load<unsigned char>(data) != 0);
    case SQL_C_SBIGINT: return Variant(load<std::int64_t>(data));
    case SQL_C_DOUBLE: return Variant(load<double>(data));
    case SQL_C_TYPE_DATE: {
        auto d = load<SQL_DATE_STRUCT>(data);
        return Variant::date(automation::DateSerial(d.year, d.month, d.day));
    }
    case SQL_C_TYPE_TIME: {
        auto t = load<SQL_TIME_STRUCT>(data);
        return Variant::date(automation::TimeSerial(t.hour, t.minute, t.second));
    }
    case SQL_C_TYPE_TIMESTAMP: return Variant::date(dateOfStamp(load<SQL_TIMESTAMP_STRUCT>(data)));
    case SQL_C_BINARY: {
        // A driver that had to cut a long value may report its full length, so the size is held to
        // the bytes the buffer really has.
        auto size = std::min(static_cast<std::size_t>(indicator), data.size());
        return Variant(automation::ByteArray(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size)));
    }
    default: {
        // Without a total length the terminator marks the end. Otherwise the length is capped one
        // below the buffer's size, as the last byte is the terminator's.
        auto size = indicator == SQL_NO_TOTAL ? std::strlen(data.data())
                                              : std::min(static_cast<std::size_t>(indicator), data.size() - 1);
        return Variant(std::string(data.data(), size));
    }
    }
}

constexpr SQLSMALLINT kMillisecondDigits = 3;
constexpr SQLSMALLINT kMicrosecondDigits = 6;
constexpr SQLULEN kStampTextSize = 26;  // "yyyy-mm-dd hh:mm:ss.ffffff"

// The digits after the seconds that a timestamp needs: none, milliseconds or microseconds.
// A timestamp is bound with the fewest that hold its values, so that a value without a
// fraction is bound as it always was.
SQLSMALLINT fractionDigitsOf(SQLSMALLINT cType, const std::vector<char>& data) {
    if (cType != SQL_C_TYPE_TIMESTAMP || data.size() < sizeof(SQL_TIMESTAMP_STRUCT)) return 0;
    // ODBC counts the fraction in nanoseconds: 500000000 divides by 1000000 and needs three
    // digits, while 123456000 does not and needs six.
    const SQLUINTEGER fraction = load<SQL_TIMESTAMP_STRUCT>(data).fraction;
    return fraction == 0 ? 0 : (fraction % 1000000 == 0 ? kMillisecondDigits : kMicrosecondDigits);
}

// Both stay 0 for the types whose size columnSizeOf does not set.
struct ColumnSize {
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
};

// The column size and decimal digits that a parameter is bound with; longest: the longest
// value bound in bytes; fractionDigits: those its timestamps need.
ColumnSize columnSizeOf(const ParameterInfo& parameter, SQLSMALLINT cType, std::size_t longest,
                        SQLSMALLINT fractionDigits) {
    ColumnSize size;
    // The largest of the three wins: a value of 12 bytes in a parameter declared with 5 is bound
    // with 12, and an empty value without a declared size with 1.
    if (cType == SQL_C_CHAR || cType == SQL_C_BINARY)
        size.columnSize = std::max<SQLULEN>({longest, static_cast<SQLULEN>(std::max(parameter.size, 0)), 1});
    // A number sent as text is described by its precision and scale, so this replaces the text
    // length set above. A precision of 0 becomes 38.
    if (sqlTypeOf(parameter.type) == SQL_NUMERIC) {
        size.columnSize = parameter.precision ? parameter.precision : 38;
        size.digits = parameter.numericScale;
    }
    if (cType == SQL_C_TYPE_TIMESTAMP) {
        // A timestamp to the second takes 19 characters; a point and three digits make 23, six
        // digits 26.
        size.columnSize = fractionDigits == 0 ? 19 : 20 + static_cast<SQLULEN>(fractionDigits);
        size.digits = fractionDigits;
    }
    return size;
}

SQLSMALLINT ioTypeOf(ParameterDirection direction) {
    switch (direction) {
    case adParamOutput:
    case adParamReturnValue: return SQL_PARAM_OUTPUT;
    case adParamInputOutput: return SQL_PARAM_INPUT_OUTPUT;
    default: return SQL_PARAM_INPUT;
    }
}

}  // namespace

namespace {

// The value in the parameter's type before anything is sent: a value of another type is
// refused with the parameter's name (or its place), so that the user knows which box to mend.
void storeTypedValue(std::vector<char>& data, SQLSMALLINT cType, const ParameterInfo& parameter, SQLUSMALLINT number) {
    try {
        storeValue(data, cType, parameter.value);
    } catch (const automation::EngineError& error) {
        // Other errors pass through unchanged; only a type mismatch is raised anew with the
        // parameter's name or place.
        if (error.number() != automation::vb_error::kTypeMismatch) throw;
        throw ParameterTypeMismatch(error, parameter, number);
    }
}

}  // namespace

// The buffers get their final count before the first bind, because each bind hands the driver
// addresses inside them that must hold until the outputs are read. ODBC numbers parameters from 1.
BoundParameters::BoundParameters(const StatementHandle& statement, std::vector<ParameterInfo>& parameters,
                                 const ::odbc::DriverWriting& writing)
    : parameters_(parameters), buffers_(parameters.size()) {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        bind(statement, static_cast<SQLUSMALLINT>(i + 1), parameters[i], buffers_[i], writing);
}

// The value is converted first, then the buffer grows for an output, and only then is its address
// given to the driver. A resize after SQLBindParameter could move the data and leave the driver
// with a stale pointer.
void BoundParameters::bind(const StatementHandle& statement, SQLUSMALLINT number, ParameterInfo& parameter,
                           Buffer& buffer, const ::odbc::DriverWriting& writing) {
    buffer.cType = cTypeOf(parameter.type);
    const bool sendsNull = !parameter.sendsValue() || parameter.value.isNull() || parameter.value.isEmpty();
    if (!sendsNull) storeTypedValue(buffer.data, buffer.cType, parameter, number);
    // The SQLite3 driver writes a timestamp with three digits of fraction always: it is given
    // the text of the program's one form instead, which it stores as it is.
    if (!sendsNull && !parameter.receivesValue() && writing.stampsToMilliseconds &&
        buffer.cType == SQL_C_TYPE_TIMESTAMP) {
        const std::string text = ::odbc::dateTimeText(load<SQL_TIMESTAMP_STRUCT>(buffer.data));
        buffer.data.assign(text.begin(), text.end());
        buffer.data.push_back('\0');
        buffer.cType = SQL_C_CHAR;
    }
    const bool variableSize = buffer.cType == SQL_C_CHAR || buffer.cType == SQL_C_BINARY;
    // The text "abc" fills four bytes and counts as three. The test for an empty buffer keeps a
    // null from counting below zero.
    std::size_t valueSize = buffer.data.size() - (buffer.cType == SQL_C_CHAR && !buffer.data.empty() ? 1 : 0);
    if (parameter.receivesValue()) {
        // A declared size of 50 gives 201 bytes and no size gives 8001. A longer value going in
        // widens the room, so that an input and output parameter is not cut.
        std::size_t room =
            variableSize
                ? std::max<std::size_t>(parameter.size > 0 ? parameter.size * 4u : kDefaultOutputSize, valueSize) + 1
                : 64;  // room for a value that a driver writes as text
        buffer.data.resize(std::max(buffer.data.size(), room));
    }
    // A null or an empty byte array leaves no bytes; one spare byte gives the driver a real
    // address, and the indicator still tells the true length.
    if (buffer.data.empty()) buffer.data.resize(1);
    buffer.indicator = sendsNull ? SQL_NULL_DATA : static_cast<SQLLEN>(valueSize);

    const ColumnSize size =
        columnSizeOf(parameter, buffer.cType, valueSize, sendsNull ? 0 : fractionDigitsOf(buffer.cType, buffer.data));
    check(SQLBindParameter(statement.get(), number, ioTypeOf(parameter.direction), buffer.cType,
                           sqlTypeOf(parameter.type), size.columnSize, size.digits, buffer.data.data(),
                           static_cast<SQLLEN>(buffer.data.size()), &buffer.indicator),
          statement, "SQLBindParameter");
}

// Call it after execution. Some drivers fill output parameters only once the statement's results
// have been read through. Parameters that only send keep their value.
void BoundParameters::readOutputs() {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].receivesValue())
            parameters_[i].value = loadValue(buffers_[i].data, buffers_[i].cType, buffers_[i].indicator);
}

}  // namespace ado::odbc

namespace ado::odbc {

// Each parameter becomes one column whose C type is fixed here for all batches.
ParameterArrays::ParameterArrays(const std::vector<ParameterInfo>& parameters, const ::odbc::DriverWriting& writing)
    : parameters_(parameters), writing_(writing) {
    for (const auto& parameter : parameters) columns_.push_back(Column{cTypeOf(parameter.type), {}, {}, 0, 0});
}

// Returns the number of rows gathered, 0 when the source has none left. Each column keeps its
// values end to end in one byte string, with a length per row to find them again.
std::size_t ParameterArrays::gather(const NextRow& nextRow) {
    for (auto& column : columns_) {
        column.bytes.clear();
        column.lengths.clear();
        column.longest = 0;
        column.fractionDigits = 0;
    }
    rows_ = 0;
    std::size_t bytes = 0;
    std::vector<char> element;
    // The byte limit is tested between rows, so the row that crosses it is still taken whole. Once
    // nextRow has returned false it is not called again.
    while (!ended_ && rows_ < kRowsPerArray && bytes < kBytesPerArray) {
        if (!nextRow(values_)) {
            ended_ = true;
            break;
        }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            Column& column = columns_[i];
            const Variant& value = values_[i];
            if (value.isNull() || value.isEmpty()) {
                // A null adds a length but no bytes, so whoever walks the column must not advance
                // on it.
                column.lengths.push_back(SQL_NULL_DATA);
                continue;
            }
            storeValue(element, column.cType, value);
            const std::size_t length = element.size() - (column.cType == SQL_C_CHAR ? 1 : 0);
            column.lengths.push_back(static_cast<SQLLEN>(length));
            column.bytes.append(element.data(), length);
            column.longest = std::max(column.longest, length);
            // The whole column is bound with one digit count, so the row needing most decides: one
            // microsecond value among whole seconds gives six.
            column.fractionDigits = std::max(column.fractionDigits, fractionDigitsOf(column.cType, element));
            bytes += length;
        }
        ++rows_;
    }
    return rows_;
}

// The columns keep their structures; the change to text happens in bind, on a copy.
bool ParameterArrays::sendsStampTexts(const Column& column) const {
    return writing_.stampsToMilliseconds && column.cType == SQL_C_TYPE_TIMESTAMP;
}

ParameterArrays::Column ParameterArrays::stampTexts(const Column& stamps) {
    Column texts{SQL_C_CHAR, {}, {}, 0, 0};
    std::size_t at = 0;
    for (const SQLLEN length : stamps.lengths) {
        // The length goes in as it is, which is right for a null; for a value it is replaced below
        // by the text's length.
        texts.lengths.push_back(length);
        if (length == SQL_NULL_DATA) continue;
        SQL_TIMESTAMP_STRUCT stamp{};
        std::memcpy(&stamp, stamps.bytes.data() + at, sizeof stamp);
        at += sizeof stamp;
        const std::string text = ::odbc::dateTimeText(stamp);
        texts.bytes += text;
        texts.lengths.back() = static_cast<SQLLEN>(text.size());
        texts.longest = std::max(texts.longest, text.size());
    }
    return texts;
}

// Each column's values go into elements as wide as its longest value of these rows.
void ParameterArrays::bind(const StatementHandle& statement) {
    // The statement may still point into the last batch's arrays, so every parameter is bound
    // again below before execute may run.
    arrays_.clear();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const bool texts = sendsStampTexts(columns_[i]);
        const Column converted = texts ? stampTexts(columns_[i]) : Column{};
        const Column& column = texts ? converted : columns_[i];
        const std::size_t fixed = fixedSizeOf(column.cType);
        const bool variable = column.cType == SQL_C_CHAR || column.cType == SQL_C_BINARY;
        // A longest text of 5 bytes takes 6 with its terminator, a binary value of 5 takes 5, a
        // 64-bit integer 8. A date or time structure takes its own size, or 1 when every row is
        // null.
        const std::size_t width = variable    ? column.longest + (column.cType == SQL_C_CHAR ? 1 : 0)
                                  : fixed > 0 ? fixed
                                              : std::max<std::size_t>(column.longest, 1);
        ::odbc::ColumnArray& array = arrays_.emplace_back(column.cType, width, rows_);
        std::size_t at = 0;
        for (std::size_t row = 0; row < rows_; ++row) {
            // For "ab", null and "c" the offset goes 0, 2, 2, 3: the null's row only gets its
            // indicator.
            const SQLLEN length = column.lengths[row];
            array.indicator(row) = length;
            if (length == SQL_NULL_DATA) continue;
            std::memcpy(array.element(row), column.bytes.data() + at, static_cast<std::size_t>(length));
            at += static_cast<std::size_t>(length);
        }
        const ColumnSize size = texts
                                    ? ColumnSize{kStampTextSize, kMicrosecondDigits}
                                    : columnSizeOf(parameters_[i], column.cType, column.longest, column.fractionDigits);
        array.bindAsParameter(statement.get(), static_cast<SQLUSMALLINT>(i + 1), sqlTypeOf(parameters_[i].type),
                              size.columnSize, size.digits);
    }
}

// Runs the statement once for all rows that bind laid out. The status array is sized before its
// address is passed, and passed anew each time, because resizing may move it.
void ParameterArrays::execute(const StatementHandle& statement) {
    // Statuses and the count stay as set here where a driver does not write them.
    statuses_.assign(rows_, SQL_PARAM_SUCCESS);
    processed_ = rows_;
    check(SQLSetStmtAttr(statement.get(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(rows_), 0), statement,
          "SQLSetStmtAttr");
    check(SQLSetStmtAttr(statement.get(), SQL_ATTR_PARAM_STATUS_PTR, statuses_.data(), 0), statement, "SQLSetStmtAttr");
    check(SQLSetStmtAttr(statement.get(), SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0), statement, "SQLSetStmtAttr");
    check(SQLExecute(statement.get()), statement, "SQLExecute");
    // A driver may report a refused row of the array as a warning of the whole: the row's
    // status tells, and the statement's records say why.
    const bool allRun =
        processed_ == rows_ && std::none_of(statuses_.begin(), statuses_.end(), [](SQLUSMALLINT status) {
            return status == SQL_PARAM_ERROR || status == SQL_PARAM_UNUSED;
        });
    // Raised although SQLExecute itself went through. Rows of the array that did run are not
    // undone here.
    if (!allRun)
        throw ::odbc::Error("SQLExecute", SQL_ERROR, ::odbc::diagnosticRecords(SQL_HANDLE_STMT, statement.get()));
}

}  // namespace ado::odbc
