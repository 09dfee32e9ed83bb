#pragma once
// The engine's link to one connection of the native library: the library's flat exports as
// methods that raise engine errors (message 43 with the library's own text), its result-set
// schema files and catalogue files turned into client-side recordsets. An alias that reaches
// its source through the native library owns one; the engine object keeps one more on the
// application database.

#include "automation/collection.h"
#include "automation/engine_error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ado {
class Recordset;
}

namespace zelk {

class ParameterArray;

// The text of a caller buffer that the library filled, up to its first NUL (the whole buffer
// when it holds none).
std::string BufferText(const char* buffer, std::size_t size);

// Told after the rows committed before a failure when the session was lost while the transfer's
// last commit was under way.
inline constexpr const char* kCommitOutcomeUnknownText =
    "the connection was lost while further rows were being committed: whether the server kept them is unknown";

// A transfer that failed part-way: the library's text followed by the rows the target
// committed before the failure, and that count for callers that report it; and whether rows
// beyond the count may have been committed too, unknown to anyone.
class TransferFailure : public automation::EngineError {
public:
    // error: the library's own, without the count.
    TransferFailure(const automation::EngineError& error, std::int32_t rowsCommitted,
                    bool commitOutcomeUnknown = false);
    std::int32_t RowsCommitted() const { return rowsCommitted_; }
    bool CommitOutcomeUnknown() const { return commitOutcomeUnknown_; }
    // The failure of a write that went on from earlier writes of the same rows' set, which
    // committed the given rows: it tells them too.
    TransferFailure AfterEarlierRows(std::int64_t rows) const;

private:
    automation::EngineError libraryError_;
    std::int32_t rowsCommitted_;
    bool commitOutcomeUnknown_;
};

class VumoLink {
public:
    VumoLink() = default;
    VumoLink(const VumoLink&) = delete;
    VumoLink& operator=(const VumoLink&) = delete;
    // A link still connected when it goes gives its connection slot back.
    ~VumoLink();

    // --- connection
    void Connect(const std::string& connectionString);
    bool IsConnected() const { return handle_ >= 0; }
    // True when the connection's session on the server is gone (the library's CONNECTION_LOST):
    // nothing more can be done on it. The driver is asked (a round trip to the server) only
    // after a call failed, or when askServer says so: a session that died since the last call
    // is then found without running anything.
    bool IsLost(bool askServer) const;
    // True when the session was lost while the last commit of the link's writes was under way
    // (the library's COMMIT_UNKNOWN): the server may have kept those rows or not. False when
    // the library cannot tell.
    bool CommitOutcomeUnknown() const noexcept;
    // True between BeginTran and the CommitTran or RollbackTran that ended it (or the loss of
    // the session, which ends it too).
    bool InTransaction() const { return inTransaction_; }
    void Disconnect();
    bool FastReadOk();
    bool FastWriteOk();

    // --- statements
    // True for the error of a result with long columns, whose rows the library does not hand
    // over one value at a time.
    static bool IsLongColumnsError(const automation::EngineError& error);
    std::int16_t PrepareQuery(const std::string& qry);
    void CloseQuery(std::int16_t st_handle);
    // One item per result of the statement: a client-side recordset on its first row, or
    // the statement's count of affected rows (Long).
    std::shared_ptr<automation::Collection> ExecuteQuery(std::int16_t st_handle, std::int32_t& param_array_size);
    // As ExecuteQuery, with at most RowMax rows per result (0 or less: all).
    std::shared_ptr<automation::Collection> ExecuteQueryTop(std::int16_t st_handle, std::int32_t& RowMax,
                                                            std::int32_t& param_array_size);
    std::int32_t ExecDirect(const std::string& query);
    std::int32_t BindParameterArray(std::int16_t hcmd, std::int16_t parno, ParameterArray& parray);

    // --- transfers, run on this (the write) link; a failure raises TransferFailure (or the
    // cancellation, when the caller cancelled), the counts holding what was written before it
    std::int32_t FastDataTransfer(const std::string& writeSQL, VumoLink& writeLink, const std::string& readSQL,
                                  VumoLink& readLink, std::int32_t& successCount, std::int32_t& failureCount);
    std::int32_t ChosenDataTransfer(const std::string& writeSQL, VumoLink& writeLink, const std::string& readSQL,
                                    VumoLink& readLink, const std::string& controlSQL, VumoLink& controlLink,
                                    std::int32_t& successCount, std::int32_t& failureCount);

