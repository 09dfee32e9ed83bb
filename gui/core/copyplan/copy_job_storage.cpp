// A plan stored as a copy job of a registered user: one COPY_DB row, a COPY_TABLE row per
// target table and a COPY_COLUMN row per target column. Every value is bound. A save is one
// transaction, so replacing a job keeps the old one when anything of the new one fails.

#include "common/store/app_db_statements.h"
#include "core/copyplan/copy_plan.h"

#include "common/framework/shared_procedures.h"
#include "common/store/ado_helpers.h"
#include "core/jobs/job_store.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "sqltext/identifiers.h"
#include "ui/user_interface.h"

namespace tarnwick {
namespace {

using automation::Variant;

// Numbers for RaiseProgramError: Save raises the first when another kind of job holds the name,
// refuseUnwritableNames the second for a stored name that fails its check.
constexpr std::int16_t kNameTaken = 5;
constexpr std::int16_t kNotAName = 6;
constexpr const char* kNameTakenText = "This job name is used already. CHoose another.";
constexpr const char* kReplaceQuestion = "Job with this name exists already. Do you want to replace it?";

// The job's JOB_ID by the user and the job name (unique without regard to case).
constexpr const char* kJobIdOfName =
    "(SELECT JOB_ID FROM [zelk_default_dbalias].COPY_DB WHERE USER_ID = ? AND JOB_NAME = ?)";

// Closes both row sets on every way out.
struct ClosedRows {
    // Both stay null until LoadJob assigns them, so it may return early or fail between the two
    // queries and still leave through this destructor.
    std::shared_ptr<ado::Recordset> tables;
    std::shared_ptr<ado::Recordset> columns;
    ~ClosedRows() {
        CloseAdoObject(tables);
        CloseAdoObject(columns);
    }
};

// A store edited by hand may hold a name that no statement can carry (blank, or with a
// control character): the whole job is refused and its plan emptied, so that nothing of it
// runs.
void refuseUnwritableNames(CopyDatabase& plan) {
    // The last argument is true for the two table names, which may be qualified, and false for the
    // two column names.
    const auto check = [&](std::string_view what, const std::string& name, bool qualified) {
        if (sqltext::isWritableName(name, qualified)) return;
        const std::string text = "The copy job " + plan.jname + " cannot be used: " + std::string(what) + " \"" + name +
                                 "\" is not a valid name.";
        plan.CopyTables.Clear();  // the name goes with its table
        // Raising also ends the loops below, which must not go on: their table and field
        // references point into the tables just cleared.
        RaiseProgramError(kNotAName, text);
    };
    for (std::int32_t i = 1; i <= plan.CopyTables.Count(); ++i) {
        const CopyTable& table = *plan.CopyTables.Item(Variant(i));
        check("the target table", table.name, true);
        for (std::int32_t c = 1; c <= table.copyFields.Count(); ++c) {
            const CopyField& field = *table.copyFields.Item(Variant(c));
            check("the target column", field.name, false);
            check("the source column", field.scolumn, false);
            check("the source table", field.stable, true);
        }
    }
}

}  // namespace

// The values follow the eight placeholders from left to right: one for USER_ID, two inside the
// JOB_ID subselect, five for the table's own settings. That is why uid is bound twice. JOB_ID is
// looked up when the statement runs, so the job's COPY_DB row has to be inserted before it.
AppDbStatement CopyTable::MakeSaveTableQuery(const Variant& uid, const std::string& jobName) const {
    return {std::string("INSERT INTO [zelk_default_dbalias].COPY_TABLE (USER_ID, JOB_ID, TGT_TABLE, COPY_INDEX, "
                        "COPY_DATA, FILTER, JOINS) VALUES (?, ") +
                kJobIdOfName + ", ?, ?, ?, ?, ?)",
            {uid, uid, Variant(jobName), Variant(name), Variant(copyIndex), Variant(copyData), Variant(filter),
             Variant(join)}};
}

// Gives one statement per field, and none for a table without fields. Seven values are bound: two
// for the job, one for the target table, four for the column row. The parent COPY_TABLE row is
// found by job and target table name, so it has to be inserted first and the name must be unique
// within the job.
std::vector<AppDbStatement> CopyTable::MakeSaveColumnQuery(const Variant& uid, const std::string& jobName) const {
    const std::string text = std::string(
                                 "INSERT INTO [zelk_default_dbalias].COPY_COLUMN (COPY_TABLE_ID, TGT_COLUMN, "
                                 "SRC_COLUMN, SRC_TABLE, ORDINAL_NO) VALUES ((SELECT COPY_TABLE_ID FROM "
                                 "[zelk_default_dbalias].COPY_TABLE WHERE JOB_ID = ") +
                             kJobIdOfName + " AND TGT_TABLE = ?), ?, ?, ?, ?)";
    std::vector<AppDbStatement> statements;
    for (std::int32_t i = 1; i <= copyFields.Count(); ++i) {
        const CopyField& field = *copyFields.Item(Variant(i));
        // The last value is the field's place counted from 1; LoadJob sorts by it to restore the
        // column order.
        statements.push_back({text,
                              {uid, Variant(jobName), Variant(name), Variant(field.name), Variant(field.scolumn),
                               Variant(field.stable), Variant(i)}});
    }
    return statements;
}

// Collects all statements first and writes them in a single call at the end, so the name check and
// the question to the user come before any change to the store.
void CopyDatabase::Save(const std::shared_ptr<AppDatabase>& database, ui::UserInterface& userInterface,
                        const std::string& jobName) {
    jname = jobName;
    JobStore store(database, uid);
    const Variant user = store.boundUserId();
    // A name held by another kind of job is refused outright; one held by a copy job passes here
    // and leads to the question below.
    for (const JobEntry& job : store.allJobs())
        if (job.tbl != JobTableName(JobTable::CopyDb) && automation::equalsNoCase(job.jobName, jname))
            RaiseProgramError(kNameTaken, kNameTakenText);
    const Variant name(jname);
    const std::int32_t held =
        ReadAppDbValue(*database,
                       "SELECT COUNT(*) FROM [zelk_default_dbalias].COPY_DB WHERE USER_ID = ? AND JOB_NAME = ?",
                       {user, name})
            .toInt32();
    std::vector<AppDbStatement> statements;
    if (held > 0) {
        // Any answer but Yes leaves the stored job as it was, since nothing has been written yet.
        if (userInterface.question(kReplaceQuestion, "", ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes) return;
        statements.push_back(
            {"DELETE FROM [zelk_default_dbalias].COPY_DB WHERE USER_ID = ? AND JOB_NAME = ?", {user, name}});
    }
    // The order of the list matters: the old job's delete, then the COPY_DB row, then each table's
    // row followed by its columns, because the later inserts find their parent's id by a
    // subselect.
    statements.push_back(
        {"INSERT INTO [zelk_default_dbalias].COPY_DB (USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS, "
         "DESCRIPTION) VALUES (?, ?, ?, ?, ?)",
         {user, name, Variant(tgtAlias), Variant(srcAlias), Variant(desc)}});
    for (std::int32_t i = 1; i <= CopyTables.Count(); ++i) {
        const CopyTable& table = *CopyTables.Item(Variant(i));
        statements.push_back(table.MakeSaveTableQuery(user, jname));
        for (AppDbStatement& column : table.MakeSaveColumnQuery(user, jname)) statements.push_back(std::move(column));
    }
    WriteAppDbInTransaction(*database, statements);
}

// A failure ends here as a message box and is not passed on to the caller. A job that is not found
// shows no message; the plan is then empty but for its user and job name.
void CopyDatabase::Load(const std::shared_ptr<AppDatabase>& database, const std::string& userId,
                        ui::UserInterface& userInterface, const std::string& jobName) {
    uid = userId;
    try {
        LoadJob(database, jobName);
    } catch (const std::exception& error) {
        userInterface.message(ErrorDescription(error), "", ui::Icon::None);
    }
}

// Resets the plan, then fills it from the job row, the table rows and the column rows. False means
// that the user has no job of that name.
bool CopyDatabase::LoadJob(const std::shared_ptr<AppDatabase>& database, const std::string& jobName) {
    // A copy, because CopyDBInit takes its argument by reference and rewrites uid itself.
    const std::string user = uid;
    CopyDBInit(user);
    jname = jobName;
    ClosedRows rows;
    const Variant boundUser = JobStore(database, uid).boundUserId();
    const std::vector<Variant> job =
        ReadAppDbRow(*database,
                     "SELECT JOB_ID, TGT_DB_ALIAS, SRC_DB_ALIAS, DESCRIPTION FROM [zelk_default_dbalias].COPY_DB "
                     "WHERE USER_ID = ? AND JOB_NAME = ?",
                     {boundUser, Variant(jname)});
    if (job.empty()) return false;
    // The indexes 0 to 3 follow the select list above. The aliases are set directly, not through
    // SetSrcDbAlias or SetTgtDbAlias, so both quotings keep their defaults until ReadQuoting is
    // called, as CloneTables does.
    const Variant jobId = job[0];
    tgtAlias = job[1].toString();
    srcAlias = job[2].toString();
    desc = job[3].toString();
    rows.tables = ReadAppDbRows(*database,
                                "SELECT COPY_TABLE_ID, TGT_TABLE, COPY_INDEX, COPY_DATA, FILTER, JOINS FROM "
                                "[zelk_default_dbalias].COPY_TABLE WHERE USER_ID = ? AND JOB_ID = ? "
                                "ORDER BY COPY_TABLE_ID",
                                {boundUser, jobId});
    // The columns of all the job's tables come in one query; the loop below narrows this set to
    // one table at a time instead of asking the database again for each.
    rows.columns = ReadAppDbRows(*database,
                                 "SELECT COPY_TABLE_ID, TGT_COLUMN, SRC_COLUMN, SRC_TABLE, ORDINAL_NO FROM "
                                 "[zelk_default_dbalias].COPY_COLUMN WHERE COPY_TABLE_ID IN (SELECT COPY_TABLE_ID "
                                 "FROM [zelk_default_dbalias].COPY_TABLE WHERE USER_ID = ? AND JOB_ID = ?)",
                                 {boundUser, jobId});
    MoveFirstIfNotBof(rows.tables);
    for (; !rows.tables->eof(); rows.tables->moveNext()) {
        ado::Fields& fields = rows.tables->fields();
        // For a table with id 12 the filter reads COPY_TABLE_ID=12, and it replaces the one set
        // for the table before.
        rows.columns->setFilter("COPY_TABLE_ID=" + std::to_string(fields["COPY_TABLE_ID"].value().toInt64()));
        rows.columns->setSort("ORDINAL_NO");
        // init2 reads the column rows up to eof, so each table has to start again from the first
        // row of its own filter.
        MoveFirstIfNotBof(rows.columns);
        auto table = std::make_shared<CopyTable>();
        table->init2(fields["TGT_TABLE"].value().toString(), fields["COPY_INDEX"].value().toBool(),
                     fields["COPY_DATA"].value().toBool(), fields["FILTER"].value().toString(),
                     fields["JOINS"].value().toString(), *rows.columns);
        // The target table name is the key, so two stored rows with the same name make the load
        // fail.
        if (!CopyTables.Add(table, table->name)) automation::raiseRuntimeError(automation::vb_error::kDuplicateKey);
    }
    // Checked only after all tables are in the plan, so that one bad name empties the whole job
    // and not just a part of it.
    refuseUnwritableNames(*this);
    return true;
}

}  // namespace tarnwick
