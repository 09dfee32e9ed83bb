/*
 * Runs a modeless window in which a user defines validation rules for a table and then executes
 * them. The rules and their error messages stand in two lists whose equal row numbers form a pair,
 * so code that adds or removes a rule here does so in both lists. One window serves two views,
 * rule defining and execution, and the visibility of the result box is the state that tells them
 * apart. Init fills the window from a saved job; after that the buttons edit the lists, switch the
 * view or start the run.
 */
#include "jobs/dlg_validation.h"
#include "common/store/app_db_statements.h"

#include "common/framework/placed_controls.h"
#include "jobs/dlg_col_edit2.h"
#include "jobs/dlg_expr_editor.h"

#include "main/dlg_add_user.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr int kWidthTwips = 7800;
constexpr int kHeightTwips = 6780;
constexpr const char* kBlankEntries = "Blank entries are not allowed";

std::string trimmed(const QLineEdit& box) { return automation::Trim(box.text().toStdString()); }

}  // namespace

// Controls are built before they are connected, because connectControls dereferences the pointers
// that buildControls sets.
DlgValidation::DlgValidation(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgValidation") {
    setWindowTitle("Validation ");
    setModal(false);
    buildControls();
    connectControls();
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    UserFunOption_->hide();
    DeleteCmd_->setEnabled(false);
    // Hiding the result box puts the window in the rule view: inExecutionView looks at nothing
    // else.
    ResultTxt_->hide();

    // the window's load
    registerNumbered(OpenForms::NumberPlace::AfterKind);
    unloadOnClose();
    // The result box fills the frame with 120 twips left free on either side: a frame 7560 wide
    // gives a box 7320 wide. It covers the same area as the rule controls, hence the raise.
    const TwipRect frame = twipGeometry(*ResultFrame_);
    setTwipGeometry(*ResultTxt_, {120, 240, frame.width - 240, 3855});
    ResultTxt_->raise();
    IsLoaded = true;
    setWindowTitle("Validation (Rule Defining)");
}

void DlgValidation::buildControls() {
    Label7_ = &placedCaption(*this, "Label7", "Job Name", {120, 180, 1200, 255});
    JobNameTxt_ = &placedControl<QLineEdit>(*this, "JobNameTxt", {1380, 150, 3000, 315});
    placedCaption(*this, "LabelTable", "TargetTable", {120, 600, 1200, 255});
    TableTxt_ = &placedControl<QLineEdit>(*this, "TableTxt", {1380, 570, 6300, 315});
    placedCaption(*this, "LabelKeys", "ID Fields", {120, 1020, 1200, 255});
    KFieldTxt_ = &placedControl<QLineEdit>(*this, "KFieldTxt", {1380, 990, 6300, 315});
    UserFunOption_ = &placedCaption<QCheckBox>(*this, "UserFunOption", "Use User Function", {120, 1410, 2100, 315});
    EditorOn_ = &placedCaption<QCheckBox>(*this, "EditorOn", "Use Table Editing Tool", {2280, 1410, 2640, 315});
    ExprEditorOn_ = &placedCaption<QCheckBox>(*this, "ExprEditorOn", "Use Expr Editing Tool", {4980, 1410, 2700, 315});

    ResultFrame_ = &placedControl<QGroupBox>(*this, "ResultFrame", {120, 1800, 7560, 4320});
    ResultFrame_->setTitle("Validation Rules");
    buildRuleControls(*ResultFrame_);

    // The order of this table fixes both the place of each button in the row and the index by
    // which the members are assigned below; a button moved here must be moved there too.
    const char* buttons[][2] = {{"SaveCmd", "Save"},           {"LoadCmd", "Load"},   {"DoCmd", "Execute"},
                                {"SwitchCmd", "Show Results"}, {"ClearCmd", "Clear"}, {"ExitCmd", "Exit"}};
    QPushButton* made[6];
    // Left edges lie 1265 twips apart and the buttons are 1170 wide, which leaves gaps of 95: the
    // first starts at 120, the second at 1385, and the last at 6445, ending at 7615 within the
    // window's 7800.
    for (int i = 0; i < 6; ++i)
        made[i] = &placedButton(*this, buttons[i][0], buttons[i][1],
                                {120.0F + 1265.0F * static_cast<float>(i), 6270, 1170, 375});
    FitButtonRow({made, made + 6});
    SaveCmd_ = made[0];
    LoadCmd_ = made[1];
    DoCmd_ = made[2];
    SwitchCmd_ = made[3];
    ClearCmd_ = made[4];
    ExitCmd_ = made[5];
}

