#pragma once
// The validation job editor: one window per opening, modeless, in which a user names a table or
// query of an alias with its key fields and an ordered list of rules, each with the message
// reported for the rows that break it; saves the job in VALIDATION_JOB and VALIDATION_RULE,
// loads it back, and runs it through the engine with the result box as the progress box. Two
// views share the window: the rule-defining view and the execution view. The column editor
// writes the table and key fields into it; the expression editor stands beside it. Each window
// joins OpenForms as "DlgValidation" followed by its running number.

#include "common/framework/dialog_form.h"

#include "core/jobs/job_store.h"
#include "jobs/column_editor_host.h"

#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DlgValidation : public DialogForm, public ColumnEditorHost {
public:
    DlgValidation(ProgramContext& context, QWidget* parent);

    // A new job (jname "") or the job jname of user uid loaded. A user without a registration is
    // told what that means and edits a new job. Failures (no such job among them) reach the caller.
    bool Init(const std::string& uid, const std::string& jname);

    Kind hostKind() const override { return Kind::Validation; }
    QWidget& hostWindow() override { return *this; }
    QCheckBox& EditorOn() override { return *EditorOn_; }

    bool IsLoaded = false;
    const std::string& userId() const { return jobUserId_; }
    const std::string& loadedJobName() const { return loadedJobName_; }

    // Exit: the window hidden, then unloaded.
    void reject() override;

private:
    void buildControls();
    void buildRuleControls(QGroupBox& frame);
    void connectControls();

    // --- rules (dlg_validation.cpp)
    void AddRuleCmd_Click();
    void RuleLst_Click();
    void EditCmd_Click();
    void DeleteCmd_Click();
    void RuleLst_DblClick();
    void removeSelectedRule();
    void emptyRuleBoxes();
    void UserFunOption_Click();
    void EditorOn_Click();
    void ExprEditorOn_Click();

    // --- views (dlg_validation.cpp)
    bool inExecutionView() const;
    void SwitchCmd_Click();
    void showView(bool execution);
    void DoCmd_Click();
    void ClearCmd_Click();

    // --- store and run (validation_job_actions.cpp)
    std::string jobType() const;
    std::vector<ValidationRule> listedRules() const;
    void showJob(const ValidationJob& job, const std::vector<ValidationRule>& rules);
    void SaveCmd_Click();
    void saveJob(bool update, const std::string& name, const std::string& table, const std::string& keyFields);
    void LoadCmd_Click();
    void RunValidation();
    void showError(const std::string& error);

    std::string jobUserId_;
    std::string loadedJobName_;
    std::string logFileName_;
    std::string heldJobName_;
    bool exprEditorInitDone_ = false;

    QLabel* Label7_;
    QLineEdit* JobNameTxt_;
    QLineEdit* TableTxt_;
    QLineEdit* KFieldTxt_;
    QCheckBox* UserFunOption_;
    QCheckBox* EditorOn_;
    QCheckBox* ExprEditorOn_;
    QGroupBox* ResultFrame_;
    QLineEdit* RuleTxt_;
    QLineEdit* MessageTxt_;
    QPushButton* cmdNewRule_;
    QPushButton* AddRuleCmd_;
    QPushButton* DeleteCmd_;
    QPushButton* EditCmd_;
    QListWidget* RuleLst_;
    QListWidget* ErrorLst_;
    QPlainTextEdit* ResultTxt_;
    QPushButton* SaveCmd_;
    QPushButton* LoadCmd_;
    QPushButton* DoCmd_;
    QPushButton* SwitchCmd_;
    QPushButton* ClearCmd_;
    QPushButton* ExitCmd_;
};

}  // namespace tarnwick
