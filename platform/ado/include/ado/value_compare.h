#pragma once
// The order of field values that Sort, Filter and Find use: Null before every value, numbers
// and dates by value, texts without regard to (ASCII) case, False before True, bytes by bytes.

#include "automation/variant.h"

namespace ado {

int compareValues(const automation::Variant& a, const automation::Variant& b);

}  // namespace ado
