/*
 * Edits one target table of the plan at a time, in a one-to-one or a many-to-one form chosen by
 * kind_. Choosing a table copies its columns into rows_, and adding, updating or deleting a column
 * changes that staged list and redraws both views from it. Apply builds a new table from the
 * staged rows and the other controls, puts it in the old one's place and tells the dialog that the
 * other tabs are stale. loadedTable_ and loadedColumn_ remember what the controls show, so
 * choosing the same entry again does not overwrite edits, and changed_ tells Apply whether there
 * is something to write.
 */
#include "copydb/mapping_tab.h"

#include "copydb/dlg_copy_db2.h"
#include "core/copyplan/copy_plan.h"

#include "common/framework/placed_controls.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/list_controls.h"

#include "automation/vb_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace tarnwick {
namespace {

using automation::Trim;

constexpr const char* kAlreadyUsed = " is already used as target column name.";
constexpr const char* kNoColumnToUpdate = "You did not select an existing column to update.";

std::string textOf(const QComboBox& box) { return box.currentText().toStdString(); }
std::string textOf(const QLineEdit& box) { return box.text().toStdString(); }

// The first entry equal to the text selected; false and the selection kept when there is none.
bool selectEntry(QComboBox& box, const std::string& text) { return SelectListItem(box, automation::Variant(text)); }

}  // namespace

// Names come out in the order of the collection, which counts from 1. The mapping tabs and the
// review tab both fill their lists from this, so they show the tables in the same order.
QStringList CopyTableNames(const CopyTable_Collection& tables) {
    QStringList names;
    names.reserve(tables.Count());
    for (std::int32_t i = 1; i <= tables.Count(); ++i)
        names << QString::fromStdString(tables.Item(automation::Variant(i))->name);
    return names;
}

MappingTab::MappingTab(DlgCopyDB2& dialog, QWidget& page, Kind kind) : dialog_(dialog), kind_(kind) {
    // The controls must exist before connectEdits, which connects their signals.
    buildControls(page);
    connectEdits();
}

