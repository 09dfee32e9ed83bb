#pragma once
// Statements that read or write long (blob and long text) values: reads whose long cells go
// to files, writes of long values across aliases, and single values between a cell and a file.

#include <cstdint>
#include <memory>
#include <string>

namespace ado {
class Recordset;
}
namespace automation {
class Collection;
}

namespace zelk {

class Tarnwick;

class BlobStatements {
public:
    explicit BlobStatements(Tarnwick& engine) : engine_(engine) {}

    std::shared_ptr<ado::Recordset> SQLReadBlob(std::string& query);
    std::int32_t SQLWriteBlob(std::string& query);
    std::shared_ptr<automation::Collection> SQLExecuteBlob(std::string& query);
    bool BlobToFile(std::string& query, std::string& filename);
    bool FileToBlob(std::string& query, std::string& filename);

private:
    [[maybe_unused]] Tarnwick& engine_;
};

}  // namespace zelk
