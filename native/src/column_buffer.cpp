/*
 * Turns a column description into the memory its values are bound to, and reads back what a driver
 * left there. One set of sizing rules gives a column its tag and text width, asking the driver's
 * type list only where the SQL type has no rule of its own; the tag then fixes element size and C
 * type. Making buffers also rewrites the description's SQL type to the one it is bound as, so
 * later steps see the changed type. The questions about size or bindability use the same rules
 * without that change.
 */
#include "column_buffer.h"

#include <algorithm>
#include <utility>

#include "odbc/sql_types.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {
namespace {

struct TagShape {
    size_t elementSize;
    SQLSMALLINT cType;
};

// A tag without a fixed shape leaves shape untouched: elementSize then counts one byte, while
// cType raises.
bool fixedTagShape(int16_t tag, TagShape& shape) {
    switch (tag) {
    case -6: shape = {1, SQL_C_STINYINT}; return true;
    case 5: shape = {2, SQL_C_SSHORT}; return true;
    case 4: shape = {4, SQL_C_SLONG}; return true;
    case 7: shape = {4, SQL_C_FLOAT}; return true;
    case 6:
    case 8: shape = {8, SQL_C_DOUBLE}; return true;
    case -5: shape = {8, SQL_C_SBIGINT}; return true;
    case 9: shape = {sizeof(SQL_DATE_STRUCT), SQL_C_TYPE_DATE}; return true;
    case 10: shape = {sizeof(SQL_TIME_STRUCT), SQL_C_TYPE_TIME}; return true;
    case 11: shape = {sizeof(SQL_TIMESTAMP_STRUCT), SQL_C_TIMESTAMP}; return true;
    case 2: shape = {sizeof(SQL_NUMERIC_STRUCT), SQL_C_NUMERIC}; return true;
    default: return false;
    }
}

// The tag and width of one described column, and the SQL type it is bound as; none for a type
// that no buffer takes.
struct BufferShape {
    int16_t tag;
    int32_t width;
    int16_t boundType;
};

// Width 0 marks a tag of fixed size; text and binary widths are in bytes and include room for a
// closing NUL.
std::optional<BufferShape> shapeOf(const ColumnDescription& column, const std::vector<DataTypeInfo>& driverTypes) {
    const int32_t size = static_cast<int32_t>(column.columnSize);
    switch (column.sqlType) {
    case 1:
    case 12:
    case -2:
    case -3:
    case -8:
    case -9: return BufferShape{column.sqlType, size + 1, column.sqlType};
    case 2:
    // Decimals travel as text but keep their SQL type: size 10 gives 15 bytes, so 14 characters
    // and the NUL. A size of 0 gives 41.
    case 3: return BufferShape{1, size == 0 ? 41 : size + 5, column.sqlType};
    case 9: return BufferShape{1, 12, column.sqlType};
    // hh:mm:ss with a fraction of a second where the driver gives the time one (psqlODBC counts
    // its digits apart from the size), and room for a sign and a third digit of hours (MariaDB's
    // times run from -838:59:59 to 838:59:59)
    case 10: {
        // With size 8 and 6 decimal digits this is 7, so the width is 15 + 3 = 18: exactly
        // -838:59:59.123456 and its NUL. Where the size already counts the fraction, the maximum
        // keeps it from being added twice.
        const int32_t digits = column.decimalDigits > 0 ? column.decimalDigits + 1 : 0;
        return BufferShape{1, std::max(size, 8 + digits) + 3, column.sqlType};
    }
    case -11: return BufferShape{1, 38, column.sqlType};
    default: break;
    }
    int32_t textSize = size;
    const int16_t tag = convType(column, textSize, driverTypes);
    if (tag == 1) return BufferShape{1, textSize + 2, tag};
    // convType hands back a listed type unchanged, so a listed type outside these tags gets no
    // buffer, whereas the same type unlisted would have become text above.
    const bool fixed = tag == -6 || tag == -5 || (tag >= 2 && tag <= 11);
    if (!fixed) return std::nullopt;
    return BufferShape{tag, 0, tag};
}

std::pair<int16_t, int32_t> bufferShape(ColumnDescription& column, const std::vector<DataTypeInfo>& driverTypes) {
    const std::optional<BufferShape> shape = shapeOf(column, driverTypes);
    if (!shape) {
        int32_t size = static_cast<int32_t>(column.columnSize);
        raiseError(ErrorCode::UnknownDataType,
                   errorPlaceText(convType(column, size, driverTypes), "bind_param constructor."));
    }
    // Reached only when a shape exists, so a column that raises keeps its own type.
    column.sqlType = shape->boundType;
    return {shape->tag, shape->width};
}

}  // namespace

