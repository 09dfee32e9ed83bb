/*
 * Finds, for one source column, the name of a type that the target offers, with size or precision
 * where that applies. ChooseTargetType starts a TargetTypeSearch, whose choose() takes a branch by
 * type group; a branch that finds no match recasts the column as adChar. Character and binary
 * columns, and those recast ones, go through ChooseSizedType, which gets a name from
 * CountProviderTypes or the long types and has TypeNameWithSize add the size. The search works
 * directly on the caller's SourceColumn, so its type, size, precision and scale may differ
 * afterwards.
 */
#include "types/target_type_choice.h"

#include "base/engine_library.h"
#include "types/ado_type_table.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"

#include "automation/vb_text.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>

namespace zelk {

using automation::Trim;
using automation::UCase;
namespace t = ado_type;

namespace {

using Rows = std::vector<const ProviderType*>;

// The width of a GUID's text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
constexpr std::int32_t kGuidTextLength = 38;
// Ceiling for the width written after a long type: a COLUMN_SIZE of 2147483647 is written as
// 1000000000.
constexpr std::int64_t kLongSizeLimit = 1000000000;
// Up to this size a long source may still go into a plain type when no long type fits; above it
// the search raises an error.
constexpr std::int32_t kShortLongLimit = 4000;

// The result points into the list, which must outlive it and stay unchanged. Catalogue order is
// kept, so front() is the type the target lists first.
template <typename Predicate>
Rows rowsWhere(const ProviderTypeList& types, Predicate predicate) {
    Rows rows;
    for (const ProviderType& type : types)
        if (predicate(type)) rows.push_back(&type);
    return rows;
}

Rows rowsOfType(const ProviderTypeList& types, std::int32_t dataType) {
    return rowsWhere(types, [&](const ProviderType& p) { return p.dataType == dataType; });
}

// Rows of the type that do not number themselves; a Null AUTO_UNIQUE_VALUE counts as not.
// MariaDB's driver flags every number type as auto-unique (any of them may be
// AUTO_INCREMENT): when a type has no other rows, its flagged rows serve.
Rows plainNumberRows(const ProviderTypeList& types, std::int32_t dataType) {
    Rows rows = rowsOfType(types, dataType);
    // For adBoolean the flag is not looked at, so a flagged row may come first.
    if (dataType == t::kBoolean) return rows;
    Rows plain;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(plain),
                 [](const ProviderType* p) { return !p->autoUniqueValue.value_or(false); });
    return plain.empty() ? rows : plain;
}

// The first row whose COLUMN_SIZE (its precision for numbers) covers the precision, else the
// first row: MariaDB lists its single-precision FLOAT before DOUBLE under the same type.
const ProviderType* firstCoveringRow(const Rows& rows, std::int32_t precision) {
    // A Null COLUMN_SIZE counts as wide enough. With rows of 7 and 15 digits, precision 15 passes
    // over the first and takes the second. The rows must not be empty, because front() is the way
    // out when none covers.
    auto covering = std::find_if(rows.begin(), rows.end(),
                                 [&](const ProviderType* p) { return !p->columnSize || *p->columnSize >= precision; });
    return covering == rows.end() ? rows.front() : *covering;
}

// A missing CREATE_PARAMS and one of spaces mean the same: the type name is written without
// parameters.
bool isBlank(const std::optional<std::string>& text) { return !text || Trim(*text).empty(); }

std::string withPrecision(const std::string& name, std::int64_t first, std::int64_t second) {
    return name + "(" + std::to_string(first) + ", " + std::to_string(second) + ")";
}

// The source's own kind stands first, which longTypeName and plainCandidates rely on when they
// read front(). The arrays are static because the returned span only points at them.
std::span<const std::int32_t> sizedCandidates(std::int32_t adoType) {
    static constexpr std::array<std::int32_t, 3> kBinary = {t::kBinary, t::kChar, t::kWChar};
    static constexpr std::array<std::int32_t, 3> kChar = {t::kChar, t::kWChar, t::kBinary};
    static constexpr std::array<std::int32_t, 3> kWide = {t::kWChar, t::kChar, t::kBinary};
    switch (adoType) {
    case t::kBinary:
    case t::kVarBinary:
    case t::kLongVarBinary: return kBinary;
    case t::kWChar:
    case t::kVarWChar:
    case t::kLongVarWChar: return kWide;
    default: return kChar;
    }
}

// Sets the precision and scale that a whole or approximate number type implies.
void setNumberPrecision(SourceColumn& column) {
    // These values describe the source type and are set before any widening, so an adInteger that
    // ends up in a decimal type still asks for 10 digits. A scale out of range is replaced: 255 on
    // an adDouble column becomes 4. Types not named here, such as adBigInt, keep what the field
    // reported.
    switch (column.adoType) {
    case t::kBoolean: column.precision = 1, column.scale = 0; break;
    case t::kInteger:
    case t::kUnsignedInt: column.precision = 10, column.scale = 0; break;
    case t::kSmallInt:
    case t::kUnsignedSmallInt: column.precision = 5, column.scale = 0; break;
    case t::kTinyInt:
    case t::kUnsignedTinyInt: column.precision = 3, column.scale = 0; break;
    case t::kSingle:
        column.precision = 7;
        if (column.scale < 0 || column.scale > 7) column.scale = 2;
        break;
    case t::kDouble:
        column.precision = 15;
        if (column.scale < 0 || column.scale > 15) column.scale = 4;
        break;
    default: break;
    }
}

// One search for one column. Both members are references, so the list and the column must live
// until choose() returns. The column's adoType is also the state of the search: the helpers change
// it and the loops look again.
class TargetTypeSearch {
public:
    TargetTypeSearch(const ProviderTypeList& types, SourceColumn& column) : types_(types), column_(column) {}

