#include "routing/blob_result_reader.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "sqltext/dbms_kind.h"
#include "storage/result_helpers.h"
#include "system/file_replacement.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"

#include "vumo/vumo.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace zelk {
namespace {

constexpr std::int64_t kPieceSize = 32768;
constexpr std::int32_t kLongFieldSize = 1000000;
constexpr std::int32_t kLargeNumericText = 50;
constexpr std::int32_t kLargestNumber = 19;
constexpr std::int32_t kTimestampText = 30;
constexpr std::size_t kTempDirBufferSize = 100;  // the native library's limit, with its NUL
constexpr std::size_t kOleHeaderSize = 78;
constexpr std::string_view kDb2CastMark = "IBMCLOB_";

// How a cell of a column is filled from the source row.
enum class CellRule { Db2Cast, LongText, OracleClobBytes, BlobFile, Copy };

struct ColumnPlan {
    ado::FieldInfo field;  // of the result
    CellRule rule = CellRule::Copy;
};

bool isDb2Cast(const ado::FieldInfo& source) { return source.name.find(kDb2CastMark) != std::string::npos; }

// The field of the result for a source column, by its kind: its type, or what the column
// type list makes of it.
ado::FieldInfo resultField(const ado::FieldInfo& source, std::size_t index, const std::string& listed, bool oracle) {
    ado::FieldInfo field;
    field.name = source.name.empty() ? "Field_" + std::to_string(index + 1) : source.name;
    field.attributes = source.attributes;
    if (isDb2Cast(source)) {
        field.name = source.name.substr(kDb2CastMark.size());
        field.type = ado::adLongVarChar;
        field.definedSize = source.definedSize;
        return field;
    }
    ado::DataType kind = source.type;
    if (oracle && listed == "CLOB") kind = ado::adLongVarChar;
    if (listed == "BLOB") kind = ado::adLongVarBinary;
    if (ado::isLongType(kind)) {
        field.type = kind == ado::adLongVarChar    ? ado::adVarChar
                     : kind == ado::adLongVarWChar ? ado::adVarWChar
                                                   : ado::adVarBinary;
        field.definedSize = kLongFieldSize;
        field.attributes |= ado::adFldLong;  // keeps the whole value however long it is
    } else if (kind == ado::adDBTimeStamp) {
        field.type = ado::adVarChar;
        field.definedSize = kTimestampText;
    } else if (kind == ado::adVarNumeric && source.definedSize > kLargestNumber) {
        field.type = ado::adVarChar;
        field.definedSize = kLargeNumericText;
    } else {
        field.type = source.type;
        field.definedSize = source.definedSize;
        field.precision = source.precision;
        field.numericScale = source.numericScale;
    }
    return field;
}

CellRule cellRule(const ado::FieldInfo& source, const std::string& listed, bool oracle) {
    if (isDb2Cast(source)) return CellRule::Db2Cast;
    const ado::DataType kind = listed == "BLOB" ? ado::adLongVarBinary : source.type;
    if (kind == ado::adLongVarChar || kind == ado::adLongVarWChar) return CellRule::LongText;
    if (kind != ado::adLongVarBinary) return CellRule::Copy;
    return oracle && listed == "CLOB" ? CellRule::OracleClobBytes : CellRule::BlobFile;
}

std::vector<ColumnPlan> planColumns(ado::Fields& source, const std::string& columnTypes, bool oracle) {
    const std::vector<std::string> listed =
        columnTypes.empty() ? std::vector<std::string>{} : SplitList(columnTypes, ",");
    std::vector<ColumnPlan> plans;
    for (std::size_t i = 0; i < source.count(); ++i) {
        const ado::FieldInfo& column = source.item(i).info();
        const std::string type = i < listed.size() ? listed[i] : std::string();
        plans.push_back({resultField(column, i, type, oracle), cellRule(column, type, oracle)});
    }
    return plans;
}

std::string joinedPieces(ado::Field& field) {
    std::string whole;
    for (automation::Variant piece = field.getChunk(kPieceSize); !piece.isNull(); piece = field.getChunk(kPieceSize)) {
        const automation::ByteArray bytes = piece.toBytes();
        whole.append(bytes.begin(), bytes.end());
    }
    return whole;
}

// Writes the value piece by piece into the file of its cell, less the header of a wrapped
// bitmap at its start, and returns the cell's reference to the file: its name as bytes. An
// empty value gives an empty file; a Null value no file and a Null cell.
automation::Variant blobToFile(ado::Field& field, const std::string& folder, std::size_t row, std::size_t column) {
    if (field.value().isNull()) return automation::Variant::null();
    const std::string name = "BLOB" + std::to_string(row) + "_" + std::to_string(column);
    // Written whole or not at all: a value cut short never lies under the cell's name.
    FileReplacement file(folder + name);
    bool first = true;
    for (automation::Variant piece = field.getChunk(kPieceSize); !piece.isNull(); piece = field.getChunk(kPieceSize)) {
        const automation::ByteArray bytes = piece.toBytes();
        std::size_t skip = 0;
        // Only a piece long enough to hold the whole header is looked at.
        if (first && bytes.size() >= kOleHeaderSize && IsOleBmp(bytes.data()) == 1) skip = kOleHeaderSize;
        file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip));
        first = false;
    }
    file.replaceExisting();
    return automation::Variant(automation::Variant(name).toBytes());
}

