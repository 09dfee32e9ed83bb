#pragma once
// "Save Blob To File" / "Load Blob From File": the dialog in which the user picks an alias, a
// table, a long column, an optional condition and a file for moving one long value between a
// row and a file. The caption set before Init says the mode: load when it holds "Load". OK
// checks the choices, runs the command's transfer and hides once it was done; a transfer that
// was not done (nothing to move, a refusal, a failure: each said in a message) leaves the
// dialog open with every choice as it was, for another try or Cancel.

#include "records/blob_column_choice.h"

#include "common/framework/dialog_form.h"

#include <functional>
#include <string>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DlgBlobFile2 : public DialogForm {
public:
    DlgBlobFile2(ProgramContext& context, QWidget* parent);

    // The alias list emptied and filled with every alias's name; none selected.
    void Init();

    // The choice as the lists and boxes show it, and the file name box's text.
    BlobChoice choice() const;
    std::string fileName() const;
    bool loadMode() const;

    // What OK does once every check passed: the command's transfer of the choice; true when it
    // was done, which ends the dialog.
    void setTransfer(std::function<bool()> transfer) { transfer_ = std::move(transfer); }

    QComboBox& AliasCmb() const { return *AliasCmb_; }
    QComboBox& DbTables() const { return *DbTables_; }
    QComboBox& ColLongVar() const { return *ColLongVar_; }
    QPlainTextEdit& ConditionText() const { return *ConditionText_; }
    QLineEdit& FileNameText() const { return *FileNameText_; }

private:
    void buildControls();
    void AliasCmb_Click();
    void DbTables_Click();
    void Command1_Click();
    void OKButton_Click();
    // False, after its message, for the first check that fails.
    bool choicesComplete();

    QComboBox* AliasCmb_;
    QComboBox* DbTables_;
    QComboBox* ColLongVar_;
    QPlainTextEdit* ConditionText_;
    QLineEdit* FileNameText_;
    std::function<bool()> transfer_;
};

}  // namespace tarnwick
