#pragma once
// The engine object: the one class behind ITarnwick. It owns its alias registry, its
// temporary tables, its file and progress services and one implementation object per concern
// (routing, tables, blobs, export, synchronisation, key checks, validation), each of which
// reaches the engine back through the narrow interfaces of EngineServices; the interface's methods only pass their
// arguments on. What all engine objects of the process share is held in EngineShared.

#include "base/engine_services.h"
#include "base/message_sink.h"
#include "zelk/tarnwick.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zelk {

class AliasRegistry;
class BlobStatements;
class DbAlias;
class EngineShared;
class ExternalSourceKeys;
class FileLogServices;
class KeyChecks;
class RecordsetExport;
class StatementExecution;
class Synchronisation;
class TableCreation;
class TableUtilities;
class TempTableNames;
class Validation;

class Tarnwick final : public ITarnwick, public EngineServices {
public:
    Tarnwick();
    ~Tarnwick() override;
    Tarnwick(const Tarnwick&) = delete;
    Tarnwick& operator=(const Tarnwick&) = delete;

    // --- ITarnwick: the alias registry
    void AddDbAlias(const std::string& aliasName, const std::string& databaseName, const std::string& odbcDSN,
                    const std::string& UserID, const std::string& Password) override;
    void RemoveDbAlias(const std::string& aliasName) override;
    void SaveDbAliases(const std::string& filename, bool& encryptYesNo,
                       std::shared_ptr<automation::Collection> attachment) override;
    void LoadDbAliases(const std::string& filename, std::shared_ptr<automation::Collection> attachment) override;
    std::shared_ptr<IDbAlias> GetDbAlias(const std::string& aliasName) override;
    std::shared_ptr<automation::Collection> GetAllDbAliases() override;

    // --- ITarnwick: statements
    void CreateTableAs(const std::string& tableName, std::string& query, automation::Variant* msg) override;
    void TransferData(const std::string& Source, const std::string& target, std::int32_t& TaskType,
                      std::int32_t& rowsUpdated, std::int32_t& rowsInserted, std::int32_t& rowsDeleted) override;
    void RelocateData(const std::string& Source, const std::string& target, std::int32_t& rowsUpdated,
                      std::int32_t& rowsInserted, std::int32_t& rowsDeleted) override;
    std::shared_ptr<automation::Collection> CompareData(const std::string& Source, const std::string& target) override;
    std::int16_t ClearData(const std::string& Source, const std::string& target, std::int32_t& TaskType) override;
    std::shared_ptr<ado::Recordset> SQLRead(const std::string& query) override;
    std::shared_ptr<ado::Recordset> SQLReadTop(const std::string& query, std::int32_t& RowMax) override;
    std::int32_t SQLWrite(const std::string& query) override;
    std::shared_ptr<automation::Collection> SQLExecute(const std::string& query) override;
    std::shared_ptr<ado::Recordset> SQLReadBlob(const std::string& query) override;
    std::int32_t SQLWriteBlob(const std::string& query) override;
    std::shared_ptr<automation::Collection> SQLExecuteBlob(const std::string& query) override;
    bool BlobToFile(const std::string& query, const std::string& filename) override;
    bool FileToBlob(const std::string& query, const std::string& filename) override;
    void PrepareQuery(const std::string& query) override;
    void SetQueryParameter(const std::string& alName, std::int16_t& colNo, std::int16_t& parDirection,
                           automation::Variant& par) override;
    std::shared_ptr<automation::Collection> ExecuteQuery(const std::string& alName) override;
    void CloseQuery(const std::string& alName) override;

    // --- ITarnwick: results, key checks, tables
    bool SaveRecordsetToFile(std::shared_ptr<ado::Recordset>& rst, const std::string& filename,
                             const std::string& Supplement) override;
    bool SaveRecordsetToTable(std::shared_ptr<ado::Recordset>& rst, const std::string& tableName,
                              std::string& errmsg) override;
    bool CheckUniqueness(const std::string& Tbldef, std::shared_ptr<ado::Recordset>& badRows) override;
    bool CheckKeyMapping(const std::string& fkTblDef, std::shared_ptr<ado::Recordset>& badRows,
                         const std::string& pkTblDef1, const std::string& pkTblDef2, const std::string& pkTblDef3,
                         const std::string& pkTblDef4, const std::string& pkTblDef5) override;
    void BeginTran() override;
    void CommitTran() override;
    void RollbackTran() override;
    void ExcludeFromTran(const std::string& alName) override;
    std::shared_ptr<ado::Recordset> GetTableColumns(const std::string& tblname) override;
    std::shared_ptr<automation::Collection> GetTablePrimaryKey(const std::string& tblname) override;
    bool HasTable(const std::string& tableName) override;
    bool DropTable(const std::string& tableName) override;
    bool DeleteTable(const std::string& tableName) override;
    std::string VariantToString(automation::Variant& varInput) override;
    void SetDebug(bool& yesNo) override;
    std::shared_ptr<ado::Recordset> Validate(const std::string& TableOrQuery, const std::string& keyFields,
                                             const std::vector<std::string>& rules,
                                             std::vector<std::string>& errMessages, std::string& logMessage) override;
    std::shared_ptr<ado::Recordset> Validate2(const std::string& tableName, const std::string& keyFields,
                                              const std::vector<std::string>& rules,
                                              std::string& errLogBuffer) override;

