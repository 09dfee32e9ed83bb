#pragma once
// The data-management job editor "Data Management ": one window per opening, modeless, in which
// a user defines a job that compares, transfers, relocates or deletes data between a source
// and a target table definition (or a query as the source), saves it in DATA_TRANS_JOB, loads
// a saved one back, and runs it. Two pages share one place: the definition page (Frame1) and
// the execution page (Frame2). The column editor stands beside it and writes table texts into
// it. Loading a job shows every field of it; after a save the window holds the saved job, so
// that a later save updates it. Each window joins OpenForms as "DlgDataTrans" followed by its
// running number.

#include "common/framework/dialog_form.h"

#include "core/jobs/job_store.h"
#include "jobs/column_editor_host.h"
#include "jobs/data_trans_fields.h"
#include "jobs/job_option_boxes.h"

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DataService;

class DlgDataTrans : public DialogForm, public ColumnEditorHost {
public:
    DlgDataTrans(ProgramContext& context, QWidget* parent);

    // A new job of type jtype, or the job jname of user uid loaded. A user without a
    // registration is told what that means and edits a new job. Failures reach the caller.
    bool Init(const std::string& uid, const std::string& jname, const std::string& jtype);

    void EditorOn_Click();
    void Click_QueryOption() override { QueryOption_Click(); }

    Kind hostKind() const override { return Kind::DataTrans; }
    QWidget& hostWindow() override { return *this; }
    QCheckBox& EditorOn() override { return *EditorOn_; }

    bool IsLoaded = false;
    const std::string& userId() const { return userId_; }
    const std::string& openedJobName() const { return openedJobName_; }

    // Exit: the column editor and the window hidden; the window stays loaded.
    void reject() override;

private:
    // --- the window's controls
    void buildDefinitionPage();
    void buildExecutionPage();
    void buildButtons();
    void connectControls();

    // --- the definition page
    void SelectJobType(const std::string& jobType);
    std::string jobType() const;
    void QueryOption_Click();
    void showJob(const DataTransJob& job, const std::string& jobName);
    void ExchangeCmd_Click();
    void LoadCmd_Click();
    void SaveCmd_Click();

    struct Gathered {
        DataTransJob job;
        std::string error;
    };
    Gathered GatherJobFields() const;
    std::string InsertJob();
    std::string UpdateJob();
    // The checks and the write of one save; a failure's text, "" after success.
    template <typename Write>
    std::string saveWith(bool nameMustBeNew, Write&& write);

    struct Definitions {
        std::string source;
        std::string target;
        bool complete() const { return !source.empty() && !target.empty(); }
    };
    Definitions BuildDefinitions();

    // --- the execution page
    void SwitchCmd_Click();
    void RunCmd_Click();
    void runJob();
    // The definitions built, then the operation run with them unless a side is missing; its
    // failure shown.
    using Operation = std::function<void(DataService&, const Definitions&, const std::string& log, std::string& error)>;
    void runOperation(const std::string& log, const Operation& operation);
    void RunCompare();
    void RunTransfer();
    void RunRelocate();
    void RunDelete();
    std::string logFileName() const;
    void LogFileCmd_Click();
    void ViewLogCmd_Click();
    void ClearCmd_Click();
    void showError(const std::string& error);

    std::string userId_;
    std::string openedJobName_;

    QGroupBox* Frame1_;
    QGroupBox* Frame2_;
    QComboBox* JobTypeCmb_;
    QLineEdit* JobNameTxt_;
    QLabel* LabelSource_;
    QLabel* LabelSFilter_;
    QLabel* LabelQuery_;
    QLineEdit* TxtStable_;
    QLineEdit* TxtSFilter_;
    QPlainTextEdit* TextQuery_;
    QLineEdit* TxtDtable_;
    QLineEdit* TxtDFilter_;
    QPlainTextEdit* DescTxt_;
    std::unique_ptr<JobOptionBoxes> options_;
    QCheckBox* EditorOn_;
    QCheckBox* QueryOption_;
    QPushButton* LoadCmd_;
    QPushButton* SaveCmd_;
    QPushButton* ExchangeCmd_;
    QPushButton* CmdExit_;
    QLineEdit* LogFileTxt_;
    QPushButton* LogFileCmd_;
    QPlainTextEdit* txtResult_;
    QPushButton* RunCmd_;
    QPushButton* SwitchCmd_;
    QPushButton* ClearCmd_;
    QPushButton* ViewLogCmd_;
};

}  // namespace tarnwick
