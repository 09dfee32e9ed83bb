#pragma once
// A field of a recordset and the recordset's Fields collection. A Field reads and writes the
// recordset's current row: values given to it are converted to the field's type.

#include "ado/field_info.h"
#include "automation/variant.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ado {

class Recordset;

class Field {
public:
    Field(Recordset& owner, std::size_t index) : owner_(&owner), index_(index) {}

    const FieldInfo& info() const;
    const std::string& name() const { return info().name; }
    DataType type() const { return info().type; }
    std::int32_t definedSize() const { return info().definedSize; }
    std::uint8_t precision() const { return info().precision; }
    std::uint8_t numericScale() const { return info().numericScale; }
    std::int32_t attributes() const { return info().attributes; }
    std::size_t index() const { return index_; }

    // Precision and scale may be set while the recordset is closed (fabricated recordsets).
    void setPrecision(std::uint8_t precision);
    void setNumericScale(std::uint8_t scale);

    // The current row's value (the edit buffer's while the row is being edited).
    automation::Variant value() const;
    // Converts the value to the field's type; starts editing the current row.
    void setValue(automation::Variant value);
    // The value as it was when the rows were read or last accepted.
    automation::Variant originalValue() const;
    // Bytes of the value (text as UTF-8); 0 for Null.
    std::int64_t actualSize() const;

    // Reads the next piece of at most size bytes of a long value: a text or a byte array;
    // Null once the value is used up. Moving or reading another field starts again.
    automation::Variant getChunk(std::int64_t size);
    // The first call replaces the value, later calls append to it.
    void appendChunk(const automation::Variant& piece);

private:
    Recordset* owner_;
    std::size_t index_;
};

class Fields {
public:
    explicit Fields(Recordset& owner) : owner_(&owner) {}
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    std::size_t count() const { return fields_.size(); }
    // 0-based, as ADO's Fields(i); raises adErrItemNotFound when out of range.
    Field& item(std::size_t index);
    const Field& item(std::size_t index) const;
    // By name without regard to case; raises adErrItemNotFound when missing.
    Field& item(std::string_view name);
    const Field& item(std::string_view name) const;
    Field& operator[](std::size_t index) { return item(index); }
    Field& operator[](std::string_view name) { return item(name); }
    // -1 when no field has the name.
    int indexOf(std::string_view name) const;

    // Appends a field to a closed recordset. A definedSize of 0 takes the type's own size.
    Field& append(const std::string& name, DataType type, std::int32_t definedSize = 0, std::int32_t attributes = 0);
    Field& append(const FieldInfo& info);

    auto begin() { return fields_.begin(); }
    auto end() { return fields_.end(); }

private:
    friend class Recordset;
    void rebuild(std::size_t count);

    Recordset* owner_;
    std::vector<Field> fields_;
};

}  // namespace ado
