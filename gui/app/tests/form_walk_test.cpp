// Every dialog of the program, shown at its design size: each control lies inside its parent,
// every text shows whole (no button, label or box narrower or lower than its text needs) and
// the dialog is as wide as its caption needs in the title bar.

#include "common/dialogs/dlg_delete.h"
#include "common/dialogs/dlg_file_name.h"
#include "common/dialogs/dlg_get_item.h"
#include "common/dialogs/dlg_get_obj_name.h"
#include "common/dialogs/dlg_load_ws.h"
#include "common/dialogs/dlg_picture.h"
#include "common/dialogs/dlg_refresh.h"
#include "common/dialogs/dlg_row_max.h"
#include "common/dialogs/dlg_save_rst.h"
#include "common/dialogs/dlg_save_ws.h"
#include "common/framework/engine_progress.h"
#include "common/framework/my_msg_box.h"
#include "common/testing/program_fixture.h"
#include "common/testing/window_look.h"
#include "copydb/dlg_copy_db1.h"
#include "copydb/dlg_copy_db2.h"
#include "copydb/dlg_copy_db3.h"
#include "copydb/dlg_get_copy_db_job.h"
#include "dbwindow/dlg_change_db.h"
#include "dbwindow/dlg_db_prop.h"
#include "dbwindow/dlg_ora_bad_object.h"
#include "dbwindow/dlg_run_ora_script.h"
#include "dbwindow/dlg_specific_info.h"
#include "dbwindow/dlg_type_help.h"
#include "jobs/dlg_batch_job.h"
#include "jobs/dlg_col_edit2.h"
#include "jobs/dlg_data_trans.h"
#include "jobs/dlg_expr_editor.h"
#include "jobs/dlg_validation.h"
#include "jobs/job_pickers.h"
#include "main/dlg_add_alias.h"
#include "main/dlg_add_user.h"
#include "main/dlg_contact_info.h"
#include "main/dlg_del_alias.h"
#include "main/dlg_new_table.h"
#include "main/frm_about.h"
#include "main/zelk_logon_dlg.h"
#include "procedures/dlg_exe_jet_proc.h"
#include "procedures/dlg_exe_ora_proc.h"
#include "procedures/dlg_exe_proc.h"
#include "procedures/dlg_jet_query_def.h"
#include "records/dlg_blob_file2.h"
#include "records/dlg_blob_types.h"
#include "records/dlg_blob_view.h"
#include "records/dlg_confirm.h"
#include "records/dlg_drag_help.h"
#include "records/dlg_long_text.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using FormMaker = std::function<std::unique_ptr<QDialog>(ProgramContext&)>;

// Makes a factory for one dialog class, so that different classes can stand in one table and each
// is built only when its turn comes. The class needs a constructor taking the context and a
// parent.
template <typename Form>
FormMaker maker() {
    // Without a parent widget the unique_ptr is the only owner, so the dialog is deleted once.
    return [](ProgramContext& context) { return std::make_unique<Form>(context, nullptr); };
}

// Widgets that Qt composes inside a control (a combo's list, a scroll area's bars) are the
// control's own business.
bool insideCompositeControl(const QWidget& widget, const QWidget& form) {
    // The climb starts at the parent, so a combo box lying on the form is still checked itself
    // while the list inside it is skipped. It stops at the form, whose own parents do not matter.
    for (const QWidget* parent = widget.parentWidget(); parent && parent != &form; parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(parent) || qobject_cast<const QComboBox*>(parent)) return true;
    // Qt gives many of its internal widgets names that begin with qt_, which catches those with no
    // combo box or scroll area above them.
    return widget.objectName().startsWith(QLatin1String("qt_"));
}

