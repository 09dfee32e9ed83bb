/*
 * Runs a saved job by name: Run picks the runner for the job's table, and the runner reads the job
 * from the store, hands it to the engine or to the class that does the work, and turns the result
 * into a JobOutcome. The runners do their work inside Logged, which makes a logged failure of an
 * exception but lets the user's Cancel pass. The log has to be open before a runner is called,
 * because results are reported there and nothing here opens it.
 */
#include "core/jobrunners/job_runners.h"

#include "common/framework/engine_runner.h"
#include "common/framework/shared_procedures.h"
#include "core/copyplan/copy_plan.h"
#include "core/jobs/data_service.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "zelk/tarnwick.h"

#include <vector>

namespace tarnwick {

std::string SyncDefinitionOf(const std::string& table, const std::string& fields, const std::string& filter,
                             bool mayBeQuery) {
    // For a query the fields argument holds the whole statement, and the filter is dropped. The
    // target side passes false, so there the word would be an ordinary table name.
    if (mayBeQuery && table == "SOURCE_BY_QUERY") return fields;
    std::string definition = table + "(" + fields + ")";
    // A filter of blanks counts as none: table T with fields *id and a filter of two blanks gives
    // T(*id), with no dangling ON.
    const std::string trimmedFilter = automation::Trim(filter);
    if (!trimmedFilter.empty()) definition += " ON " + trimmedFilter;
    return definition;
}

void JobRunners::WriteLog(const std::string& line) { engine_.engine().WriteLogFile(line, false); }

template <typename Work>
JobOutcome JobRunners::Logged(Work&& work) {
    try {
        return work();
    } catch (const automation::EngineError& error) {
        // Rethrown before anything is logged, so the caller gets the Cancel itself. The handler
        // below does not catch it, since an exception leaving one handler skips the others of the
        // same try block.
        if (isCancellation(error)) throw;
        WriteLog(ErrorDescription(error));
        return JobOutcome::Failed(ErrorDescription(error));
    } catch (const std::exception& error) {
        WriteLog(ErrorDescription(error));
        return JobOutcome::Failed(ErrorDescription(error));
    }
}

JobOutcome JobRunners::NotFound(const std::string& jobName) {
    const std::string line = "Cannot find job " + jobName;
    WriteLog(line);
    return JobOutcome::Failed(line);
}

JobOutcome JobRunners::RunValidationJob(const std::string& jobName) {
    return Logged([&] {
        const std::optional<ValidationJob> job = store_.readValidationJob(jobName);
        if (!job) return NotFound(jobName);
        const std::vector<ValidationRule> stored = store_.readValidationRules(job->jobId);
        if (stored.empty()) {
            const std::string line = "Cannot find validation rules for job " + jobName;
            WriteLog(line);
            return JobOutcome::Failed(line);
        }
        // The two lists run in parallel: message i belongs to rule i.
        std::vector<std::string> rules;
        std::vector<std::string> messages;
        for (const ValidationRule& rule : stored) {
            rules.push_back(rule.rule);
            messages.push_back(rule.errorMessage);
        }
        std::string table = job->tableName;
        std::string keyFields = job->keyFields;
        std::string report;
        engine_.run("Running a validation job", [&](zelk::ITarnwick& engine) {
            // Only the type VALIDATION passes the messages on; any other type goes to Validate2,
            // which is given the rules alone.
            const std::shared_ptr<ado::Recordset> failed =
                job->jobType == "VALIDATION" ? engine.Validate(table, keyFields, rules, messages, report)
                                             : engine.Validate2(table, keyFields, rules, report);
            // the report goes as it is, not copied into a temporary of the conditional
            if (!failed || (failed->bof() && failed->eof()))
                WriteLog("Validation check is ok");
            else
                WriteLog(report);
            if (failed) failed->close();
        });
        return JobOutcome::Worked();
    });
}

JobOutcome JobRunners::RunDataTransJob(const std::string& jobName) {
    return Logged([&] {
        const std::optional<DataTransJob> job = store_.readDataTransJob(jobName);
        if (!job) return NotFound(jobName);
        const std::string source = SyncDefinitionOf(job->sourceTable, job->sourceFields, job->sourceFilter, true);
        const std::string target = SyncDefinitionOf(job->targetTable, job->targetFields, job->targetFilter, false);
        std::int32_t taskType = job->actionCode;
        std::string errOut;  // written to the log by the operation itself
        DataService service(engine_);
        // The type must match exactly, case included. A type that fits none of the four runs no
        // operation and leaves errOut empty, which counts as worked.
        if (job->jobType == "DELETE_DATA")
            service.DeleteInComparison(source, target, taskType, errOut, "", nullptr);
        else if (job->jobType == "TRANSFER_DATA")
            service.TransferBetweenAliases(source, target, taskType, errOut, "", nullptr);
        else if (job->jobType == "RELOCATE_DATA")
            service.RelocateBetweenAliases(source, target, errOut, "", nullptr);
        else if (job->jobType == "COMPARE_DATA")
            service.CompareAliases(source, target, errOut, "", nullptr);
        return errOut.empty() ? JobOutcome::Worked() : JobOutcome::Failed(errOut);
    });
}

JobOutcome JobRunners::RunCopyDbJob(const std::string& jobName) {
    return Logged([&] {
        CopyDatabase plan;
        // Gives the plan its user before the load, as LoadJob is passed only the database and the
        // job's name.
        plan.CopyDBInit(store_.userId());
        if (!plan.LoadJob(store_.database(), jobName)) return NotFound(jobName);
        const std::string failure = plan.CloneTables(engine_, "", nullptr);
        return failure.empty() ? JobOutcome::Worked() : JobOutcome::Failed(failure);
    });
}

JobOutcome JobRunners::Run(JobTable table, const std::string& jobName) {
    switch (table) {
    case JobTable::DataTransJob: return RunDataTransJob(jobName);
    case JobTable::ValidationJob: return RunValidationJob(jobName);
    case JobTable::CopyDb: return RunCopyDbJob(jobName);
    // Nothing is run for a batch job, and the outcome is still worked.
    case JobTable::BatchJob: break;
    }
    return JobOutcome::Worked();
}

}  // namespace tarnwick
