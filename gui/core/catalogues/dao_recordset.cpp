#include "core/catalogues/dao_recordset.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "sqltext/identifiers.h"

#include <cmath>
#include <map>

namespace tarnwick {
namespace {

using automation::Variant;

constexpr std::int32_t kExpressionTextSize = 255;
constexpr std::int32_t kInvalidOperation = 3219;
constexpr const char* kDaoSource = "DAO.Database";

// The declared types of a table's columns, by column name.
using DeclaredTypes = std::map<std::string, std::string>;

class DeclaredTypeCache {
public:
    explicit DeclaredTypeCache(ado::Connection& database) : database_(database) {}

    // The column's declared type while the provider still gives it the type that declaration
    // makes; "" for an expression or a column that the provider had to type by its values.
    std::string of(const ado::FieldInfo& field) {
        if (field.baseTable.empty() || field.baseColumn.empty() || !field.baseCatalog.empty()) return "";
        const auto& columns = tableColumns(field.baseTable);
        auto found = columns.find(field.baseColumn);
        if (found == columns.end() || found->second.type != field.type) return "";
        return found->second.declared;
    }

private:
    struct Column {
        ado::DataType type;
        std::string declared;
    };

    const std::map<std::string, Column>& tableColumns(const std::string& table) {
        auto known = tables_.find(table);
        if (known != tables_.end()) return known->second;
        auto& columns = tables_[table];
        auto rows = database_.openSchema(ado::adSchemaColumns, {Variant(), Variant(), Variant(table)});
        for (; !rows->eof(); rows->moveNext())
            columns[rows->fields()["COLUMN_NAME"].value().textOrEmpty()] = {
                static_cast<ado::DataType>(rows->fields()["DATA_TYPE"].value().toInt32()),
                rows->fields()["TYPE_NAME"].value().textOrEmpty()};
        return columns;
    }

    ado::Connection& database_;
    std::map<std::string, std::map<std::string, Column>> tables_;
};

// Whether the value fits a type that a declaration narrowed a number to.
bool fitsNarrowedType(int daoType, const Variant& value) {
    if (value.isNull()) return true;
    const double number = value.toDouble();
    switch (daoType) {
    case dbByte: return number >= 0 && number <= 255;
    case dbInteger: return number >= -32768 && number <= 32767;
    case dbCurrency: return std::fabs(number) < 922337203685477.0;
    default: return true;
    }
}

bool columnFits(const ado::Recordset& rows, std::size_t column, int daoType) {
    if (daoType != dbByte && daoType != dbInteger && daoType != dbCurrency) return true;
    for (std::int64_t row = 1; row <= rows.recordCount(); ++row)
        if (!fitsNarrowedType(daoType, rows.valueCopyAt(row, column))) return false;
    return true;
}

DaoField describeField(const ado::Field& field, const std::string& declared, const ado::Recordset& rows) {
    const bool required = !field.info().mayBeNull();
    ProviderColumn column{field.type(), field.definedSize(), declared};
    DaoField described = DaoFieldOf(field.name(), column, required);
    if (!columnFits(rows, field.index(), described.Type)) {
        column.declaredType.clear();  // a TINYINT column holding 300 is a Long column
        described = DaoFieldOf(field.name(), column, required);
    }
    return described;
}

// Reading never changes the file: while the statement runs, SQLite refuses every change
// (an action statement, SELECT ... INTO) with its own message.
class ReadOnlyGuard {
public:
    explicit ReadOnlyGuard(ado::Connection& database) : database_(database) {
        database_.execute("PRAGMA query_only = 1", nullptr, ado::adExecuteNoRecords);
    }
    ~ReadOnlyGuard() {
        try {
            database_.execute("PRAGMA query_only = 0", nullptr, ado::adExecuteNoRecords);
        } catch (...) {  // a closed connection has nothing left to guard
        }
    }
    ReadOnlyGuard(const ReadOnlyGuard&) = delete;
    ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

private:
    ado::Connection& database_;
};

// Whether the text is the name of a table or view, which DAO opens as all its rows.
bool tableNamed(ado::Connection& database, const std::string& text) {
    return !database.openSchema(ado::adSchemaTables, {Variant(), Variant(), Variant(text)})->eof();
}

}  // namespace

DaoRecordset OpenDaoRecordset(ado::Connection& database, const std::string& statement) {
    std::shared_ptr<ado::Recordset> rows;
    {
        ReadOnlyGuard readOnly(database);
        rows = database.execute(tableNamed(database, statement) ? "SELECT * FROM " + sqltext::quoteName(statement)
                                                                : statement);
    }
    return DescribeDaoRecordset(database, std::move(rows));
}

DaoRecordset DescribeDaoRecordset(ado::Connection& database, std::shared_ptr<ado::Recordset> rows) {
    if (!rows || rows->state() != ado::adStateOpen)
        throw automation::EngineError(kInvalidOperation, kDaoSource, "Invalid operation.");
    DaoRecordset described{{}, std::move(rows)};
    DeclaredTypeCache declared(database);
    for (std::size_t i = 0; i < described.rows->fields().count(); ++i) {
        const ado::Field& field = described.rows->fields()[i];
        described.fields.push_back(describeField(field, declared.of(field.info()), *described.rows));
    }
    return described;
}

std::shared_ptr<ado::Recordset> CopyDaoRecordset(const DaoRecordset& source) {
    auto copy = ado::Recordset::create();
    copy->setCursorLocation(ado::adUseClient);
    for (const DaoField& field : source.fields) {
        const ado::DataType type = DaoTypeToAdoType(field.Type);
        const std::int32_t size = field.Type == dbText && field.Size == 0 ? kExpressionTextSize : field.Size;
        const std::int32_t attributes =
            (field.Required ? 0 : ado::adFldIsNullable) | (ado::isLongType(type) ? ado::adFldLong : 0);
        copy->fields().append(field.Name, type, size, attributes);
    }
    copy->open();
    // The copy reads the provider's rows where they are kept, each value when it is first used.
    copy->loadRowsOf(*source.rows);
    if (copy->recordCount() > 0) copy->moveFirst();
    return copy;
}

}  // namespace tarnwick
