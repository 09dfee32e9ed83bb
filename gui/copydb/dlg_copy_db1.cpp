/*
 * Lets the user pick two aliases and a set of source tables, and turns the choice into entries of
 * the shared plan. Picking an alias writes it to CopyJob() at once; Next then adds a CopyTable for
 * each selected row that can be prepared, and builds step 2. After the dialog closes, its owner
 * must still keep it alive to ask GetInfo for the outcome and take step 2 through GetNextDlg.
 */
#include "copydb/dlg_copy_db1.h"

#include "copydb/dlg_copy_db2.h"
#include "core/copyplan/copy_plan.h"

#include "common/framework/placed_controls.h"

#include "common/framework/form_conventions.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/list_controls.h"

#include "automation/collection.h"
#include "automation/vb_text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>

namespace tarnwick {
namespace {

// A twip is 1/1440 inch, so at 96 dots per inch 15 twips make one pixel: 6390 by 5745 twips is 426
// by 383 pixels.
constexpr int kWidthTwips = 6390;
constexpr int kHeightTwips = 5745;

std::string trimmedText(const QComboBox& box) { return automation::Trim(box.currentText().toStdString()); }

}  // namespace

DlgCopyDB1::DlgCopyDB1(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgCopyDB1") {
    setWindowTitle("Create Tables Step1 (Table Selection)");
    // Comes first because the lines below use the option buttons and, through Init, the alias
    // boxes created here.
    buildControls();
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    yesIndexOpt_->setChecked(true);
    yesDataOpt_->setChecked(true);
    Init();
}

void DlgCopyDB1::buildControls() {
    // the labels and options take the width of their frames: captions are wider in today's fonts
    placedCaption(*this, "Label1", "Choose alias as destination ", {360, 240, 2895, 375});
    DAliasCmb_ = &placedControl<QComboBox>(*this, "DAliasCmb", {360, 600, 2895, 315});
    placedCaption(*this, "Label2", "Choose alias as source", {360, 1200, 2895, 375});
    SAliasCmb_ = &placedControl<QComboBox>(*this, "SAliasCmb", {360, 1560, 2895, 315});

    // Each pair of options sits in its own group box: Qt makes radio buttons exclusive among
    // siblings, so the index choice and the data choice stay independent. Positions inside a box
    // count from that box's corner.
    QGroupBox& index = placedControl<QGroupBox>(*this, "Frame2", {240, 2280, 3015, 1215});
    index.setTitle("How to copy index");
    yesIndexOpt_ = &placedCaption<QRadioButton>(index, "yesIndexOpt", "Copy indexes ", {240, 240, 2535, 375});
    NoIndexOpt_ = &placedCaption<QRadioButton>(index, "NoIndexOpt", "Do not copy indexes ", {240, 600, 2535, 315});
    QGroupBox& data = placedControl<QGroupBox>(*this, "Frame1", {240, 3720, 3015, 1335});
    data.setTitle("How to copy tables");
    yesDataOpt_ = &placedCaption<QRadioButton>(data, "yesDataOpt", "Copy structure and data ", {240, 360, 2655, 315});
    noDataOpt_ = &placedCaption<QRadioButton>(data, "noDataOpt", "Copy structure only", {240, 720, 2655, 315});

    QGroupBox& tables = placedControl<QGroupBox>(*this, "Frame3", {3480, 120, 2655, 4935});
    tables.setTitle("Select source tables ");
    STableLst_ = &placedControl<QListWidget>(tables, "STableLst", {120, 360, 2415, 3765});
    // Select All depends on this mode, since selectAll does nothing in a list limited to a single
    // selection.
    STableLst_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPushButton& all = placedButton(tables, "YesAllCmd", "Select All", {120, 4440, 1095, 375});
    QPushButton& none = placedButton(tables, "NoAllCmd", "Reject All", {1440, 4440, 1095, 375});
    QPushButton& nextCmd = placedButton(*this, "NextCmd", "Next", {3600, 5160, 1200, 400});
    QPushButton& cancel = placedButton(*this, "CancelCmd", "Cancel", {4920, 5160, 1200, 400});

    // The activated signal comes from a user's pick, not from changes made in code, so filling the
    // boxes in Init does not touch the plan.
    connect(DAliasCmb_, &QComboBox::activated, this, [this] { chooseTarget(); });
    connect(SAliasCmb_, &QComboBox::activated, this, [this] { chooseSource(); });
    connect(&all, &QPushButton::clicked, STableLst_, &QListWidget::selectAll);
    connect(&none, &QPushButton::clicked, STableLst_, &QListWidget::clearSelection);
    connect(&nextCmd, &QPushButton::clicked, this, [this] { next(); });
    connect(&cancel, &QPushButton::clicked, this, &DlgCopyDB1::reject);
}

bool DlgCopyDB1::Init() {
    const std::shared_ptr<automation::Collection> aliases = AllAliasNames(context(), this);
    for (QComboBox* box : {DAliasCmb_, SAliasCmb_}) {
        // Init runs from the constructor and again from doNewCopyDbJob; clearing first keeps the
        // names from being listed twice.
        box->clear();
        AppendListTexts(*box, EntryTexts(*aliases));
        // A combo box selects its first entry when it is filled; -1 undoes that, so an alias the
        // user never picked is reported as missing by next().
        box->setCurrentIndex(-1);
    }
    return true;
}

// Answers by question text: aliases come back trimmed, the tables as a collection of names, the
// options as "yes" or "no". An unknown question gives an empty Variant.
automation::Variant DlgCopyDB1::GetInfo(const std::string& question) const {
    using automation::Variant;
    if (question == "next") return Variant(completed_ ? "yes" : "no");
    if (question == "target alias") return Variant(trimmedText(*DAliasCmb_));
    if (question == "source alias") return Variant(trimmedText(*SAliasCmb_));
    if (question == "source tables") {
        auto chosen = std::make_shared<automation::Collection>();
        for (int row = 0; row < STableLst_->count(); ++row)
            if (STableLst_->item(row)->isSelected()) chosen->add(Variant(STableLst_->item(row)->text().toStdString()));
        return Variant(chosen);
    }
    if (question == "copy index")
        return Variant(yesIndexOpt_->isChecked() ? "yes" : NoIndexOpt_->isChecked() ? "no" : "");
    if (question == "copy data") return Variant(yesDataOpt_->isChecked() ? "yes" : noDataOpt_->isChecked() ? "no" : "");
    return Variant();
}

DlgCopyDB2* DlgCopyDB1::GetNextDlg() {
    DlgCopyDB2* prepared = nextDlg_;
    // The pointer is given out once; a second call returns null, so two callers cannot both take
    // the same dialog.
    nextDlg_ = nullptr;
    return prepared;
}

void DlgCopyDB1::reject() {
    // Makes GetInfo("next") answer "no", which is how doNewCopyDbJob learns of the cancel.
    completed_ = false;
    DialogForm::reject();
}

void DlgCopyDB1::chooseTarget() {
    if (DAliasCmb_->currentText().isEmpty()) return;
    try {
        ProgramEngineRunner engineCalls(context(), nullptr);
        CopyJob().SetTgtDbAlias(context().tableCache(), engineCalls, DAliasCmb_->currentText().toStdString());
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
    }
}

void DlgCopyDB1::chooseSource() {
    HourGlassOn2 busy(context().screenPointer());
    busy.SetForm(this, nullptr);
    try {
        ProgramEngineRunner engineCalls(context(), nullptr);
        // An empty text leaves the plan's source as it is, and the list is filled from what the
        // plan holds.
        if (!SAliasCmb_->currentText().isEmpty())
            CopyJob().SetSrcDbAlias(context().tableCache(), engineCalls, SAliasCmb_->currentText().toStdString());
        STableLst_->clear();
        AppendListTexts(*STableLst_, EntryTexts(CopyJob().GetSourceTables2()));
    } catch (const std::exception& error) {
        // The busy state ends before the message opens, because busy itself lives until the method
        // returns.
        busy.TurnOff();
        context().userInterface().message(ErrorDescription(error));
    }
}

// Returns how many tables were added and counts the failed ones in errors. With three rows
// selected and one failing it returns 2 with errors 1, and the wizard goes on; if all three fail
// it returns 0 with errors 3. No selection gives 0 and 0, which lets next() choose the fitting
// message.
int DlgCopyDB1::planChosenTables(int& errors) {
    // Testing the "no" options means that a pair with neither button checked counts as copy.
    const bool copyIndex = !NoIndexOpt_->isChecked();
    const bool copyData = !noDataOpt_->isChecked();
    CopyDatabase& plan = CopyJob();
    int planned = 0;
    errors = 0;
    std::vector<std::string> chosen;
    for (int row = 0; row < STableLst_->count(); ++row)
        if (STableLst_->item(row)->isSelected()) chosen.push_back(STableLst_->item(row)->text().toStdString());
    ProgramEngineRunner engineCalls(context(), nullptr);
    // Takes all chosen names in one call, ahead of the first table's Init. A failure here is
    // outside the per-table try, so it reaches next() and closes the dialog.
    plan.ReadSourceColumns(engineCalls, chosen);
    // Tables already in the plan are counted in: 2 held and 5 chosen reserve room for 7.
    plan.CopyTables.Reserve(static_cast<std::size_t>(plan.CopyTables.Count()) + chosen.size());
    for (int row = 0; row < STableLst_->count(); ++row) {
        if (!STableLst_->item(row)->isSelected()) continue;
        try {
            auto table = std::make_shared<CopyTable>();
            table->Init(engineCalls, plan, STableLst_->item(row)->text().toStdString(), copyIndex, copyData);
            plan.CopyTables.Add(table, table->name);
            // Counted only after Init and Add have both succeeded, so a table that throws adds to
            // errors alone.
            ++planned;
        } catch (const std::exception& error) {
            context().userInterface().message("Error: " + ErrorDescription(error) +
                                              "\r\nThis source table will be removed from copy list.");
            ++errors;
        }
    }
    return planned;
}

void DlgCopyDB1::next() {
    HourGlassOn2 busy(context().screenPointer());
    busy.SetForm(this, nullptr);
    ui::UserInterface& userInterface = context().userInterface();
    try {
        const std::string target = trimmedText(*DAliasCmb_);
        const std::string source = trimmedText(*SAliasCmb_);
        // The early returns with a message leave the dialog open, so the user can correct the
        // choice and press Next again.
        if (target.empty()) return userInterface.message("Target Alias is missing.");
        if (source.empty()) return userInterface.message("Source Alias is missing.");
        // aliases are one and the same whatever their letter case
        if (automation::equalsNoCase(target, source)) return userInterface.message("Copy to oneself is not allowed.");
        int errors = 0;
        if (planChosenTables(errors) == 0)
            return userInterface.message(errors > 0 ? "Copy list is empty." : "Source Table is not selected.");
        QPointer<DlgCopyDB2> step2 = new DlgCopyDB2(context(), parentWidget());  // owned by the frame
        // When step 2 cannot be prepared it is unloaded and step 1 stays open, with nextDlg_ not
        // set to it.
        if (!step2->Init()) {
            Unload(*step2);
            return;
        }
        // Both fields are set before done(), which ends exec() and lets the caller read them.
        nextDlg_ = step2;
        completed_ = true;
        hide();
        done(QDialog::Accepted);
    } catch (const std::exception&) {
        // An exception from planning or from building step 2 ends the wizard: GetInfo("next") then
        // answers "no". Failures of single tables do not come here, as planChosenTables handles
        // them.
        completed_ = false;
        hide();
        done(QDialog::Rejected);
    }
}

}  // namespace tarnwick
