#include "field_value.h"

#include "ado/xml_rowset_text.h"

#include "ado/ado_error.h"
#include "automation/vb_date.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ado {

using automation::ByteArray;
using automation::Variant;
using automation::VarType;

namespace {

[[noreturn]] void raiseTooLong(const FieldInfo& field, std::size_t length) {
    raiseFieldError(error::multipleStepErrors, "The value for field '" + field.name + "' has " +
                                                   std::to_string(length) + " characters; the field holds at most " +
                                                   std::to_string(field.definedSize) + ".");
}

bool checksLength(const FieldInfo& field) {
    return !field.isLong() && !isLongType(field.type) && field.type != adGUID && field.definedSize > 0;
}

Variant toText(const FieldInfo& field, Variant value) {
    if (value.type() != VarType::String)
        value = Variant(value.type() == VarType::ByteArray ? hexText(value.toBytes()) : value.toString());
    // A text holds no more characters than bytes: only a long one is counted.
    if (checksLength(field) && value.stringValue()->size() > static_cast<std::size_t>(field.definedSize)) {
        std::size_t length = characterCount(*value.stringValue());
        if (length > static_cast<std::size_t>(field.definedSize)) raiseTooLong(field, length);
    }
    return value;
}

Variant toBytes(const FieldInfo& field, Variant value) {
    if (value.type() == VarType::ByteArray) {
        const std::size_t size = value.bytesValue()->size();
        if (checksLength(field) && size > static_cast<std::size_t>(field.definedSize)) raiseTooLong(field, size);
        return value;
    }
    ByteArray bytes;
    if (value.isString()) {
        // As OLE DB converts a text to bytes: the text holds hexadecimal digits.
        auto decoded = bytesFromHex(value.toString());
        if (!decoded)
            raiseFieldError(error::adErrDataConversion,
                            "Field '" + field.name + "' takes binary values; the text is not hexadecimal digits.");
        bytes = std::move(*decoded);
    } else {
        raiseFieldError(error::adErrDataConversion, "Field '" + field.name + "' takes binary values.");
    }
    if (checksLength(field) && bytes.size() > static_cast<std::size_t>(field.definedSize))
        raiseTooLong(field, bytes.size());
    return Variant(std::move(bytes));
}

[[noreturn]] void raiseConversion(const FieldInfo& field, const Variant& value, VarType kind) {
    std::string shown = "a byte array";
    if (value.type() != VarType::ByteArray) shown = std::string(1, '\'').append(value.textOrEmpty()).append(1, '\'');
    raiseFieldError(error::adErrDataConversion, "Field '" + field.name + "' (" + automation::typeName(kind) +
                                                    ") cannot take the value " + shown + ".");
}

// The ranges of the types that no Variant kind holds exactly.
bool withinRange(DataType type, const Variant& number) {
    switch (type) {
    case adTinyInt: return number.toInt32() >= -128 && number.toInt32() <= 127;
    case adUnsignedSmallInt: return number.toInt32() >= 0 && number.toInt32() <= 65535;
    case adUnsignedInt: return number.toInt64() >= 0 && number.toInt64() <= 4294967295LL;
    case adUnsignedBigInt: return !number.toDecimal().isNegative();
    default: return true;
    }
}

// Types whose values any Variant of their kind holds, with no range or part to cut off.
bool kindHoldsType(DataType type) {
    switch (type) {
    case adTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adUnsignedBigInt:
    case adDBDate:
    case adDBTime: return false;
    default: return true;
    }
}

Variant toNumberOrDate(const FieldInfo& field, Variant value, VarType kind) {
    if (value.type() == kind && kindHoldsType(field.type)) return value;
    // A whole number already of the field's kind needs only its range checked.
    if (value.type() == kind && field.type != adDBDate && field.type != adDBTime) {
        if (!withinRange(field.type, value)) raiseConversion(field, value, kind);
        return value;
    }
    Variant converted;
    try {
        converted = value.convertTo(kind);
    } catch (const automation::EngineError&) {
        raiseConversion(field, value, kind);
    }
    // a text given to a date field keeps its fraction of a second, which CDate rounds away
    if (kind == VarType::Date && value.isString())
        if (const auto precise = automation::parsePreciseDate(*value.stringValue()))
            converted = Variant::date(*precise);
    if (!withinRange(field.type, converted)) raiseConversion(field, value, kind);
    // A database date has no time of day and a database time no date.
    if (field.type == adDBDate) return Variant::date(std::trunc(converted.toDate()));
    if (field.type == adDBTime) {
        double date = converted.toDate();
        return Variant::date(std::fabs(date - std::trunc(date)));
    }
    return converted;
}

// The bytes that a piece adds to a long value; none for a kind without bytes of its own.
std::optional<std::string_view> bytesOfPiece(const Variant& piece) {
    if (piece.isNull() || piece.isEmpty()) return std::string_view();
    if (const std::string* text = piece.stringValue()) return std::string_view(*text);
    if (const ByteArray* bytes = piece.bytesValue())
        return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return std::nullopt;
}

}  // namespace

