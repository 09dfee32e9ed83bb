#pragma once
// ITarnwick: the engine as the program sees it. The program makes one engine object with
// CreateTarnwick() and reaches every engine service through it: the database aliases, reads
// and writes routed to them, copies, transfers, comparisons and checks between tables,
// exports, and the log, record and text files of the native library.
//
// Types: texts are UTF-8; Boolean is bool, Integer std::int16_t, Long std::int32_t; Variant
// and Collection are the automation layer's, Recordset the data-access layer's, String() a
// vector of texts. An argument the engine may write back is a non-const reference; an
// optional output is a pointer (null: left out); other optional arguments take their missing
// value as the default (an empty text, no collection). Failures are raised as
// automation::EngineError: the engine's own with their message code (zelk/engine_errors.h)
// and the source "Quillmoor", those of a data source or the native library with their own
// number and source. "Nothing" results are null pointers.

#include "zelk/db_alias.h"

#include "automation/collection.h"
#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Recordset;
}
namespace ui {
class UserInterface;
}

namespace zelk {

class ITarnwick {
public:
    virtual ~ITarnwick() = default;

    // --- the alias registry
    virtual void AddDbAlias(const std::string& aliasName, const std::string& databaseName,
                            const std::string& odbcDSN = {}, const std::string& UserID = {},
                            const std::string& Password = {}) = 0;
    virtual void RemoveDbAlias(const std::string& aliasName) = 0;
    // attachment: the caller's other workspace lines, written after the aliases.
    virtual void SaveDbAliases(const std::string& filename, bool& encryptYesNo,
                               std::shared_ptr<automation::Collection> attachment = nullptr) = 0;
    // attachment receives the file's lines that are no alias lines.
    virtual void LoadDbAliases(const std::string& filename,
                               std::shared_ptr<automation::Collection> attachment = nullptr) = 0;
    // An alias name, or an alias-qualified table name "[alias].table".
    virtual std::shared_ptr<IDbAlias> GetDbAlias(const std::string& aliasName) = 0;
    // The registry itself: the aliases (IDbAlias objects) in the order they were added.
    virtual std::shared_ptr<automation::Collection> GetAllDbAliases() = 0;

    // --- statements
    // msg, when given, receives the names of the long columns left out of the copy.
    virtual void CreateTableAs(const std::string& tableName, std::string& query,
                               automation::Variant* msg = nullptr) = 0;
    virtual void TransferData(const std::string& Source, const std::string& target, std::int32_t& TaskType,
                              std::int32_t& rowsUpdated, std::int32_t& rowsInserted, std::int32_t& rowsDeleted) = 0;
    virtual void RelocateData(const std::string& Source, const std::string& target, std::int32_t& rowsUpdated,
                              std::int32_t& rowsInserted, std::int32_t& rowsDeleted) = 0;
    virtual std::shared_ptr<automation::Collection> CompareData(const std::string& Source,
                                                                const std::string& target) = 0;
    virtual std::int16_t ClearData(const std::string& Source, const std::string& target, std::int32_t& TaskType) = 0;
    virtual std::shared_ptr<ado::Recordset> SQLRead(const std::string& query) = 0;
    virtual std::shared_ptr<ado::Recordset> SQLReadTop(const std::string& query, std::int32_t& RowMax) = 0;
    virtual std::int32_t SQLWrite(const std::string& query) = 0;
    virtual std::shared_ptr<automation::Collection> SQLExecute(const std::string& query) = 0;
    virtual std::shared_ptr<ado::Recordset> SQLReadBlob(const std::string& query) = 0;
    virtual std::int32_t SQLWriteBlob(const std::string& query) = 0;
    virtual std::shared_ptr<automation::Collection> SQLExecuteBlob(const std::string& query) = 0;
    virtual bool BlobToFile(const std::string& query, const std::string& filename) = 0;
    virtual bool FileToBlob(const std::string& query, const std::string& filename) = 0;
    // Kept for callers of the interface; they do nothing (ExecuteQuery returns Nothing).
    virtual void PrepareQuery(const std::string& query) = 0;
    virtual void SetQueryParameter(const std::string& alName, std::int16_t& colNo, std::int16_t& parDirection,
                                   automation::Variant& par) = 0;
    virtual std::shared_ptr<automation::Collection> ExecuteQuery(const std::string& alName) = 0;
    virtual void CloseQuery(const std::string& alName) = 0;

