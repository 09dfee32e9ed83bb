#pragma once
// Texts of values as the recordset shows them and as its XML rowset files hold them.

#include "automation/variant.h"

#include <string>
#include <string_view>

namespace ado {

// The text that GetString and the views show: "" for Null, hexadecimal digits for bytes,
// otherwise the value's CStr text.
std::string displayText(const automation::Variant& value);

// Appends the text escaped for XML (and HTML) content and single- or double-quoted attribute
// values: the five markup characters and the control characters as references.
void appendEscaped(std::string& out, std::string_view text);

}  // namespace ado