// Lays out both kinds of tab. The one-to-one form has no source table list and no join box, so
// sTableCmb_ and joinTxt_ stay null there, and code that runs for both kinds has to test them
// first.
void MappingTab::buildControls(QWidget& page) {
    const std::string prefix = manyToOne() ? "p2_" : "p1_";
    const auto name = [&prefix](const char* stem) { return prefix + stem; };
    // The many-to-one frame is taller because it holds one more caption and list. Its buttons
    // start at 1520 + 640 + 720 = 2880 and end at 3255, within 3500. Without the extra pair they
    // start at 2240 and end at 2615, within 2850.
    const float columnFrameHeight = manyToOne() ? 3500 : 2850;

    placedCaption(page, name("Label1").c_str(), "Choose target table to edit", {120, 120, 3000, 255});
    dTableCmb_ = &placedControl<QComboBox>(page, name("dTableCmb").c_str(), {120, 380, 4200, 315});

    QGroupBox& columns = placedControl<QGroupBox>(page, name("Frame1").c_str(), {120, 800, 4200, columnFrameHeight});
    columns.setTitle("column editing ");
    placedCaption(columns, name("Label2").c_str(), "choose target  column to edit", {120, 240, 3900, 255});
    dColCmb_ = &placedControl<QComboBox>(columns, name("dColCmb").c_str(), {120, 480, 3900, 315});
    placedCaption(columns, name("Label3").c_str(), "rename target column ", {120, 880, 3900, 255});
    dColNameTxt_ = &placedControl<QLineEdit>(columns, name("dColNameTxt").c_str(), {120, 1120, 3900, 315});
    float top = 1520;
    if (manyToOne()) {
        placedCaption(columns, name("Label4").c_str(), "choose source table", {120, top, 3900, 255});
        sTableCmb_ = &placedControl<QComboBox>(columns, name("sTableCmb").c_str(), {120, top + 240, 3900, 315});
        top += 640;
    }
    placedCaption(columns, name("Label5").c_str(), "choose source column", {120, top, 3900, 255});
    sColCmb_ = &placedControl<QComboBox>(columns, name("sColCmb").c_str(), {120, top + 240, 3900, 315});
    top += 720;
    QPushButton& remove = placedButton(columns, name("deleteCmd").c_str(), "delete", {120, top, 1200, 375});
    QPushButton& add = placedButton(columns, name("addNewCmd").c_str(), "add new  ", {1440, top, 1200, 375});
    QPushButton& update = placedButton(columns, name("updateCmd").c_str(), "update", {2760, top, 1200, 375});

    QGroupBox& result =
        placedControl<QGroupBox>(page, name("Frame2").c_str(), {4440, 120, 5220, columnFrameHeight + 680});
    result.setTitle("result of column editing");
    COlDefLv_ =
        &placedControl<QTreeWidget>(result, name("COlDefLv").c_str(), {120, 300, 4980, columnFrameHeight + 260});

    // The lower frame takes what is left down to 6300, just above the buttons at 6420. One-to-one
    // starts at 2850 + 900 = 3750 and is 2550 high; many-to-one starts at 4400 and is 1900 high.
    const float otherTop = columnFrameHeight + 900;
    QGroupBox& other = placedControl<QGroupBox>(page, name("Frame3").c_str(), {120, otherTop, 9540, 6300 - otherTop});
    other.setTitle("other editing");
    placedCaption(other, name("Label6").c_str(), "rename target table", {120, 280, 1950, 255});
    dTableTxt_ =
        &placedControl<QLineEdit>(other, manyToOne() ? "p2_dtableTxt" : "p1_dTableTxt", {2100, 240, 3000, 315});
    copyIndex_ = &placedCaption<QCheckBox>(other, name("copyIndex").c_str(), "copy index", {5400, 240, 1700, 315});
    copyData_ = &placedCaption<QCheckBox>(other, name("copyData").c_str(), "copy data", {7300, 240, 1700, 315});
    // The boxes start at 880 inside the frame, so taking off 1000 leaves a margin of 120 below
    // them: 1550 high in a frame of 2550, or 900 in one of 1900.
    const float boxHeight = 6300 - otherTop - 1000;
    if (manyToOne()) {
        placedCaption(other, name("Label7").c_str(), "join condition", {120, 640, 4560, 255});
        joinTxt_ = &placedControl<QPlainTextEdit>(other, name("joinTxt").c_str(), {120, 880, 4560, boxHeight});
        placedCaption(other, name("Label8").c_str(), "filter condition", {4800, 640, 4620, 255});
        filterTxt_ = &placedControl<QPlainTextEdit>(other, name("filterTxt").c_str(), {4800, 880, 4620, boxHeight});
    } else {
        placedCaption(other, name("Label8").c_str(), "filter condition", {120, 640, 4560, 255});
        filterTxt_ = &placedControl<QPlainTextEdit>(other, name("filterTxt").c_str(), {120, 880, 9300, boxHeight});
    }
    for (QPlainTextEdit* box : {joinTxt_, filterTxt_})
        if (box) box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QPushButton& apply = placedButton(page, name("applyCmd").c_str(), "Apply", {7020, 6420, 1200, 375});
    QPushButton& next = placedButton(page, name("nextCmd").c_str(), "Next", {8400, 6420, 1200, 375});
    float width = 0;
    AddListViewColumns(*COlDefLv_, {"Target Column", "Source Column", "Source Table"}, width);

    // activated comes from a choice by the user and not from setCurrentIndex. The code can
    // therefore select entries without starting these handlers, and calls them itself where it
    // needs their effect.
    connect(dTableCmb_, &QComboBox::activated, this, [this] { guarded([this] { ChooseTargetTable(); }); });
    connect(dColCmb_, &QComboBox::activated, this, [this] { guarded([this] { ChooseTargetColumn(); }); });
    connect(sColCmb_, &QComboBox::activated, this, [this] { guarded([this] { ChooseSourceColumn(); }); });
    if (sTableCmb_)
        connect(sTableCmb_, &QComboBox::activated, this, [this] { guarded([this] { ChooseSourceTable(); }); });
    // AddColumn and UpdateColumn catch their own exceptions to give special messages, so they are
    // connected without guarded.
    connect(&add, &QPushButton::clicked, this, [this] { AddColumn(); });
    connect(&update, &QPushButton::clicked, this, [this] { UpdateColumn(); });
    connect(&remove, &QPushButton::clicked, this, [this] { guarded([this] { DeleteColumn(); }); });
    connect(&apply, &QPushButton::clicked, this, [this] { guarded([this] { Apply(); }); });
    connect(&next, &QPushButton::clicked, &dialog_, [this] { dialog_.Next(); });
}

