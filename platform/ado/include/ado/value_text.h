#pragma once
// Texts of values as the recordset shows them and as its XML rowset files hold them.

#include "automation/variant.h"

#include <string>

namespace ado {

// The text that GetString and the views show: "" for Null, hexadecimal digits for bytes,
// otherwise the value's CStr text.
std::string displayText(const automation::Variant& value);

}  // namespace ado