// The names of the four captions made here are looked up again by showView, which uses the result
// of the search without a null check, so a caption renamed here must be renamed there.
void DlgValidation::buildRuleControls(QGroupBox& frame) {
    placedCaption(frame, "LabelRule", "Validation Rule", {120, 300, 1380, 255});
    RuleTxt_ = &placedControl<QLineEdit>(frame, "RuleTxt", {1560, 270, 5880, 315});
    placedCaption(frame, "LabelMessage", "Error Message", {120, 720, 1380, 255});
    MessageTxt_ = &placedControl<QLineEdit>(frame, "MessageTxt", {1560, 690, 5880, 315});
    cmdNewRule_ = &placedButton(frame, "cmdNewRule", "New Rule", {1560, 1110, 1380, 375});
    AddRuleCmd_ = &placedButton(frame, "AddRuleCmd", "Add Rule", {3060, 1110, 1380, 375});
    EditCmd_ = &placedButton(frame, "EditCmd", "Edit Rule", {4560, 1110, 1380, 375});
    DeleteCmd_ = &placedButton(frame, "DeleteCmd", "Del Rule", {6060, 1110, 1380, 375});
    placedCaption(frame, "LabelRules", "Validation Rules", {120, 1590, 3600, 255});
    RuleLst_ = &placedControl<QListWidget>(frame, "RuleLst", {120, 1860, 3600, 2235});
    placedCaption(frame, "LabelMessages", "Error Messages", {3840, 1590, 3600, 255});
    ErrorLst_ = &placedControl<QListWidget>(frame, "ErrorLst", {3840, 1860, 3600, 2235});
    ResultTxt_ = &placedControl<QPlainTextEdit>(frame, "ResultTxt", {120, 240, 7320, 3855});
    ResultTxt_->setLineWrapMode(QPlainTextEdit::NoWrap);
    ResultTxt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ResultTxt_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void DlgValidation::connectControls() {
    const auto onClick = [this](QAbstractButton& control, void (DlgValidation::*handler)()) {
        connect(&control, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(*cmdNewRule_, &DlgValidation::emptyRuleBoxes);
    onClick(*AddRuleCmd_, &DlgValidation::AddRuleCmd_Click);
    onClick(*EditCmd_, &DlgValidation::EditCmd_Click);
    onClick(*DeleteCmd_, &DlgValidation::DeleteCmd_Click);
    onClick(*UserFunOption_, &DlgValidation::UserFunOption_Click);
    onClick(*EditorOn_, &DlgValidation::EditorOn_Click);
    onClick(*SaveCmd_, &DlgValidation::SaveCmd_Click);
    onClick(*LoadCmd_, &DlgValidation::LoadCmd_Click);
    onClick(*DoCmd_, &DlgValidation::DoCmd_Click);
    onClick(*SwitchCmd_, &DlgValidation::SwitchCmd_Click);
    onClick(*ClearCmd_, &DlgValidation::ClearCmd_Click);
    onClick(*ExitCmd_, &DlgValidation::reject);
    // the expression editor unticks the box when it is left: the box's every change counts
    connect(ExprEditorOn_, &QCheckBox::toggled, this, [this] { ExprEditorOn_Click(); });
    connect(RuleLst_, &QListWidget::itemClicked, this, [this] { RuleLst_Click(); });
    connect(RuleLst_, &QListWidget::itemDoubleClicked, this, [this] { RuleLst_DblClick(); });
    // The message list follows the rule list's current row, by keyboard as well as by mouse, and
    // loses its own when the row becomes -1. Nothing leads the other way: picking a message does
    // not move the rule list.
    connect(RuleLst_, &QListWidget::currentRowChanged, this, [this](int row) { ErrorLst_->setCurrentRow(row); });
}

// --- opening and closing

bool DlgValidation::Init(const std::string& uid, const std::string& jname) {
    // Without a user id the registration is offered and the job name dropped, so the window opens
    // empty and Init still returns true. With an id and a name the job is read from that user's
    // store.
    std::string name = jname;
    if (uid.empty()) {
        DlgAddUser::OfferRegistration(context(), this);
        name.clear();
    }
    jobUserId_ = uid;
    loadedJobName_ = name;
    if (name.empty()) return true;
    JobStore store(AppDatabaseOf(context(), this), uid);
    const std::optional<ValidationJob> job = store.readValidationJob(name);
    JobNameTxt_->setText(QString::fromStdString(name));
    // The test for a missing row comes first, so jobType is read only when there is a job. A
    // missing job, or one of another type than "VALIDATION", ticks the option.
    UserFunOption_->setChecked(!job || job->jobType != "VALIDATION");
    // Setting the tick from code does not emit clicked, so the handler is called by hand to bring
    // the message box and list in line with it.
    UserFunOption_Click();
    // The error has to leave Init here, since the next line dereferences the job. The name is
    // already in its box by then.
    if (!job) RaiseProgramError(1, "There is no validation job named " + name + ".");
    showJob(*job, store.readValidationRules(job->jobId));
    return true;
}

void DlgValidation::reject() {
    hide();
    Unload(*this);
}

void DlgValidation::EditorOn_Click() { ShowColumnEditor(context(), *this, *this, EditorOn_->isChecked()); }

void DlgValidation::ExprEditorOn_Click() {
    // Unticking hides an editor that is loaded and never creates one. The editor's own unticking
    // of the box comes through here as well.
    if (!ExprEditorOn_->isChecked()) {
        if (dlgExprEditor* editor = context().loadedInstance<dlgExprEditor>()) editor->hide();
        return;
    }
    try {
        dlgExprEditor& editor = context().defaultInstance<dlgExprEditor>();
        // The flag is set after Init has returned, so an Init that throws is tried again at the
        // next tick.
        if (!exprEditorInitDone_) {
            editor.Init();
            exprEditorInitDone_ = true;
        }
        // The editor is the context's default instance, not one owned by this window, so it is
        // pointed at this window each time it is shown.
        editor.SetForm(this);
        editor.show();
        editor.raise();
    } catch (const std::exception&) {
        showError(zelk::CurrentErrorDescription());
    }
}

// --- rules

void DlgValidation::emptyRuleBoxes() {
    RuleTxt_->clear();
    MessageTxt_->clear();
}

void DlgValidation::AddRuleCmd_Click() {
    const std::string rule = trimmed(*RuleTxt_);
    const bool userFunctions = UserFunOption_->isChecked();
    if (rule.empty() || trimmed(*KFieldTxt_).empty() || trimmed(*TableTxt_).empty()) return showError(kBlankEntries);
    // Duplicates are sought without regard to case or outer blanks: with "qty > 0" in the list,
    // "QTY > 0" is refused. The listed text is trimmed too, because EditCmd_Click stores the box's
    // text as typed.
    for (int row = 0; row < RuleLst_->count(); ++row)
        if (automation::UCase(automation::Trim(RuleLst_->item(row)->text().toStdString())) == automation::UCase(rule))
            return showError("Rule is already in list.");
    // With user functions the message box is disabled, so a single blank stands in for the
    // message: it passes the test for empty below and gives the message list its row, keeping the
    // two lists the same length.
    const std::string message = userFunctions ? " " : trimmed(*MessageTxt_);
    if (message.empty()) return showError(kBlankEntries);
    RuleLst_->addItem(QString::fromStdString(rule));
    ErrorLst_->addItem(QString::fromStdString(message));
    emptyRuleBoxes();
}

void DlgValidation::RuleLst_Click() {
    const int row = RuleLst_->currentRow();
    if (row < 0) return;
    DeleteCmd_->setEnabled(true);
    RuleTxt_->setText(RuleLst_->item(row)->text());
    MessageTxt_->setText(ErrorLst_->item(row)->text());
}

void DlgValidation::EditCmd_Click() {
    const int row = RuleLst_->currentRow();
    // A row can be current without being selected, so both are checked before it is overwritten.
    if (row < 0 || !RuleLst_->item(row)->isSelected()) return;
    RuleLst_->item(row)->setText(RuleTxt_->text());
    ErrorLst_->item(row)->setText(MessageTxt_->text());
}

// Removes the current rule with its message. The row number is taken once, up front, because
// taking the rule out can change the current row of both lists. takeItem hands the item over to
// the caller, hence the deletes. With row 1 of three removed, the former row 2 becomes row 1 in
// both lists and the pairs still match.
void DlgValidation::removeSelectedRule() {
    const int row = RuleLst_->currentRow();
    if (row < 0) return;
    delete RuleLst_->takeItem(row);
    delete ErrorLst_->takeItem(row);
    // No rule stays current, so a further delete does nothing until the user picks another one.
    RuleLst_->setCurrentRow(-1);
    emptyRuleBoxes();
}

void DlgValidation::DeleteCmd_Click() {
    if (RuleLst_->currentRow() < 0 || !RuleLst_->currentItem()->isSelected()) return;
    removeSelectedRule();
    if (RuleLst_->count() == 0) DeleteCmd_->setEnabled(false);
}

void DlgValidation::RuleLst_DblClick() {
    removeSelectedRule();
    // The button is disabled even when rules remain; the next click on a rule enables it again.
    DeleteCmd_->setEnabled(false);
}

void DlgValidation::UserFunOption_Click() {
    const bool userFunctions = UserFunOption_->isChecked();
    if (userFunctions) MessageTxt_->clear();
    MessageTxt_->setEnabled(!userFunctions);
    ErrorLst_->setEnabled(!userFunctions);
}

// --- views

bool DlgValidation::inExecutionView() const { return ResultTxt_->isVisibleTo(this); }

// Turns the whole window to one view. The table and ID field boxes are left alone and show in
// both.
void DlgValidation::showView(bool execution) {
    setWindowTitle(execution ? "Validation (Execution)" : "Validation (Rule Defining)");
    ResultFrame_->setTitle(execution ? "Validation Result" : "Validation Rules");
    SwitchCmd_->setText(execution ? "Show Rules" : "Show Results");
    DoCmd_->setText(execution ? "Run" : "Execute");
    Label7_->setText(execution ? "Log File" : "Job Name");
    ResultTxt_->setVisible(execution);
    for (QWidget* control : std::initializer_list<QWidget*>{RuleTxt_, MessageTxt_, AddRuleCmd_, DeleteCmd_, EditCmd_,
                                                            cmdNewRule_, LoadCmd_, SaveCmd_, UserFunOption_, EditorOn_,
                                                            ExprEditorOn_, RuleLst_, ErrorLst_})
        control->setVisible(!execution);
    // the captions of the rule boxes and lists go with them, not left under the result
    for (const char* caption : {"LabelRule", "LabelMessage", "LabelRules", "LabelMessages"})
        ResultFrame_->findChild<QLabel*>(caption)->setVisible(!execution);
    // One box holds the job name in the rule view and the log file name in the execution view; the
    // text of the view being left is saved and the other's put back. With "J1" typed, going to
    // execution keeps "J1" in heldJobName_ and shows the last log name; going back does the
    // reverse. Call showView only for a real change of view: showView(true) twice running would
    // save the log name as the job name.
    if (execution) {
        heldJobName_ = JobNameTxt_->text().toStdString();
        JobNameTxt_->setText(QString::fromStdString(logFileName_));
    } else {
        logFileName_ = JobNameTxt_->text().toStdString();
        JobNameTxt_->setText(QString::fromStdString(heldJobName_));
    }
}

void DlgValidation::SwitchCmd_Click() { showView(!inExecutionView()); }

void DlgValidation::DoCmd_Click() {
    // The button works in two steps: in the rule view it checks the entries and only changes the
    // view, and pressed again there, now captioned "Run", it starts the validation.
    if (inExecutionView()) return RunValidation();
    if (trimmed(*KFieldTxt_).empty() || trimmed(*TableTxt_).empty()) return showError(kBlankEntries);
    if (RuleLst_->count() == 0) return showError("No rule in rule list.");
    showView(true);
}

void DlgValidation::ClearCmd_Click() {
    // Clear acts on the view shown: the result text alone in the execution view, otherwise the
    // table, the ID fields and the rules, while the job name stays.
    if (inExecutionView()) {
        ResultTxt_->clear();
        return;
    }
    TableTxt_->clear();
    KFieldTxt_->clear();
    RuleLst_->clear();
    ErrorLst_->clear();
    emptyRuleBoxes();
}

void DlgValidation::showError(const std::string& error) { context().userInterface().message(error); }

}  // namespace tarnwick