void MappingTab::connectEdits() {
    // textChanged also fires when the program sets a text, which is why loadTable resets changed_
    // after filling the boxes. clicked on a check box comes from the user alone. The column name
    // box is not connected, since a typed name counts once it is added or updated.
    const auto edited = [this] { changed_ = true; };
    connect(dTableTxt_, &QLineEdit::textChanged, this, edited);
    connect(filterTxt_, &QPlainTextEdit::textChanged, this, edited);
    if (joinTxt_) connect(joinTxt_, &QPlainTextEdit::textChanged, this, edited);
    connect(copyIndex_, &QCheckBox::clicked, this, edited);
    connect(copyData_, &QCheckBox::clicked, this, edited);
}

void MappingTab::guarded(const std::function<void()>& work) {
    // Keeps exceptions inside the slot, which Qt requires, and shows them as a message.
    try {
        work();
    } catch (const std::exception& error) {
        dialog_.programContext().userInterface().message(ErrorDescription(error));
    }
}

bool MappingTab::Fill() {
    dTableCmb_->clear();
    const CopyTable_Collection& tables = CopyJob().CopyTables;
    if (tables.Count() == 0) return true;
    AppendListTexts(*dTableCmb_, CopyTableNames(tables));
    // Qt selects the first entry of a list that was empty. With -1 no table appears chosen while
    // none is loaded.
    dTableCmb_->setCurrentIndex(-1);
    rows_.clear();
    showRows();
    sColCmb_->clear();
    if (sTableCmb_) sTableCmb_->clear();
    filterTxt_->setPlainText({});
    if (joinTxt_) joinTxt_->setPlainText({});
    dColNameTxt_->clear();
    copyIndex_->setChecked(false);
    copyData_->setChecked(false);
    // With both names forgotten, choosing the same table or column again loads it afresh from the
    // plan.
    loadedTable_.clear();
    loadedColumn_.clear();
    return true;
}

// --- loading

std::string MappingTab::sourceTableOf(const std::string& tableName, bool& several) const {
    // Takes the first source table named by a column and stops at the first column that names
    // another. Columns from A, A and B give "A" with several true; a table without columns gives
    // "" with several false.
    const CopyTable& table = *CopyJob().CopyTables.Item(automation::Variant(tableName));
    std::string source;
    several = false;
    for (std::int32_t i = 1; i <= table.copyFields.Count(); ++i) {
        const std::string& stable = table.copyFields.Item(automation::Variant(i))->stable;
        if (source.empty())
            source = stable;
        else if (stable != source)
            several = true;
        if (several) break;
    }
    return source;
}

void MappingTab::ChooseTargetTable() {
    const std::string chosen = Trim(textOf(*dTableCmb_));
    // Picking the loaded table again keeps the staged edits, because a reload would replace them
    // with the plan's version.
    if (chosen.empty() || chosen == loadedTable_) return;
    loadTable(chosen);
}

