#pragma once
// Values as the persisted XML rowset format writes them: texts as they are, binary values in
// hexadecimal digits, dates "yyyy-mm-ddThh:mm:ss" (date "yyyy-mm-dd", time "hh:mm:ss"),
// booleans "True" and "False", numbers with "." and as many digits as they need.
// Reading also takes the native library's record-file forms ("yyyy-mm-dd hh:mm:ss", "1.500000",
// an empty text for NULL in any field that is not text).

#include "ado/field_info.h"
#include "ado/value_text.h"
#include "automation/variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace ado {

// nullopt when the text is not a value of the field's type.
std::optional<automation::Variant> valueFromXmlText(const FieldInfo& field, std::string_view text);

// The value's text for the field's type (not yet escaped for an attribute).
std::string xmlValueText(const FieldInfo& field, const automation::Variant& value);

}  // namespace ado
