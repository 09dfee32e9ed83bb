/*
 * Builds two dialogs in which the user composes a filter condition or a sort order from field
 * names. The base class makes the combo, text box and buttons and wires them; its add button calls
 * the virtual addField, where each dialog decides how a chosen name joins the text. The text is
 * plain and freely editable, and nothing here checks its syntax.
 */
#include "common/dialogs/dlg_filter_sort.h"

#include "common/framework/form_conventions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tarnwick {

FieldTextDialog::FieldTextDialog(ProgramContext& context, QWidget* parent, const QString& formName,
                                 const QString& caption, const QString& addCaption)
    : DialogForm(context, parent, formName) {
    setWindowTitle(caption);
    Combo1_ = &addControl<QComboBox>(*this, "Combo1");
    makeTypedCombo(*Combo1_);
    Text1_ = new QPlainTextEdit(this);
    Text1_->setObjectName("Text1");
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1_->setMinimumWidth(380);
    Text1_->setFixedHeight(90);

    QPushButton& add = addCommandButton(*this, "addColumn", addCaption);
    QPushButton& clear = addCommandButton(*this, "cmdClear", "Clear");
    QPushButton& cancel = addCommandButton(*this, "CancelButton", "Cancel");
    QPushButton& ok = addCommandButton(*this, "OKButton", "OK");
    ok.setDefault(true);
    // The virtual call happens at the click, when the derived dialog is complete, so it reaches
    // that dialog's own addField.
    connect(&add, &QPushButton::clicked, this, [this] { addField(); });
    connect(&clear, &QPushButton::clicked, this, [this] { Text1_->clear(); });
    connect(&ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel, &QPushButton::clicked, this, &QDialog::reject);

    grid_ = new QGridLayout(this);
    grid_->addWidget(Combo1_, 0, 0);
    grid_->addWidget(&add, 0, 1);
    // The text box spans rows 1 to 3 beside the three lower buttons. Row 4 stays free for the
    // control that each derived dialog adds.
    grid_->addWidget(Text1_, 1, 0, 3, 1);
    grid_->addWidget(&clear, 1, 1);
    grid_->addWidget(&ok, 2, 1);
    grid_->addWidget(&cancel, 3, 1);
    fixBorder();
}

void FieldTextDialog::setFieldNames(const QStringList& names) {
    // Clearing first keeps names of an earlier result out of the combo. Text1 is not touched, so a
    // text written for that result remains.
    Combo1_->clear();
    Combo1_->addItems(names);
}

QString FieldTextDialog::chosenField() const { return Combo1_->currentText().trimmed(); }

DlgFilter::DlgFilter(ProgramContext& context, QWidget* parent)
    : FieldTextDialog(context, parent, "DlgFilter", "Filtering Result", "Add Filtering Field") {
    ExprEditorOn_ = new QCheckBox("Use Expression Editor", this);
    ExprEditorOn_->setObjectName("ExprEditorOn");
    // the editor unticks the box when it is left: every change of the box counts
    connect(ExprEditorOn_, &QCheckBox::toggled, this, [this](bool shown) {
        // The editor is looked up at each change of the box, so one set after construction takes
        // effect without a new connection.
        if (expressionEditor_) expressionEditor_(this->context(), *this, shown);
    });
    grid().addWidget(ExprEditorOn_, 4, 0);
    // The box starts disabled until a caller supplies an editor. This has to follow the creation
    // of ExprEditorOn_, which the call changes.
    setExpressionEditor({}, "Not available in this build.");
    registerAs("DlgFilter");
}

void DlgFilter::setExpressionEditor(ExpressionEditor editor, const std::string& missingReason) {
    expressionEditor_ = std::move(editor);
    // An empty function converts to false, so passing {} disables the box and shows the reason.
    ExprEditorOn_->setEnabled(static_cast<bool>(expressionEditor_));
    ExprEditorOn_->setToolTip(expressionEditor_ ? QString() : QString::fromStdString(missingReason));
}

void DlgFilter::addField() {
    const QString name = chosenField();
    // The name goes to the end of the text, wherever the cursor is. The blank comes first even in
    // an empty box: "A > 1 AND" with B gives "A > 1 AND B".
    if (!name.isEmpty()) Text1().setPlainText(Text1().toPlainText() + " " + name);
}

DlgSort::DlgSort(ProgramContext& context, QWidget* parent)
    : FieldTextDialog(context, parent, "DlgSort", "Sort Result", "Add Sorting Field") {
    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    // Both buttons have the frame as parent, which makes Qt treat them as one exclusive pair.
    Option1_ = new QRadioButton("Ascend", frame);
    Option1_->setObjectName("Option1");
    Option2_ = new QRadioButton("Descend", frame);
    Option2_->setObjectName("Option2");
    Option1_->setChecked(true);
    auto* options = new QHBoxLayout(frame);
    options->addWidget(Option1_);
    options->addWidget(Option2_);
    grid().addWidget(frame, 4, 0);
    registerAs("DlgSort");
}

void DlgSort::addField() {
    QString name = chosenField();
    if (name.isEmpty()) return;
    if (!Option1_->isChecked()) name += " DESC";
    const QString text = Text1().toPlainText();
    // With "A" in the box, adding B under Descend gives "A, B DESC". A text of blanks alone is
    // replaced, so the order never starts with a comma.
    Text1().setPlainText(text.trimmed().isEmpty() ? name : text + ", " + name);
}

}  // namespace tarnwick
