#pragma once
// One column of parameter values bound to a statement of the native library for array
// execution: the statement runs once for many rows, each row taking its value from the same
// position of every bound array. The values stay where BindParam handed them to the library
// until the statement has been executed.

#include "automation/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelk {

// The ODBC timestamp record, as the library binds a "timestamp" array.
struct TimestampRecord {
    std::int16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t fraction = 0;
};
static_assert(sizeof(TimestampRecord) == 16);

// Dates given as an array for a "timestamp" column: Automation date serials.
struct DateArray {
    std::vector<double> serials;
};

class ParameterArray {
public:
    // Element kinds, numbered as VB numbers the types of their values.
    enum Kind : std::int16_t { kNone = 0, kInteger = 2, kLong = 3, kDouble = 5, kTimestamp = 7, kChar = 8 };

    // `buffer`: the values of the array. A text makes a "char" array, whose size and slot
    // width the caller sets next; the other kinds take their size from the array.
    void setBuffer(std::string characters);
    void setBuffer(std::vector<std::int16_t> values);
    void setBuffer(std::vector<std::int32_t> values);
    void setBuffer(std::vector<double> values);
    void setBuffer(DateArray dates);

    std::int16_t ArraySize() const { return arraySize_; }
    // The first size given to a "char" array also creates its indicators.
    void SetArraySize(std::int16_t count);
    std::int16_t ElementSize() const { return elementSize_; }
    // Only a "char" array takes a slot width.
    void SetElementSize(std::int16_t size);
    Kind ValueType() const { return valueType_; }

    // Null marks the row null and keeps the stored value; an index outside the array raises
    // "Subscript out of range".
    automation::Variant Element(std::int16_t index) const;
    void SetElement(std::int16_t index, const automation::Variant& value);

    // Binds the array as parameter parno of the statement; the library's result (0 bound,
    // -1 failed).
    std::int32_t BindParam(std::int16_t hdb2, std::int16_t hcmd, std::int16_t parno);

    // The length/indicator of a row: 0 a value, -1 null, -3 a text set through Element.
    std::int32_t Indicator(std::int16_t index) const;
    // The type word the library is given for the kind.
    static const char* TypeWord(Kind kind);

private:
    void createIndicators();
    std::size_t checkedIndex(std::int16_t index, std::size_t size) const;
    void prepareCharacterBinding();

    std::string charBuffer_;
    std::vector<std::int16_t> integerValues_;
    std::vector<double> doubleValues_;
    std::vector<std::int32_t> longValues_;
    std::vector<TimestampRecord> timestampValues_;
    std::vector<double> dateValues_;
    std::int16_t arraySize_ = 0;
    std::int16_t elementSize_ = 0;
    Kind valueType_ = kNone;
    std::vector<std::int32_t> indicators_;
    // The lengths the library reads at each execution: the indicators, except that a text
    // set through Element is sent with its own length, not followed by what the rest of its
    // slot held before (the slots carry no terminator between them).
    std::vector<std::int32_t> lengths_;
    // The copy of the "char" slots that the library reads, and the pointer to it that the
    // "char" binding goes through.
    std::string boundCharacters_;
    char* boundCharacterPointer_ = nullptr;
};

}  // namespace zelk
