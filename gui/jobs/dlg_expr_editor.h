#pragma once
// The expression editor "Expression Editor": one companion window of the program in which the
// user composes a validation rule or a result filter from alias, table and column names,
// operators and functions. The window that shows it (its host: the validation job editor,
// modeless, or a result's filter dialog, modally) binds it with SetForm; the expression goes
// back only through the clipboard. Leaving it unticks the host's "ExprEditorOn" box, found by
// name. The program keeps it as a default instance.

#include "common/framework/dialog_form.h"

#include <QPointer>

#include <string>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class dlgExprEditor : public DialogForm {
public:
    dlgExprEditor(ProgramContext& context, QWidget* parent);

    // The alias list filled with the engine's aliases; the remembered alias and table forgotten.
    bool Init();
    // Binds the editor to the host; the rule functions are listed only for a validation editor.
    void SetForm(QWidget* frm);
    QWidget* hostForm() const { return hostForm_; }

    // Exit: the host reset, the window hidden with its lists and expression.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void fillOperatorsAndFunctions();
    // The host's ExprEditorOn unticked and refreshed; the host forgotten.
    void resetHost();

    void DBAliasCmb_Click();
    void TableCmb_Click();
    void insertText(const QString& text);
    // An operator or function: through the clipboard, then at the caret.
    void insertThroughClipboard(const QString& text);
    void cutCmd_Click();
    void CopyCmd_Click();
    void pasteCmd_Click();
    void cmdFunHelp_Click();

    QPointer<QWidget> hostForm_;
    std::string lastAlias_;
    std::string lastTable_;

    QPlainTextEdit* ResultTxt_;
    QComboBox* DBAliasCmb_;
    QComboBox* TableCmb_;
    QListWidget* ColumnLst_;
    QListWidget* OpLst_;
    QListWidget* FunLst_;
};

}  // namespace tarnwick