void MappingTab::loadTable(const std::string& tableName) {
    bool several = false;
    const std::string source = sourceTableOf(tableName, several);
    ui::UserInterface& userInterface = dialog_.programContext().userInterface();
    // One-to-one editing writes a single source table into all columns, so a table with several
    // sources would lose its mapping. It is turned away before any staged data is touched, and the
    // many-to-one tab is shown.
    if (!manyToOne() && several) {
        userInterface.message(
            "More than one source tables involved in this table copy.\r\n"
            "Please edit it in n-to-1 mapping mode.");
        dialog_.selectTab(2);
        return;
    }
    // A table with one source fits either form, so the user decides. No leads to the one-to-one
    // tab, with this tab's staged rows left as they were.
    if (manyToOne() && !several &&
        userInterface.question("Currently, only one source table is involved in this table copy.\r\n"
                               "Click yes button to stay in this pane and do n-to-1 table mapping,\r\n"
                               "or click no button to go to 1-to-1 table mapping pane.",
                               "", ui::Buttons::YesNo, ui::Icon::None) == ui::Answer::No) {
        dialog_.selectTab(1);
        return;
    }
    const CopyTable& table = *CopyJob().CopyTables.Item(automation::Variant(tableName));
    // In one-to-one form this becomes the source table of the columns added or updated later and
    // of all those written by Apply.
    sourceTable_ = source;
    rows_.clear();
    for (std::int32_t i = 1; i <= table.copyFields.Count(); ++i) {
        const CopyField& field = *table.copyFields.Item(automation::Variant(i));
        rows_.append({field.name, field.scolumn, field.stable});
    }
    showRows();
    listSourceColumns(source);
    filterTxt_->setPlainText(QString::fromStdString(table.filter));
    if (joinTxt_) joinTxt_->setPlainText(QString::fromStdString(table.join));
    dColNameTxt_->clear();
    copyIndex_->setChecked(table.copyIndex);
    copyData_->setChecked(table.copyData);
    dTableTxt_->setText(QString::fromStdString(table.name));
    if (sTableCmb_) {
        sTableCmb_->clear();
        AppendListTexts(*sTableCmb_, EntryTexts(CopyJob().GetSourceTables2()));
        sTableCmb_->setCurrentIndex(-1);
    }
    loadedColumn_.clear();
    // Filling the text boxes above has set changed_ through their signals, so it must be cleared
    // after them or a freshly loaded table would count as edited.
    changed_ = false;
    // Set last, so a load that throws part way is not recorded as the table shown.
    loadedTable_ = tableName;
}

// A table without columns names no source table: its source-column list is left empty. A
// failure to read the columns leaves the list as it was.
void MappingTab::listSourceColumns(const std::string& sourceTable) {
    if (Trim(sourceTable).empty()) {
        sColCmb_->clear();
        return;
    }
    ProgramEngineRunner engineCalls(dialog_.programContext(), nullptr);
    const std::shared_ptr<automation::Collection> columns = GetSourceColumns(engineCalls, sourceTable);
    sColCmb_->clear();
    AppendListTexts(*sColCmb_, EntryTexts(*columns));
    sColCmb_->setCurrentIndex(-1);
}

void MappingTab::ChooseTargetColumn() { loadColumn(dColCmb_->currentText()); }

void MappingTab::loadColumn(const QString& chosenText) {
    const std::string chosen = chosenText.toStdString();
    // A column that is already loaded is left alone, so a name or source being edited is not reset
    // by picking the column again.
    if (chosen.empty() || chosen == loadedColumn_) return;
    const int row = rows_.find(chosen);
    if (row < 0) return;
    const StagedColumn staged = rows_.at(row);
    dColNameTxt_->setText(chosenText);
    if (manyToOne()) {
        // Selecting by code does not raise activated, so the handler is called directly.
        if (selectEntry(*sTableCmb_, staged.stable)) ChooseSourceTable();
        // The columns follow the row's own source table, even when the table list has no entry for
        // it.
        listSourceColumns(staged.stable);
        // When the staged source column is not in the list, the first entry is selected instead,
        // and a later update would store that one.
        if (!selectEntry(*sColCmb_, staged.scolumn) && sColCmb_->count() > 0) sColCmb_->setCurrentIndex(0);
    } else {
        // The list already belongs to the one source table, so a selection is enough.
        selectEntry(*sColCmb_, staged.scolumn);
    }
    loadedColumn_ = chosen;
}

void MappingTab::ChooseSourceTable() {
    const std::string chosen = Trim(textOf(*sTableCmb_));
    if (chosen.empty()) return;
    listSourceColumns(chosen);
}

