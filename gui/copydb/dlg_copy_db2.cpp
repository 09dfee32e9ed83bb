/*
 * Builds the three-tab plan editor, runs the review tab itself and gives each of the other two to
 * a MappingTab. The tabs share the one plan that CopyJob() returns: a tab that writes into it
 * calls MarkOtherTabsStale with its own position, and tabChanged refills a marked tab when it
 * comes to the front. The constructor creates the controls of all three tabs before fillTabs,
 * which uses them. Review actions change the plan first and bring the lists into line afterwards.
 */
#include "copydb/dlg_copy_db2.h"

#include "copydb/mapping_tab.h"
#include "core/copyplan/copy_plan.h"

#include "common/framework/placed_controls.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/list_controls.h"

#include "automation/vb_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>
#include <memory>

namespace tarnwick {
namespace {

constexpr int kWidthTwips = 9900;
constexpr int kHeightTwips = 7500;

}  // namespace

DlgCopyDB2::DlgCopyDB2(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgCopyDB2") {
    setWindowTitle("Create Tables Step2 (Editing)");
    SSTab1_ = &addControl<QTabWidget>(*this, "SSTab1");
    SSTab1_->setGeometry(0, 0, twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    const auto page = [this](const char* caption) -> QWidget& {
        auto* widget = new QWidget;  // the tab control owns its pages
        SSTab1_->addTab(widget, caption);
        return *widget;
    };
    // The order in which the pages are added fixes their index: 0 one-to-one, 1 many-to-one, 2
    // review. tabChanged, selectTab and the slots of tabStale_ rely on this order, so a page moved
    // here must be moved there too.
    oneToOne_ = std::make_unique<MappingTab>(*this, page("Edit 1 to 1 table mapping"), MappingTab::Kind::OneToOne);
    manyToOne_ = std::make_unique<MappingTab>(*this, page("Edit n to 1 table mapping"), MappingTab::Kind::ManyToOne);
    buildReviewTab(page("Review selction"));
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    fillTabs();
    tabStale_.fill(false);
    sizeListColumns();
    // The step opens on the many-to-one tab. The signal is connected after this, so neither adding
    // the pages nor this switch runs tabChanged.
    SSTab1_->setCurrentIndex(1);
    connect(SSTab1_, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });
}

// Defined here and not in the header, because destroying the unique_ptr members needs the full
// MappingTab type, which the header just declares.
DlgCopyDB2::~DlgCopyDB2() = default;

void DlgCopyDB2::buildReviewTab(QWidget& page) {
    placedCaption(page, "p3_Label1", "choose taget table", {120, 120, 2400, 255});
    dTableLst_ = &placedControl<QListWidget>(page, "p3_dTableLst", {120, 380, 2400, 2600});
    placedCaption(page, "p3_Label2", "column mapping", {2700, 120, 3000, 255});
    dColumnLv_ = &placedControl<QTreeWidget>(page, "p3_dColumnLv", {2700, 380, 6960, 2600});
    float width = 0;
    AddListViewColumns(*dColumnLv_, {"Target Column", "Source Column", "Source Table"}, width);
    placedCaption(page, "p3_Label3", "filter condition", {120, 3100, 4560, 255});
    filterTxt_ = &placedControl<QPlainTextEdit>(page, "p3_filterTxt", {120, 3340, 4740, 900});
    placedCaption(page, "p3_Label4", "join condition", {4920, 3100, 4560, 255});
    joinTxt_ = &placedControl<QPlainTextEdit>(page, "p3_joinTxt", {4920, 3340, 4740, 900});
    for (QPlainTextEdit* box : {filterTxt_, joinTxt_}) box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    copyIndex_ = &placedCaption<QCheckBox>(page, "p3_copyIndex", "copy index", {120, 4360, 1500, 315});
    copyData_ = &placedCaption<QCheckBox>(page, "p3_copyData", "copy data", {1500, 4360, 1400, 315});
    placedCaption(page, "p3_Label5", "Target DB Alias", {2900, 4400, 1500, 255});
    tgtDbAliasTxt_ = &placedControl<QLineEdit>(page, "tgtDbAliasTxt", {4440, 4360, 1700, 315});
    placedCaption(page, "p3_Label6", "Source DB Alias", {6300, 4400, 1500, 255});
    srcDbAliasTxt_ = &placedControl<QLineEdit>(page, "srcDbAliasTxt", {7840, 4360, 1820, 315});
    // Both aliases come from the plan in FillReviewTab and are for display.
    for (QLineEdit* box : {tgtDbAliasTxt_, srcDbAliasTxt_}) box->setReadOnly(true);

    QGroupBox& entry = placedControl<QGroupBox>(page, "p3_Frame1", {120, 4800, 9540, 1500});
    entry.setTitle("Add/Delete Entry");
    placedCaption(entry, "p3_Label7", "select target table to delete", {120, 260, 2800, 255});
    dTableCmb_ = &placedControl<QComboBox>(entry, "p3_dTableCmb", {120, 520, 2800, 315});
    QPushButton& remove = placedButton(entry, "p3_deleteCmd", "delete", {120, 960, 1200, 375});
    placedCaption(entry, "p3_Label8", "select source table to add", {3240, 260, 2800, 255});
    sTableCmb_ = &placedControl<QComboBox>(entry, "p3_sTableCmb", {3240, 520, 2800, 315});
    placedCaption(entry, "p3_Label9", "target table name", {6360, 260, 2800, 255});
    dTableTxt_ = &placedControl<QLineEdit>(entry, "p3_dTableTxt", {6360, 520, 3000, 315});
    QPushButton& add = placedButton(entry, "p3_addCmd", "add", {6360, 960, 1200, 375});
    QPushButton& next = placedButton(page, "p3_nextCmd", "Next", {8400, 6420, 1200, 375});

    // Turns a member function into a slot that shows any std::exception as a message. Qt does not
    // support exceptions leaving a slot, and the plan calls behind these actions can throw.
    const auto guarded = [this](void (DlgCopyDB2::*work)()) {
        return [this, work] {
            try {
                (this->*work)();
            } catch (const std::exception& error) {
                context().userInterface().message(ErrorDescription(error));
            }
        };
    };
    connect(dTableLst_, &QListWidget::itemSelectionChanged, this, guarded(&DlgCopyDB2::chooseReviewTable));
    connect(&add, &QPushButton::clicked, this, guarded(&DlgCopyDB2::addTable));
    connect(&remove, &QPushButton::clicked, this, guarded(&DlgCopyDB2::deleteTable));
    connect(&next, &QPushButton::clicked, this, &DlgCopyDB2::Next);
}

void DlgCopyDB2::sizeListColumns() {
    for (QTreeWidget* list : {&oneToOne_->columnList(), &manyToOne_->columnList(), dColumnLv_}) {
        // The frame takes its width on both sides, so it is subtracted twice before the rest is
        // split into three equal columns. A list 464 wide with a frame of 1 gives (464 - 2) / 3 =
        // 154 for each column.
        const int third = static_cast<int>(std::lround((list->width() - 2 * list->frameWidth()) / 3.0));
        for (int column = 0; column < 3; ++column) list->header()->resizeSection(column, third);
    }
}

bool DlgCopyDB2::Init() {
    fillTabs();
    return true;
}

void DlgCopyDB2::fillTabs() {
    oneToOne_->Fill();
    manyToOne_->Fill();
    FillReviewTab();
}

// Positions count from 1 and Qt's indexes from 0, so position 2 shows index 1. A real change of
// tab also runs tabChanged, which refills the tab if it is stale.
void DlgCopyDB2::selectTab(int position) { SSTab1_->setCurrentIndex(position - 1); }

void DlgCopyDB2::MarkOtherTabsStale(int position) {
    // Position 3 marks slots 0 and 1 and leaves slot 2 as it was. The plan counts as changed from
    // here on, so a caller that has just written into it need not set isDirty separately.
    for (int other = 1; other <= 3; ++other)
        if (other != position) tabStale_.at(static_cast<std::size_t>(other - 1)) = true;
    CopyJob().isDirty = true;
}

void DlgCopyDB2::tabChanged(int index) {
    // Qt reports index -1 when no tab is current. The cast turns that into a huge number, which
    // the size test below rejects.
    const std::size_t slot = static_cast<std::size_t>(index);
    if (slot >= tabStale_.size() || !tabStale_[slot]) return;
    try {
        if (index == 0)
            oneToOne_->Fill();
        else if (index == 1)
            manyToOne_->Fill();
        else
            FillReviewTab();
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
    }
    // The mark goes even when the refill failed, so the message appears once and not at each
    // return to the tab. The next write from another tab sets it again.
    tabStale_[slot] = false;
}

void DlgCopyDB2::Next() { accept(); }

// --- review tab

bool DlgCopyDB2::FillReviewTab() {
    const CopyDatabase& plan = CopyJob();
    dTableLst_->clear();
    dTableCmb_->clear();
    if (plan.CopyTables.Count() == 0) return true;
    const QStringList names = CopyTableNames(plan.CopyTables);
    AppendListTexts(*dTableLst_, names);
    AppendListTexts(*dTableCmb_, names);
    // Qt selects the first entry when items go into an empty combo box. Resetting to -1 makes the
    // user choose, so that delete does not act on a table nobody picked.
    dTableCmb_->setCurrentIndex(-1);
    clearReviewDetails();
    sTableCmb_->clear();
    AppendListTexts(*sTableCmb_, EntryTexts(plan.GetSourceTables2()));
    // Likewise no source table is preselected, and addTable does nothing until one is chosen.
    sTableCmb_->setCurrentIndex(-1);
    tgtDbAliasTxt_->setText(QString::fromStdString(plan.tgtAlias));
    srcDbAliasTxt_->setText(QString::fromStdString(plan.srcAlias));
    return true;
}

void DlgCopyDB2::clearReviewDetails() {
    dColumnLv_->clear();
    filterTxt_->setPlainText({});
    joinTxt_->setPlainText({});
    copyIndex_->setChecked(false);
    copyData_->setChecked(false);
}

void DlgCopyDB2::chooseReviewTable() {
    const QList<QListWidgetItem*> selected = dTableLst_->selectedItems();
    // An empty selection also arises when the program clears it, as deleteTable does, so this is a
    // normal case and not an error.
    if (selected.isEmpty()) {
        dColumnLv_->clear();
        return;
    }
    const std::string name = automation::Trim(selected.first()->text().toStdString());
    if (name.empty()) return;
    const CopyTable& table = *CopyJob().CopyTables.Item(automation::Variant(name));
    filterTxt_->setPlainText(QString::fromStdString(table.filter));
    joinTxt_->setPlainText(QString::fromStdString(table.join));
    copyData_->setChecked(table.copyData);
    copyIndex_->setChecked(table.copyIndex);
    dColumnLv_->clear();
    // The plan's collections count from 1, so the loop runs up to and including Count().
    for (std::int32_t i = 1; i <= table.copyFields.Count(); ++i) {
        const CopyField& field = *table.copyFields.Item(automation::Variant(i));
        AddListViewRow(*dColumnLv_, {field.name, field.scolumn, field.stable});
    }
}

void DlgCopyDB2::addTable() {
    const std::string source = automation::Trim(sTableCmb_->currentText().toStdString());
    if (source.empty()) return;
    const std::string target = automation::Trim(dTableTxt_->text().toStdString());
    if (target.empty()) return context().userInterface().message("Target table name is missing");
    CopyDatabase& plan = CopyJob();
    // The target name is the table's key in the plan, so it has to be free before the new table is
    // built.
    if (plan.CopyTables.Exists(target)) return context().userInterface().message("Target table name is used.");
    auto table = std::make_shared<CopyTable>();
    ProgramEngineRunner engineCalls(context(), nullptr);
    // The table is filled before it joins the plan. If Init throws, the plan keeps its old content
    // and the guarded slot shows the error.
    table->Init(engineCalls, plan, source, true, true);
    // Set after Init, so the name the user typed stands, and the table's name and its key in the
    // plan are the same text.
    table->name = target;
    plan.CopyTables.Add(table, target);
    // Set right after the plan changed and before the refill, which may throw.
    plan.isDirty = true;
    FillReviewTab();
    MarkOtherTabsStale(3);
}

void DlgCopyDB2::deleteTable() {
    const std::string name = automation::Trim(dTableCmb_->currentText().toStdString());
    if (name.empty()) return;
    CopyDatabase& plan = CopyJob();
    // The plan goes first: if the removal throws, the lists still show the table that is still
    // there.
    plan.CopyTables.Remove(automation::Variant(name));
    plan.isDirty = true;
    dTableCmb_->removeItem(dTableCmb_->currentIndex());
    dTableCmb_->setCurrentIndex(-1);
    const int entry = FindListEntry(*dTableLst_, name);
    if (entry >= 0) {
        // takeItem hands the item over to the caller, so the unique_ptr deletes it at the end of
        // the block.
        std::unique_ptr<QListWidgetItem> taken(dTableLst_->takeItem(entry));
        // Taking an item can make Qt move the current row to a neighbour, which may load that
        // table's details through chooseReviewTable. Dropping the selection here, and emptying the
        // detail boxes after it, leaves nothing shown for a table the user did not pick.
        dTableLst_->clearSelection();
        dTableLst_->setCurrentRow(-1);
        dColumnLv_->clear();
    }
    copyIndex_->setChecked(false);
    copyData_->setChecked(false);
    filterTxt_->setPlainText({});
    joinTxt_->setPlainText({});
    MarkOtherTabsStale(3);
}

}  // namespace tarnwick
