/*
 * Lets the user narrow down alias, table and long column, add a condition and a file, and then
 * runs a transfer supplied from outside. Picking an alias fills the tables, and picking a table
 * fills the columns. The window title is the only record of the mode, so it must be set before the
 * user browses or presses OK. Init fills the aliases after construction, and setTransfer has to
 * come before OK for anything to be moved. OK closes the dialog only when the checks and the
 * transfer succeed.
 */
#include "records/dlg_blob_file2.h"

#include "records/record_window_layout.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/file_checks.h"

#include "automation/vb_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr const char* kNoCondition = "Warning: no condition is geven. Continue?";

std::string trimmedText(const QComboBox& list) { return automation::Trim(list.currentText().toStdString()); }

void addLabel(QWidget& parent, const char* name, const char* caption, float top) {
    AddLabel(parent, name, caption, {120, top, 3495, 255});
}

}  // namespace

DlgBlobFile2::DlgBlobFile2(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgBlobFile2", CloseBox::None) {
    setWindowTitle("Save Blob To File");
    setFixedSize(twipsToPixels(3765), twipsToPixels(4695));
    buildControls();
    registerAs("DlgBlobFile2");
}

void DlgBlobFile2::buildControls() {
    addLabel(*this, "Label1", "Choose DbAlias", 120);
    AliasCmb_ = &addControl<QComboBox>(*this, "AliasCmb");
    setTwipGeometry(*AliasCmb_, {120, 360, 3495, 315});
    addLabel(*this, "Label2", "Choose table", 840);
    DbTables_ = &addControl<QComboBox>(*this, "DbTables");
    setTwipGeometry(*DbTables_, {120, 1080, 3495, 315});
    addLabel(*this, "Label3", "Choose column of long var", 1560);
    ColLongVar_ = &addControl<QComboBox>(*this, "ColLongVar");
    setTwipGeometry(*ColLongVar_, {120, 1800, 3495, 315});
    addLabel(*this, "Label4", "Condition", 2280);
    ConditionText_ = &addControl<QPlainTextEdit>(*this, "ConditionText");
    ConditionText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would be typed into the condition instead of moving on to the file name.
    ConditionText_->setTabChangesFocus(true);
    setTwipGeometry(*ConditionText_, {120, 2520, 3495, 615});
    addLabel(*this, "Label5", "File Name", 3360);
    FileNameText_ = &addControl<QLineEdit>(*this, "FileNameText");
    setTwipGeometry(*FileNameText_, {120, 3600, 3135, 315});
    // "..." stands beside the file box, as high as the box, its right edge under the lists'
    QPushButton& browse = addCommandButton(*this, "Command1", "...");
    setTwipGeometry(browse, {3255, 3600, 360, 315});
    QPushButton& cancel = addCommandButton(*this, "CancelButton", "Cancel");
    setTwipGeometry(cancel, {720, 4200, 1095, 375});
    QPushButton& ok = addCommandButton(*this, "OKButton", "OK");
    setTwipGeometry(ok, {2040, 4200, 975, 375});

    // activated fires only for a choice by the user, so filling a list or setting its index from
    // code does not start these handlers.
    connect(AliasCmb_, &QComboBox::activated, this, [this] { AliasCmb_Click(); });
    connect(DbTables_, &QComboBox::activated, this, [this] { DbTables_Click(); });
    connect(&browse, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(&ok, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(&cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void DlgBlobFile2::Init() { FillAliasList(context(), this, *AliasCmb_); }

// Read from the title at each call, and case-sensitive: "Load Blob From File" is load mode, a
// title with only "load" is not.
bool DlgBlobFile2::loadMode() const { return windowTitle().contains("Load", Qt::CaseSensitive); }

// Only the alias is trimmed. Table, column and condition leave as shown, blanks included;
// choicesComplete trims copies of them just to find blank ones.
BlobChoice DlgBlobFile2::choice() const {
    return {trimmedText(*AliasCmb_), DbTables_->currentText().toStdString(), ColLongVar_->currentText().toStdString(),
            ConditionText_->toPlainText().toStdString()};
}

std::string DlgBlobFile2::fileName() const { return FileNameText_->text().toStdString(); }

void DlgBlobFile2::AliasCmb_Click() {
    const std::string alias = trimmedText(*AliasCmb_);
    // A blank alias leaves the table list as it is.
    if (!alias.empty()) FillTableList(context(), alias, *DbTables_);
}

void DlgBlobFile2::DbTables_Click() {
    // The result can be ignored, as a failure has already been shown by the call.
    FillLongColumnList(context(), this, AliasCmb_->currentText().toStdString(), DbTables_->currentText().toStdString(),
                       *ColLongVar_);
}

void DlgBlobFile2::Command1_Click() {
    // The mode passed here matches the direction: "R" picks a file to read for loading, "W" one to
    // write for saving.
    const std::string chosen = ShowFileDialog(context().fileDialog(), "All (*.*)", loadMode() ? "R" : "W", "");
    FileNameText_->setText(QString::fromStdString(chosen));
}

// Goes from the required fields to the question and then to the file, so the user is not asked
// about a missing condition while a required field is blank.
bool DlgBlobFile2::choicesComplete() {
    ui::UserInterface& ui = context().userInterface();
    const struct {
        std::string text;
        const char* message;
    } required[] = {{trimmedText(*AliasCmb_), "Must choose a DbAlias"},
                    {trimmedText(*DbTables_), "Must choose a table"},
                    {trimmedText(*ColLongVar_), "Must choose a long var column"},
                    {automation::Trim(fileName()), "File Name should not be blank"}};
    // Stops at the first blank entry, so one press of OK shows one of these messages, in the order
    // of the table.
    for (const auto& [text, message] : required) {
        if (!text.empty()) continue;
        ui.message(message);
        return false;
    }
    // A blank condition is allowed but selects all rows of the table, hence the question. Only the
    // answer No stops here.
    if (automation::Trim(ConditionText_->toPlainText().toStdString()).empty() &&
        ui.question(kNoCondition, "", ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No)
        return false;
    // Saving is not checked here, because the transfer of the save command checks the file with
    // "W" itself; doing so here too could ask twice about overwriting. Loading is checked here and
    // again in the transfer.
    return !loadMode() || CheckFile(ui, fileName(), "R");
}

void DlgBlobFile2::OKButton_Click() {
    // The order of the operands matters: the transfer runs only after the checks pass, and accept
    // only after it returns true. With no transfer set, passing the checks is enough to close the
    // dialog.
    if (choicesComplete() && (!transfer_ || transfer_())) accept();
}

}  // namespace tarnwick