// Passing no driver types makes each type without its own rule count as text. A varchar of 20
// gives 20, a decimal of 10 gives 14; a width that is not positive falls back on the column size.
uint32_t heldTextCharacters(const ColumnDescription& column) {
    const std::optional<BufferShape> shape = shapeOf(column, {});
    return shape && shape->width > 0 ? static_cast<uint32_t>(shape->width - 1) : column.columnSize;
}

int16_t convType(const ColumnDescription& column, int32_t& size, const std::vector<DataTypeInfo>& driverTypes) {
    auto listed = [&](int32_t type) {
        return std::any_of(driverTypes.begin(), driverTypes.end(),
                           [type](const DataTypeInfo& info) { return info.dataType == type; });
    };
    // Order decides, as the first listed pair wins: for type -7 and a driver listing 5 and 4, the
    // result is 5.
    static constexpr std::pair<int16_t, int16_t> kWider[] = {{-7, -6}, {-7, 5}, {-7, 4}, {-6, 5},
                                                             {-6, 4},  {5, 4},  {7, 8},  {6, 8}};
    const int16_t type = column.sqlType;
    if (type != -7 && listed(type)) return type;
    for (const auto& [from, to] : kWider) {
        if (from == type && listed(to)) return to;
    }
    // The size is written only on this text fallback; on the earlier returns the caller's value
    // stands.
    size = static_cast<int32_t>(column.columnSize);
    return 1;
}

ColumnBuffer::ColumnBuffer(int32_t rows, int32_t width, int16_t typeTag)
    : rows_(rows), width_(width), typeTag_(typeTag) {
    // elementSize reads the width and tag, which the initializer list has already set.
    values_.assign(static_cast<size_t>(rows) * elementSize(), 0);
    indicators_.assign(static_cast<size_t>(rows), 0);
}

bool ColumnBuffer::isTextTag(int16_t tag) {
    return tag == 1 || tag == 12 || tag == -8 || tag == -9 || tag == -2 || tag == -3;
}

size_t ColumnBuffer::elementSize() const {
    if (isTextTag(typeTag_)) return static_cast<size_t>(width_ > 0 ? width_ : 1);
    TagShape shape{};
    return fixedTagShape(typeTag_, shape) ? shape.elementSize : 1;
}

SQLSMALLINT ColumnBuffer::cType() const {
    // This test must come first, because isTextTag also accepts the binary tags and would bind
    // them as characters.
    if (typeTag_ == -2 || typeTag_ == -3) return SQL_C_BINARY;
    if (isTextTag(typeTag_)) return SQL_C_CHAR;
    TagShape shape{};
    if (!fixedTagShape(typeTag_, shape)) raiseError(ErrorCode::UnknownDataType, errorPlaceText(typeTag_, "BindCol"));
    return shape.cType;
}

// Compares addresses as well as element sizes, in column order. An empty set never matches, so it
// always leads to a new binding, as does a call after forget.
bool BufferBinding::matches(const std::vector<ColumnBuffer>& buffers) const {
    if (storage_.size() != buffers.size() || buffers.empty()) return false;
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (storage_[i] != std::pair{buffers[i].element(0), buffers[i].elementSize()}) return false;
    }
    return true;
}

void BufferBinding::remember(const std::vector<ColumnBuffer>& buffers) {
    storage_.clear();
    for (const ColumnBuffer& buffer : buffers) storage_.emplace_back(buffer.element(0), buffer.elementSize());
}

std::vector<ColumnBuffer> makeColumnBuffers(int32_t rows, std::vector<ColumnDescription>& columns,
                                            const std::vector<DataTypeInfo>& driverTypes) {
    // A separate pass, so that a long column raises while all descriptions still have their own
    // SQL types.
    for (const ColumnDescription& column : columns) {
        if (odbc::isLongType(column.sqlType)) raiseError(ErrorCode::LongColumnInQuery);
    }
    std::vector<ColumnBuffer> buffers;
    buffers.reserve(columns.size());
    for (ColumnDescription& column : columns) {
        const auto [tag, width] = bufferShape(column, driverTypes);
        buffers.emplace_back(rows, width, tag);
    }
    return buffers;
}

