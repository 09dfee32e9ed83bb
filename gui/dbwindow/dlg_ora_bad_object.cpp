/*
 * Walks the user from invalid object types to object names to error lines, each step being one
 * dictionary query. Init has to come first, because RunAliasQuery puts the alias name in front of
 * every statement. exec then loads the types and opens the dialog only if there are some; picking
 * a type fills the names, and picking a name fills the error text. A failed query is reported
 * inside RunAliasQuery, so its callers just stop when they get null.
 */
#include "dbwindow/dlg_ora_bad_object.h"

#include "common/framework/command_dialog.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/store/ado_helpers.h"

#include "zelk/tarnwick.h"
#include "zelk/text_values.h"

#include "ado/recordset.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr const char* kTypesQuery =
    "SELECT DISTINCT OBJECT_TYPE FROM USER_OBJECTS WHERE STATUS='INVALID' ORDER BY OBJECT_TYPE";

std::string namesQuery(const std::string& type) {
    return "SELECT OBJECT_NAME  FROM USER_OBJECTS WHERE STATUS='INVALID' AND OBJECT_TYPE=" + zelk::TextLiteral(type) +
           " ORDER BY OBJECT_NAME";
}

std::string errorsQuery(const std::string& name) {
    return "SELECT 'LINE '||LINE||' POS '||POSITION||': '||SUBSTR(TEXT, 1, 200) FROM ALL_ERRORS WHERE NAME=" +
           zelk::TextLiteral(name) + " ORDER BY LINE,POSITION";
}

QLabel& addLabel(QWidget& form, const char* name, const char* caption) {
    auto* label = new QLabel(caption, &form);
    label->setObjectName(name);
    return *label;
}

}  // namespace

DlgOraBadObject::DlgOraBadObject(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgOraBadObject"),
      CmbType_(&addControl<QComboBox>(*this, "CmbType")),
      CmbName_(&addControl<QComboBox>(*this, "CmbName")),
      TxtError_(new QPlainTextEdit(this)) {
    setWindowTitle("Invalid Object");
    auto* layout = new QGridLayout(this);
    TxtError_->setObjectName("TxtError");
    TxtError_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(&addLabel(*this, "Label1", "Object Type"), 0, 0);
    layout->addWidget(CmbType_, 0, 1);
    layout->addWidget(&addLabel(*this, "Label2", "Object Name"), 1, 0);
    layout->addWidget(CmbName_, 1, 1);
    layout->addWidget(&addLabel(*this, "Label3", "Error"), 2, 0, Qt::AlignTop);
    layout->addWidget(TxtError_, 2, 1);
    auto* copy = new QPushButton("Copy", this);
    copy->setObjectName("CmdCopy");
    copy->setToolTip("copy error message to clipboard");
    auto* exit = new QPushButton("Exit", this);
    exit->setObjectName("OKButton");
    layout->addWidget(copy, 3, 0);
    layout->addWidget(exit, 3, 1, Qt::AlignRight);
    // The activated signal comes from a choice by the user and not from changes made in code, so
    // filling a list or setting its index to -1 starts no query.
    connect(CmbType_, &QComboBox::activated, this, [this] { CmbType_Click(); });
    connect(CmbName_, &QComboBox::activated, this, [this] { CmbName_Click(); });
    connect(copy, &QPushButton::clicked, this, [this] { CmdCopy_Click(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::hide);
}

void DlgOraBadObject::Init(const std::string& inAlName) { aliasName_ = inAlName; }

// The types are read before anything is shown; when that fails or finds none, the caller gets
// Rejected as if the dialog had been cancelled.
int DlgOraBadObject::exec() { return Form_Load() ? DialogForm::exec() : Rejected; }

std::shared_ptr<ado::Recordset> DlgOraBadObject::RunAliasQuery(const std::string& query) {
    std::string statement = aliasName_ + ": " + query;
    try {
        return context().engineCall().run(this, "Reading the data dictionary",
                                          [&] { return context().requireEngine().SQLRead(statement); });
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
        return nullptr;
    }
}

void DlgOraBadObject::FillList(ado::Recordset& rows, QComboBox& list) {
    // Starts at the current row and leaves the rows at their end, so a caller must test for an
    // empty result before calling this.
    for (; !rows.eof(); rows.moveNext())
        list.addItem(QString::fromStdString(zelk::VariantText(rows.fields().item(std::size_t{0}).value())));
}

bool DlgOraBadObject::Form_Load() {
    std::shared_ptr<ado::Recordset> types = RunAliasQuery(kTypesQuery);
    if (!types) return false;
    // Kept in a variable because FillList moves to the end, after which eof() is true for a filled
    // list as well.
    const bool none = types->eof();
    if (none)
        context().userInterface().message("No invalid object");
    else
        FillList(*types, *CmbType_);
    CmbType_->setCurrentIndex(-1);
    CloseAdoObject(types);
    return !none;
}

void DlgOraBadObject::CmbType_Click() {
    // Emptied before the query runs, so that a failure leaves no names of the previously chosen
    // type behind.
    CmbName_->clear();
    const std::string type = CmbType_->currentText().toStdString();
    std::shared_ptr<ado::Recordset> names = RunAliasQuery(namesQuery(type));
    if (!names) return;
    if (names->eof())
        context().userInterface().message("No invalid " + type);
    else
        FillList(*names, *CmbName_);
    // Takes back the automatic choice of the first name; the user has to pick one, which is what
    // runs the error query.
    CmbName_->setCurrentIndex(-1);
    CloseAdoObject(names);
}

void DlgOraBadObject::CmbName_Click() {
    TxtError_->clear();
    std::shared_ptr<ado::Recordset> errors = RunAliasQuery(errorsQuery(CmbName_->currentText().toStdString()));
    if (!errors) return;
    std::string text;
    // Each error ends with a line break, the last one included; an object without error rows
    // leaves the box empty.
    for (; !errors->eof(); errors->moveNext())
        text += zelk::VariantText(errors->fields().item(std::size_t{0}).value()) + "\r\n";
    TxtError_->setPlainText(QString::fromStdString(text));
    CloseAdoObject(errors);
}

void DlgOraBadObject::CmdCopy_Click() {
    QClipboard& clipboard = *QApplication::clipboard();
    clipboard.clear();
    // Copies the whole box, not the selection. The box is not read-only, so text the user has
    // typed into it is copied too.
    clipboard.setText(TxtError_->toPlainText());
}

void ShowInvalidObjects(ProgramContext& context, QWidget* owner, const std::string& aliasName) {
    CommandDialog<DlgOraBadObject> dialog(context, owner);
    dialog->Init(aliasName);
    dialog->exec();
}

}  // namespace tarnwick
