#pragma once
// The check of a parameter's value against its type that every provider relies on, and the
// description of a value its type cannot hold.

#include "ado/parameter.h"
#include "automation/engine_error.h"

#include <cstddef>

namespace ado {

// A text sent for a number parameter (whole, floating-point, or exact: numeric, decimal,
// money) must read as a number: checked before any provider sees the value, since a provider
// that sends exact numbers as text would leave the refusal to the server, naming no parameter.
// Raises the type mismatch of ParameterTypeMismatch; the text itself is what is sent.
void RequireValueOfItsType(const ParameterInfo& parameter, std::size_t place);

// A conversion of the parameter's value that failed with a type mismatch, told as "Type
// mismatch in parameter <name>: "<text>" is no value of its type." (for a text value), so that
// the user knows which box to mend; a parameter without a name is named by its place from 1.
automation::EngineError ParameterTypeMismatch(const automation::EngineError& error, const ParameterInfo& parameter,
                                              std::size_t place);

}  // namespace ado
