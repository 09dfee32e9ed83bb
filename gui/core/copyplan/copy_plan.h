#pragma once
// A copy plan: which tables of a source alias are made again in a target alias, which source
// column feeds each target column, how several source tables are joined, which rows go along,
// and whether the indexes follow. The plan owns no window: the wizard, the job runner and the
// tests work on it alike. CopyJob() is the copy wizard's plan; every other run (a saved copy
// job run as a task) works on a plan of its own, so that it never changes what the wizard
// shows, runs or saves.
//
// The statements built from a plan (read, write, index) are in copy_statements.cpp, the plan's
// storage as a copy job in copy_job_storage.cpp, its run in copy_execution.cpp. Operations that
// read a database run where the engine's calls run (EngineRunner: in the program, on the engine
// thread), the job's rows on the application database (AppDatabase); failures reach the caller
// unless a method says otherwise.

#include "common/framework/engine_runner.h"
#include "common/helpers/keyed_list.h"
#include "common/store/app_db_statements.h"
#include "common/store/table_indexes.h"

#include "automation/collection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {
class Recordset;
}
namespace ui {
class UserInterface;
}
namespace zelk {
class ITarnwick;
class ProgressTextBox;
}  // namespace zelk

namespace tarnwick {

class AppDatabase;
class CopyDatabase;
class DbInforStore;

// One target column.
struct CopyField {
    std::string name;     // the target column, also its key in the table
    std::string scolumn;  // the source column, as the source alias names it
    std::string stable;   // the source table, without alias prefix

    void Init(const std::string& dcolumnName, const std::string& scolumName, const std::string& stableName);
};
using CopyField_Collection = KeyedList<CopyField>;

// How one alias writes names in statements: its identifier quote character and DBMS name.
struct NameQuoting {
    std::string quoteChar = "\"";
    std::string dbms;

    // Quoted when the alias needs it (a blank, a reserved word, capitals on PostgreSQL).
    std::string whenNeeded(std::string_view name) const;
    // Always quoted.
    std::string always(std::string_view name) const;
    // A table name whose parts (schema.table) are each quoted when needed, as the engine's
    // CREATE TABLE writes the tables it makes; a part written quoted keeps its exact text.
    std::string table(std::string_view name) const;
    // A table name as the log and the progress panel show it: its parts quoted only where they
    // cannot stand bare (a blank or a mark, a reserved word), whatever the target's folding.
    std::string shownTable(std::string_view name) const;
};

// A source table and its letter in a read statement.
struct LetteredTable {
    std::string table;
    char letter = 'A';
};

// One index statement of a target table, kept as names: each form of the statement quotes
// them itself, and nothing is read back out of a statement's text.
struct IndexStatement {
    bool unique = false;                                // unique, or the source's primary key
    std::string name;                                   // the source index's name
    std::vector<std::pair<std::string, bool>> columns;  // target column, descending

    // "CREATE INDEX" or "CREATE UNIQUE INDEX".
    std::string head() const;
    // " on [alias].table( c1, c2 DESC)" with the names quoted only where they cannot stand bare
    // (as the engine made them), or (quoteAll) " on [alias].table(\"c1\",\"c2\" DESC)" with the
    // columns always quoted.
    std::string onPart(const NameQuoting& quoting, const std::string& targetAlias, std::string_view table,
                       bool quoteAll) const;
};

// The indexes of a source table of the plan's source alias; none when it has none.
using IndexReader = std::function<std::shared_ptr<Index_Collection>(const std::string& sourceTable)>;

// One target table.
class CopyTable {
public:
    std::string name;  // the target table, also its key in the plan
    bool copyIndex = false;
    bool copyData = false;
    std::string join;    // condition between the source tables, columns qualified by table name
    std::string filter;  // condition on the source rows; blank for all rows
    CopyField_Collection copyFields;

    // A target table made from one whole source table of the plan's source alias.
    void Init(EngineRunner& engine, CopyDatabase& plan, const std::string& stable, bool copyIdx, bool copydt);
    // A stored table: the column rows from rst's current row to its end.
    void init2(const std::string& dtable, bool copyIdx, bool copydt, const std::string& filterCon,
               const std::string& joinCon, ado::Recordset& rst);

    // The read statement; with several source tables and no join errMsg is set and the
    // statement is not to be run.
    std::string MakeReadQuery(const CopyDatabase& plan, std::string& errMsg) const;
    // A parameterised insert of the target columns.
    std::string MakeWriteQuery(std::string& errMsg) const;
    // The index statements for the target table, from the source tables' indexes; names are
    // quoted as the target needs them.
    std::vector<std::string> MakeIndexQuery(EngineRunner& engine, const CopyDatabase& plan, std::string& errMsg) const;
    std::vector<std::string> MakeIndexQuery(const CopyDatabase& plan, const IndexReader& readIndexes,
                                            std::string& errMsg) const;
    // The same statements as names.
    std::vector<IndexStatement> IndexStatements(const IndexReader& readIndexes) const;

    static bool found(std::string_view nm, const CopyField_Collection& col) { return col.Exists(nm); }