    std::string choose() {
        // A type number that the table lacks throws here, before the column is touched. The copy
        // keeps the source's group while adoType changes below. Groups C and B are the ones left
        // for sizedType.
        const std::string group = GetTypeGroup(column_.adoType);
        if (group == "N" || group == "X") {
            setNumberPrecision(column_);
            return numberType(group);
        }
        if (group == "NX") return decimalType();
        if (group == "D") return dateType();
        if (group == "T") return timeType();
        if (group == "O") return otherType();
        return sizedType();
    }

private:
    std::string sizedType() {
        // A local copy, because ChooseSizedType sets it when it turns to a long type; the column's
        // attributes stay as they were. They also stay after a recast to adChar, so a number field
        // marked fixed looks for a fixed-length text type first.
        bool isLong = (column_.attributes & kAdFldLong) != 0;
        const bool fixed = (column_.attributes & kAdFldFixed) != 0;
        return ChooseSizedType(types_, column_.adoType, isLong, fixed, column_.size);
    }

    std::string characterFallback(std::int32_t size) {
        column_.size = size;
        column_.adoType = t::kChar;
        return sizedType();
    }

    std::string numberType(const std::string& group) {
        // This ends by the second round: widenNumber returns true only after finding rows for the
        // type it has set, and those rows then give the name.
        for (;;) {
            const Rows rows = plainNumberRows(types_, column_.adoType);
            if (!rows.empty()) {
                // Reached when widening has ended at a decimal type: adInteger gives "(10, 0)",
                // adDouble with scale 4 gives "(15, 4)". The group is still that of the starting
                // type, so whole numbers get scale 0.
                if (column_.adoType == t::kNumeric || column_.adoType == t::kDecimal)
                    return withPrecision(rows.front()->typeName, column_.precision, group == "N" ? 0 : column_.scale);
                return firstCoveringRow(rows, column_.precision)->typeName;
            }
            if (!widenNumber(group == "N" ? adoTypeTable().wholeNumbers() : adoTypeTable().approximateNumbers()))
                return characterFallback(column_.size + 1);
        }
    }

    // Moves the column to the first wider type of the list that the target has.
    bool widenNumber(std::span<const std::int32_t> wider) {
        // Starts behind the current type, so a narrower one is never taken: adSmallInt tries 18,
        // 3, 19, 20, 21, 14 and 131. When nothing is found the column is left unchanged.
        auto at = std::find(wider.begin(), wider.end(), column_.adoType);
        if (at == wider.end()) return false;
        for (++at; at != wider.end(); ++at) {
            if (!plainNumberRows(types_, *at).empty()) {
                column_.adoType = static_cast<std::int16_t>(*at);
                return true;
            }
        }
        return false;
    }

    std::string decimalType() {
        // The first round looks for the column's own decimal type, the second for the other one.
        // Two empty rounds swap adoType twice, which brings it back to the source type.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Rows rows = plainNumberRows(types_, column_.adoType);
            if (rows.size() == 1) return withPrecision(rows.front()->typeName, column_.size, column_.scale);
            if (rows.size() > 1) return namedDecimalType(rows);
            column_.adoType = column_.adoType == t::kNumeric ? t::kDecimal : t::kNumeric;
        }
        // With no decimal type on the target, precision and scale pick a whole or approximate
        // type: 5 and 0 give adSmallInt, 12 and 2 give adDouble. The group must be read again for
        // the new type, as it decides which list numberType widens along.
        column_.adoType = narrowedDecimal();
        if (column_.adoType == t::kNumeric) return characterFallback(column_.size + 1);
        return numberType(GetTypeGroup(column_.adoType));
    }

