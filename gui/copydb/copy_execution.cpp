// The run of a copy plan: per target table the engine creates the table from its read
// statement (with its rows, or its structure only), then the table's indexes are made one
// statement at a time: as built, again with the names quoted, and once more under a name of
// the target table's own when the target keeps the name already. A table's failure is
// written to the log and the progress box and the run goes on with the next table.

#include "copydb/copy_plan.h"

#include "common/framework/engine_call.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"

#include "ado/cancellation.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

namespace tarnwick {
namespace {

constexpr const char* kCreateFailedMark = "Failed to create table:";
constexpr const char* kLogHead = "***Insert Failure: ";

// The index name of an index statement's tail ("name on [alias].table( columns)") and the
// text from " on " on.
struct IndexTail {
    std::string name;
    std::string rest;
};

IndexTail splitIndexTail(std::string_view tail) {
    const std::size_t on = automation::InStr(1, tail, " on ", automation::CompareMethod::Text);
    if (on == 0) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall);
    return {automation::Trim(tail.substr(0, on - 1)), std::string(tail.substr(on - 1))};
}

}  // namespace

std::string CopyDatabase::AddObjectMarkToIndexCmd(std::string_view s, std::string_view quoteChar) {
    const NameQuoting quoting{std::string(quoteChar), {}};
    const IndexTail tail = splitIndexTail(s);
    const std::size_t open = tail.rest.find('(');
    if (open == std::string::npos) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall);
    const std::size_t close = tail.rest.find(')', open);
    const std::string list = tail.rest.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    std::string columns;
    for (const std::string& item : zelk::SplitList(list, ",")) {
        if (!columns.empty()) columns += ",";
        const bool descending = item.size() > 5 && automation::equalsNoCase(item.substr(item.size() - 5), " DESC");
        columns += descending ? quoting.always(automation::Trim(item.substr(0, item.size() - 5))) + " DESC"
                              : quoting.always(item);
    }
    return quoting.always(tail.name) + tail.rest.substr(0, open + 1) + columns + ")";
}

// One run of the plan on the engine thread.
class CopyDatabase::Run {
public:
    Run(ProgramContext& context, CopyDatabase& plan, CopyProgressLabels* labels)
        : context_(context), plan_(plan), engine_(context.requireEngine()), labels_(labels) {}

    // False when the user cancelled during the table: the run ends there.
    bool cloneTable(const CopyTable& table) {
        const std::string target = "[" + plan_.tgtAlias + "]." + table.name;
        try {
            std::string errMsg;
            std::vector<std::string> indexes;
            bool makeIndexes = table.copyIndex;
            if (makeIndexes) {
                indexes = table.MakeIndexQuery(context_, plan_, errMsg);
                if (!errMsg.empty()) {
                    write(errMsg);
                    makeIndexes = false;
                }
            }
            std::string read = table.MakeReadQuery(plan_, errMsg);
            if (!errMsg.empty()) {
                write(errMsg);
                return true;
            }
            if (!createTable(target, read)) return !ado::cancellationRequested();
            if (makeIndexes) {
                engine_.WriteProgressTextbox("Creating index for " + target);
                for (const std::string& statement : indexes) {
                    makeIndex(table, statement);
                    if (ado::cancellationRequested()) return false;
                }
            }
        } catch (...) {
            write(zelk::CurrentErrorDescription());
        }
        return !ado::cancellationRequested();
    }

private:
    // False when the table could not be made: its indexes are not tried.
    bool createTable(const std::string& target, std::string& read) {
        if (labels_) labels_->SetProgressTask("Creating table " + target);
        try {
            engine_.CreateTableAs(target, read);
        } catch (...) {
            const std::string text = zelk::CurrentErrorDescription();
            write(text);
            return text.find(kCreateFailedMark) == std::string::npos;
        }
        return true;
    }

