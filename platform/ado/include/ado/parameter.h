#pragma once
// A parameter of a command: a "?" marker of the command text, or an argument of a stored
// procedure, with ADO's type, direction, size and value.

#include "ado/data_type.h"
#include "automation/variant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Writes the next row's input values in order; false when no row is left.
using NextRow = std::function<bool(std::vector<automation::Variant>& values)>;

}  // namespace ado

#include <memory>
#include <string_view>
#include <vector>

namespace ado {

class Command;

class Parameter : public automation::Object {
public:
    Parameter() = default;
    explicit Parameter(ParameterInfo info) : info_(std::move(info)) {}

    const std::string& name() const { return info_.name; }
    void setName(const std::string& name) { info_.name = name; }
    DataType type() const { return info_.type; }
    void setType(DataType type) { info_.type = type; }
    ParameterDirection direction() const { return info_.direction; }
    void setDirection(ParameterDirection direction) { info_.direction = direction; }
    std::int32_t size() const { return info_.size; }
    void setSize(std::int32_t size) { info_.size = size; }
    std::uint8_t precision() const { return info_.precision; }
    void setPrecision(std::uint8_t precision) { info_.precision = precision; }
    std::uint8_t numericScale() const { return info_.numericScale; }
    void setNumericScale(std::uint8_t scale) { info_.numericScale = scale; }
    const automation::Variant& value() const { return info_.value; }
    void setValue(automation::Variant value) { info_.value = std::move(value); }
    // Appends to the value: a long text or byte array sent in pieces.
    void appendChunk(const automation::Variant& piece);

    const ParameterInfo& info() const { return info_; }

private:
    ParameterInfo info_;
};

// The parameters of a command, in the order of the command's "?" markers or of the
// procedure's arguments.
class Parameters {
public:
    explicit Parameters(Command& owner) : owner_(&owner) {}
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;

    std::size_t count() const { return items_.size(); }
    // 0-based; raises adErrItemNotFound when out of range.
    Parameter& item(std::size_t index) const;
    // By name without regard to case; raises adErrItemNotFound when missing.
    Parameter& item(std::string_view name) const;
    Parameter& operator[](std::size_t index) const { return item(index); }
    Parameter& operator[](std::string_view name) const { return item(name); }

    void append(std::shared_ptr<Parameter> parameter);
    void remove(std::size_t index);
    void clear() { items_.clear(); }
    // Asks the provider for the stored procedure's parameters and replaces these with them.
    void refresh();

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    Command* owner_;
    std::vector<std::shared_ptr<Parameter>> items_;
};

// The type that a parameter takes from its value when none was given.
DataType typeOfValue(const automation::Variant& value);

}  // namespace ado
