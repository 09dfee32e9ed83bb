/*
 * Answers by name whether an entry of ProgramEntries is filled and, if not, which message explains
 * it. A constant table joins the entry's name, its message and a small function that tests the
 * matching member. Both public methods look the row up by name and run that test on the current
 * object, so an entry filled later counts from then on.
 */
#include "main/program_entries.h"

#include <array>

namespace tarnwick {
namespace {

// Texts for the user, returned as they stand by missingReason. Several entries share one text, so
// changing it changes the answer for the whole group.
constexpr const char* kJobsMissing = "Not available: the job editors and the task manager are not part of this build.";
constexpr const char* kColumnEditorMissing = "Not available: the column editor is not part of this build.";
constexpr const char* kExprEditorMissing = "Not available: the expression editor is not part of this build.";
constexpr const char* kCopyWizardMissing = "Not available: the copy-database wizard is not part of this build.";
constexpr const char* kBlobToolsMissing = "Not available: the blob tools are not part of this build.";
constexpr const char* kRecordToolsMissing = "Not available: the record tools are not part of this build.";
constexpr const char* kDatabaseWindowMissing = "Not available: the database windows are not part of this build.";
constexpr const char* kProceduresMissing = "Not available: the procedure dialogs are not part of this build.";
constexpr const char* kOracleProceduresMissing =
    "Not available: the Oracle procedure tools are not part of this build.";
constexpr const char* kJetQueriesMissing = "Not available: running query definitions is not part of this build.";
constexpr const char* kQueryObjectsMissing = "Not available: the Access query objects are not part of this build.";

// One table row. The name is the text callers ask with, missing is the message for an unfilled
// entry, and filled points to the test of the member.
struct EntryRow {
    std::string_view name;
    const char* missing;
    bool (*filled)(const ProgramEntries&);
};

// Makes a separate plain function for each member pointer, which lets members of different types
// stand behind one function pointer type in a constexpr table. The member has to convert to bool,
// true meaning filled; static_cast also allows an explicit conversion.
template <auto Member>
bool filled(const ProgramEntries& entries) {
    return static_cast<bool>(entries.*Member);
}

// The name and the member in a row are not tied together by the compiler, so a slip in one of them
// would test the wrong entry. A new member needs its own row here: without one, has answers false
// even when the member is filled.
constexpr std::array kEntries{
    EntryRow{"DoDataService", kJobsMissing, filled<&ProgramEntries::DoDataService>},
    EntryRow{"OpenDataTransJob", kJobsMissing, filled<&ProgramEntries::OpenDataTransJob>},
    EntryRow{"OpenValidationJob", kJobsMissing, filled<&ProgramEntries::OpenValidationJob>},
    EntryRow{"OpenBatchJob", kJobsMissing, filled<&ProgramEntries::OpenBatchJob>},
    EntryRow{"OpenTaskManagement", kJobsMissing, filled<&ProgramEntries::OpenTaskManagement>},
    EntryRow{"doDeleteJob", kJobsMissing, filled<&ProgramEntries::doDeleteJob>},
    EntryRow{"doEditJob", kJobsMissing, filled<&ProgramEntries::doEditJob>},
    EntryRow{"doEditCopyDbJob", kJobsMissing, filled<&ProgramEntries::doEditCopyDbJob>},
    EntryRow{"doSubmitJob", kJobsMissing, filled<&ProgramEntries::doSubmitJob>},
    EntryRow{"doDeleteTask", kJobsMissing, filled<&ProgramEntries::doDeleteTask>},
    EntryRow{"doEditTask", kJobsMissing, filled<&ProgramEntries::doEditTask>},
    EntryRow{"doViewTaskResult", kJobsMissing, filled<&ProgramEntries::doViewTaskResult>},
    EntryRow{"doDeleteTaskResult", kJobsMissing, filled<&ProgramEntries::doDeleteTaskResult>},
    EntryRow{"RunDueTasks", kJobsMissing, filled<&ProgramEntries::RunDueTasks>},
    EntryRow{"ShowCheckKey", kJobsMissing, filled<&ProgramEntries::ShowCheckKey>},
    EntryRow{"ShowCheckMapping", kJobsMissing, filled<&ProgramEntries::ShowCheckMapping>},
    EntryRow{"DlgColEdit2", kColumnEditorMissing, filled<&ProgramEntries::DlgColEdit2>},
    EntryRow{"dlgExprEditor", kExprEditorMissing, filled<&ProgramEntries::dlgExprEditor>},
    EntryRow{"doNewCopyDbJob", kCopyWizardMissing, filled<&ProgramEntries::doNewCopyDbJob>},
    EntryRow{"EditCopyDbJob", kCopyWizardMissing, filled<&ProgramEntries::EditCopyDbJob>},
    EntryRow{"doSaveBlobToFile", kBlobToolsMissing, filled<&ProgramEntries::doSaveBlobToFile>},
    EntryRow{"doLoadBlobFromFile", kBlobToolsMissing, filled<&ProgramEntries::doLoadBlobFromFile>},
    EntryRow{"ShowBlobViewer", kBlobToolsMissing, filled<&ProgramEntries::ShowBlobViewer>},
    EntryRow{"ShowRecordEditor", kRecordToolsMissing, filled<&ProgramEntries::ShowRecordEditor>},
    EntryRow{"ShowRecordBrowser", kRecordToolsMissing, filled<&ProgramEntries::ShowRecordBrowser>},
    EntryRow{"newDatabaseWindow", kDatabaseWindowMissing, filled<&ProgramEntries::newDatabaseWindow>},
    EntryRow{"DlgJetQuery", kQueryObjectsMissing, filled<&ProgramEntries::DlgJetQuery>},
    EntryRow{"ExecProc", kProceduresMissing, filled<&ProgramEntries::ExecProc>},
    EntryRow{"ExecOraProc", kOracleProceduresMissing, filled<&ProgramEntries::ExecOraProc>},
    EntryRow{"ExecJetQuery", kJetQueriesMissing, filled<&ProgramEntries::ExecJetQuery>},
};

// Compares exactly, case included, from the top of the table. The pointer refers to the constant
// table and stays valid for the whole run; null means that the name is unknown.
const EntryRow* rowOf(std::string_view name) {
    for (const EntryRow& row : kEntries)
        if (row.name == name) return &row;
    return nullptr;
}

}  // namespace

// An unknown name gives false, just like a known entry that is not filled; missingReason tells the
// two apart by its text.
bool ProgramEntries::has(std::string_view name) const {
    const EntryRow* row = rowOf(name);
    return row && row->filled(*this);
}

// An empty result means that the entry can be used. For "ExecProc" the answer is
// kProceduresMissing while the member is unfilled and "" once it is filled; a name without a row
// gets the general sentence.
std::string ProgramEntries::missingReason(std::string_view name) const {
    const EntryRow* row = rowOf(name);
    if (!row) return "Not available in this build.";
    return row->filled(*this) ? std::string() : row->missing;
}

}  // namespace tarnwick