    // --- transactions
    void BeginTran();
    void CommitTran();
    void RollbackTran();
    // The rows of the last array execution that failed.
    std::vector<std::int16_t> GetActionError(std::int16_t cmd_handle);

    // --- catalogue through pseudo-statements
    std::shared_ptr<ado::Recordset> GetPrimarykey(const std::string& tblname);
    std::shared_ptr<ado::Recordset> GetForeignKey(const std::string& tblname);
    std::shared_ptr<ado::Recordset> GetTableList(const std::string& TblType);

    // --- blobs: true when done, else the reason in msg
    bool LoadBlob(const std::string& query, const std::string& filename, std::string& msg);
    bool SaveBlob(const std::string& query, const std::string& filename, std::string& msg);

    // --- facts about the source
    std::string GetDbInfo();
    std::string GetProperty(const std::string& name);
    std::string GetKeywords();
    std::int32_t WaitTableReady(const std::string& tblname, std::int32_t rows);
    // The types of the query's columns joined by "," into fldTypList; the description of
    // each column into FldDefs, the CLOB and BLOB columns ("number name") into ClobCol and
    // BlobCol (each when given). The library's message, or "" when described.
    std::string GetQryFields(const std::string& query, automation::Collection* FldDefs, std::string& fldTypList,
                             automation::Collection* ClobCol, automation::Collection* BlobCol);

    // --- catalogue files: a recordset of the file, or none with the library's message in msg
    std::shared_ptr<ado::Recordset> GetColumns(const std::string& SchemaName, const std::string& tableName,
                                               std::string& msg);
    std::shared_ptr<ado::Recordset> GetProcedureColumns(const std::string& SchemaName, const std::string& procName,
                                                        std::string& msg);
    std::shared_ptr<ado::Recordset> GetPK(const std::string& SchemaName, const std::string& tableName,
                                          std::string& msg);
    std::shared_ptr<ado::Recordset> GetFK(const std::string& SchemaName, const std::string& tableName,
                                          std::string& msg);
    std::shared_ptr<ado::Recordset> GetIndex(const std::string& SchemaName, const std::string& tableName,
                                             std::string& msg);
    bool OdbcFunOk(const std::string& OdbcFunName, std::string& msg);

    // --- what other links read
    std::int16_t Handle() const { return handle_; }
    const std::string& DsnName() const { return dsnName_; }

private:
    void requireOpened() const;
    static void requireStatement(std::int16_t statement);
    // The library's text for a code, of a statement (any negative number: none).
    std::string ErrorText(std::int32_t statement, std::int32_t code) const;
    [[noreturn]] void raiseLibraryError(std::int32_t statement, std::int32_t code) const;
    // A failed transfer: cancelled work when the caller cancelled it, else TransferFailure.
    [[noreturn]] void raiseTransferFailure(std::int32_t code, std::int32_t rowsCommitted) const;
    void TakeDsnName(const std::string& connectionString);
    std::shared_ptr<automation::Collection> FetchResults(std::int16_t statement, std::int32_t RowMax);
    std::shared_ptr<ado::Recordset> ReadResultRows(std::int16_t statement, const std::string& schemaFile, bool withRows,
                                                   std::int32_t RowMax);
    // The value of a field as the library hands it over, read into buffer (which grows for
    // a value that does not fit).
    std::string FieldText(std::int16_t statement, std::int32_t field, std::vector<char>& buffer, bool& isNull);
    std::shared_ptr<ado::Recordset> PseudoStatementRecordset(const std::string& statement);
    using BlobExport = std::int32_t (*)(const char*, const char*, std::int32_t, char*);
    bool BlobCall(BlobExport transfer, const std::string& query, const std::string& filename, std::string& msg) const;

    // Writes a catalogue file: (schema, name, path, message buffer) -> the export's result.
    using CatalogueWriter = std::function<std::int32_t(const char*, const char*, const char*, char*)>;
    std::shared_ptr<ado::Recordset> CatalogueFile(const CatalogueWriter& writer, const std::string& fileStem,
                                                  char separator, const std::string& SchemaName,
                                                  const std::string& name, std::string& msg);

    friend class LinksInUse;

    std::int16_t handle_ = -1;
    std::string dsnName_;
    bool inTransaction_ = false;
    // The transfers that use the link, whose parts may run on another thread: the loss check
    // speaks to the connection only while none does.
    mutable std::mutex usersMutex_;
    int users_ = 0;  // guarded by usersMutex_
};

}  // namespace zelk
