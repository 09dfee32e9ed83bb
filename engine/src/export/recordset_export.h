#pragma once
// Recordsets saved to files (XML, XSL, HTML, delimited or fixed-width text, Excel) and to new
// tables of an alias.

#include <memory>
#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

class DbAlias;
class EngineServices;

class RecordsetExport {
public:
    explicit RecordsetExport(EngineServices& engine) : engine_(engine) {}

    // The form of the file follows its kind (ExportFileKind); options come from Supplement.
    // An unknown kind is shown to the user and gives False.
    bool SaveRecordsetToFile(std::shared_ptr<ado::Recordset>& rst, const std::string& filename,
                             const std::string& Supplement);
    // Creates the table "[alias].table" from the recordset's fields and copies its rows.
    // False with errmsg set when the table exists already.
    bool SaveRecordsetToTable(std::shared_ptr<ado::Recordset>& rst, const std::string& tableName, std::string& errmsg);
    // A sheet of a new workbook, or one that an existing workbook gains, written from the
    // rows as they are read. Failures give False; their reason is shown to the user, and the
    // file stays as it was.
    bool SaveAsExcelSheet(ado::Recordset& rst, const std::string& workbook, std::string sheet);

private:
    bool saveToTable(ado::Recordset& rst, const std::string& tableName, std::string& errmsg);
    bool saveThroughApplicationDatabase(ado::Recordset& rst, const std::string& tableName, std::string& errmsg);
    void createAndFill(ado::Recordset& rst, const std::string& table, DbAlias& alias);
    void dropApplicationTable(const std::string& table) noexcept;

    EngineServices& engine_;
};

}  // namespace zelk