    // Among several decimal rows, the one named DECIMAL (NUMERIC) with its parameters.
    std::string namedDecimalType(const Rows& rows) {
        const char* wanted = column_.adoType == t::kDecimal   ? "DECIMAL"
                             : column_.adoType == t::kNumeric ? "NUMERIC"
                                                              : "UNKNOWN_NUMBER_TYPE";
        // Only a row with the wanted name counts, and the first such row decides.
        for (const ProviderType* row : rows) {
            if (UCase(row->typeName) != wanted) continue;
            if (isBlank(row->createParams)) return row->typeName;
            // CREATE_PARAMS tells which numbers the type takes. With precision 10 and scale 2,
            // "precision,scale" gives "(10,2)" and "precision" alone gives "(10)". Enclosing
            // brackets are removed first, since they would keep the words from matching; with
            // neither word present the name stays bare.
            std::string params = Trim(automation::LCase(*row->createParams));
            if (params.starts_with('(')) params.erase(0, 1);
            if (params.ends_with(')')) params.pop_back();
            std::string list;
            for (const std::string& part : SplitList(params, ",")) {
                if (part == "precision") AppendItem(list, std::to_string(column_.precision), ",");
                if (part == "scale") AppendItem(list, std::to_string(column_.scale), ",");
            }
            return list.empty() ? row->typeName : row->typeName + "(" + list + ")";
        }
        // Rows exist but none bears the wanted name, so the column becomes text.
        return characterFallback(column_.size + 1);
    }

    // A whole or approximate type wide enough for the precision and scale; numeric for none.
    std::int16_t narrowedDecimal() const {
        // Whole numbers stop at 10 digits here and fractions at 15. Precision 12 with scale 0
        // therefore gives adNumeric, as does a negative scale, and decimalType takes that as the
        // sign to use text.
        const std::int32_t p = column_.precision;
        if (column_.scale == 0) {
            if (p <= 1) return t::kBoolean;
            if (p <= 3) return t::kTinyInt;
            if (p <= 5) return t::kSmallInt;
            if (p <= 10) return t::kInteger;
        } else if (column_.scale > 0) {
            if (p <= 7) return t::kSingle;
            if (p <= 15) return t::kDouble;
        }
        return t::kNumeric;
    }

    std::string dateType() {
        // As in numberType, a second round is the last, because otherDateType sets only a type
        // that has rows.
        for (;;) {
            const Rows rows = rowsOfType(types_, column_.adoType);
            if (rows.size() == 1) return withoutZone(rows.front()->typeName);
            if (rows.size() > 1) return withoutZone(widestRow(rows)->typeName);
            if (!otherDateType()) return characterFallback(23);
        }
    }

    // A source's dates and times carry no zone, and a zone the target added would be made up
    // from its session's. psqlODBC lists PostgreSQL's timestamps only as timestamptz: the same
    // type without zone is timestamp.
    static std::string withoutZone(const std::string& name) {
        // The upper-case copy serves only for the comparison. The cut is made in the original,
        // which keeps the target's spelling: "timestamptz" becomes "timestamp", and so does
        // "timestamp with time zone".
        const std::string upper = UCase(name);
        constexpr std::string_view kWithZone = " WITH TIME ZONE";
        if (upper.ends_with(kWithZone)) return name.substr(0, name.size() - kWithZone.size());
        if (upper == "TIMESTAMPTZ" || upper == "TIMETZ") return name.substr(0, name.size() - 2);
        return name;
    }

    // Tries the date types from the widest down. A time type is skipped: it would drop the
    // date of every value.
    bool otherDateType() {
        // The list holds 7, 133, 134 and 135, so the walk tries 135, then 133, then 7. The
        // column's present type is passed over because the caller has just found no rows for it.
        const auto dates = adoTypeTable().dates();
        for (auto at = dates.rbegin(); at != dates.rend(); ++at) {
            if (*at == column_.adoType || *at == t::kDBTime) continue;
            if (!rowsOfType(types_, *at).empty()) {
                column_.adoType = static_cast<std::int16_t>(*at);
                return true;
            }
        }
        return false;
    }