// Collects every fault as text instead of stopping at the first, so one run names all controls of
// a dialog that need work.
std::vector<std::string> faultsOf(QDialog& form) {
    std::vector<std::string> faults = testing::CutTexts(form);
    for (QWidget* control : form.findChildren<QWidget*>()) {
        // Visibility is asked relative to the form, which leaves out controls that are hidden on
        // purpose. Child windows are skipped because their geometry is in screen coordinates and
        // cannot be compared with a parent's area.
        if (!control->isVisibleTo(&form) || control->isWindow() || insideCompositeControl(*control, form)) continue;
        // Unnamed controls are reported by their class, so that a fault never appears without a
        // subject.
        const std::string name =
            control->objectName().isEmpty() ? control->metaObject()->className() : control->objectName().toStdString();
        // A control's geometry is measured in its parent's coordinates, and the parent's rect
        // starts at 0,0. In a parent 200 pixels wide, a control at x 150 with width 60 reaches 210
        // and is reported.
        if (!control->parentWidget()->rect().contains(control->geometry()))
            faults.push_back(name + " lies outside its parent");
    }
    return faults;
}

// The fixture supplies the program context that the factories receive.
class FormWalkTest : public testing::ProgramFixture {};

TEST_F(FormWalkTest, EveryDialogHoldsItsControlsAndCaption) {
    // Each name is paired with its factory only for the failure messages; a new dialog must be
    // added here by hand to be walked.
    const std::vector<std::pair<const char*, FormMaker>> forms{
        {"DlgSaveWS", maker<DlgSaveWS>()},
        {"DlgSaveRst", maker<DlgSaveRst>()},
        {"DlgRowMax", maker<DlgRowMax>()},
        {"DlgLoadWS", maker<DlgLoadWS>()},
        {"DlgDelete", maker<DlgDelete>()},
        {"DlgFileName", maker<DlgFileName>()},
        {"DlgPicture", maker<DlgPicture>()},
        {"DlgRefresh", maker<DlgRefresh>()},
        {"DlgGetObjName", maker<DlgGetObjName>()},
        {"myMsgBox", maker<myMsgBox>()},
        {"DlgGetItem", maker<DlgGetItem>()},
        {"DlgChangeDB", maker<DlgChangeDB>()},
        {"DlgTypeHelp", maker<DlgTypeHelp>()},
        {"DlgOraBadObject", maker<DlgOraBadObject>()},
        {"DlgSpecificInfo", maker<DlgSpecificInfo>()},
        {"DlgRunOraScript", maker<DlgRunOraScript>()},
        {"DlgDbProp", maker<DlgDbProp>()},
        {"DlgDelAlias", maker<DlgDelAlias>()},
        {"ZelkLogonDlg", maker<ZelkLogonDlg>()},
        {"DlgAddUser", maker<DlgAddUser>()},
        {"DlgContactInfo", maker<DlgContactInfo>()},
        {"DlgNewTable", maker<DlgNewTable>()},
        {"DlgAddAlias", maker<DlgAddAlias>()},
        {"frmAbout", maker<frmAbout>()},
        {"DlgLongText", maker<DlgLongText>()},
        {"DlgColEdit2", maker<DlgColEdit2>()},
        {"DlgDataTrans", maker<DlgDataTrans>()},
        {"DlgBatchJob", maker<DlgBatchJob>()},
        {"dlgExeProc", maker<dlgExeProc>()},
        {"dlgExeOraProc", maker<dlgExeOraProc>()},
        {"dlgExeJetProc", maker<dlgExeJetProc>()},
        {"DlgBlobFile2", maker<DlgBlobFile2>()},
        {"DlgBlobView", maker<DlgBlobView>()},
        {"DlgOtherBlobType", maker<DlgOtherBlobType>()},
        {"DlgChooseImage", maker<DlgChooseImage>()},
        {"DlgCopyDB1", maker<DlgCopyDB1>()},
        {"DlgCopyDB2", maker<DlgCopyDB2>()},
        {"DlgCopyDB3", maker<DlgCopyDB3>()},
        {"DlgGetCopyDBJob", maker<DlgGetCopyDBJob>()},
    };
    for (const auto& [name, make] : forms) {
        // Every failure in this round carries the dialog's name, which the fault texts themselves
        // do not hold.
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> form = make(*context);
        form->show();
        // Layouts settle when the window is really shown, so measuring waits for that. A window
        // that never appears ends the whole walk, whereas a fault found below lets the next dialog
        // have its turn.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Comparing with an empty list, rather than asking whether the list is empty, makes the
        // failure print the faults.
        EXPECT_EQ(faultsOf(*form), std::vector<std::string>{});
        form->hide();
    }
}

