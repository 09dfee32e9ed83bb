// What the validation job editor does with a job as a whole: save it to the application
// database and load it back, and run it through the engine with its result box attached.

#include "common/store/app_db_statements.h"
#include "jobs/dlg_validation.h"

#include "main/form_main.h"

#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/framework/text_box_progress.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace tarnwick {
namespace {

// A box holding nothing but spaces comes out empty, so the plain empty() checks of the callers
// catch it too.
std::string trimmed(const QLineEdit& box) { return automation::Trim(box.text().toStdString()); }

// Keeps the row order, which matters because rules and their messages are paired by position.
std::vector<std::string> texts(const QListWidget& list) {
    std::vector<std::string> items;
    for (int row = 0; row < list.count(); ++row) items.push_back(list.item(row)->text().toStdString());
    return items;
}

}  // namespace

std::string DlgValidation::jobType() const {
    const JobTypeNames& names = context().jobTypeNames();
    return UserFunOption_->isChecked() ? names[7] : names[6];
}

// Pairs row i of the rules with row i of the messages. With three rules and two messages the third
// rule gets an empty message; messages beyond the last rule are dropped.
std::vector<ValidationRule> DlgValidation::listedRules() const {
    const std::vector<std::string> rules = texts(*RuleLst_);
    const std::vector<std::string> messages = texts(*ErrorLst_);
    std::vector<ValidationRule> listed;
    for (std::size_t i = 0; i < rules.size(); ++i)
        listed.push_back({rules[i], i < messages.size() ? messages[i] : std::string()});
    return listed;
}

// Both lists are filled in step, so that row i of one belongs to row i of the other, as
// listedRules() expects. The job's name and type are not shown from here.
void DlgValidation::showJob(const ValidationJob& job, const std::vector<ValidationRule>& rules) {
    TableTxt_->setText(QString::fromStdString(job.tableName));
    KFieldTxt_->setText(QString::fromStdString(job.keyFields));
    // the stored rules replace the listed ones, so that the next save does not store both
    RuleLst_->clear();
    ErrorLst_->clear();
    for (const ValidationRule& rule : rules) {
        RuleLst_->addItem(QString::fromStdString(rule.rule));
        ErrorLst_->addItem(QString::fromStdString(rule.errorMessage));
    }
}

// --- save and load

