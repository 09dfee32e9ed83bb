#pragma once
// The ADO data types with their type groups, and the lists of wider types that the data-type
// mapping tries in turn when a target database lacks a type.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// ADO data type numbers (DataTypeEnum) that the engine names.
namespace ado_type {
inline constexpr std::int32_t kSmallInt = 2;
inline constexpr std::int32_t kInteger = 3;
inline constexpr std::int32_t kSingle = 4;
inline constexpr std::int32_t kDouble = 5;
inline constexpr std::int32_t kCurrency = 6;
inline constexpr std::int32_t kDate = 7;
inline constexpr std::int32_t kBoolean = 11;
inline constexpr std::int32_t kDecimal = 14;
inline constexpr std::int32_t kTinyInt = 16;
inline constexpr std::int32_t kUnsignedTinyInt = 17;
inline constexpr std::int32_t kUnsignedSmallInt = 18;
inline constexpr std::int32_t kUnsignedInt = 19;
inline constexpr std::int32_t kBigInt = 20;
inline constexpr std::int32_t kUnsignedBigInt = 21;
inline constexpr std::int32_t kGuid = 72;
inline constexpr std::int32_t kBinary = 128;
inline constexpr std::int32_t kChar = 129;
inline constexpr std::int32_t kWChar = 130;
inline constexpr std::int32_t kNumeric = 131;
inline constexpr std::int32_t kDBDate = 133;
inline constexpr std::int32_t kDBTime = 134;
inline constexpr std::int32_t kDBTimeStamp = 135;
inline constexpr std::int32_t kVarChar = 200;
inline constexpr std::int32_t kLongVarChar = 201;
inline constexpr std::int32_t kVarWChar = 202;
inline constexpr std::int32_t kLongVarWChar = 203;
inline constexpr std::int32_t kVarBinary = 204;
inline constexpr std::int32_t kLongVarBinary = 205;
}  // namespace ado_type

// Field attribute bits (FieldAttributeEnum) that the mapping reads.
inline constexpr std::int32_t kAdFldFixed = 0x10;
inline constexpr std::int32_t kAdFldLong = 0x80;

struct AdoTypeRow {
    std::string typeName;   // TYPE_NAME, e.g. "adInteger"
    std::int32_t dataType;  // DATA_TYPE
    std::string groupCode;  // GROUP_CODE: N, X, NX, O, D, T, C or B
};

class AdoTypeTable {
public:
    AdoTypeTable() = default;
    AdoTypeTable(std::vector<AdoTypeRow> rows, std::vector<std::int32_t> wholeNumbers,
                 std::vector<std::int32_t> approximateNumbers, std::vector<std::int32_t> dates,
                 std::vector<std::int32_t> characters, std::vector<std::int32_t> binaries);

    const std::vector<AdoTypeRow>& rows() const { return rows_; }

    // GROUP_CODE of an ADO type; a type the table lacks raises ADO's "no current record" error.
    const std::string& groupOf(std::int32_t adoType) const;

    std::span<const std::int32_t> wholeNumbers() const { return wholeNumbers_; }
    std::span<const std::int32_t> approximateNumbers() const { return approximateNumbers_; }
    std::span<const std::int32_t> dates() const { return dates_; }
    std::span<const std::int32_t> characters() const { return characters_; }
    std::span<const std::int32_t> binaries() const { return binaries_; }

private:
    std::vector<AdoTypeRow> rows_;
    std::vector<std::int32_t> wholeNumbers_;
    std::vector<std::int32_t> approximateNumbers_;
    std::vector<std::int32_t> dates_;
    std::vector<std::int32_t> characters_;
    std::vector<std::int32_t> binaries_;
};

AdoTypeTable BuildAdoTypeTable();

// GROUP_CODE of an ADO type from the library's table.
const std::string& GetTypeGroup(std::int32_t adoType);

}  // namespace zelk
