/*
 * Collects a table name and a query and hands both to the engine's CreateTableAs. Execute leads to
 * accept() and Exit to reject(), and neither override calls the base class, so a run does not
 * close the dialog. The optional column editor is a callback kept by setColumnEditor(), and the
 * checkbox is enabled only while that callback is set.
 */
#include "main/dlg_new_table.h"

#include "main/program_entries.h"

#include "common/framework/form_controls.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {
namespace {

// A twip is 1/1440 inch, so the design size is about 5.5 by 2.4 inches.
constexpr int kWidthTwips = 7875;
constexpr int kHeightTwips = 3510;

}  // namespace

DlgNewTable::DlgNewTable(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgNewTable") {
    setWindowTitle("Create Table");
    setModal(false);
    auto* label = new QLabel("Name of New Table:", this);
    label->setObjectName("Label1");
    txtTable_ = new QLineEdit(this);
    txtTable_->setObjectName("txtTable");
    auto* frame = new QGroupBox("Query to Provide Structure and Data", this);
    frame->setObjectName("Frame1");
    txtQuery_ = new QPlainTextEdit(frame);
    txtQuery_->setObjectName("txtQuery");
    txtQuery_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtQuery_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtQuery_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new QVBoxLayout(frame))->addWidget(txtQuery_);
    EditorOn_ = new QCheckBox("Use Editing Tool", this);
    EditorOn_->setObjectName("EditorOn");
    // clicked is emitted for the user's clicks but not for setChecked(), so code that changes the
    // box does not call the editor.
    connect(EditorOn_, &QCheckBox::clicked, this, [this] { EditorOn_Click(); });
    auto* execute = new QPushButton("Execute", this);
    execute->setObjectName("OKButton");
    connect(execute, &QPushButton::clicked, this, &DlgNewTable::accept);
    auto* exit = new QPushButton("Exit", this);
    exit->setObjectName("CancelButton");
    connect(exit, &QPushButton::clicked, this, &DlgNewTable::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(txtTable_, 0, 1, 1, 3);
    layout->addWidget(frame, 1, 0, 1, 4);
    layout->addWidget(EditorOn_, 2, 0);
    layout->addWidget(execute, 2, 2);
    layout->addWidget(exit, 2, 3);
    resize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    // Starts without an editor: the empty callback disables the checkbox, and a default-made
    // ProgramEntries supplies the reason, until setColumnEditor() is called again.
    setColumnEditor({}, ProgramEntries{}.missingReason("DlgColEdit2"));
    registerAs("DlgNewTable");
}

// Replaces the callback and brings the checkbox in line with it. A set callback clears the tool
// tip; missingReason is used only for an empty one. The check mark itself is left as it was.
void DlgNewTable::setColumnEditor(ColumnEditor editor, const std::string& missingReason) {
    columnEditor_ = std::move(editor);
    EditorOn_->setEnabled(static_cast<bool>(columnEditor_));
    EditorOn_->setToolTip(columnEditor_ ? QString() : QString::fromStdString(missingReason));
}

void DlgNewTable::accept() {
    // The name is checked before the query, so with both boxes blank only the message about the
    // table appears.
    if (IsBlankTextBox(*txtTable_)) {
        context().userInterface().message("Target table name not specified.");
        return;
    }
    if (IsBlankTextBox(*txtQuery_)) {
        context().userInterface().message("Query to copy structure/data not specified.");
        return;
    }
    // The lambda below captures both strings by reference, so they have to live until the engine
    // call has finished.
    const std::string table = txtTable_->text().toStdString();
    std::string query = txtQuery_->toPlainText().toStdString();
    // requireEngine() is inside the try as well, so an exception from it is reported like one from
    // CreateTableAs. The return in the handler keeps the success message from following an error.
    try {
        zelk::ITarnwick& engine = context().requireEngine();
        context().engineCall().run(this, QString::fromStdString("Creating " + table),
                                   [&] { engine.CreateTableAs(table, query); });
    } catch (const std::exception&) {
        context().userInterface().message(zelk::CurrentErrorDescription());
        return;
    }
    context().userInterface().message("Table " + table + " is created successfully.");
}

void DlgNewTable::reject() { hide(); }

void DlgNewTable::EditorOn_Click() {
    if (columnEditor_) columnEditor_(context(), *this, EditorOn_->isChecked());
}

}  // namespace tarnwick
