// The parameters of a command: their values (appended piece by piece too) and the collection
// that finds them by position or by name.

#include "ado/ado_error.h"
#include "ado/command.h"
#include "ado/connection_errors.h"
#include "automation/engine_error.h"
#include "parameter_checks.h"
#include "sqltext/scanner.h"

#include <algorithm>

namespace ado {
namespace {

[[noreturn]] void raiseNotFound() {
    throw automation::EngineError(error::adErrItemNotFound, "ADODB.Parameters",
                                  standardDescription(error::adErrItemNotFound));
}

}  // namespace

// Pieces add to a held text or byte array in place; a value of another kind is joined anew.
void Parameter::appendChunk(const automation::Variant& piece) {
    // A Null piece leaves the value untouched, even one that is still Empty.
    if (piece.isNull()) return;
    if (piece.type() == automation::VarType::ByteArray) {
        // Adding in place spares copying all that is held for each new piece.
        if (auto* bytes = info_.value.editableBytes()) {
            const automation::ByteArray& more = *piece.bytesValue();
            bytes->insert(bytes->end(), more.begin(), more.end());
            return;
        }
        // Null and Empty count as no bytes; another value is first turned into bytes, and the
        // result replaces it.
        auto bytes = info_.value.isNull() || info_.value.isEmpty() ? automation::ByteArray{} : info_.value.toBytes();
        auto more = piece.toBytes();
        bytes.insert(bytes.end(), more.begin(), more.end());
        info_.value = automation::Variant(std::move(bytes));
    } else if (auto* text = info_.value.editableString()) {
        // A string piece is appended directly, without the temporary string that toString makes
        // for other types.
        if (const std::string* more = piece.stringValue())
            text->append(*more);
        else
            text->append(piece.toString());
    } else {
        info_.value = automation::Variant(info_.value.textOrEmpty() + piece.toString());
    }
}

// Positions count from 0. The reference is to the shared parameter itself, so changes through it
// show for every holder.
Parameter& Parameters::item(std::size_t index) const {
    if (index >= items_.size()) raiseNotFound();
    return *items_[index];
}

// Names are compared without regard to ASCII case. append accepts duplicates, and then the first
// one added is found.
Parameter& Parameters::item(std::string_view name) const {
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](const auto& p) { return sqltext::equalsAsciiNoCase(p->name(), name); });
    if (found == items_.end()) raiseNotFound();
    return **found;
}

// A null pointer is refused here because the lookups dereference the items without a test.
void Parameters::append(std::shared_ptr<Parameter> parameter) {
    if (!parameter)
        throw automation::EngineError(error::adErrInvalidArgument, "ADODB.Parameters",
                                      standardDescription(error::adErrInvalidArgument));
    items_.push_back(std::move(parameter));
}

// Later parameters move down one place, which matters where values are bound by order.
void Parameters::remove(std::size_t index) {
    if (index >= items_.size()) raiseNotFound();
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Replaces the whole list, parameters appended by hand included. If the owner's call raises, the
// old list stays, as the assignment comes after it.
void Parameters::refresh() { items_ = owner_->procedureParameters(); }

// Only a text that is really sent for a number type is tested; other values pass unexamined.
void RequireValueOfItsType(const ParameterInfo& parameter, std::size_t place) {
    if (!parameter.sendsValue() || !parameter.value.isString() || !isNumberType(parameter.type)) return;
    try {
        // The conversion serves only as a test and its result is dropped.
        static_cast<void>(parameter.value.toDouble());
    } catch (const automation::EngineError& error) {
        // Failures other than a type mismatch go on unchanged, without the parameter's name.
        if (error.number() != automation::vb_error::kTypeMismatch) throw;
        throw ParameterTypeMismatch(error, parameter, place);
    }
}

// An unnamed third parameter holding the text "abc" gives: Type mismatch in parameter 3: "abc" is
// no value of its type. For a value that is not text the message ends after the 3.
automation::EngineError ParameterTypeMismatch(const automation::EngineError& error, const ParameterInfo& parameter,
                                              std::size_t place) {
    const std::string name = parameter.name.empty() ? std::to_string(place) : parameter.name;
    const std::string* text = parameter.value.stringValue();
    return error.withDescription("Type mismatch in parameter " + name +
                                 (text ? ": \"" + *text + "\" is no value of its type." : "."));
}

// Chooses the type from the value's own: a 16-bit Integer gives adSmallInt, a 32-bit Long
// adInteger. The default serves strings, but Empty, Null, Error and Object values also come out as
// adVarWChar.
DataType typeOfValue(const automation::Variant& value) {
    using automation::VarType;
    switch (value.type()) {
    case VarType::Boolean: return adBoolean;
    case VarType::Byte: return adUnsignedTinyInt;
    case VarType::Integer: return adSmallInt;
    case VarType::Long: return adInteger;
    case VarType::LongLong: return adBigInt;
    case VarType::Single: return adSingle;
    case VarType::Double: return adDouble;
    case VarType::Currency: return adCurrency;
    case VarType::Decimal: return adNumeric;
    case VarType::Date: return adDBTimeStamp;
    case VarType::ByteArray: return adLongVarBinary;
    default: return adVarWChar;
    }
}

}  // namespace ado
