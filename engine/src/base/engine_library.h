#pragma once
// The library-wide, read-only tables that every engine object shares: the message table, the
// quote marker of the statement classifier and the table of ADO data types. They are built
// once, by StartEngineLibrary, when the library is loaded (or on first use, whichever comes
// first) and live until the process ends.

#include "types/ado_type_table.h"

#include <array>
#include <string>

namespace zelk {

struct EngineLibrary {
    std::array<std::string, 67> messages;  // by EngineMessageCode
    std::string quoteMarker;               // the character with code 1
    AdoTypeTable adoTypes;
};

// The message table, each text at the index of its code.
std::array<std::string, 67> BuildEngineMessages();

// Builds the tables; later calls do nothing.
void StartEngineLibrary();
const EngineLibrary& engineLibrary();

const std::string& QuoteMarker();
const AdoTypeTable& adoTypeTable();

}  // namespace zelk
