#pragma once
// The text of one bound value, as the log and the record files show it.

#include <cstdint>
#include <string>
#include <string_view>

#include "ado/xml_rowset_text.h"
#include "column_buffer.h"
#include "row_batch.h"

namespace vumo {

// Bytes as upper-case hexadecimal digits, two per byte: the rowset files' form.
using ado::hexText;

// 1 a value was written into out, 0 NULL (out empty), -19 a type tag without a text form
// (out untouched). Binary values come as hexadecimal digits, two per byte.
int32_t boundValueText(const ColumnBuffer& buffer, int32_t row, std::string& out);

// Whether a fixed-size tag (numbers, dates, times, timestamps) has a text form, and the text of
// a value of such a tag: 1, or -19 for a tag without one (out untouched).
bool hasFixedValueText(int16_t tag);
int32_t fixedValueText(int16_t tag, const void* element, std::string& out);

// The text of a column's value in a row of a batch, as boundValueText; a long value the row
// path kept gives its text too (binary as hexadecimal digits), one not kept gives -19.
int32_t batchValueText(const RowBatch& batch, size_t column, int32_t row, std::string& out);

}  // namespace vumo
