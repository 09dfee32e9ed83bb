/*
 * Fills a name list with the copy jobs stored for one user and hands the chosen name back in
 * SelectedItem. Init reads the names from the application database, and accept and reject settle
 * SelectedItem and ok when the dialog closes.
 */
#include "copydb/dlg_get_copy_db_job.h"

#include "core/jobs/job_store.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/store/ado_helpers.h"
#include "common/store/app_db_statements.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"

#include <QComboBox>

namespace tarnwick {

DlgGetCopyDBJob::DlgGetCopyDBJob(ProgramContext& context, QWidget* parent)
    : PickerForm(context, parent, "DlgGetCopyDBJob"), ObjectCmb_(&makeNameList()) {
    setTexts("Create Tables Step1 (Select Job) ", "Job to Create Tables");
    layOutWithOkCancel(*ObjectCmb_);
}

bool DlgGetCopyDBJob::Init(const std::string& uid) {
    std::vector<std::string> names;
    // Declared outside the try so that the error path can close the recordset as well.
    std::shared_ptr<ado::Recordset> rows;
    try {
        rows = ReadAppDbRows(*AppDatabaseOf(context(), this),
                             "SELECT JOB_NAME FROM [zelk_default_dbalias].COPY_DB WHERE USER_ID = ?",
                             {JobStore(AppDatabaseOf(context(), this), uid).boundUserId()});
        for (RewindRecordset(*rows); !rows->eof(); rows->moveNext())
            names.push_back(rows->fields().item(std::size_t{0}).value().toString());
        CloseAdoObject(rows);
    } catch (const std::exception& error) {
        CloseAdoObject(rows);
        context().userInterface().message(ErrorDescription(error));
        return false;
    }
    return fillList(*ObjectCmb_, names, "Edit Job", " to edit.");
}

void DlgGetCopyDBJob::accept() {
    SelectedItem = automation::Trim(ObjectCmb_->currentText().toStdString());
    PickerForm::accept();
    // Set after the base accept so that this value is the one that stands. A typed " nightly "
    // gives "nightly" and ok true, while blanks alone give "" and ok false.
    ok = !SelectedItem.empty();
}

void DlgGetCopyDBJob::reject() {
    SelectedItem.clear();
    PickerForm::reject();
}

}  // namespace tarnwick
