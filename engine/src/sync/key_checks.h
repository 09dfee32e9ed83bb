#pragma once
// Uniqueness of a table's key and the mapping of a foreign key onto up to five referenced
// tables.

#include <memory>
#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

class Tarnwick;

class KeyChecks {
public:
    explicit KeyChecks(Tarnwick& engine) : engine_(engine) {}

    bool CheckUniqueness(const std::string& Tbldef, std::shared_ptr<ado::Recordset>& badRows);
    bool CheckKeyMapping(std::string& fkTblDef, std::shared_ptr<ado::Recordset>& badRows, std::string& pkTblDef1,
                         const std::string& pkTblDef2, const std::string& pkTblDef3, const std::string& pkTblDef4,
                         const std::string& pkTblDef5);

private:
    [[maybe_unused]] Tarnwick& engine_;
};

}  // namespace zelk
