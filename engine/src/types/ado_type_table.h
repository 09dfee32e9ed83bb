#pragma once
// The ADO data types with their type groups, and the lists of wider types that the data-type
// mapping tries in turn when a target database lacks a type.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ado/data_type.h"

namespace zelk {

// ADO data type numbers that the engine names, as the data-access layer defines them.
namespace ado_type {
inline constexpr std::int32_t kSmallInt = ::ado::adSmallInt;
inline constexpr std::int32_t kInteger = ::ado::adInteger;
inline constexpr std::int32_t kSingle = ::ado::adSingle;
inline constexpr std::int32_t kDouble = ::ado::adDouble;
inline constexpr std::int32_t kCurrency = ::ado::adCurrency;
inline constexpr std::int32_t kDate = ::ado::adDate;
inline constexpr std::int32_t kBoolean = ::ado::adBoolean;
inline constexpr std::int32_t kDecimal = ::ado::adDecimal;
inline constexpr std::int32_t kTinyInt = ::ado::adTinyInt;
inline constexpr std::int32_t kUnsignedTinyInt = ::ado::adUnsignedTinyInt;
inline constexpr std::int32_t kUnsignedSmallInt = ::ado::adUnsignedSmallInt;
inline constexpr std::int32_t kUnsignedInt = ::ado::adUnsignedInt;
inline constexpr std::int32_t kBigInt = ::ado::adBigInt;
inline constexpr std::int32_t kUnsignedBigInt = ::ado::adUnsignedBigInt;
inline constexpr std::int32_t kGuid = ::ado::adGUID;
inline constexpr std::int32_t kBinary = ::ado::adBinary;
inline constexpr std::int32_t kChar = ::ado::adChar;
inline constexpr std::int32_t kWChar = ::ado::adWChar;
inline constexpr std::int32_t kNumeric = ::ado::adNumeric;
inline constexpr std::int32_t kDBDate = ::ado::adDBDate;
inline constexpr std::int32_t kDBTime = ::ado::adDBTime;
inline constexpr std::int32_t kDBTimeStamp = ::ado::adDBTimeStamp;
inline constexpr std::int32_t kVarChar = ::ado::adVarChar;
inline constexpr std::int32_t kLongVarChar = ::ado::adLongVarChar;
inline constexpr std::int32_t kVarWChar = ::ado::adVarWChar;
inline constexpr std::int32_t kLongVarWChar = ::ado::adLongVarWChar;
inline constexpr std::int32_t kVarBinary = ::ado::adVarBinary;
inline constexpr std::int32_t kLongVarBinary = ::ado::adLongVarBinary;
}  // namespace ado_type

// Field attribute bits that the mapping reads.
inline constexpr std::int32_t kAdFldFixed = ::ado::adFldFixed;
inline constexpr std::int32_t kAdFldLong = ::ado::adFldLong;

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
