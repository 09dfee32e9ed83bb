#pragma once
// The filter and sort dialogs of a result grid: a combo of the result's field names
// (Combo1), the condition or order text (Text1) that "Add ... Field" extends with the chosen
// name, Clear, OK and Cancel. One shared instance of each serves every query window; OK and
// Cancel only hide it, so its text is offered again at the next use, in whichever window.

#include "common/framework/dialog_form.h"

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;
class QGridLayout;

namespace tarnwick {

// What the two dialogs share: the combo, the text box and the button row.
class FieldTextDialog : public DialogForm {
public:
    QComboBox& Combo1() const { return *Combo1_; }
    QPlainTextEdit& Text1() const { return *Text1_; }

    // Fills Combo1 with the field names of the recordset, in field order.
    void setFieldNames(const QStringList& names);

protected:
    FieldTextDialog(ProgramContext& context, QWidget* parent, const QString& formName, const QString& caption,
                    const QString& addCaption);
    // The name chosen in Combo1, trimmed.
    QString chosenField() const;
    virtual void addField() = 0;
    QGridLayout& grid() const { return *grid_; }

private:
    QComboBox* Combo1_;
    QPlainTextEdit* Text1_;
    QGridLayout* grid_;
};

// "Filtering Result": "Add Filtering Field" appends a blank and the name; the user completes
// the condition. "Use Expression Editor" shows the jobs part's expression editor bound to the
// dialog, when the program has it.
class DlgFilter : public FieldTextDialog {
public:
    DlgFilter(ProgramContext& context, QWidget* parent);

    // Shows (true) or hides (false) the expression editor bound to this dialog; none leaves
    // "Use Expression Editor" disabled with the reason in its tool tip.
    using ExpressionEditor = std::function<void(ProgramContext&, DlgFilter&, bool shown)>;
    void setExpressionEditor(ExpressionEditor editor, const std::string& missingReason);
    QCheckBox& ExprEditorOn() const { return *ExprEditorOn_; }
    // Set once this dialog has prepared the expression editor for its first showing.
    bool exprEditorInitDone = false;

protected:
    void addField() override;

private:
    QCheckBox* ExprEditorOn_;
    ExpressionEditor expressionEditor_;
};

// "Sort Result": "Add Sorting Field" appends the name (with " DESC" under Descend), after ", "
// when the text already holds an order.
class DlgSort : public FieldTextDialog {
public:
    DlgSort(ProgramContext& context, QWidget* parent);

    QRadioButton& Option1() const { return *Option1_; }  // Ascend
    QRadioButton& Option2() const { return *Option2_; }  // Descend

protected:
    void addField() override;

private:
    QRadioButton* Option1_;
    QRadioButton* Option2_;
};

}  // namespace tarnwick