    // --- ITarnwick: files, log, progress, reports
    std::string OpenFile(const std::string& fname, bool& Truncate) override;
    std::string WriteFile(const std::string& fname, const std::string& msg) override;
    std::string CloseFile(const std::string& fname) override;
    std::string SaveStringToFile(const std::string& fname, const std::string& msg, bool Truncate) override;
    void AttachProgressTextbox(automation::Variant& txtbox) override;
    void DetachProgressTextBox() override;
    void WriteProgressTextbox(const std::string& msg) override;
    void WriteProgressTextbox(std::string&& msg) override;
    void WriteFile2(const std::string& msg) override;
    void CreateCrystalReport(std::shared_ptr<ado::Recordset>& rst, const std::string& reportFile) override;
    bool OpenLogFile(const std::string& LogName) override;
    bool CloseLogFile() override;
    bool WriteLogFile(const std::string& sentence, bool useHeading) override;
    bool LogFileReady() override;
    bool SetLogHead(const std::string& logHead) override;
    bool SetLogFields(const std::string& sfields) override;
    bool OpenOkRecordFile(const std::string& fname, const std::string& flds) override;
    bool CloseOkRecordFile() override;
    bool OpenBadRecordFile(const std::string& fname, const std::string& flds) override;
    bool CloseBadRecordFile() override;
    bool CrystalAutoReportReady() override;
    void TestNewRoutine() override;
    void DebugPrint(const std::string& msg) override;
    automation::Variant SQLReadOne(const std::string& qry) override;
    void SetUserInterface(std::shared_ptr<ui::UserInterface> userInterface) override;

    // --- the engine's own, for the implementation objects
    EngineShared& Shared() const override { return *shared_; }
    AliasRegistry& Aliases() const override { return *aliases_; }
    // The engine's alias of a name or alias-qualified name (engine message 44 when unknown).
    std::shared_ptr<DbAlias> FindAlias(const std::string& aliasName) const override;
    std::string NewTempTableName() override;
    void LogProgress(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    const MessageSink& Messages() const override { return *messages_; }
    // force: True takes the cross-engine write route.
    std::int32_t SQLWrite(std::string query, bool force) override;
    void RemoveLongField(std::string& qryR, std::string& qryW, automation::Variant& msg);
    // True when no field of the query's result is long; else False with the reason in errText.
    bool CheckNoLongFields(std::string& query, std::string& errText) override;
    // The name of the first long field of the query's result, none when it has none (or the
    // statement gives no result); a failed read raises its error.
    std::optional<std::string> FirstLongField(std::string query) override;
    // True when both names are registered aliases (or the built-in one) reached as desktop
    // databases or through them.
    bool IsJetPair(const std::string& alias1, const std::string& alias2) const override;

    // --- routing, for the implementation objects
    // The statement with its alias references made external for the desktop database that
    // runs it: exceptAlias's own ("" for the application database) are only removed.
    std::string FormatQuery(std::string& statement, const std::string& exceptAlias) override;
    // Rows of readStatement written by writeStatement on the target alias, through the native
    // library; the rows written.
    std::int32_t FastTransferRows(std::string& writeStatement, std::string& readStatement,
                                  const std::string& target) override;
    // The result of a routed read, not copied; none for a statement that is not a read.
    std::shared_ptr<ado::Recordset> OpenQueryCursor(const std::string& statement) override;
    // A copy of the statement's result in the application database, its alias references
    // made external, without routing.
    std::shared_ptr<ado::Recordset> ReadAppDbQuery(const std::string& statement) override;
    // The result of the statement in the application database as it was read, not copied
    // (for a reader that goes through it once); its alias references made external.
    std::shared_ptr<ado::Recordset> ExecuteOnAppDb(const std::string& statement) override;
    // Creates "[alias].table" empty from the fields of the query's result; their number.
    std::int32_t CreateTableFromQuery(const std::string& query, const std::string& tableName) override;

    // --- external references and table tests
    std::string OdbcExternalReference(const DbAlias& alias) override;
    bool TableExists(const std::string& tableName) override;
    static std::string UpperCaseTableName(const std::string& text);
    std::string AliasConnectString(const std::string& aliasName) const;
    static bool IsEmptyRecordset(const ado::Recordset& rst);

private:
    // Shared with the engine's aliases, which may outlive it.
    std::shared_ptr<MessageSink> messages_ = std::make_shared<MessageSink>();
    // Declared first, so that it goes last: the shared connection outlives everything here.
    std::shared_ptr<EngineShared> shared_;
    std::unique_ptr<AliasRegistry> aliases_;
    std::unique_ptr<TempTableNames> tempTables_;
    std::unique_ptr<FileLogServices> files_;
    std::unique_ptr<ExternalSourceKeys> sourceKeys_;
    std::unique_ptr<StatementExecution> statements_;
    std::unique_ptr<TableCreation> tableCreation_;
    std::unique_ptr<TableUtilities> tables_;
    std::unique_ptr<BlobStatements> blobs_;
    std::unique_ptr<RecordsetExport> export_;
    std::unique_ptr<Synchronisation> synchronisation_;
    std::unique_ptr<KeyChecks> keyChecks_;
    std::unique_ptr<Validation> validation_;
};

}  // namespace zelk
