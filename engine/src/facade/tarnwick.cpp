/*
 * Implements the engine object as a thin front: nearly every method forwards its arguments to the
 * one object that does that kind of work. The constructor first sets up the shared application
 * database and the alias registry, then the services, and last the operations, which get the
 * engine itself as their way back to aliases, temporary names and messages. The destructor undoes
 * this in the opposite direction, so that no operation outlives what it reaches. The logic kept
 * here is small: the long field test, the alias pair test, the single value read and the report
 * file name.
 */
#include "facade/tarnwick.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "automation/vb_text.h"
#include "base/engine_library.h"
#include "export/recordset_export.h"
#include "facade/alias_lifetime.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "facade/external_references.h"
#include "facade/file_log_services.h"
#include "facade/temp_table_names.h"
#include "routing/blob_statements.h"
#include "routing/query_formatting.h"
#include "routing/statement_execution.h"
#include "routing/table_creation.h"
#include "routing/table_utilities.h"
#include "storage/result_helpers.h"
#include "sync/key_checks.h"
#include "sync/synchronisation.h"
#include "sync/validation.h"
#include "zelk/application_database_setup.h"
#include "zelk/engine_errors.h"

#include "vumo/vumo.h"

namespace zelk {

// The library is started before the object is built. Code that constructs a Tarnwick directly
// skips this step and has to see to it itself.
std::shared_ptr<ITarnwick> CreateTarnwick() {
    StartEngineLibrary();
    return std::make_shared<Tarnwick>();
}

Tarnwick::Tarnwick() {
    const std::string rootDir = EngineShared::FindProgramFolder();
    // The folder goes to the library before the shared state is acquired, so RootDir is already
    // set when Acquire runs.
    PassSetting("RootDir", rootDir.c_str());
    // The registry receives the same message sink as the built-in alias below, so both report
    // through whatever interface SetUserInterface later installs.
    aliases_ = std::make_unique<AliasRegistry>(messages_);
    shared_ = EngineShared::Acquire(rootDir);

    // The path is joined as it stands, with no separator added between the root folder and the
    // file name. The last three values stay empty, because the alias is given its link and
    // connection directly instead of signing on by itself.
    auto builtIn = CreateDbAlias({kBuiltInAliasName, shared_->RootDir() + kApplicationDatabaseFile, {}, {}, {}});
    // The built-in alias uses the link and connection held by the shared state, so shared_ must be
    // acquired before these lines. A statement on this alias and one on the application database
    // therefore go through the same connection.
    builtIn->SetNativeLink(shared_->AppDbLink());
    builtIn->SetAdoConnection(shared_->AppDbConnection());
    builtIn->SetMessageSink(messages_);
    aliases_->SetBuiltIn(std::move(builtIn));

    tempTables_ = std::make_unique<TempTableNames>();
    files_ = std::make_unique<FileLogServices>();
    sourceKeys_ = std::make_unique<ExternalSourceKeys>();
    // The operations come last: each is handed *this under the interfaces it needs, and through
    // them can reach the registry, the shared state, the temporary names and the external sources.
    // A new service that they use must be created above this line.
    statements_ = std::make_unique<StatementExecution>(*this, *this, *this);
    tableCreation_ = std::make_unique<TableCreation>(*this, *this, *this);
    tables_ = std::make_unique<TableUtilities>(*this, *this, *this);
    blobs_ = std::make_unique<BlobStatements>(*this, *this, *this);
    export_ = std::make_unique<RecordsetExport>(*this);
    synchronisation_ = std::make_unique<Synchronisation>(*this);
    keyChecks_ = std::make_unique<KeyChecks>(*this, *this);
    validation_ = std::make_unique<Validation>(*this, *this, *this);
}

Tarnwick::~Tarnwick() {
    // The operations go first: their classification tables may still read the tables dropped
    // below.
    validation_.reset();
    keyChecks_.reset();
    synchronisation_.reset();
    export_.reset();
    blobs_.reset();
    tables_.reset();
    tableCreation_.reset();
    statements_.reset();
    // Alias connections are closed once no operation is left that could still be using them, and
    // before the connect strings kept for external references go.
    aliases_->CloseAll();
    sourceKeys_.reset();
    // The reference points into the shared state, which is still held here; shared_ is released
    // only after this body, when the members are destroyed.
    const auto& connection = shared_->AppDbConnection();
    // Dropping tables needs a working connection. If the application database is not open, the
    // drop is skipped, so that the destructor does not run statements on a closed connection.
    if (connection->state() == ado::adStateOpen) tempTables_->DropAll(*connection);
    // The last engine object's shared state closes the application database as it goes.
}

// --- the alias registry

void Tarnwick::AddDbAlias(const std::string& aliasName, const std::string& databaseName, const std::string& odbcDSN,
                          const std::string& UserID, const std::string& Password) {
    aliases_->Add(aliasName, databaseName, odbcDSN, UserID, Password);
}

void Tarnwick::RemoveDbAlias(const std::string& aliasName) {
    aliases_->Remove(aliasName);
    // The kept connect string is filed under the trimmed, lower-case name: " Sales " is forgotten
    // as "sales". Any code that files one has to build its key the same way. If Remove raises,
    // this line is not reached and the string stays.
    sourceKeys_->Forget(automation::LCase(automation::Trim(aliasName)));
}

void Tarnwick::SaveDbAliases(const std::string& filename, bool& encryptYesNo,
                             std::shared_ptr<automation::Collection> attachment) {
    aliases_->Save(filename, encryptYesNo, std::move(attachment));
}

void Tarnwick::LoadDbAliases(const std::string& filename, std::shared_ptr<automation::Collection> attachment) {
    aliases_->Load(filename, std::move(attachment));
}

std::shared_ptr<IDbAlias> Tarnwick::GetDbAlias(const std::string& aliasName) { return aliases_->Get(aliasName); }

std::shared_ptr<automation::Collection> Tarnwick::GetAllDbAliases() { return aliases_->All(); }

// The same lookup as GetDbAlias, but it gives the engine's own DbAlias type, so the implementation
// objects can use what the public interface does not offer.
std::shared_ptr<DbAlias> Tarnwick::FindAlias(const std::string& aliasName) const { return aliases_->Get(aliasName); }

// This is a question, not a demand: an empty name or an alias whose lookup fails counts as "no"
// instead of raising. The second name is not looked up when the first has already failed the test.
bool Tarnwick::IsJetPair(const std::string& alias1, const std::string& alias2) const {
    const auto isJet = [this](const std::string& name) {
        if (name.empty()) return false;
        try {
            // Get raises for an unknown alias, so its result is used without a null test; the
            // handler below turns the error into false.
            return IsDesktopDatabaseChannel(aliases_->Get(name)->ChannelType());
        } catch (const std::exception&) {
            return false;
        }
    };
    return isJet(alias1) && isJet(alias2);
}

// --- statements

void Tarnwick::CreateTableAs(const std::string& tableName, std::string& query, automation::Variant* msg) {
    tableCreation_->CreateTableAs(tableName, query, msg);
}

std::int32_t Tarnwick::CreateTableFromQuery(const std::string& query, const std::string& tableName) {
    return tableCreation_->CreateTableFromQuery(query, tableName);
}

std::string Tarnwick::FormatQuery(std::string& statement, const std::string& exceptAlias) {
    // The qualifier picks the free function, which takes the engine as its first argument.
    // Unqualified, the name would find this two-argument member and the call would not compile.
    return zelk::FormatQuery(*this, statement, exceptAlias);
}

std::int32_t Tarnwick::FastTransferRows(std::string& writeStatement, std::string& readStatement,
                                        const std::string& target) {
    return statements_->FastTransferRows(writeStatement, readStatement, target);
}

std::shared_ptr<ado::Recordset> Tarnwick::OpenQueryCursor(const std::string& statement) {
    return statements_->OpenQueryCursor(statement);
}

std::shared_ptr<ado::Recordset> Tarnwick::ReadAppDbQuery(const std::string& statement) {
    return statements_->ReadAppDbQuery(statement);
}

std::shared_ptr<ado::Recordset> Tarnwick::ExecuteOnAppDb(const std::string& statement) {
    return statements_->ExecuteOnAppDb(statement);
}

// Both statements go by reference, so that the reading and the writing text can be changed
// together and stay matched field for field.
void Tarnwick::RemoveLongField(std::string& qryR, std::string& qryW, automation::Variant& msg) {
    tableCreation_->RemoveLongField(qryR, qryW, msg);
}

void Tarnwick::TransferData(const std::string& Source, const std::string& target, std::int32_t& TaskType,
                            std::int32_t& rowsUpdated, std::int32_t& rowsInserted, std::int32_t& rowsDeleted) {
    synchronisation_->TransferData(Source, target, TaskType, rowsUpdated, rowsInserted, rowsDeleted);
}

void Tarnwick::RelocateData(const std::string& Source, const std::string& target, std::int32_t& rowsUpdated,
                            std::int32_t& rowsInserted, std::int32_t& rowsDeleted) {
    synchronisation_->RelocateData(Source, target, rowsUpdated, rowsInserted, rowsDeleted);
}

std::shared_ptr<automation::Collection> Tarnwick::CompareData(const std::string& Source, const std::string& target) {
    return synchronisation_->CompareData(Source, target);
}

std::int16_t Tarnwick::ClearData(const std::string& Source, const std::string& target, std::int32_t& TaskType) {
    return synchronisation_->ClearData(Source, target, TaskType);
}

// The self-test of the statement templates lives in the tests (every template is run on every
// engine there); the interface keeps the method for its callers, and it does nothing.
void Tarnwick::TestNewRoutine() {}

std::shared_ptr<ado::Recordset> Tarnwick::SQLRead(const std::string& query) { return statements_->SQLRead(query); }

std::shared_ptr<ado::Recordset> Tarnwick::SQLReadTop(const std::string& query, std::int32_t& RowMax) {
    return statements_->SQLReadTop(query, RowMax);
}

// Callers of the public interface get the unforced route; only the overload below, meant for the
// implementation objects, can ask for the forced one.
std::int32_t Tarnwick::SQLWrite(const std::string& query) { return statements_->SQLWrite(query, false); }

std::int32_t Tarnwick::SQLWrite(std::string query, bool force) {
    return statements_->SQLWrite(std::move(query), force);
}

std::shared_ptr<automation::Collection> Tarnwick::SQLExecute(const std::string& query) {
    return statements_->SQLExecute(query);
}

// Takes the first field, by position, of the row the recordset stands on when SQLRead returns it.
// A statement that gives no recordset yields a default Variant, so callers should expect one
// without a value.
automation::Variant Tarnwick::SQLReadOne(const std::string& qry) {
    const auto result = SQLRead(qry);
    if (!result) return {};
    return result->fields().item(std::size_t{0}).value();
}

bool Tarnwick::CheckNoLongFields(std::string& query, std::string& errText) {
    // Cleared first, so a true answer never leaves the text of an earlier check behind.
    errText.clear();
    try {
        // FirstLongField takes its text by value, so the caller's query keeps its wording although
        // it arrives here as a changeable reference.
        const auto longField = FirstLongField(query);
        if (longField) errText = FormatEngineMessage(64, *longField);
        return !longField;
    } catch (const automation::EngineError& error) {
        // A query that cannot be read counts as not passing, with the error's description as the
        // reason. Only engine errors are caught; other exceptions go on to the caller.
        errText = error.description();
        return false;
    }
}

std::optional<std::string> Tarnwick::FirstLongField(std::string query) {
    const OpenRowset result(SQLRead(query));
    // A statement without a result has no fields to test, and so no long one.
    if (!result) return std::nullopt;
    const auto& fields = result->fields();
    // The attributes are a set of bits, so the long flag is masked out, not compared: a field that
    // is both nullable and long still matches. The search stops at the first hit; with fields id,
    // notes and photo, the last two long, the answer is "notes".
    for (std::size_t index = 0; index < fields.count(); ++index)
        if (fields.item(index).attributes() & ado::adFldLong) return fields.item(index).name();
    return std::nullopt;
}

// The blob calls have their own implementation object and do not pass through StatementExecution
// from here.
std::shared_ptr<ado::Recordset> Tarnwick::SQLReadBlob(const std::string& query) { return blobs_->SQLReadBlob(query); }

std::int32_t Tarnwick::SQLWriteBlob(const std::string& query) { return blobs_->SQLWriteBlob(query); }

std::shared_ptr<automation::Collection> Tarnwick::SQLExecuteBlob(const std::string& query) {
    return blobs_->SQLExecuteBlob(query);
}

bool Tarnwick::BlobToFile(const std::string& query, const std::string& filename) {
    return blobs_->BlobToFile(query, filename);
}

bool Tarnwick::FileToBlob(const std::string& query, const std::string& filename) {
    return blobs_->FileToBlob(query, filename);
}

void Tarnwick::PrepareQuery(const std::string&) {}

void Tarnwick::SetQueryParameter(const std::string&, std::int16_t&, std::int16_t&, automation::Variant&) {}

std::shared_ptr<automation::Collection> Tarnwick::ExecuteQuery(const std::string&) { return nullptr; }

void Tarnwick::CloseQuery(const std::string&) {}

// --- results, key checks, tables

bool Tarnwick::SaveRecordsetToFile(std::shared_ptr<ado::Recordset>& rst, const std::string& filename,
                                   const std::string& Supplement) {
    return export_->SaveRecordsetToFile(rst, filename, Supplement);
}

bool Tarnwick::SaveRecordsetToTable(std::shared_ptr<ado::Recordset>& rst, const std::string& tableName,
                                    std::string& errmsg) {
    return export_->SaveRecordsetToTable(rst, tableName, errmsg);
}

bool Tarnwick::CheckUniqueness(const std::string& Tbldef, std::shared_ptr<ado::Recordset>& badRows) {
    return keyChecks_->CheckUniqueness(Tbldef, badRows);
}

bool Tarnwick::CheckKeyMapping(const std::string& fkTblDef, std::shared_ptr<ado::Recordset>& badRows,
                               const std::string& pkTblDef1, const std::string& pkTblDef2, const std::string& pkTblDef3,
                               const std::string& pkTblDef4, const std::string& pkTblDef5) {
    return keyChecks_->CheckKeyMapping(fkTblDef, badRows, pkTblDef1, pkTblDef2, pkTblDef3, pkTblDef4, pkTblDef5);
}

void Tarnwick::BeginTran() {}

void Tarnwick::CommitTran() {}

void Tarnwick::RollbackTran() {}

void Tarnwick::ExcludeFromTran(const std::string&) {}

std::shared_ptr<ado::Recordset> Tarnwick::GetTableColumns(const std::string& tblname) {
    return tables_->GetTableColumns(tblname);
}

std::shared_ptr<automation::Collection> Tarnwick::GetTablePrimaryKey(const std::string& tblname) {
    return tables_->GetTablePrimaryKey(tblname);
}

bool Tarnwick::HasTable(const std::string&) { return false; }

bool Tarnwick::DropTable(const std::string& tableName) { return tables_->DropTable(tableName); }

bool Tarnwick::DeleteTable(const std::string& tableName) { return tables_->DeleteTable(tableName); }

std::string Tarnwick::VariantToString(automation::Variant&) { return {}; }

void Tarnwick::SetDebug(bool&) {}

std::shared_ptr<ado::Recordset> Tarnwick::Validate(const std::string& TableOrQuery, const std::string& keyFields,
                                                   const std::vector<std::string>& rules,
                                                   std::vector<std::string>& errMessages, std::string& logMessage) {
    return validation_->Validate(TableOrQuery, keyFields, rules, errMessages, logMessage);
}

std::shared_ptr<ado::Recordset> Tarnwick::Validate2(const std::string& tableName, const std::string& keyFields,
                                                    const std::vector<std::string>& rules, std::string& errLogBuffer) {
    return validation_->Validate2(tableName, keyFields, rules, errLogBuffer);
}

// --- files, log, progress, reports

std::string Tarnwick::OpenFile(const std::string& fname, bool& Truncate) { return files_->OpenFile(fname, Truncate); }

std::string Tarnwick::WriteFile(const std::string& fname, const std::string& msg) {
    return files_->WriteFile(fname, msg);
}

std::string Tarnwick::CloseFile(const std::string& fname) { return files_->CloseFile(fname); }

std::string Tarnwick::SaveStringToFile(const std::string& fname, const std::string& msg, bool Truncate) {
    return files_->SaveStringToFile(fname, msg, Truncate);
}

void Tarnwick::AttachProgressTextbox(automation::Variant& txtbox) { files_->AttachProgressTextbox(txtbox); }

void Tarnwick::DetachProgressTextBox() { files_->DetachProgressTextBox(); }

void Tarnwick::WriteProgressTextbox(const std::string& msg) { files_->WriteProgressTextbox(msg); }

// A named rvalue reference is itself an lvalue, so std::move is needed to hand the text over;
// without it the string would be copied as in the overload above.
void Tarnwick::WriteProgressTextbox(std::string&& msg) { files_->WriteProgressTextbox(std::move(msg)); }

void Tarnwick::WriteFile2(const std::string& msg) { files_->WriteFile2(msg); }

void Tarnwick::LogProgress(const std::string& text) { files_->LogProgress(text); }

void Tarnwick::SetUserInterface(std::shared_ptr<ui::UserInterface> userInterface) {
    // The sink object stays and only its interface is replaced, so the aliases and the registry
    // that already hold the sink need not be told.
    messages_->SetUserInterface(std::move(userInterface));
}

void Tarnwick::ShowMessage(const std::string& text) { messages_->Show(text); }

void Tarnwick::CreateCrystalReport(std::shared_ptr<ado::Recordset>& rst, const std::string& reportFile) {
    // InStr counts from 1 and gives 0 when nothing is found; the text comparison lets ".rpt" and
    // ".RPT" both match. A name without that extension ends the call quietly, with no report made.
    const std::size_t extension = automation::InStr(reportFile, ".RPT", automation::CompareMethod::Text);
    if (extension == 0) return;
    // Left keeps the dot, since the position found is that of the dot itself: for "Sales.rpt"
    // InStr gives 6, Left gives "Sales." and the field file becomes "Sales.ttx", beside the
    // report.
    const std::string fieldFile = automation::Left(reportFile, extension) + "ttx";
    CreateCrystalRptFromRst(rst.get(), reportFile.c_str(), fieldFile.c_str(), 1, 1);
}

// The :: calls the library's function of the same name, not this member, which would otherwise
// call itself; the library answers 1 for ready.
bool Tarnwick::CrystalAutoReportReady() { return ::CrystalAutoReportReady() == 1; }

void Tarnwick::DebugPrint(const std::string& msg) { ::DebugPrint(msg.c_str()); }

// The log and record file methods from here on call static functions, so they need nothing from
// files_ and the open log is not tied to this engine object.
bool Tarnwick::OpenLogFile(const std::string& LogName) { return FileLogServices::OpenLogFile(LogName); }

bool Tarnwick::CloseLogFile() { return FileLogServices::CloseLogFile(); }

bool Tarnwick::WriteLogFile(const std::string& sentence, bool useHeading) {
    return FileLogServices::WriteLogFile(sentence, useHeading);
}

bool Tarnwick::LogFileReady() { return FileLogServices::LogFileReady(); }

bool Tarnwick::SetLogHead(const std::string& logHead) { return FileLogServices::SetLogHead(logHead); }

bool Tarnwick::SetLogFields(const std::string& sfields) { return FileLogServices::SetLogFields(sfields); }

bool Tarnwick::OpenOkRecordFile(const std::string& fname, const std::string& flds) {
    return FileLogServices::OpenOkRecordFile(fname, flds);
}

bool Tarnwick::CloseOkRecordFile() { return FileLogServices::CloseOkRecordFile(); }

bool Tarnwick::OpenBadRecordFile(const std::string& fname, const std::string& flds) {
    return FileLogServices::OpenBadRecordFile(fname, flds);
}

bool Tarnwick::CloseBadRecordFile() { return FileLogServices::CloseBadRecordFile(); }

// Names are drawn against the shared application database, and the same TempTableNames object
// drops its tables there in the destructor. Temporary tables should get their names here, or that
// cleanup will not know of them.
std::string Tarnwick::NewTempTableName() { return tempTables_->Next(*shared_->AppDbConnection()); }

}  // namespace zelk