automation::Variant cellValue(const ColumnPlan& plan, ado::Field& field, const std::string& folder, std::size_t row,
                              std::size_t column, bool normalise) {
    switch (plan.rule) {
    case CellRule::Db2Cast: return field.actualSize() > 0 ? field.value() : automation::Variant::null();
    case CellRule::LongText: {
        if (field.actualSize() < 1) return automation::Variant::null();
        std::string text = joinedPieces(field);
        if (normalise) NormaliseLineBreaks(text);
        return automation::Variant(std::move(text));
    }
    case CellRule::OracleClobBytes: {
        if (field.value().isNull()) return automation::Variant::null();
        return automation::Variant(joinedPieces(field));
    }
    case CellRule::BlobFile: return blobToFile(field, folder, row, column);
    case CellRule::Copy: break;
    }
    return field.value();
}

bool isOracleConnection(const ado::Connection& connection) {
    return sqltext::dbmsKindOf(GetConnectionProperty(connection, "DBMS Name")) == sqltext::DbmsKind::Oracle;
}

}  // namespace

void NormaliseLineBreaks(std::string& text) {
    if (text.find("\r\n") != std::string::npos) return;
    std::string normalised;
    normalised.reserve(text.size());
    for (const char c : text) {
        if (c == '\r' || c == '\n')
            normalised += "\r\n";
        else
            normalised += c;
    }
    text = std::move(normalised);
}

// Read at every call: the folder changes when the engine objects of the process are made anew.
std::string BlobFolder() {
    std::array<char, kTempDirBufferSize> buffer{};
    GetSetting("TempDir", buffer.data());
    buffer.back() = '\0';
    return buffer.data();
}

std::shared_ptr<ado::Recordset> ReadBlobResult(ado::Connection& connection, const std::string& query,
                                               const std::string& columnTypes) {
    const bool oracle = isOracleConnection(connection);
    const std::string folder = BlobFolder();
    const OpenRowset source(connection.execute(query));
    if (!source || source->state() != ado::adStateOpen) RaiseEngineError(57);
    auto& columns = source->fields();
    const std::vector<ColumnPlan> plans = planColumns(columns, columnTypes, oracle);

    auto result = ado::Recordset::create();
    result->setCursorLocation(ado::adUseClient);
    for (const ColumnPlan& plan : plans) result->fields().append(plan.field);
    result->setCursorType(ado::adOpenStatic);
    result->setLockType(ado::adLockOptimistic);
    result->open();
    const bool normalise = columnTypes.empty();
    std::size_t row = 0;
    for (; !source->eof(); source->moveNext()) {
        ++row;
        std::vector<automation::Variant> values;
        values.reserve(plans.size());
        for (std::size_t i = 0; i < plans.size(); ++i)
            values.push_back(cellValue(plans[i], columns.item(i), folder, row, i + 1, normalise));
        result->loadRow(std::move(values));
    }
    if (row > 0) result->moveFirst();
    return result;
}

}  // namespace zelk
