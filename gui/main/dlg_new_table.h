#pragma once
// The Create Table dialog: a new table on any alias made from a query that gives both its
// structure and its rows (the engine's create-table-as). Modeless, one instance, owned by the
// frame; it stays open after a table is made so that several can be made in a row. Exit hides
// it; the next opening starts with empty boxes. "Use Editing Tool" shows the jobs part's
// column editor bound to the query box, when the program has it.

#include "common/framework/dialog_form.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class DlgNewTable : public DialogForm {
public:
    DlgNewTable(ProgramContext& context, QWidget* parent);

    // Shows (true) or hides (false) the column editor bound to this dialog; none leaves
    // "Use Editing Tool" disabled with the reason in its tool tip.
    using ColumnEditor = std::function<void(ProgramContext&, DlgNewTable&, bool shown)>;
    void setColumnEditor(ColumnEditor editor, const std::string& missingReason);

    QLineEdit& txtTable() const { return *txtTable_; }
    QPlainTextEdit& txtQuery() const { return *txtQuery_; }
    QCheckBox& EditorOn() const { return *EditorOn_; }

    // Execute: the table made from the query; the dialog stays open with its texts.
    void accept() override;
    // Exit: hidden, still loaded.
    void reject() override;

private:
    void EditorOn_Click();

    QLineEdit* txtTable_;
    QPlainTextEdit* txtQuery_;
    QCheckBox* EditorOn_;
    ColumnEditor columnEditor_;
};

}  // namespace tarnwick
