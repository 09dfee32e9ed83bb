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

class AliasLookup;
class EngineLog;
class StatementRunner;
class VumoLink;
struct ClassifiedStatement;

class BlobStatements {
public:
    BlobStatements(AliasLookup& aliases, StatementRunner& runner, EngineLog& log)
        : aliases_(aliases), runner_(runner), log_(log) {}

    // The rows of a SELECT on one alias, each long binary value in a file of the native
    // library's temporary folder and its cell naming that file. Engine message 57 for a
    // statement that names several aliases.
    std::shared_ptr<ado::Recordset> SQLReadBlob(const std::string& query);
    // Rows affected; a distributed UPDATE or INSERT ... SELECT moves its rows one by one so
    // that long values arrive whole. Engine messages 56 (another verb) and 57 (another route).
    std::int32_t SQLWriteBlob(const std::string& query);
    // A collection of the one result of a SELECT, INSERT, UPDATE or DELETE; none, after the
    // message "Invalid blob query", for any other statement.
    std::shared_ptr<automation::Collection> SQLExecuteBlob(const std::string& query);
    // One long value between a cell and a file through the native library: false, after a
    // message box with the library's text, when it fails.
    bool BlobToFile(const std::string& query, const std::string& filename);
    bool FileToBlob(const std::string& query, const std::string& filename);

private:
    using BlobTransfer = bool (VumoLink::*)(const std::string&, const std::string&, std::string&);
    bool transferBlob(const ClassifiedStatement& statement, const std::string& filename, BlobTransfer transfer);
    std::int32_t writeBlobInsertSelect(const std::string& readPart, std::string writePart,
                                       const std::string& targetAlias);
    void describeColumns(const std::string& aliasName, const std::string& statement, std::string& columnTypes,
                         automation::Collection* clobColumns);

    AliasLookup& aliases_;
    StatementRunner& runner_;
    EngineLog& log_;
};

}  // namespace zelk
