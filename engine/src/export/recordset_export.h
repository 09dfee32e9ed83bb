#pragma once
// Recordsets saved to files (XML, XSL, HTML, delimited or fixed-width text, Excel) and to new
// tables of an alias.

#include <memory>
#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

class Tarnwick;

class RecordsetExport {
public:
    explicit RecordsetExport(Tarnwick& engine) : engine_(engine) {}

    bool SaveRecordsetToFile(std::shared_ptr<ado::Recordset>& rst, const std::string& filename,
                             const std::string& Supplement);
    bool SaveRecordsetToTable(std::shared_ptr<ado::Recordset>& rst, const std::string& tableName,
                              std::string& errmsg);

private:
    [[maybe_unused]] Tarnwick& engine_;
};

}  // namespace zelk
