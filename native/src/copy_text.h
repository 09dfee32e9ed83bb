#pragma once
// Row sets in PostgreSQL's COPY text format: one line per row, values separated by tabs, NULL
// as \N, backslashes, tabs and line breaks of texts escaped, binary values as bytea's hex
// form. The server reads each value with its type's input function, as it reads the text of
// a parameter sent with an INSERT.

#include <cstdint>
#include <span>
#include <string>

#include "column_buffer.h"
#include "column_description.h"

namespace vumo {

// Whether values of the buffer can go as COPY text into a destination column so described:
// a type with a text form, and binary values only into a binary column (elsewhere their hex
// text would be stored as text).
bool copyCarries(const ColumnBuffer& buffer, const ColumnDescription& destination);

// Appends the first rows rows of the buffers (one per column, in the COPY's column order).
// False, with out as it was, when a value cannot be written whole: a text cut short or holding
// a NUL byte, a date or time that is none.
bool appendCopyRows(std::string& out, std::span<const ColumnBuffer> buffers, int32_t rows);

}  // namespace vumo
