/*
 * Classifies a character passed as a string by its first byte, handing that byte to the
 * single-character tests; empty text raises an invalid procedure call error in all but the
 * whitespace test.
 */
#include "zelk/sql_char_classes.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

namespace zelk {
namespace {

unsigned char firstCode(std::string_view character) {
    if (character.empty()) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall);
    return static_cast<unsigned char>(character.front());
}

}  // namespace

bool IsLetter(std::string_view character) { return isLetterChar(static_cast<char>(firstCode(character))); }
bool IsDigit(std::string_view character) { return isDigitChar(static_cast<char>(firstCode(character))); }
bool IsLetterOrDigit(std::string_view character) { return IsLetter(character) || IsDigit(character); }
bool IsIdentChar(std::string_view character) { return isIdentChar(static_cast<char>(firstCode(character))); }

// Exactly one byte is required here, so empty or longer text gives false instead of raising.
bool IsWhitespace(std::string_view character) { return character.size() == 1 && isWhitespaceChar(character.front()); }

// Both bounds are inclusive, and bytes compare as unsigned, so those above 127 sort after ASCII.
bool CharInRange(std::string_view character, std::string_view low, std::string_view high) {
    unsigned char code = firstCode(character);
    return firstCode(low) <= code && code <= firstCode(high);
}

}  // namespace zelk
