#pragma once
// The current row's values of a result, as text and as numbers.

#include <cstdint>
#include <string>

namespace vumo {

class QueryObject;

// 1 a value, 0 NULL; raises -15 for a column the result does not have, -19 for a type
// without a text form.
int32_t fieldText(QueryObject& statement, int32_t column, std::string& text);

// 1 a value, 0 NULL (value unchanged); raises -15 as above, -20 for no number.
int32_t fieldNumber(QueryObject& statement, int32_t column, double& value);

}  // namespace vumo
