#pragma once
// The data types of the persisted XML rowset format: a dt:type word, refined by the field's
// fixed-length and long flags and, where those do not tell, by an rs:dbtype word.
//   string: 202, fixed 130, long 203     bin.hex: 204, fixed 128, long 205
//   uuid 72, boolean 11, i1 16, ui1 17, i2 2, ui2 18, int/i4 3, ui4 19, i8 20, ui8 21,
//   r4 4, float/r8 5, number 131, date 133, time 134, dateTime 135.

#include "ado/data_type.h"

#include <optional>
#include <string_view>

namespace ado {

struct XmlTypeWords {
    const char* dtType;
    const char* dbType;  // nullptr when dt:type and the flags tell the type
};

// nullopt for a type that the format cannot hold (adVariant, adUserDefined, adEmpty).
std::optional<XmlTypeWords> xmlTypeWords(DataType type, bool fixed, bool isLong);

// nullopt for an unknown dt:type word; an unknown rs:dbtype word is passed over.
std::optional<DataType> dataTypeFromXml(std::string_view dtType, std::string_view dbType, bool fixed, bool isLong);

}  // namespace ado