    // --- results to files and tables, key checks
    virtual bool SaveRecordsetToFile(std::shared_ptr<ado::Recordset>& rst, const std::string& filename,
                                     const std::string& Supplement = {}) = 0;
    virtual bool SaveRecordsetToTable(std::shared_ptr<ado::Recordset>& rst, const std::string& tableName,
                                      std::string& errmsg) = 0;
    virtual bool CheckUniqueness(const std::string& Tbldef, std::shared_ptr<ado::Recordset>& badRows) = 0;
    virtual bool CheckKeyMapping(const std::string& fkTblDef, std::shared_ptr<ado::Recordset>& badRows,
                                 const std::string& pkTblDef1, const std::string& pkTblDef2 = {},
                                 const std::string& pkTblDef3 = {}, const std::string& pkTblDef4 = {},
                                 const std::string& pkTblDef5 = {}) = 0;

    // --- kept for callers of the interface; they do nothing
    virtual void BeginTran() = 0;
    virtual void CommitTran() = 0;
    virtual void RollbackTran() = 0;
    virtual void ExcludeFromTran(const std::string& alName) = 0;

    // --- tables
    virtual std::shared_ptr<ado::Recordset> GetTableColumns(const std::string& tblname) = 0;
    virtual std::shared_ptr<automation::Collection> GetTablePrimaryKey(const std::string& tblname) = 0;
    // Always False (kept for callers of the interface).
    virtual bool HasTable(const std::string& tableName) = 0;
    virtual bool DropTable(const std::string& tableName) = 0;
    virtual bool DeleteTable(const std::string& tableName) = 0;
    // Always "" (kept for callers of the interface).
    virtual std::string VariantToString(automation::Variant& varInput) = 0;
    // Does nothing (kept for callers of the interface).
    virtual void SetDebug(bool& yesNo) = 0;

    // --- validation
    virtual std::shared_ptr<ado::Recordset> Validate(const std::string& TableOrQuery, const std::string& keyFields,
                                                     const std::vector<std::string>& rules,
                                                     std::vector<std::string>& errMessages,
                                                     std::string& logMessage) = 0;
    virtual std::shared_ptr<ado::Recordset> Validate2(const std::string& tableName, const std::string& keyFields,
                                                      const std::vector<std::string>& rules,
                                                      std::string& errLogBuffer) = 0;

    // --- text files: "" on success, else the native library's message
    virtual std::string OpenFile(const std::string& fname, bool& Truncate) = 0;
    virtual std::string WriteFile(const std::string& fname, const std::string& msg) = 0;
    virtual std::string CloseFile(const std::string& fname) = 0;
    virtual std::string SaveStringToFile(const std::string& fname, const std::string& msg, bool Truncate) = 0;

    // --- the progress box: txtbox holds a zelk::ProgressTextBox (zelk/user_interface.h);
    // anything else leaves no box attached.
    virtual void AttachProgressTextbox(automation::Variant& txtbox) = 0;
    virtual void DetachProgressTextBox() = 0;
    virtual void WriteProgressTextbox(const std::string& msg) = 0;
    // The same for a text the caller gives up: a long report reaches the box without a copy.
    virtual void WriteProgressTextbox(std::string&& msg) = 0;
    // Writes msg to the file that OpenFile made current; nothing when none is.
    virtual void WriteFile2(const std::string& msg) = 0;

    // --- reports, the transfer log and the record files: True when the native call succeeded
    virtual void CreateCrystalReport(std::shared_ptr<ado::Recordset>& rst, const std::string& reportFile) = 0;
    virtual bool OpenLogFile(const std::string& LogName) = 0;
    virtual bool CloseLogFile() = 0;
    virtual bool WriteLogFile(const std::string& sentence, bool useHeading = false) = 0;
    virtual bool LogFileReady() = 0;
    virtual bool SetLogHead(const std::string& logHead) = 0;
    virtual bool SetLogFields(const std::string& sfields) = 0;
    virtual bool OpenOkRecordFile(const std::string& fname, const std::string& flds) = 0;
    virtual bool CloseOkRecordFile() = 0;
    virtual bool OpenBadRecordFile(const std::string& fname, const std::string& flds) = 0;
    virtual bool CloseBadRecordFile() = 0;
    virtual bool CrystalAutoReportReady() = 0;
    virtual void TestNewRoutine() = 0;
    virtual void DebugPrint(const std::string& msg) = 0;
    // The first field of the first row that SQLRead gives; Empty when it gives no recordset.
    virtual automation::Variant SQLReadOne(const std::string& qry) = 0;

    // The interface on which this engine object shows its messages; none (the default): the
    // process's (zelk::SetUserInterface).
    virtual void SetUserInterface(std::shared_ptr<ui::UserInterface> userInterface) = 0;
};

// Makes an engine object. The first one of the process opens the application database of
// the program folder (and sets it up when it is missing); the last one released closes it.
// Fails with engine message 65 when the application database cannot be opened.
std::shared_ptr<ITarnwick> CreateTarnwick();

}  // namespace zelk
