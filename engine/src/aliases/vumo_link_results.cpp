// The results of a native statement as the engine hands them on: one client-side recordset
// per result with columns, opened from the result-set schema file that the library wrote
// and filled with the rows it hands over one value at a time; a row count per result
// without columns.

#include "aliases/vumo_link.h"

#include "ado/recordset.h"
#include "automation/vb_date.h"
#include "vumo/vumo.h"
#include "zelk/engine_errors.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace zelk {
namespace {

using automation::Variant;

constexpr std::int32_t kFieldBufferSize = 4096;
// The largest single value read; a value the library cannot hand over within it fails.
constexpr std::int32_t kLargestFieldBuffer = INT32_MAX / 2;

// The library's result codes of NextResult.
constexpr std::int32_t kNoMoreResults = 0;
constexpr std::int32_t kLongColumnsWithoutRows = 10;
constexpr std::int32_t kLongColumnsWithRows = 11;
constexpr const char* kLongColumnsText = "Do not include LongVarChar/LongVarBinary field in regular query.";
// GetFieldByIndex reads from the fetched row without calling the driver, so its only SQL
// error is a value that does not fit in the buffer whole.
constexpr std::int32_t kValueDoesNotFit = -5;

bool IsDateType(ado::DataType type) {
    return type == ado::adDate || type == ado::adDBDate || type == ado::adDBTimeStamp;
}

bool isZeroDate(const std::string& text) {
    const std::string day = text.substr(0, 10);
    return day == "0000/00/00" || day == "0000-00-00";
}

// The value of a field as the row hands it to the recordset.
Variant fieldValue(ado::DataType type, const std::string& text) {
    if (IsDateType(type)) {
        if (isZeroDate(text)) return Variant::null();
        // to the microsecond, as the server keeps it: a value written back must be the same moment
        const auto date = automation::parsePreciseDate(text);
        return date ? Variant::date(*date) : Variant::null();
    }
    if (type == ado::adGUID && !text.starts_with("{")) return Variant("{" + text + "}");
    // a real number's infinities and NaN, which a Double holds but no VB text of a number reads as
    if (type == ado::adDouble || type == ado::adSingle) {
        if (text == "inf" || text == "-inf") return Variant(text[0] == '-' ? -HUGE_VAL : HUGE_VAL);
        if (text == "nan" || text == "-nan") return Variant(std::numeric_limits<double>::quiet_NaN());
    }
    return Variant(text);
}

std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The size a value needs in its field: characters of a text, bytes of a binary value (which
// the library hands over as two hexadecimal digits per byte).
std::size_t neededSize(ado::DataType type, const Variant& value) {
    const std::string* text = value.stringValue();
    if (text == nullptr) return 0;
    if (ado::isBinaryType(type)) return text->size() / 2;
    if (ado::isTextType(type)) return characterCount(*text);
    return 0;
}

bool limitsLength(const ado::FieldInfo& field) {
    return (ado::isTextType(field.type) || ado::isBinaryType(field.type)) && !field.isLong() &&
           !ado::isLongType(field.type) && field.definedSize > 0;
}

using Rows = std::vector<std::vector<Variant>>;

// The fields of the schema file, each text and binary field made wide enough for the
// longest value read: drivers report sizes that do not bound their values (SQLite keeps a
// longer text in a VARCHAR(10)), and a value must never be cut or refused for it.
std::vector<ado::FieldInfo> fieldsFittingRows(const ado::Recordset& file, const Rows& rows, bool& widened) {
    std::vector<ado::FieldInfo> fields;
    widened = false;
    for (std::size_t i = 0; i < file.fields().count(); ++i) {
        ado::FieldInfo field = file.fields().item(i).info();
        if (limitsLength(field)) {
            std::size_t longest = 0;
            for (const auto& row : rows) longest = std::max(longest, neededSize(field.type, row[i]));
            if (longest > static_cast<std::size_t>(field.definedSize)) {
                field.definedSize = static_cast<std::int32_t>(std::min<std::size_t>(longest, INT32_MAX));
                widened = true;
            }
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

// Each column's texts as values of its field's type. A column holding a value its type cannot
// (a number of more digits than a Decimal holds, NaN, a time beyond a day) becomes a text field
// of the texts the server sent: a read never fails for it. Date fields keep their type.
void takeFieldTypes(std::vector<ado::FieldInfo>& fields, Rows& rows, bool& changed) {
    std::vector<Variant> values(rows.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        ado::FieldInfo& field = fields[i];
        if (ado::isTextType(field.type) || ado::isBinaryType(field.type)) continue;
        bool held = true;
        for (std::size_t r = 0; r < rows.size() && held; ++r) {
            const std::string* text = rows[r][i].stringValue();
            if (text == nullptr) {
                values[r] = Variant::null();
                continue;
            }
            std::optional<Variant> converted = ado::heldByField(field, fieldValue(field.type, *text));
            held = converted.has_value();
            if (held) values[r] = std::move(*converted);
        }
        if (held) {
            for (std::size_t r = 0; r < rows.size(); ++r) rows[r][i] = std::move(values[r]);
            continue;
        }
        std::size_t longest = 0;
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (const std::string* text = rows[r][i].stringValue()) longest = std::max(longest, characterCount(*text));
        ado::makeTextField(field, longest);
        changed = true;
    }
}

void setResultCursor(ado::Recordset& recordset) {
    recordset.setCursorLocation(ado::adUseClient);
    recordset.setCursorType(ado::adOpenStatic);
    recordset.setLockType(ado::adLockPessimistic);
}

}  // namespace

bool VumoLink::IsLongColumnsError(const automation::EngineError& error) {
    return error.number() == EngineErrorNumber(43) && error.description() == kLongColumnsText;
}

bool IsLongColumnsRefusal(const std::exception& failure) {
    const auto* error = dynamic_cast<const automation::EngineError*>(&failure);
    return error && VumoLink::IsLongColumnsError(*error);
}

std::string VumoLink::FieldText(std::int16_t statement, std::int32_t field, std::vector<char>& buffer, bool& isNull) {
    for (;;) {
        const std::int32_t result =
            GetFieldByIndex(handle_, statement, field, buffer.data(), static_cast<std::int32_t>(buffer.size()));
        if (result == kValueDoesNotFit && buffer.size() < static_cast<std::size_t>(kLargestFieldBuffer)) {
            // A value longer than the usual buffer is read again whole, never cut.
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (result < 0) raiseLibraryError(statement, result);
        isNull = result == 0;
        return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
    }
}

std::shared_ptr<ado::Recordset> VumoLink::ReadResultRows(std::int16_t statement, const std::string& schemaFile,
                                                         bool withRows, std::int32_t RowMax) {
    auto recordset = ado::Recordset::create();
    setResultCursor(*recordset);
    recordset->openFile(schemaFile);
    const std::size_t fieldCount = recordset->fields().count();

    Rows rows;
    std::vector<char> buffer(kFieldBufferSize);
    while (withRows && (RowMax <= 0 || rows.size() < static_cast<std::size_t>(RowMax))) {
        const std::int32_t more = NextRecord(handle_, statement);
        if (more < 0) raiseLibraryError(statement, more);
        if (more == 0) break;
        std::vector<Variant> row;
        row.reserve(fieldCount);
        for (std::size_t j = 0; j < fieldCount; ++j) {
            bool isNull = false;
            std::string text = FieldText(statement, static_cast<std::int32_t>(j + 1), buffer, isNull);
            row.push_back(isNull ? Variant::null() : Variant(std::move(text)));
        }
        rows.push_back(std::move(row));
    }

    bool widened = false;
    std::vector<ado::FieldInfo> fields = fieldsFittingRows(*recordset, rows, widened);
    takeFieldTypes(fields, rows, widened);
    if (widened) {
        recordset = ado::Recordset::create();
        setResultCursor(*recordset);
        for (const auto& field : fields) recordset->fields().append(field);
        recordset->open();
    }
    for (auto& row : rows) recordset->loadRow(std::move(row));
    if (recordset->recordCount() > 0) recordset->moveFirst();
    return recordset;
}

std::shared_ptr<automation::Collection> VumoLink::FetchResults(std::int16_t statement, std::int32_t RowMax) {
    auto results = std::make_shared<automation::Collection>();
    std::array<char, VUMO_RESULT_PATH_SIZE> path{};
    for (;;) {
        path.fill('\0');
        std::int32_t count = 0;
        const std::int32_t code = NextResult(handle_, statement, path.data(), &count);
        if (code < 0) raiseLibraryError(statement, code);
        if (code == kNoMoreResults) return results;
        if (code == kLongColumnsWithRows) RaiseTextError(kLongColumnsText);
        const std::string schemaFile = BufferText(path.data(), path.size());
        if (schemaFile.empty()) {
            results->add(Variant(count));
            continue;
        }
        results->add(Variant(ReadResultRows(statement, schemaFile, code != kLongColumnsWithoutRows, RowMax)));
    }
}

}  // namespace zelk