std::optional<Variant> heldByField(const FieldInfo& field, Variant value) {
    try {
        return toFieldValue(field, std::move(value));
    } catch (const automation::EngineError& error) {
        if (error.number() == error::adErrDataConversion) return std::nullopt;
        throw;
    }
}

void makeTextField(FieldInfo& field, std::size_t characters) {
    field.type = adVarWChar;
    field.definedSize = static_cast<std::int32_t>(std::clamp<std::size_t>(characters, 1, INT32_MAX));
    field.precision = 0;
    field.numericScale = 0;
    field.attributes &= ~adFldFixed;
}

bool appendToFieldValue(const FieldInfo& field, Variant& value, const Variant& piece) {
    const auto more = bytesOfPiece(piece);
    if (!more) return false;
    const auto limit = static_cast<std::size_t>(std::max(field.definedSize, 0));
    if (isBinaryType(field.type)) {
        ByteArray* bytes = value.editableBytes();
        if (!bytes) return false;
        const std::size_t size = bytes->size() + more->size();
        if (checksLength(field) && size > limit) raiseTooLong(field, size);
        const auto* first = reinterpret_cast<const std::uint8_t*>(more->data());
        bytes->insert(bytes->end(), first, first + more->size());
        return true;
    }
    std::string* text = value.editableString();
    if (!text || !(isTextType(field.type) || field.type == adGUID)) return false;
    if (checksLength(field) && text->size() + more->size() > limit) {
        // Characters are counted by their first bytes, so a character split between pieces
        // counts once.
        const std::size_t length = characterCount(*text) + characterCount(*more);
        if (length > limit) raiseTooLong(field, length);
    }
    text->append(*more);
    return true;
}

Variant toFieldValue(const FieldInfo& field, Variant value) {
    if (value.isNull() || value.isEmpty()) return Variant::null();
    if (isTextType(field.type) || field.type == adGUID) return toText(field, std::move(value));
    if (isBinaryType(field.type)) return toBytes(field, std::move(value));
    VarType kind = valueKindOf(field.type);
    if (kind == VarType::Empty) return value;
    return toNumberOrDate(field, std::move(value), kind);
}

namespace {

// The room of a held text or byte array that is kept for the next value: a long value's is
// given back, so that places filled again and again do not each keep the longest value they
// ever held.
constexpr std::size_t kKeptRoom = 4096;

}  // namespace

void assignText(Variant& value, std::string_view text) {
    if (std::string* held = value.editableString(); held && held->capacity() <= kKeptRoom) {
        held->assign(text);
        return;
    }
    value = Variant(std::string(text));
}

void assignBytes(Variant& value, std::string_view bytes) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (ByteArray* held = value.editableBytes(); held && held->capacity() <= kKeptRoom) {
        held->assign(first, first + bytes.size());
        return;
    }
    value = Variant(ByteArray(first, first + bytes.size()));
}

std::string displayText(const Variant& value) {
    if (value.isNull()) return {};
    if (value.type() == VarType::ByteArray) return hexText(value.toBytes());
    return value.toString();
}

std::string hexText(const ByteArray& bytes) {
    return hexText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<ByteArray> bytesFromHex(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) return std::nullopt;
    ByteArray bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return bytes;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace ado
