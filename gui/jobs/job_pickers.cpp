/*
 * Lists a user's saved jobs in a combo box, and either hands back the chosen one or deletes jobs
 * until the dialog is closed. listJobs fills the visible names and a lookup from job name to
 * table, and both pickers use that lookup to learn which table holds a job. Init must run before
 * the dialog is shown, since it fills both and stores the user id that deletion needs. A typed
 * name that is not listed fails the lookup and ends in a message.
 */
#include "jobs/job_pickers.h"
#include "common/store/app_db_statements.h"

#include "core/jobs/job_store.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QComboBox>
#include <QPushButton>

namespace tarnwick {

JobPicker::JobPicker(ProgramContext& context, QWidget* parent, const QString& formName)
    : PickerForm(context, parent, formName), ObjectCmb_(&makeNameList()) {}

bool JobPicker::listJobs(const std::string& uid, const JobTypeFilter& filter, const std::string& caption,
                         const std::string& suffix) {
    uid_ = uid;
    std::vector<std::string> names;
    // Names reach the combo box only after every job has been read. A failure midway, such as a
    // second job of the same name, empties the lookup and leaves the box unfilled.
    try {
        for (const JobEntry& job : JobStore(AppDatabaseOf(context(), this), uid).jobTables(filter)) {
            jobTables_.add(automation::Variant(job.tbl), job.jobName);
            names.push_back(job.jobName);
        }
    } catch (const std::exception&) {
        jobTables_.clear();
        context().userInterface().message(zelk::CurrentErrorDescription());
        return false;
    }
    return fillList(*ObjectCmb_, names, caption, suffix);
}

std::string JobPicker::tableOf(const std::string& jobName) const {
    if (!jobTables_.contains(jobName)) RaiseProgramError(1, "There is no job named " + jobName + ".");
    return jobTables_.item(jobName).toString();
}

// Both removals belong together: a name left in one of them would still be offered, or would still
// resolve to a table.
void JobPicker::forget(const std::string& jobName) {
    jobTables_.remove(jobName);
    dropListed(*ObjectCmb_, QString::fromStdString(jobName));
}

DlgGetJobItem::DlgGetJobItem(ProgramContext& context, QWidget* parent) : JobPicker(context, parent, "DlgGetJobItem") {
    layOutWithOkCancel(ObjectCmb());
}

bool DlgGetJobItem::Init(const std::string& uid, const JobTypeFilter& filter) {
    if (filter.empty())
        setTexts("Edit Job", "choose Job to edit");
    else
        setTexts("Load Job", "choose Job to load");
    return listJobs(uid, filter, "Edit Job", " to edit.");
}

// A typed name that is not listed has no table: the user is told and may choose again.
void DlgGetJobItem::accept() {
    SelectedItem = automation::Trim(ObjectCmb().currentText().toStdString());
    SelectedTable.clear();
    // An empty name closes the dialog just as a choice does, but with ok False, so callers must
    // test ok.
    ok = !SelectedItem.empty();
    if (ok) {
        try {
            SelectedTable = tableOf(SelectedItem);
        } catch (const std::exception&) {
            // The dialog stays open with the typed text still in SelectedItem; a later reject
            // clears it.
            ok = false;
            context().userInterface().message(zelk::CurrentErrorDescription());
            return;
        }
    }
    JobPicker::accept();
}

void DlgGetJobItem::reject() {
    SelectedItem.clear();
    SelectedTable.clear();
    ok = false;
    JobPicker::reject();
}

DlgDeleteJob::DlgDeleteJob(ProgramContext& context, QWidget* parent) : JobPicker(context, parent, "DlgDeleteJob") {
    QPushButton& remove = makeButton("Delete", "DeleteCmd");
    QPushButton& exit = makeButton("Exit", "ExitCmd");
    connect(&remove, &QPushButton::clicked, this, &DlgDeleteJob::deleteChosen);
    connect(&exit, &QPushButton::clicked, this, &QDialog::reject);
    layOut(ObjectCmb(), remove, exit);
}

bool DlgDeleteJob::Init(const std::string& uid) {
    setTexts("Delete Job", "choose Job to deleted");
    return listJobs(uid, JobTypeFilter::all(), "Delete Job", " to delete.");
}

// The table comes from the list that the view gave; only the four job tables are accepted,
// as the name goes into the statement's text.
void DlgDeleteJob::deleteChosen() {
    const std::string name = automation::Trim(ObjectCmb().currentText().toStdString());
    if (name.empty()) return;
    try {
        const std::string tbl = tableOf(name);
        const std::optional<JobTable> table = JobTableNamed(tbl);
        if (!table) RaiseProgramError(1, tbl + " holds no jobs.");
        JobStore(AppDatabaseOf(context(), this), uid_).deleteJob(*table, name);
    } catch (const std::exception&) {
        context().userInterface().message(zelk::CurrentErrorDescription());
        return;
    }
    // Reached only when the delete raised nothing, so a job that could not be deleted stays in the
    // list and can be tried again.
    forget(name);
}

}  // namespace tarnwick