void MappingTab::ChooseSourceColumn() {
    // In many-to-one form the target name is left to the user.
    if (manyToOne()) return;
    const std::string chosen = Trim(textOf(*sColCmb_));
    // Offers the source name as the target name when that box is blank: picking ID fills in ID. A
    // name already typed is kept.
    if (Trim(textOf(*dColNameTxt_)).empty() && !chosen.empty()) dColNameTxt_->setText(QString::fromStdString(chosen));
}

// --- staged columns

std::string MappingTab::chosenSourceTable() const { return manyToOne() ? Trim(textOf(*sTableCmb_)) : sourceTable_; }
std::string MappingTab::chosenSourceColumn() const { return Trim(textOf(*sColCmb_)); }

// Both views are rebuilt from rows_, which alone holds the staged columns. No column is selected
// afterwards, so a caller that wants one selected must do it after this call.
void MappingTab::showRows() {
    COlDefLv_->clear();
    dColCmb_->clear();
    for (const StagedColumn& row : rows_.rows()) {
        AddListViewRow(*COlDefLv_, {row.name, row.scolumn, row.stable});
        dColCmb_->addItem(QString::fromStdString(row.name));
    }
    dColCmb_->setCurrentIndex(-1);
}

void MappingTab::AddColumn() {
    ui::UserInterface& userInterface = dialog_.programContext().userInterface();
    const std::string target = textOf(*dColNameTxt_);
    if (target.empty()) return userInterface.message("target column is missing");
    if (chosenSourceColumn().empty()) return userInterface.message("source column is missing");
    if (manyToOne() && chosenSourceTable().empty()) return userInterface.message("source table is missing");
    // Target names are unique within a table, and the check comes before staging so that the
    // message can give the name.
    if (rows_.has(target)) return userInterface.message(target + kAlreadyUsed);
    try {
        addStaged(target);
    } catch (const InvalidColumnName& error) {
        userInterface.message(error.what());
    } catch (const std::exception& error) {
        userInterface.message(ErrorDescription(error));
    }
}

void MappingTab::addStaged(const std::string& target) {
    // Appending comes first: if the row is refused with an exception, changed_ and both views stay
    // as they were.
    rows_.append({target, chosenSourceColumn(), chosenSourceTable()});
    changed_ = true;
    showRows();
    // showRows has dropped the selection, so the new column is selected again and its details are
    // loaded.
    selectEntry(*dColCmb_, target);
    loadColumn(QString::fromStdString(target));
}

void MappingTab::UpdateColumn() {
    ui::UserInterface& userInterface = dialog_.programContext().userInterface();
    const std::string oldName = Trim(textOf(*dColCmb_));
    const std::string newName = Trim(textOf(*dColNameTxt_));
    if (oldName.empty()) return userInterface.message(kNoColumnToUpdate);
    if (newName.empty()) return userInterface.message("New target name is missing.");
    if (manyToOne() && chosenSourceTable().empty()) return userInterface.message("source table is missing");
    if (chosenSourceColumn().empty()) return userInterface.message("source column is missing");
    changed_ = true;
    try {
        updateStaged(oldName, newName);
    } catch (const InvalidColumnName& error) {
        userInterface.message(error.what());
    } catch (const std::exception&) {
        // Other failures, including the missing row reported by updateStaged, are told as no
        // column being selected.
        userInterface.message(kNoColumnToUpdate);
    }
}