bool ColumnBuffer::truncated(int32_t row) const {
    if (!isTextTag(typeTag_)) return false;
    const SQLLEN length = indicator(row);
    const bool binary = typeTag_ == -2 || typeTag_ == -3;
    // Text needs a byte for the NUL: at width 11 a length of 10 fits and 11 does not, while binary
    // may fill all 11. SQL_NO_TOTAL is negative and needs its own test; a null's negative length
    // counts as whole.
    return length == SQL_NO_TOTAL || length > (binary ? width_ : width_ - 1);
}

std::vector<std::optional<ColumnBuffer>> makeRowBuffers(std::vector<ColumnDescription>& columns,
                                                        const std::vector<DataTypeInfo>& driverTypes) {
    std::vector<std::optional<ColumnBuffer>> buffers;
    buffers.reserve(columns.size());
    for (ColumnDescription& column : columns) {
        if (odbc::isLongType(column.sqlType)) {
            // The empty entry keeps buffer positions equal to column positions.
            buffers.emplace_back(std::nullopt);
            continue;
        }
        const auto [tag, width] = bufferShape(column, driverTypes);
        buffers.emplace_back(ColumnBuffer(1, width, tag));
    }
    return buffers;
}

// Asks shapeOf directly, so it neither raises nor alters the descriptions.
std::optional<size_t> firstColumnWithoutBuffer(const std::vector<ColumnDescription>& columns,
                                               const std::vector<DataTypeInfo>& driverTypes) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!odbc::isLongType(columns[i].sqlType) && !shapeOf(columns[i], driverTypes)) return i;
    }
    return std::nullopt;
}

// A buffer with no rows counts as one row, so the result is above zero unless there are no
// buffers.
size_t heldBytes(const std::vector<ColumnBuffer>& buffers) {
    size_t bytes = 0;
    for (const ColumnBuffer& buffer : buffers)
        bytes += (buffer.elementSize() + sizeof(SQLLEN)) * static_cast<size_t>(std::max(buffer.rows(), 1));
    return bytes;
}

int countLongColumns(const std::vector<ColumnDescription>& columns) {
    return static_cast<int>(std::count_if(columns.begin(), columns.end(),
                                          [](const ColumnDescription& c) { return odbc::isLongType(c.sqlType); }));
}

std::string numericRecordText(const SQL_NUMERIC_STRUCT& record) {
    // The digits of the value, most significant first, from the little-endian mantissa.
    unsigned char mantissa[SQL_MAX_NUMERIC_LEN];
    std::copy(std::begin(record.val), std::end(record.val), mantissa);
    std::string digits;
    bool nonZero = true;
    // Each pass divides the whole mantissa by ten and puts the remainder in front. Bytes 57, 48
    // are 12345: 48 leaves 4 and carries 8, then 8 * 256 + 57 = 2105 leaves 210 and yields digit
    // 5, with 1234 remaining. Zero still gets one pass and so one digit.
    while (nonZero) {
        unsigned remainder = 0;
        nonZero = false;
        for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i) {
            const unsigned value = remainder * 256 + mantissa[i];
            mantissa[i] = static_cast<unsigned char>(value / 10);
            remainder = value % 10;
            nonZero = nonZero || mantissa[i] != 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    }
    const int scale = record.scale;
    std::string text;
    // A negative scale appends zeros: digits 5 at scale -2 give 500. Zero would become 000, hence
    // the reduction to a single 0.
    if (scale <= 0) {
        text = digits + std::string(static_cast<size_t>(-scale), '0');
        if (text.find_first_not_of('0') == std::string::npos) text = "0";
    } else {
        // Pads until one digit stands before the point: 5 at scale 2 becomes 005, then 0.05.
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<size_t>(scale) - digits.size() + 1, '0');
        text = digits.substr(0, digits.size() - static_cast<size_t>(scale)) + "." +
               digits.substr(digits.size() - static_cast<size_t>(scale));
    }
    return record.sign == 0 ? "-" + text : text;
}

}  // namespace vumo