    void makeIndex(const CopyTable& table, const std::string& statement) {
        std::string tail;
        try {
            const std::size_t at = statement.find(" INDEX ");
            if (at == std::string::npos) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall);
            const std::string head = statement.substr(0, at);
            const std::string plainTail = automation::Trim(statement.substr(at + 7));
            tail = plainTail;
            if (labels_) labels_->SetProgressAction("Creating index " + tail);
            const std::string quotedTail = AddObjectMarkToIndexCmd(tail, plan_.targetQuoting.quoteChar);
            tail = quotedTail;
            const std::string prefix = plan_.tgtAlias + ": ";
            try {
                ExecuteIndexDdl(engine_, prefix + statement, prefix + head + " INDEX " + quotedTail);
            } catch (...) {
                if (ado::cancellationRequested()) throw;
                tail = underOwnName(table, head, plainTail, quotedTail);
            }
            write("index " + tail + " created successfully");
        } catch (...) {
            const std::string text = zelk::CurrentErrorDescription();
            write("failed to create index " + tail);
            write(text);
        }
    }

    // Called while the quoted statement's failure is handled: the index once more, named
    // after the target table ("Track_IFK_AlbumId"), for a name that the target reserves
    // ("sqlite_autoindex_...") or holds already (index names are per schema on some
    // servers): with the columns as built, then quoted. When that fails too, the quoted
    // statement's failure is the one reported.
    std::string underOwnName(const CopyTable& table, const std::string& head, const std::string& plainTail,
                             const std::string& quotedTail) {
        const std::exception_ptr quotedFailure = std::current_exception();
        const IndexTail quoted = splitIndexTail(quotedTail);
        const std::string name = plan_.targetQuoting.always(table.name + "_" + UnquoteName(quoted.name));
        for (const std::string& rest : {splitIndexTail(plainTail).rest, quoted.rest}) {
            try {
                std::string statement = plan_.tgtAlias + ": " + head + " INDEX " + name + rest;
                engine_.SQLWrite(statement);
                write("the target refuses the index name " + quoted.name + ": the index is named " + name);
                return name + rest;
            } catch (...) {
                if (ado::cancellationRequested()) throw;
            }
        }
        std::rethrow_exception(quotedFailure);
    }

    void write(const std::string& line) { WriteLogAndProgress(context_, line); }

    ProgramContext& context_;
    CopyDatabase& plan_;
    zelk::ITarnwick& engine_;
    CopyProgressLabels* labels_;
};

void CopyDatabase::ExecuteIndexDdl(zelk::ITarnwick& engine, std::string plain, std::string quoted) {
    try {
        engine.SQLWrite(plain);
    } catch (...) {
        if (ado::cancellationRequested()) throw;
        engine.SQLWrite(quoted);
    }
}

void CopyDatabase::CloneTables(ProgramContext& context, QWidget* owner, const std::string& logFile,
                               const std::shared_ptr<zelk::ProgressTextBox>& progressTextBox,
                               CopyProgressLabels* labels) {
    context.engineCall().run(owner, "Copying tables", [&] {
        zelk::ITarnwick& engine = context.requireEngine();
        try {
            ReadQuoting(context);
        } catch (...) {
            // an alias that cannot be reached: each of its tables says so below
        }
        const bool logged = !automation::Trim(logFile).empty();
        if (logged) engine.OpenLogFile(logFile);
        engine.SetLogHead(kLogHead);
        automation::Variant box =
            progressTextBox ? automation::Variant(std::static_pointer_cast<automation::Object>(progressTextBox))
                            : automation::Variant();
        engine.AttachProgressTextbox(box);
        struct Closed {
            zelk::ITarnwick& engine;
            bool logged;
            ~Closed() {
                try {
                    if (logged) engine.CloseLogFile();
                    engine.DetachProgressTextBox();
                } catch (...) {
                    // a destructor: the copy's own outcome stands whatever closing the log meets
                }
            }
        } closed{engine, logged};
        Run run(context, *this, labels);
        for (std::int32_t i = 1; i <= CopyTables.Count(); ++i)
            if (!run.cloneTable(*CopyTables.Item(automation::Variant(i)))) break;
        if (ado::cancellationRequested()) {
            WriteLogAndProgress(context, kOperationCancelledText);
            RaiseCancellation();
        }
    });
}

}  // namespace tarnwick