// Replaces a staged row at its place in the list, in one of three ways: the same name changes just
// the source, a new name with the same key overwrites the row, and a name with another key is
// inserted as a new row before the old one is removed.
void MappingTab::updateStaged(const std::string& oldName, const std::string& newName) {
    const int row = rows_.find(oldName);
    if (row < 0) throw std::invalid_argument(kNoColumnToUpdate);
    StagedColumn& staged = rows_.at(row);
    const std::string source = chosenSourceTable();
    if (newName == staged.name) {
        staged.scolumn = chosenSourceColumn();
        staged.stable = source;
        showRows();
        selectEntry(*dColCmb_, newName);
        // The controls already show the new values, so the column is recorded as loaded without
        // filling them again.
        loadedColumn_ = newName;
        return;
    }
    if (StagedColumns::keyOf(newName) == StagedColumns::keyOf(staged.name)) {
        // Overwriting the row goes past the list's own methods, so the name is checked here by
        // hand.
        if (!StagedColumns::validName(newName)) throw InvalidColumnName();
        staged = {newName, chosenSourceColumn(), source};
    } else {
        // The new row goes in at the old one's index and pushes it down by one, hence row + 1
        // below. With A, B, C and B renamed to X, the list becomes A, X, B, C and then A, X, C.
        // Inserting first keeps the old row if the new one is refused, and staged must not be used
        // after this point.
        rows_.insertAt(row, {newName, chosenSourceColumn(), source});
        rows_.removeAt(row + 1);
    }
    showRows();
    selectEntry(*dColCmb_, newName);
    loadColumn(QString::fromStdString(newName));
}

void MappingTab::DeleteColumn() {
    const std::string chosen = textOf(*dColCmb_);
    if (chosen.empty()) return;
    // The name box must still match the chosen column, so a rename in progress is not mistaken for
    // a deletion. With ID chosen and ID2 typed, nothing is removed.
    if (textOf(*dColNameTxt_) != chosen)
        return dialog_.programContext().userInterface().message("cannot delete a item with different names.");
    changed_ = true;
    rows_.removeAt(rows_.find(chosen));
    showRows();
    dColNameTxt_->clear();
    sColCmb_->setCurrentIndex(-1);
    if (sTableCmb_) sTableCmb_->setCurrentIndex(-1);
}

// --- writing the table into the plan

void MappingTab::Apply() {
    ui::UserInterface& userInterface = dialog_.programContext().userInterface();
    if (!changed_) {
        // Only the one-to-one tab says so; the many-to-one tab returns without a message.
        if (!manyToOne()) userInterface.message("Nothing changed");
        return;
    }
    const std::string oldName = Trim(textOf(*dTableCmb_));
    if (oldName.empty()) return userInterface.message("No target table selected.");
    const std::string newName = Trim(textOf(*dTableTxt_));
    if (newName.empty()) return userInterface.message("Cannot use an empty string as new table name.");
    CopyTable_Collection& tables = CopyJob().CopyTables;
    // A rename that differs just in letter case, such as Orders to ORDERS, skips the test, since
    // the name found could be the table's own.
    if (!automation::equalsNoCase(newName, oldName) && tables.Exists(newName))
        return userInterface.message("Target table name is used.");
    // A fresh table is completed before the plan is touched. An exception from a column, such as a
    // duplicate name, therefore leaves the old table in place and changed_ still true.
    auto table = std::make_shared<CopyTable>();
    table->name = newName;
    if (joinTxt_) table->join = joinTxt_->toPlainText().toStdString();
    table->filter = filterTxt_->toPlainText().toStdString();
    table->copyIndex = copyIndex_->isChecked();
    table->copyData = copyData_->isChecked();
    for (const StagedColumn& row : rows_.rows()) {
        auto field = std::make_shared<CopyField>();
        // One-to-one form takes the table's single source for each column, whatever the staged row
        // holds, so the result stays a one-to-one mapping.
        field->Init(row.name, row.scolumn, manyToOne() ? row.stable : sourceTable_);
        if (!table->copyFields.Add(field, field->name))
            automation::raiseRuntimeError(automation::vb_error::kDuplicateKey);
    }
    // The old name tells which table to replace, and the new one becomes its key.
    tables.Replace(table, newName, oldName);
    ReplaceListEntry(*dTableCmb_, newName, oldName, true);
    // After a rename the tab is loaded again from the plan, so that loadedTable_ holds the new
    // name. With an unchanged name the controls already match what was written.
    if (newName != oldName) loadTable(newName);
    changed_ = false;
    // This also marks the plan as changed, which Apply does not do itself.
    dialog_.MarkOtherTabsStale(position());
}

}  // namespace tarnwick