    static const ProviderType* widestRow(const Rows& rows) {
        // A Null size counts as -1 and loses to a known one. Among equal sizes max_element returns
        // the first, so catalogue order decides. The rows must not be empty, as the result is
        // dereferenced.
        return *std::max_element(rows.begin(), rows.end(), [](const ProviderType* a, const ProviderType* b) {
            return a->columnSize.value_or(-1) < b->columnSize.value_or(-1);
        });
    }

    std::string timeType() {
        // Only a time type is looked for; without one the value goes into text, not into a date
        // type.
        const Rows rows = rowsOfType(types_, t::kDBTime);
        if (!rows.empty()) return rows.front()->typeName;
        column_.size = 9;
        column_.adoType = t::kChar;
        return sizedType();
    }

    std::string otherType() {
        // In group O this leaves adGUID, which goes into text at least 38 wide: size 16 gives
        // max(17, 38) = 38.
        if (column_.adoType != t::kCurrency) return characterFallback(std::max(column_.size + 1, kGuidTextLength));
        if (const Rows rows = rowsOfType(types_, t::kCurrency); !rows.empty()) return rows.front()->typeName;
        for (std::int32_t decimal : {t::kNumeric, t::kDecimal})
            if (const Rows rows = rowsOfType(types_, decimal); !rows.empty()) return rows.front()->typeName + "(20,2)";
        column_.size = 21;
        column_.adoType = t::kChar;
        return sizedType();
    }

    const ProviderTypeList& types_;
    SourceColumn& column_;
};

// The long type for a long (or too long) source; nullopt when the plain search should be
// tried instead.
std::optional<std::string> longTypeName(const ProviderTypeList& types, std::span<const std::int32_t> candidates,
                                        std::int32_t size, bool firstPass) {
    const Rows longRows = rowsWhere(types, [](const ProviderType& p) { return p.isLong.value_or(false); });
    if (longRows.empty()) {
        // Returning nullopt sends the caller on to the plain types, which makes sense only in the
        // first pass; in the second they have already failed. Size 4000 may go on, 4001 raises the
        // error.
        if (firstPass && size <= kShortLongLimit) return std::nullopt;
        RaiseTextError("destination does not support long var");
    }
    // A single long type serves every source, whatever its DATA_TYPE, so text may land in a long
    // binary type here.
    if (longRows.size() == 1) return longRows.front()->typeName;
    const char* preferred = candidates.front() == t::kBinary ? "BLOB" : "CLOB";
    for (std::int32_t candidate : candidates) {
        Rows rows;
        std::copy_if(longRows.begin(), longRows.end(), std::back_inserter(rows),
                     [&](const ProviderType* p) { return p->dataType == candidate; });
        if (rows.empty()) continue;
        // A later CLOB or BLOB type is preferred, but never a smaller one: MariaDB lists
        // TINYBLOB (255 bytes) last among its long binaries.
        const ProviderType* chosen = rows.front();
        // With BLOB (65535), LONGBLOB (4294967295) and TINYBLOB (255) in that order, LONGBLOB
        // replaces BLOB and TINYBLOB is too small to replace it. Equal sizes go to the later row,
        // and a Null size counts as 0.
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (rows[i]->typeName.find(preferred) != std::string::npos &&
                rows[i]->columnSize.value_or(0) >= chosen->columnSize.value_or(0))
                chosen = rows[i];
        return chosen->typeName;
    }
    // The long rows are all of data types outside the candidates. The same size limit as above
    // decides between going on and raising the error.
    if (size > kShortLongLimit || !firstPass) RaiseTextError("can't find proper longVar type.");
    return std::nullopt;
}

bool isBinaryFamily(std::int32_t dataType) { return dataType == t::kBinary; }

// The candidates of the plain search. Bytes put into a text column (or text into a binary
// one) do not come back as they were: when the target has a long type of the source's own
// kind, only types of that kind are tried, and the long type takes what they cannot hold.
std::vector<std::int32_t> plainCandidates(const ProviderTypeList& types, std::span<const std::int32_t> candidates) {
    // For a text source on a target with a long text type, adBinary is dropped and adChar and
    // adWChar remain. Without such a long type all three candidates stay.
    const bool binary = isBinaryFamily(candidates.front());
    const bool ownLongType = std::any_of(types.begin(), types.end(), [&](const ProviderType& p) {
        return p.isLong.value_or(false) && isBinaryFamily(p.dataType) == binary;
    });
    std::vector<std::int32_t> result;
    for (std::int32_t candidate : candidates)
        if (!ownLongType || isBinaryFamily(candidate) == binary) result.push_back(candidate);
    return result;
}

}  // namespace

