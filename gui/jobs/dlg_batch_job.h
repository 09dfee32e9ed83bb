#pragma once
// The batch job editor: one window per opening, modeless, in which a registered user writes a
// batch script and saves it as a BATCH_JOB row. The names of the user's saved jobs and the
// keywords DOJOB and WRITE are inserted at the script's caret by a click. The editor only
// writes text: it neither checks nor runs the script. The job it was opened with, or the one
// it last saved as new, is the one a save updates. Each window joins OpenForms as "DlgBatchJob"
// followed by its running number.

#include "common/framework/dialog_form.h"

#include <array>
#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DlgBatchJob : public DialogForm {
public:
    static constexpr int kKeywordCount = 14;

    DlgBatchJob(ProgramContext& context, QWidget* parent);

    // The job jname of user uid loaded, or a new job for an empty jname. A user without a
    // registration is offered one and the editor does not open (False). Failures of the reads
    // reach the caller.
    bool Init(const std::string& uid, const std::string& jname);
    // The name box, the script box and the job list emptied.
    void ClearFields();

    bool IsLoaded = false;

    // Exit: the window hidden, then unloaded.
    void reject() override;

private:
    void buildControls();
    void connectControls();

    void KWordCmd_Click(int index);
    void JobNameCmb_Click(int index);
    void SaveCmd_Click();
    // True when the name is free (no job of any kind has it), after telling the user otherwise.
    bool nameIsFree(const std::string& name);

    std::string uid_;
    std::string openedJobName_;

    QLineEdit* JobNameTxt_;
    QPlainTextEdit* JobDefTxt_;
    QComboBox* JobNameCmb_;
    QPushButton* AddJNameCmd_;
    std::array<QPushButton*, kKeywordCount> KWordCmd_{};
    QPushButton* SaveCmd_;
    QPushButton* ExitCmd_;
};

}  // namespace tarnwick