void DlgValidation::SaveCmd_Click() {
    // The checks stop at the first one that fails, so the user sees one message at a time and
    // nothing is written before all have passed.
    if (jobUserId_.empty()) return showError("You have to register to Zelk database before saving any job.");
    const std::string name = trimmed(*JobNameTxt_);
    const std::string table = trimmed(*TableTxt_);
    const std::string keyFields = trimmed(*KFieldTxt_);
    if (name.empty()) return showError("Job name is missing");
    if (table.empty()) return showError("Table name is missing.");
    if (keyFields.empty()) return showError("Key fields is missing.");
    try {
        // Names are compared without regard to case: with "Nightly" loaded, "NIGHTLY" updates that
        // job, while "Weekly" counts as a new one.
        const bool update = !loadedJobName_.empty() && automation::UCase(loadedJobName_) == automation::UCase(name);
        if (!update) {
            if (!loadedJobName_.empty() &&
                context().userInterface().question("You have changed jobname. DO you want to save it as new job?", "",
                                                   ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes)
                return;
            // Asked only for a new job, because an update would find its own name in use.
            if (!context().defaultInstance<FormMain>().JobNameIsNew(name, "JOB"))
                return showError("This job name is used already. CHoose another.");
        }
        saveJob(update, name, table, keyFields);
        if (!update) loadedJobName_ = name;  // the window holds the job it saved: the next save updates it
    } catch (const std::exception&) {
        showError(zelk::CurrentErrorDescription());
    }
}

// Stores the job first and its rules second, since the rules hang on the job's id. Errors pass to
// SaveCmd_Click, which shows them and leaves loadedJobName_ as it was.
void DlgValidation::saveJob(bool update, const std::string& name, const std::string& table,
                            const std::string& keyFields) {
    JobStore store(AppDatabaseOf(context(), this), jobUserId_);
    // An update keeps the loaded spelling: if "Nightly" was loaded and "NIGHTLY" typed, the job is
    // still addressed as "Nightly". The id is left at 0 here and looked up by name below.
    const ValidationJob job{0, update ? loadedJobName_ : name, jobType(), table, keyFields};
    if (update)
        store.updateValidationJob(job);
    else
        store.insertValidationJob(job);
    const std::optional<std::int32_t> jobId = store.validationJobId(job.jobName);
    // Raised before the rules are touched, so none are stored without a job to belong to.
    if (!jobId) RaiseProgramError(1, "There is no validation job named " + job.jobName + ".");
    // the old rules go only together with the new ones being stored
    store.replaceValidationRules(*jobId, listedRules());
}

void DlgValidation::LoadCmd_Click() {
    // The user is kept in the member, so a later save from this window passes its registration
    // check as well.
    if (jobUserId_.empty()) jobUserId_ = context().userId();
    if (jobUserId_.empty()) return showError("Blank user id.");
    const std::string name = trimmed(*JobNameTxt_);
    if (name.empty()) return showError("Nothing to load.");
    try {
        Init(jobUserId_, name);
    } catch (const std::exception&) {
        showError("Cannot load " + name);
    }
}

// --- run

void DlgValidation::RunValidation() {
    // The job name doubles as the log file name. The member keeps the text as typed; the trimmed
    // copy is what gets checked and opened.
    logFileName_ = JobNameTxt_->text().toStdString();
    const std::string logFile = automation::Trim(logFileName_);
    if (logFile.empty()) return showError("Log file name is blank");
    HourGlassOn2 busy(context().screenPointer());
    busy.SetForm(this, nullptr);
    // All input is copied out of the controls before the engine call starts, so the run works on
    // one fixed set of values.
    const std::string table = trimmed(*TableTxt_);
    const std::string keyFields = trimmed(*KFieldTxt_);
    const std::vector<std::string> rules = texts(*RuleLst_);
    std::vector<std::string> messages = texts(*ErrorLst_);
    const bool userFunctions = UserFunOption_->isChecked();
    const std::shared_ptr<TextBoxProgress> box = TextBoxProgress::of(*ResultTxt_);
    try {
        zelk::ITarnwick& engine = context().requireEngine();
        context().engineCall().run(this, "Validating " + QString::fromStdString(table), [&] {
            // The flags record how far the setup got, so that cleanup undoes only what succeeded:
            // if OpenLogFile throws, there is neither a log to close nor a box to detach.
            bool logOpened = false;
            bool boxAttached = false;
            std::shared_ptr<ado::Recordset> failed;
            // Shared by the success and failure paths. Closing the log and detaching the box have
            // separate try blocks, so a failure in the first does not skip the second.
            const auto closeWhatWasOpened = [&]() noexcept {
                CloseAdoObject(failed);
                try {
                    if (logOpened) engine.CloseLogFile();
                } catch (...) {
                    // cleanup after the work: its failure must not hide the work's own outcome
                }
                try {
                    if (boxAttached) engine.DetachProgressTextBox();
                } catch (...) {
                    // cleanup after the work: its failure must not hide the work's own outcome
                }
            };
            try {
                engine.OpenLogFile(logFile);
                logOpened = true;
                automation::Variant attached(std::static_pointer_cast<automation::Object>(box));
                engine.AttachProgressTextbox(attached);
                boxAttached = true;
                std::string report;
                // Validate2 takes no messages, so with user functions the texts of ErrorLst_ play
                // no part. Either call returns the failing rows; a null recordset and an empty one
                // (both bof and eof) count alike as a passed check.
                failed = userFunctions ? engine.Validate2(table, keyFields, rules, report)
                                       : engine.Validate(table, keyFields, rules, messages, report);
                // the report is handed over, not copied: nothing reads it afterwards
                if (!failed || (failed->bof() && failed->eof()))
                    WriteLogAndProgress(context(), "Validation check is ok");
                else
                    WriteLogAndProgress(context(), std::move(report));
            } catch (...) {  // any failure is raised again after this
                closeWhatWasOpened();
                // The bare throw passes on the original exception, so the outer handler describes
                // the real cause.
                throw;
            }
            // Comes after the report is written, because the log and the result box must still be
            // open and attached to receive it.
            closeWhatWasOpened();
        });
    } catch (const std::exception&) {
        // The busy pointer goes off before the message, which would otherwise wait for the user
        // under an hourglass.
        busy.TurnOff();
        showError(zelk::CurrentErrorDescription());
    }
}

}  // namespace tarnwick
