#pragma once
// Values as fields hold them: conversion of a given value to a field's type, and the texts of
// values (binary values as hexadecimal digits).

#include "ado/field_info.h"
#include "ado/value_text.h"
#include "automation/variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace ado {

// The value converted to the field's type; Null and Empty give Null. Raises
// adErrDataConversion for a value of the wrong kind and multipleStepErrors for a text or byte
// array longer than a field that is not long allows.
automation::Variant toFieldValue(const FieldInfo& field, automation::Variant value);

// Adds a piece's bytes to the field's text or byte array value where the value is held, so
// that a long value written piece by piece costs its length and not its length times its
// pieces. False, with nothing changed, where the value or the piece is of another kind (the
// caller then converts the whole); raises as toFieldValue does, with nothing changed, where
// the longer value would not fit the field.
bool appendToFieldValue(const FieldInfo& field, automation::Variant& value, const automation::Variant& piece);

// Puts a text, or bytes, into value, in the room of the text or byte array that value holds
// where it holds one that is not long: values read row after row into the same places then
// allocate nothing for the values that fit the room of the row before.
void assignText(automation::Variant& value, std::string_view text);
void assignBytes(automation::Variant& value, std::string_view bytes);

std::string hexText(const automation::ByteArray& bytes);
// Two hexadecimal digits per byte, either case; nullopt for any other text.
std::optional<automation::ByteArray> bytesFromHex(std::string_view text);

// Characters of a UTF-8 text (bytes that do not start a character are not counted).
std::size_t characterCount(std::string_view text);

}  // namespace ado
