// The run of a copy plan: per target table the engine creates the table from its read
// statement (with its rows, or its structure only), then the table's indexes are made one
// statement at a time: with the names quoted as the target needs them, again with every name
// quoted, and once more under a name of the target table's own when the target keeps the name
// already. Names reach the statements only through the target's quoting, never read back out
// of a statement. A table's failure is written to the log and the progress box and the run
// goes on with the next table; a table that was not made gets no index. The run gives back
// the first failure, so that a job run as a task is known to have failed.

#include "core/copyplan/copy_plan.h"

#include "common/framework/engine_runner.h"
#include "common/framework/shared_procedures.h"
#include "common/store/table_indexes.h"

#include "ado/cancellation.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

namespace tarnwick {
namespace {

// The engine made the table and failed on its rows: the only failure after which the table is
// there for its indexes.
constexpr const char* kCopyFailedMark = "Failed to copy data:";
constexpr const char* kLogHead = "***Insert Failure: ";

}  // namespace

// One run of the plan on the engine thread.
class CopyDatabase::Run {
public:
    Run(EngineRunner& engine, CopyDatabase& plan, CopyProgressLabels* labels)
        : runner_(engine), plan_(plan), engine_(engine.engine()), labels_(labels) {}

    // False when the user cancelled during the table: the run ends there.
    bool cloneTable(const CopyTable& table) {
        const std::string target = plan_.TargetTableName(table);
        try {
            std::vector<IndexStatement> indexes;
            if (table.copyIndex)
                indexes = table.IndexStatements(
                    [&](const std::string& source) { return ReadTableIndexes(runner_, plan_.srcAlias, source); });
            std::string errMsg;
            std::string read = table.MakeReadQuery(plan_, errMsg);
            if (!errMsg.empty()) {
                fail(errMsg);
                return true;
            }
            // the target keeps the table's name as it is (capitals on PostgreSQL, blanks anywhere)
            if (!createTable(target, "[" + plan_.tgtAlias + "]." + plan_.targetQuoting.table(table.name), read))
                return !ado::cancellationRequested();
            if (table.copyIndex) {
                engine_.WriteProgressTextbox("Creating index for " + target);
                for (const IndexStatement& index : indexes) {
                    makeIndex(table, index);
                    if (ado::cancellationRequested()) return false;
                }
            }
        } catch (const std::exception&) {
            fail(zelk::CurrentErrorDescription());
        }
        return !ado::cancellationRequested();
    }

    // The first failure written; "" while there is none.
    const std::string& firstFailure() const { return firstFailure_; }

    // A failure line, kept when it is the run's first.
    void fail(const std::string& text) {
        write(text);
        if (firstFailure_.empty()) firstFailure_ = text;
    }

private:
    // False when the table is not there: a table that the engine could not make, or whose name
    // it refused, gets no index statement.
    bool createTable(const std::string& target, const std::string& written, std::string& read) {
        if (labels_) labels_->SetProgressTask("Creating table " + target);
        try {
            engine_.CreateTableAs(written, read);
        } catch (const std::exception&) {
            const std::string text = zelk::CurrentErrorDescription();
            fail(text);
            return text.find(kCopyFailedMark) != std::string::npos;
        }
        return true;
    }

    void makeIndex(const CopyTable& table, const IndexStatement& index) {
        const NameQuoting& quoting = plan_.targetQuoting;
        const std::string plainTail =
            quoting.whenNeeded(index.name) + index.onPart(quoting, plan_.tgtAlias, table.name, false);
        const std::string quotedTail =
            quoting.always(index.name) + index.onPart(quoting, plan_.tgtAlias, table.name, true);
        std::string tail = plainTail;
        try {
            if (labels_) labels_->SetProgressAction("Creating index " + tail);
            tail = quotedTail;
            const std::string prefix = plan_.tgtAlias + ": " + index.head() + " ";
            try {
                ExecuteIndexDdl(engine_, prefix + plainTail, prefix + quotedTail);
            } catch (const std::exception&) {
                if (ado::cancellationRequested()) throw;
                tail = underOwnName(table, index);
            }
            write("index " + tail + " created successfully");
        } catch (const std::exception&) {
            const std::string text = zelk::CurrentErrorDescription();
            write("failed to create index " + tail);
            fail(text);
        }
    }

    // Called while the quoted statement's failure is handled: the index once more, named
    // after the target table ("Track_IFK_AlbumId"), for a name that the target reserves
    // ("sqlite_autoindex_...") or holds already (index names are per schema on some
    // servers): with the columns as the target needs them, then quoted. When that fails too,
    // the quoted statement's failure is the one reported.
    std::string underOwnName(const CopyTable& table, const IndexStatement& index) {
        const std::exception_ptr quotedFailure = std::current_exception();
        const NameQuoting& quoting = plan_.targetQuoting;
        const std::string name = quoting.always(table.name + "_" + index.name);
        for (const bool quoteAll : {false, true}) {
            const std::string tail = name + index.onPart(quoting, plan_.tgtAlias, table.name, quoteAll);
            try {
                engine_.SQLWrite(plan_.tgtAlias + ": " + index.head() + " " + tail);
                write("the target refuses the index name " + quoting.always(index.name) + ": the index is named " +
                      name);
                return tail;
            } catch (const std::exception&) {
                if (ado::cancellationRequested()) throw;
            }
        }
        std::rethrow_exception(quotedFailure);
    }

    void write(const std::string& line) { WriteLogAndProgress(engine_, line); }

    EngineRunner& runner_;
    CopyDatabase& plan_;
    zelk::ITarnwick& engine_;
    CopyProgressLabels* labels_;
    std::string firstFailure_;
};

void CopyDatabase::ExecuteIndexDdl(zelk::ITarnwick& engine, std::string plain, std::string quoted) {
    try {
        engine.SQLWrite(plain);
    } catch (const std::exception&) {
        if (ado::cancellationRequested()) throw;
        engine.SQLWrite(quoted);
    }
}

std::string CopyDatabase::CloneTables(EngineRunner& engineRunner, const std::string& logFile,
                                      const std::shared_ptr<zelk::ProgressTextBox>& progressTextBox,
                                      CopyProgressLabels* labels, ProgressDisplay display) {
    std::string failure;
    engineRunner.run(
        "Copying tables",
        [&](zelk::ITarnwick& engine) {
            try {
                ReadQuoting(engineRunner);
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
            Run run(engineRunner, *this, labels);
            if (CopyTables.Count() > 0) {
                // an alias that is not defined (any more) is said once, and nothing is made
                try {
                    engine.GetDbAlias(srcAlias);
                    engine.GetDbAlias(tgtAlias);
                } catch (const std::exception&) {
                    run.fail(zelk::CurrentErrorDescription());
                    failure = run.firstFailure();
                    return;
                }
            }
            for (std::int32_t i = 1; i <= CopyTables.Count(); ++i)
                if (!run.cloneTable(*CopyTables.Item(automation::Variant(i)))) break;
            if (ado::cancellationRequested()) {
                WriteLogAndProgress(engine, kOperationCancelledText);
                RaiseCancellation();
            }
            failure = run.firstFailure();
        },
        display);
    return failure;
}

}  // namespace tarnwick
