#pragma once
// The text of one bound value, as the log and the record files show it.

#include <cstdint>
#include <string>

#include "column_buffer.h"

namespace vumo {

// 1 a value was written into out, 0 NULL (out empty), -19 a type tag without a text form
// (out untouched). Binary values come as hexadecimal digits, two per byte.
int32_t boundValueText(const ColumnBuffer& buffer, int32_t row, std::string& out);

}  // namespace vumo