std::string ChooseTargetType(const ProviderTypeList& types, SourceColumn& column) {
    return TargetTypeSearch(types, column).choose();
}

std::string ChooseSizedType(const ProviderTypeList& types, std::int16_t adoType, bool& isLong, bool fixed,
                            std::int32_t size) {
    const auto candidates = sizedCandidates(adoType);
    bool longSearchFailed = false;
    // Runs at most twice. Text of size 10000 on a target whose plain types end at 8000 finds
    // nothing in the first pass, so isLong is set and the second pass takes a long type. In that
    // pass longTypeName either names a type or raises an error, which ends the loop. The caller's
    // isLong stays true afterwards.
    for (bool firstPass = true;; firstPass = false) {
        if (isLong) {
            if (auto name = longTypeName(types, candidates, size, firstPass))
                return TypeNameWithSize(types, *name, size);
            longSearchFailed = true;
        }
        for (std::int32_t candidate : plainCandidates(types, candidates)) {
            std::string name;
            const auto dataType = static_cast<std::int16_t>(candidate);
            // A fixed source tries the candidate's fixed-length types before its varying ones, and
            // both before the next candidate. A varying source is never given a fixed-length type
            // by this search.
            if (fixed && CountProviderTypes(name, types, dataType, false, true, size) > 0)
                return TypeNameWithSize(types, name, size);
            if (CountProviderTypes(name, types, dataType, false, false, size) > 0)
                return TypeNameWithSize(types, name, size);
        }
        // The long types were tried before the plain ones in this same pass, so another pass could
        // find nothing new.
        if (longSearchFailed) RaiseTextError("cannot find proper conversion");
        isLong = true;
    }
}

std::size_t CountProviderTypes(std::string& name, const ProviderTypeList& types, std::int16_t dataType, bool isLong,
                               bool fixed, std::int32_t minSize) {
    // A row with Null in IS_LONG, IS_FIXEDLENGTH or COLUMN_SIZE never matches. These tests also
    // let the sort below dereference the sizes.
    Rows matching = rowsWhere(types, [&](const ProviderType& p) {
        return p.dataType == dataType && p.isLong && *p.isLong == isLong && p.isFixedLength &&
               *p.isFixedLength == fixed && p.columnSize && *p.columnSize >= minSize;
    });
    // Puts the smallest type that still holds minSize first: for 300, sizes 255 and 65535 leave
    // only the second. The stable sort keeps catalogue order among equal sizes.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const ProviderType* a, const ProviderType* b) { return *a->columnSize < *b->columnSize; });
    name.clear();
    if (matching.empty()) return 0;
    name = matching.front()->typeName;
    // A type that takes a size is preferred, even a larger one, because TypeNameWithSize can then
    // write the column's own size after it. If no match takes parameters, the smallest stays.
    if (isBlank(matching.front()->createParams)) {
        auto withParams = std::find_if(matching.begin() + 1, matching.end(),
                                       [](const ProviderType* p) { return !isBlank(p->createParams); });
        if (withParams != matching.end()) name = (*withParams)->typeName;
    }
    return matching.size();
}

std::string TypeNameWithSize(const ProviderTypeList& types, std::string_view name, std::int32_t size) {
    auto row = std::find_if(types.begin(), types.end(), [&](const ProviderType& p) { return p.typeName == name; });
    // The first row with exactly this name decides whether a size is written.
    if (row == types.end() || isBlank(row->createParams)) return std::string(name);
    std::int64_t width = size;
    if (row->isLong.value_or(false)) {
        const std::optional<std::int64_t> columnSize = row->columnSize;
        // A long type keeps the asked size only when it lies within 1 and COLUMN_SIZE: with 65535,
        // size 500 stays 500, while 0 and 70000 both become 65535. A Null COLUMN_SIZE leaves the
        // size as it is.
        if (columnSize && !(size > 0 && size <= *columnSize)) width = *columnSize;
        width = std::min(width, kLongSizeLimit);
    }
    const std::string sized = "(" + std::to_string(width) + ")";
    std::string result(name);
    // Some names carry their brackets inside, and the size must go there: "char() for bit data"
    // with size 20 becomes "char(20) for bit data". If the closing bracket is absent, everything
    // from the opening one on is replaced.
    const std::size_t open = result.find('(');
    if (open == std::string::npos) return result + sized;
    const std::size_t close = result.find(')', open);
    result.replace(open, close == std::string::npos ? std::string::npos : close + 1 - open, sized);
    return result;
}

}  // namespace zelk