    // The table's rows of a job: the table row, then its column rows, each reaching the job
    // (and the table) through the user's job name, so that a whole save is one transaction.
    AppDbStatement MakeSaveTableQuery(const automation::Variant& uid, const std::string& jobName) const;
    std::vector<AppDbStatement> MakeSaveColumnQuery(const automation::Variant& uid, const std::string& jobName) const;

    // The source tables lettered by first use: "A", "B", ... More than 26 raise.
    std::vector<LetteredTable> Letters() const;

private:
    static std::string ReplaceTableNamesWithLetters(std::string_view text, const std::vector<LetteredTable>& letters);
};
using CopyTable_Collection = KeyedList<CopyTable>;

// The label lines of a copy run's progress panel; any thread may call them.
class CopyProgressLabels {
public:
    virtual ~CopyProgressLabels() = default;
    virtual void SetProgressTask(const std::string& text) = 0;
    virtual void SetProgressAction(const std::string& text) = 0;
};

// The plan.
class CopyDatabase {
public:
    CopyTable_Collection CopyTables;
    std::string tgtAlias;
    std::string srcAlias;
    std::string desc;
    std::string uid;
    std::string jname;
    bool isDirty = false;
    // How the source and the target write names; read from the aliases when they are chosen
    // or loaded, and again before a run.
    NameQuoting sourceQuoting;
    NameQuoting targetQuoting;

    void CopyDBInit(const std::string& userId);
    // The table names come from the program's cache of them (tables), read through engine.
    std::shared_ptr<automation::Collection> GetSourceTables(DbInforStore& tables) const;
    const automation::Collection& GetSourceTables2() const { return srcTableNames_; }
    void SetTgtDbAlias(DbInforStore& tables, EngineRunner& engine, const std::string& talias);
    void SetSrcDbAlias(DbInforStore& tables, EngineRunner& engine, const std::string& salias);
    // The source alias's quoting and table names read, as choosing the alias reads them.
    void ReadSourceAlias(DbInforStore& tables, EngineRunner& engine);
    // The column names of a source table, read once per table name until CopyDBInit.
    std::shared_ptr<automation::Collection> getSourceTableColumns(EngineRunner& engine, const std::string& tbl);
    // The column names of the source tables not read yet, read for all of them in one pass over
    // the source alias's catalogue (one engine call), as getSourceTableColumns then gives
    // them. A table the catalogue does not tell apart (a name of several schemas or letter
    // cases, a qualified name, an alias without catalogue) is left to getSourceTableColumns.
    void ReadSourceColumns(EngineRunner& engine, const std::vector<std::string>& tables);

    // Stores the plan as the copy job jobName of uid, in one transaction: a failure leaves
    // the old job as it was. Asks before it replaces a copy job; a name that another kind of
    // job of the user holds is refused. The question goes to userInterface.
    void Save(const std::shared_ptr<AppDatabase>& database, ui::UserInterface& userInterface,
              const std::string& jobName);
    // Makes the plan the stored copy job of the logged-on user (userId); a failure is shown through
    // userInterface and leaves the tables read before it. A missing job loads as an empty plan.
    // The source alias's table names are not read (an unattended run needs none): the wizard
    // reads them with ReadSourceAlias.
    void Load(const std::shared_ptr<AppDatabase>& database, const std::string& userId, ui::UserInterface& userInterface,
              const std::string& jobName);
    // The same for the plan's user, its failures raised; false when the user has no copy job
    // of that name.
    bool LoadJob(const std::shared_ptr<AppDatabase>& database, const std::string& jobName);

    // Runs the plan as one engine call: each table made and filled, then its indexes; a
    // table's failure is written and the run goes on. A plan whose source or target alias is
    // not defined tries no table. Cancel stops the table in progress and ends the run, which
    // then raises the cancellation; nothing else reaches the caller. Returns the first failure
    // written, "" when every table and index was made.
    // display: whether the engine call's progress window shows the run, or the window that
    // asked does.
    std::string CloneTables(EngineRunner& engine, const std::string& logFile,
                            const std::shared_ptr<zelk::ProgressTextBox>& progressTextBox,
                            CopyProgressLabels* labels = nullptr, ProgressDisplay display = ProgressDisplay::Window);

    // The qualified target name of a table as the log and the progress panel show it:
    // "[" + tgtAlias + "]." and the table's name (NameQuoting::shownTable).
    std::string TargetTableName(const CopyTable& table) const;

private:
    class Run;

    void ReadQuoting(EngineRunner& engine);
    // The plain statement, and when it fails the quoted one, whose failure reaches the caller.
    static void ExecuteIndexDdl(zelk::ITarnwick& engine, std::string plain, std::string quoted);

    automation::Collection srcTableNames_;
    automation::Collection columnCache_;
};

// The program's one current plan.
CopyDatabase& CopyJob();
void InitCopyDB(const std::string& uid);
std::shared_ptr<automation::Collection> GetSourceColumns(EngineRunner& engine, const std::string& tbl);
bool CopyListEmpty();
void CloseRecordsetIfOpen(const std::shared_ptr<ado::Recordset>& rs);
void MoveFirstIfNotBof(const std::shared_ptr<ado::Recordset>& rs);

// The alias's quoting rules as its connection reports them (on the engine thread).
NameQuoting AliasNameQuoting(EngineRunner& engine, const std::string& aliasName);

}  // namespace tarnwick
