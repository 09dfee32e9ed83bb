#pragma once
// Column buffers: a value array and an indicator array for a number of rows, with a type tag
// (an ODBC SQL type code) that fixes the element size and the C type it is bound with.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "column_description.h"
#include "data_type_info.h"

namespace vumo {

class ColumnBuffer {
public:
    ColumnBuffer(int32_t rows, int32_t width, int16_t typeTag);

    int32_t rows() const { return rows_; }
    int32_t width() const { return width_; }
    int16_t typeTag() const { return typeTag_; }
    bool isText() const { return isTextTag(typeTag_); }

    void* element(int32_t row) { return values_.data() + static_cast<size_t>(row) * elementSize(); }
    const void* element(int32_t row) const { return values_.data() + static_cast<size_t>(row) * elementSize(); }
    SQLLEN& indicator(int32_t row) { return indicators_[static_cast<size_t>(row)]; }
    SQLLEN indicator(int32_t row) const { return indicators_[static_cast<size_t>(row)]; }
    SQLLEN* indicators() { return indicators_.data(); }
    void* values() { return values_.data(); }

    size_t elementSize() const;
    SQLSMALLINT cType() const;  // the C type for the tag; raises -12 for a tag without one
    // The byte count a driver may fill per element: the width for text and binary tags.
    SQLLEN bufferLength() const { return static_cast<SQLLEN>(elementSize()); }
    // The driver's value of that row did not fit its element (a text longer than the column
    // claims, as SQLite allows): the row must not be used as if it were whole.
    bool truncated(int32_t row) const;

    static bool isTextTag(int16_t tag);

private:
    int32_t rows_;
    int32_t width_;
    int16_t typeTag_;
    std::vector<unsigned char> values_;
    std::vector<SQLLEN> indicators_;
};

// The storage a statement's parameters were bound to. A row set of long values comes in
// buffers of its own width, so a binding is made again when the storage differs, not only
// when another set of buffers comes.
class BufferBinding {
public:
    bool matches(const std::vector<ColumnBuffer>& buffers) const;
    void remember(const std::vector<ColumnBuffer>& buffers);
    void forget() { storage_.clear(); }

private:
    std::vector<std::pair<const void*, size_t>> storage_;
};

// The buffer type and width for each described column (the many-row form): a long column
// gives -22 before anything is made; a tag without a buffer raises -12.
std::vector<ColumnBuffer> makeColumnBuffers(int32_t rows, std::vector<ColumnDescription>& columns,
                                            const std::vector<DataTypeInfo>& driverTypes);

// The single-row form: a long column gets no buffer (it is read piecewise) and the others go on.
std::vector<std::optional<ColumnBuffer>> makeRowBuffers(std::vector<ColumnDescription>& columns,
                                                        const std::vector<DataTypeInfo>& driverTypes);

// The buffer type for a column whose type has no fixed buffer rule: the type itself when the
// driver lists it (bit excepted), else the first wider type the driver lists, else text (1)
// with size set to the column size.
int16_t convType(const ColumnDescription& column, int32_t& size, const std::vector<DataTypeInfo>& driverTypes);
// The characters a row set's buffer holds of a value of the column read as text (a text, a
// decimal, a date or a time): its width less the closing NUL.
uint32_t heldTextCharacters(const ColumnDescription& column);

// The first column that is not long and whose type no buffer takes (makeColumnBuffers and
// makeRowBuffers would raise -12 for it); none when every column can be bound.
std::optional<size_t> firstColumnWithoutBuffer(const std::vector<ColumnDescription>& columns,
                                               const std::vector<DataTypeInfo>& driverTypes);

// The bytes a row set's buffers hold: every element and indicator of each buffer's rows.
size_t heldBytes(const std::vector<ColumnBuffer>& buffers);

// How many of the columns have a long type.
int countLongColumns(const std::vector<ColumnDescription>& columns);

// SQL_NUMERIC_STRUCT as decimal text: "-" for a negative sign, the point placed by the scale.
std::string numericRecordText(const SQL_NUMERIC_STRUCT& record);

}  // namespace vumo
