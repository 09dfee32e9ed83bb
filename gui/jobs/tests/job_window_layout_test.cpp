// The validation editor (both views), the batch job editor, the expression editor, the
// key-check windows and the task window (with a failed run) at their fixed sizes: every named
// control they show lies whole inside its window, and each window is grabbed to a picture in the
// run's folder for a look.

#include "common/store/app_db_statements.h"
#include "job_windows_fixture.h"

#include "core/jobs/job_store.h"
#include "jobs/dlg_batch_job.h"
#include "jobs/dlg_check_key.h"
#include "jobs/dlg_expr_editor.h"
#include "jobs/dlg_task.h"
#include "jobs/dlg_validation.h"
#include "jobs/task_commands.h"

#include "common/dialogs/dlg_filter_sort.h"
#include "common/testing/form_geometry.h"
#include "common/testing/when_shown.h"
#include "common/testing/window_look.h"

#include "test_services.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The named controls that show only in part.
std::vector<std::string> clippedControls(const QWidget& window) {
    std::vector<std::string> clipped;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith("qt_") || control->isWindow() ||
            !control->isVisibleTo(&window))
            continue;
        const QRect whole(control->mapTo(&window, QPoint(0, 0)), control->size());
        if (shownRect(*control, window) != whole) clipped.push_back(control->objectName().toStdString());
    }
    return clipped;
}

class JobWindowLayoutTest : public JobWindowsFixture {
protected:
    void look(QWidget& window, const std::string& picture, bool fixed = true) {
        window.show();
        QCoreApplication::processEvents();
        if (fixed) {
            EXPECT_EQ(window.minimumSize(), window.maximumSize()) << picture << ": a fixed dialog border";
        }
        EXPECT_EQ(clippedControls(window), std::vector<std::string>{}) << picture;
        EXPECT_EQ(LookAtWindow(window, picture), std::vector<std::string>{}) << picture;
    }
    // The picker that the main window's Job item shows, looked at and cancelled.
    void lookAtPicker(const char* item, const char* formName, const std::string& picture) {
        WhenShown shown(formName, [&](QWidget& picker) {
            look(picker, picture);
            clickButton(picker, "ExitCmd");
        });
        trigger(item);
        EXPECT_TRUE(shown.fired()) << picture;
    }
};

TEST_F(JobWindowLayoutTest, EveryWindowShowsItsControlsWhole) {
    OpenValidationJob(*context, "");
    auto& validation = dynamic_cast<DlgValidation&>(*context->openForms().Item("DlgValidation1"));
    look(validation, "validation-rules");
    findWidget<QLineEdit>(validation, "TableTxt").setText("[A].t");
    findWidget<QLineEdit>(validation, "KFieldTxt").setText("ID");
    findWidget<QLineEdit>(validation, "RuleTxt").setText("AGE >= 0");
    findWidget<QLineEdit>(validation, "MessageTxt").setText("negative age");
    clickButton(validation, "AddRuleCmd");
    clickButton(validation, "DoCmd");
    look(validation, "validation-execution");
    look(context->defaultInstance<dlgExprEditor>(), "expression-editor");
    look(context->defaultInstance<DlgCheckKey>(), "check-uniqueness");
    look(context->defaultInstance<DlgCheckMapping>(), "check-key-mapping");
    OpenBatchJob(*context, "");
    look(dynamic_cast<DlgBatchJob&>(*context->openForms().Item("DlgBatchJob1")), "batch-job");
    DlgFilter filter(*context, frame.get());
    look(filter, "filter-dialog");
}

// The pickers of the Job menu, with a name longer than their design's list, the data-management
// editor on both its pages and the column editor beside it.
TEST_F(JobWindowLayoutTest, ThePickersAndTheDataManagementWindowsShowTheirTextsWhole) {
    JobStore store(AppDatabaseOf(*context, nullptr), context->userId());
    store.insertBatchJob("a rather long nightly job name", "WRITE x");
    lookAtPicker("mnuEditJob", "DlgGetJobItem", "edit-job-picker");
    lookAtPicker("mnuSubmitJob", "DlgGetJobItem", "submit-job-picker");
    lookAtPicker("mnuDeleteJob", "DlgDeleteJob", "delete-job-picker");

    DlgDataTrans& editor = openEditor();  // the column editor opens beside it
    look(editor, "data-management");
    look(columnEditor(), "column-editor");
    clickButton(editor, "SwitchCmd");
    look(editor, "data-management-execution");
}

TEST_F(JobWindowLayoutTest, TheTaskWindowShowsItsControlsWhole) {
    JobStore store(AppDatabaseOf(*context, nullptr), context->userId());
    store.insertBatchJob("a rather long nightly job name", "WRITE x");
    store.insertTask("a rather long nightly job name", "/tmp/nightly.log", "WAITING", 50000);
    store.insertBatchJob("weekly", "DOJOB gone");
    store.insertTask("weekly", "/tmp/weekly.log", "WAITING", 50000);
    store.markTaskDone("weekly", FailedRunNotes("gone: Cannot find job gone, nor anything else it named"), 50000, 3);
    OpenTaskManagement(*context);
    auto& task = dynamic_cast<DlgTask&>(*context->openForms().Item("dlgTask1"));
    look(task, "task-management");
    task.JobNameCombo().setCurrentIndex(0);
    look(task, "task-management-update");
    // a failed run: marked in the list, its notes under the figures
    task.JobNameCombo().setCurrentIndex(task.JobNameCombo().findText("weekly"));
    look(task, "task-management-failed-run");
}

}  // namespace