// The windows of the jobs and tasks, the copy wizard, the record tools and the procedures as
// they open, and the progress window of their engine calls, each looked at at its design size
// and at its smallest (pictures in the build folder): every text whole at both.
TEST_F(FormWalkTest, TheJobRecordCopyAndProcedureWindowsShowTheirTextsWholeAtEverySize) {
    // Several of these dialogs are also in the first walk, which checks their controls' places at
    // one size; here the same classes go through LookAtWindow.
    const std::vector<std::pair<const char*, FormMaker>> forms{
        {"DlgValidation", maker<DlgValidation>()},
        {"DlgDataTrans", maker<DlgDataTrans>()},
        {"DlgBatchJob", maker<DlgBatchJob>()},
        {"dlgExprEditor", maker<dlgExprEditor>()},
        {"DlgGetJobItem", maker<DlgGetJobItem>()},
        {"DlgDeleteJob", maker<DlgDeleteJob>()},
        {"DlgCopyDB1", maker<DlgCopyDB1>()},
        {"DlgCopyDB2", maker<DlgCopyDB2>()},
        {"DlgCopyDB3", maker<DlgCopyDB3>()},
        {"DlgGetCopyDBJob", maker<DlgGetCopyDBJob>()},
        {"DlgBlobFile2", maker<DlgBlobFile2>()},
        {"DlgBlobView", maker<DlgBlobView>()},
        {"DlgOtherBlobType", maker<DlgOtherBlobType>()},
        {"DlgChooseImage", maker<DlgChooseImage>()},
        {"DlgConfirm", maker<DlgConfirm>()},
        {"DlgDragHelp", maker<DlgDragHelp>()},
        {"DlgLongText", maker<DlgLongText>()},
        {"dlgExeProc", maker<dlgExeProc>()},
        {"dlgExeOraProc", maker<dlgExeOraProc>()},
        {"dlgExeJetProc", maker<dlgExeJetProc>()},
        {"DlgJetQueryDef", maker<DlgJetQueryDef>()},
        {"EngineProgress",
         [](ProgramContext&) -> std::unique_ptr<QDialog> {
             // The progress window takes a parent, a text and a callback instead of the context,
             // so maker cannot build it. The callback does nothing, as no engine call runs behind
             // the window.
             return std::make_unique<EngineProgress>(nullptr, "Copying tables", [] {});
         }},
    };
    for (const auto& [name, make] : forms) {
        SCOPED_TRACE(name);
        // Declared outside the try block so that the dialog outlives it and can be shown and
        // measured below.
        std::unique_ptr<QDialog> form;
        // A constructor that throws is reported under the dialog's name and the walk goes on with
        // the next one; without the continue, the code below would use an empty pointer.
        try {
            form = make(*context);
        } catch (const std::exception& error) {
            ADD_FAILURE() << name << " does not open: " << error.what();
            continue;
        }
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The prefix goes into the name passed for the window's pictures, so they can be told
        // apart by dialog.
        EXPECT_EQ(testing::LookAtWindow(*form, std::string("opened-") + name), std::vector<std::string>{});
        // The dialog is hidden before the next one is made, so only one of them is on the screen
        // at a time.
        form->hide();
    }
}

}  // namespace
}  // namespace tarnwick
