#pragma once
// Catalogue files: the columns, procedure parameters, indexes, primary key and foreign keys
// of a table as text files that the engine reads back as recordsets.
//
// Each writer creates the file at path (replacing it), writes the header line and one line per
// record, and returns 0; on failure -1 with the reason in error. A schema that is none or
// empty means all schemas. Names go to the driver unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vumo {

class DbConnection;

struct CatalogueTarget {
    std::string_view schema;
    std::string_view name;  // table or procedure
    std::string path;
};

// Which relations the foreign-key file lists.
enum class ForeignKeySide : int32_t {
    Referenced = 1,   // the table is the primary-key table
    Referencing = 2,  // the table is the foreign-key table
    Both = 3,         // referenced first, then referencing, self-references once
};

int32_t writeColumnsFile(DbConnection& connection, const CatalogueTarget& target, std::string& error);
int32_t writeParamsFile(DbConnection& connection, const CatalogueTarget& target, std::string& error);
int32_t writeIndexFile(DbConnection& connection, const CatalogueTarget& target, std::string& error);
int32_t writePrimaryKeyFile(DbConnection& connection, const CatalogueTarget& target, std::string& error);
int32_t writeForeignKeyFile(DbConnection& connection, const CatalogueTarget& target, ForeignKeySide side,
                            std::string& error);

}  // namespace vumo
