#pragma once
// A parameter of a command: a "?" marker of the command text, or an argument of a stored
// procedure, with ADO's type, direction, size and value.

#include "ado/data_type.h"
#include "automation/variant.h"

#include <cstdint>
#include <string>

namespace ado {

enum ParameterDirection : std::int32_t {
    adParamUnknown = 0,
    adParamInput = 1,
    adParamOutput = 2,
    adParamInputOutput = 3,
    adParamReturnValue = 4,
};

struct ParameterInfo {
    std::string name;
    DataType type = adVarWChar;
    ParameterDirection direction = adParamInput;
    std::int32_t size = 0;
    std::uint8_t precision = 0;
    std::uint8_t numericScale = 0;
    automation::Variant value;

    bool sendsValue() const { return direction == adParamInput || direction == adParamInputOutput; }
    bool receivesValue() const { return direction != adParamInput && direction != adParamUnknown; }
};

}  // namespace ado
