#pragma once
// Row sets in PostgreSQL's binary COPY format: per row the count of columns, then each value
// as its length (-1 for NULL) and its bytes in the type's binary form. Binary values go as
// they are, not as two hexadecimal digits a byte, and the server converts nothing from text;
// measured with bench/transfer, rows with long binary values go in at nearly twice the rate
// of the text form. The form is only for destination columns of types whose binary form the
// library writes from the buffers it reads: boolean, bytea, integers, reals, numeric, texts
// and timestamp without time zone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "column_buffer.h"

namespace vumo {

// Whether the buffers' values can go in binary form into destination columns of these type
// numbers (PostgreSQL's type OIDs, in the COPY's column order).
bool binaryCopyCarries(std::span<const ColumnBuffer> buffers, std::span<const uint32_t> types);

// Whether the binary form carries the buffers' values and stores each as the text form would:
// not so a whole number into a boolean column, which the text form refuses unless it is 0 or 1.
bool binaryCopyStoresAsText(std::span<const ColumnBuffer> buffers, std::span<const uint32_t> types);

// The signature and header that start a binary COPY's data, and the mark that ends it.
const std::string& binaryCopyHeader();
const std::string& binaryCopyTrailer();

// Appends the first rows rows of the buffers. False, with out as it was, when a value cannot
// be written whole: a text cut short or holding a NUL byte, a number out of its column's range
// or a numeric text in another form than plain digits, a timestamp finer than a microsecond.
bool appendBinaryCopyRows(std::string& out, std::span<const ColumnBuffer> buffers, int32_t rows,
                          std::span<const uint32_t> types);

}  // namespace vumo
