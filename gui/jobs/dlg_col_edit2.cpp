/*
 * Lets the user pick an alias and a table, sort the table's columns between two lists, and write
 * the outcome into the boxes of the bound host window. Picking an alias fills the table box, and
 * picking a table fills the left list and stars its key columns. Each list has a click record,
 * which trackClick keeps in step with the selection and which decides the order of a move or a
 * reorder. Rows and records must change together, so the code that replaces rows also resets or
 * resizes the record. Apply takes the right list as it stands and picks the boxes by the host's
 * kind.
 */
#include "jobs/dlg_col_edit2.h"
#include "common/framework/placed_controls.h"

#include "common/framework/form_controls.h"
#include "common/framework/form_conventions.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/my_msg_box.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/framework/window_placement.h"
#include "common/helpers/list_controls.h"
#include "common/helpers/text_boxes.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {
namespace {

constexpr int kWidthTwips = 5400;
constexpr int kHeightTwips = 6000;
constexpr const char* kReorderPrefix = "00 ";
// Must equal the length of kReorderPrefix, because trackClick and CmdReorderDone_Click cut this
// many characters off without looking at them. Number 7 becomes "7" and two blanks, 12 becomes
// "12" and one blank; a number of four digits would be cut to its first three.
constexpr int kPrefixLength = 3;

std::string itemText(const QListWidget& list, int row) { return list.item(row)->text().toStdString(); }

// A click number as a reorder prefix: padded with blanks to three characters.
QString numberPrefix(std::int32_t number) { return QString::number(number).leftJustified(kPrefixLength, ' ', true); }

void unselectAll(QListWidget& list) { list.clearSelection(); }

}  // namespace

// The two Done buttons are hidden only after buildControls, which creates them; each shares its
// rectangle with its Start button, so one of a pair is to be visible at a time.
DlgColEdit2::DlgColEdit2(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgColEdit2") {
    setWindowTitle("Editing Tool for Table/Column Selection");
    setModal(false);
    buildControls();
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
    CmdReorderDone_->hide();
    CmdPkDone_->hide();
    registerAs("DlgColEdit2");
}

void DlgColEdit2::buildControls() {
    // Rectangles are left, top, width and height in twips, and those of controls inside the frame
    // count from the frame's corner. The right list, for example, ends at 2940 + 2100 = 5040,
    // inside the frame's width of 5160.
    Label4_ = &placedCaption(*this, "Label4", "Editing", {120, 150, 700, 255});
    Option1_ = &placedControl<QRadioButton>(*this, "Option1", {900, 105, 1900, 315});
    Option1_->setText("Source Table");
    Option2_ = &placedControl<QRadioButton>(*this, "Option2", {2900, 105, 1900, 315});
    Option2_->setText("Target Table");
    QGroupBox& frame = placedControl<QGroupBox>(*this, "Frame1", {120, 450, 5160, 4935});

    placedCaption(frame, "Label1", "DB Alias", {120, 300, 900, 255});
    AliasNameCmb_ = &placedControl<QComboBox>(frame, "AliasNameCmb", {1080, 240, 3900, 315});
    makeTypedCombo(*AliasNameCmb_);
    placedCaption(frame, "Label5", "Table", {120, 690, 900, 255});
    TableNameCmb_ = &placedControl<QComboBox>(frame, "TableNameCmb", {1080, 630, 3900, 315});
    makeTypedCombo(*TableNameCmb_);
    placedCaption(frame, "Label2", "Removed Field", {120, 1050, 2200, 255});
    LstRemoved_ = &placedControl<QListWidget>(frame, "LstRemoved", {120, 1320, 2100, 2790});
    placedCaption(frame, "Label3", "Selected Field", {2940, 1050, 2100, 255});
    LstSelected_ = &placedControl<QListWidget>(frame, "LstSelected", {2940, 1320, 2100, 2790});
    for (QListWidget* list : {LstRemoved_, LstSelected_}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // every click is tracked; a selection changed by the keyboard too, outside reordering
        connect(list, &QListWidget::itemClicked, this, [this, list] { guardListWork([&] { trackClick(*list); }); });
        // Outside reordering a mouse click may run trackClick twice, once for each signal, which
        // is harmless because the second pass finds selection and numbers already in step. While
        // reordering each pass toggles the number, so a second one would take back the number just
        // given; therefore only itemClicked counts then.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
            if (!recordOf(*list).reordering()) guardListWork([&] { trackClick(*list); });
        });
    }
    // The inner handler keeps references to the two lists, not to this function's locals; the
    // lists are children of the dialog, as the buttons are, so they are there whenever a button
    // can be clicked.
    const auto move = [this](QPushButton& control, bool all, QListWidget& from, QListWidget& to) {
        connect(&control, &QPushButton::clicked, this,
                [this, all, &from, &to] { guardListWork([&] { all ? moveAll(from, to) : moveChosen(from, to); }); });
    };
    move(placedButton(frame, "sAddAll", ">>", {2280, 1500, 600, 345}), true, *LstRemoved_, *LstSelected_);
    move(placedButton(frame, "sAdd", ">", {2280, 1920, 600, 345}), false, *LstRemoved_, *LstSelected_);
    move(placedButton(frame, "sRmv", "<", {2280, 2340, 600, 345}), false, *LstSelected_, *LstRemoved_);
    move(placedButton(frame, "sRmvAll", "<<", {2280, 2760, 600, 345}), true, *LstSelected_, *LstRemoved_);
    placedButton(frame, "cmdGetColumns", "Get Columns", {120, 4260, 1200, 345}).hide();
    CmdPkStart_ = &placedButton(frame, "CmdPkStart", "Pk Start", {1080, 4260, 1500, 345});
    CmdPkDone_ = &placedButton(frame, "CmdPkDone", "Pk Done", {1080, 4260, 1500, 345});
    CmdReorderStart_ = &placedButton(frame, "CmdReorderStart", "ReOredr Start", {2760, 4260, 1700, 345});
    CmdReorderDone_ = &placedButton(frame, "CmdReorderDone", "Reorder Done", {2760, 4260, 1700, 345});
    connect(CmdReorderStart_, &QPushButton::clicked, this, [this] { CmdReorderStart_Click(); });
    connect(CmdReorderDone_, &QPushButton::clicked, this, [this] { CmdReorderDone_Click(); });

    connect(&placedButton(*this, "CmdApply", "Apply", {2520, 5500, 1215, 375}), &QPushButton::clicked, this,
            [this] { CmdApply_Click(); });
    connect(&placedButton(*this, "CmdExit", "Exit", {3900, 5500, 1215, 375}), &QPushButton::clicked, this,
            &DlgColEdit2::reject);
    // The activated signal comes from the user's choice and not from clear or setEditText, so the
    // code can refill both boxes without starting these handlers.
    connect(AliasNameCmb_, &QComboBox::activated, this, [this] { AliasNameCmb_Click(); });
    connect(TableNameCmb_, &QComboBox::activated, this, [this] { TableNameCmb_Click(); });
}

// --- binding

void DlgColEdit2::InitForm(ColumnEditorHost& host) {
    // Binding the same host again keeps alias, table and lists as the user left them. After Exit,
    // or once the host's window is destroyed, host() is null, so even a returning host starts with
    // an empty editor.
    if (this->host() == &host) return;
    host_ = &host;
    hostWindow_ = &host.hostWindow();
    for (QComboBox* box : {AliasNameCmb_, TableNameCmb_}) {
        box->clear();
        box->setEditText(QString());
    }
    emptyLists();
    setOptionsFor(host.hostKind());
}

// Adapts captions and visibility to the host's kind and leaves neither option chosen, except for a
// new table. Kind::Other returns early and keeps whatever the previous host had set.
void DlgColEdit2::setOptionsFor(ColumnEditorHost::Kind kind) {
    using Kind = ColumnEditorHost::Kind;
    // The captions are also keys: editingTarget returns the chosen one and the Apply code compares
    // it with the same literals. A caption changed here must be changed there too, or its branch
    // is no longer reached.
    const auto captions = [this](const char* first, const char* second) {
        Option1_->setText(first);
        Option2_->setText(second);
    };
    bool optionsShown = true;
    switch (kind) {
    case Kind::DataTrans: captions("Source Table", "Target Table"); break;
    case Kind::CheckMapping: captions("FK Table", "PK Table"); break;
    case Kind::NewTable: captions("Insert Table", "Insert Field"); break;
    case Kind::CheckKey: optionsShown = false; break;
    case Kind::Validation:
        optionsShown = false;
        // The flag outlives this binding: no later kind shows the button again, and
        // TableNameCmb_Click stops enabling it.
        pkStartRetired_ = true;
        CmdPkStart_->hide();
        break;
    case Kind::Other: return;
    }
    // The element type is spelled out because a braced list of label and radio button pointers has
    // no common type to deduce.
    for (QWidget* control : std::initializer_list<QWidget*>{Label4_, Option1_, Option2_})
        control->setVisible(optionsShown);
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
    // while both are cleared and then restored. Without this the choice made for the former host
    // would carry over to the new one.
    for (QRadioButton* option : {Option1_, Option2_}) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    if (kind == Kind::NewTable) Option2_->setChecked(true);
}

// Goes through host() and not host_, so that a host whose window is already destroyed is not
// touched. The box is cleared before the pointers are dropped, since the host cannot be reached
// afterwards.
void DlgColEdit2::releaseHost() {
    if (ColumnEditorHost* bound = host()) {
        bound->EditorOn().setChecked(false);
        bound->hostWindow().update();
    }
    host_ = nullptr;
    hostWindow_ = nullptr;
}

void DlgColEdit2::reject() {
    releaseHost();
    hide();
}

void DlgColEdit2::closeEvent(QCloseEvent* event) {
    // Only a close that belongs to unloading lets the host go here; for any other close the
    // binding is left alone and the base class decides.
    if (IsUnloading(*this)) releaseHost();
    DialogForm::closeEvent(event);
}

bool DlgColEdit2::event(QEvent* event) {
    // The aliases are read anew at each activation, so the list follows changes made while another
    // window was in front.
    if (event->type() == QEvent::WindowActivate) fillAliasNames();
    return DialogForm::event(event);
}

// --- alias, table and columns

void DlgColEdit2::fillAliasNames() {
    // Clearing an editable combo box also empties its text, so the shown alias is remembered and
    // put back, whether or not the read succeeded.
    const QString shown = AliasNameCmb_->currentText();
    try {
        // The names are fetched before the box is cleared; a failing call therefore cannot leave
        // the list empty.
        const std::shared_ptr<automation::Collection> names = AllAliasNames(context(), this);
        AliasNameCmb_->clear();
        AppendListTexts(*AliasNameCmb_, EntryTexts(*names));
    } catch (...) {
        // an activation while another engine call runs: the list stays as it was
    }
    AliasNameCmb_->setEditText(shown);
}

void DlgColEdit2::AliasNameCmb_Click() {
    HourGlassOn2 busy(context().screenPointer());
    busy.SetForm(this, nullptr);
    const std::string alias = automation::Trim(AliasNameCmb_->currentText().toStdString());
    if (alias.empty()) return;
    try {
        zelk::ITarnwick& engine = context().requireEngine();
        // The alias must be read successfully before its tables are asked for; with an empty
        // result the table box and the column lists stay as they are.
        if (!context().engineCall().run(this, "Reading the alias", [&] { return engine.GetDbAlias(alias); })) return;
        const std::shared_ptr<automation::Collection> tables = context().tableCache().GetCachedTables(alias);
        TableNameCmb_->clear();
        if (tables) AppendListTexts(*TableNameCmb_, EntryTexts(*tables));
        TableNameCmb_->setEditText(QString());
        // The listed columns belong to a table of the former alias, so they go together with the
        // table name.
        emptyLists();
    } catch (const std::exception&) {
        // The hourglass is ended first, so that the message does not appear under a busy pointer.
        busy.TurnOff();
        context().userInterface().message(zelk::CurrentErrorDescription());
    }
}

void DlgColEdit2::TableNameCmb_Click() {
    HourGlassOn2 busy(context().screenPointer());
    busy.SetForm(this, nullptr);
    if (IsBlankTextBox(*AliasNameCmb_)) {
        context().userInterface().message("Database Alias name is missing");
        return;
    }
    if (IsBlankTextBox(*TableNameCmb_)) {
        context().userInterface().message("Table name is missing");
        return;
    }
    // markKeyColumns may have disabled the button for the previous table, so each new table starts
    // with it enabled.
    if (!pkStartRetired_) CmdPkStart_->setEnabled(true);
    const std::string stem =
        "[" + AliasNameCmb_->currentText().toStdString() + "]." + TableNameCmb_->currentText().toStdString();
    try {
        fetchColumns(stem);
    } catch (const std::exception&) {
        busy.TurnOff();
        context().userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Reads the column names inside the engine call and touches the lists only afterwards. No
// recordset gives no value and ends in the message, while a recordset without rows gives an empty
// vector and simply empties the lists.
void DlgColEdit2::fetchColumns(const std::string& stem) {
    zelk::ITarnwick& engine = context().requireEngine();
    const auto columns = context().engineCall().run(this, "Reading the columns", [&] {
        // The engine gets a local copy, so stem is unchanged for the message and the key lookup
        // whatever the call does with its argument.
        std::string table = stem;
        std::shared_ptr<ado::Recordset> rows = engine.GetTableColumns(table);
        std::optional<std::vector<std::string>> names;
        if (!rows) return names;
        names.emplace();
        try {
            for (; !rows->eof(); rows->moveNext())
                names->push_back(rows->fields().item("COLUMN_NAME").value().toString());
        } catch (...) {  // any failure is raised again after this
            // The recordset is closed on the failing path as well as on the normal one, before the
            // error travels on to TableNameCmb_Click.
            CloseAdoObject(rows);
            throw;
        }
        CloseAdoObject(rows);
        return names;
    });
    if (!columns) {
        context().userInterface().message("Tarnwick cannot detect columns for table " + stem);
        return;
    }
    // Reached only after a successful read, so a failed one leaves the former columns in place.
    // Both lists are emptied, because columns already selected belong to the former table.
    emptyLists();
    AppendListTexts(*LstRemoved_, EntryTexts(*columns));
    removedOrder_.resize(LstRemoved_->count());
    markKeyColumns(stem);
}

// Puts the star into the item's text itself, so "ID" becomes "*ID" and keeps the mark through
// moves and reordering. A key column without an exactly equal row is skipped, and Pk Start is
// disabled only when at least one row was marked.
void DlgColEdit2::markKeyColumns(const std::string& stem) {
    zelk::ITarnwick& engine = context().requireEngine();
    const std::shared_ptr<automation::Collection> keys = context().engineCall().run(this, "Reading the key", [&] {
        std::string table = stem;
        return engine.GetTablePrimaryKey(table);
    });
    if (!keys) return;
    bool marked = false;
    for (const automation::Variant& key : *keys) {
        const QList<QListWidgetItem*> equal =
            LstRemoved_->findItems(QString::fromStdString(key.toString()), Qt::MatchExactly);
        if (equal.isEmpty()) continue;
        equal.front()->setText("*" + equal.front()->text());
        marked = true;
    }
    if (marked) CmdPkStart_->setEnabled(false);
}

void DlgColEdit2::emptyLists() {
    LstRemoved_->clear();
    LstSelected_->clear();
    // Fresh records, so that click numbers given to the old rows are not applied to new rows at
    // the same positions.
    removedOrder_ = MyList();
    selectedOrder_ = MyList();
}

// --- clicks and moves

const MyList& DlgColEdit2::clickOrder(const QListWidget& list) const {
    return &list == LstSelected_ ? selectedOrder_ : removedOrder_;
}

// The writable twin of clickOrder; both treat any list other than the selected one as the removed
// one.
MyList& DlgColEdit2::recordOf(const QListWidget& list) {
    return &list == LstSelected_ ? selectedOrder_ : removedOrder_;
}

template <typename Work>
void DlgColEdit2::guardListWork(Work&& work) {
    try {
        work();
    } catch (const std::exception&) {
        context().userInterface().message(zelk::CurrentErrorDescription());
        hide();
        Unload(*this);
    }
}

// Scans the whole list, because one click in an extended selection can change many rows. Click C,
// add A, drop C, add B: C gets 1, A gets 2, C returns to 0, B gets 3. Numbers are not reused, so
// gaps arise, and the readers walk from 1 to lastIndex and pass over them. Rows selected in one go
// are numbered from top to bottom.
void DlgColEdit2::trackClick(QListWidget& list) {
    MyList& record = recordOf(list);
    record.resize(list.count());
    for (int row = 0; row < list.count(); ++row) {
        QListWidgetItem& item = *list.item(row);
        const auto index = static_cast<std::size_t>(row);
        const std::int32_t number = record.order(index);
        if (!record.reordering()) {
            if (item.isSelected() && number == 0)
                record.setOrder(index, ++record.lastIndex);
            else if (!item.isSelected() && number != 0)
                record.setOrder(index, 0);
            continue;
        }
        // While reordering, rows outside the selection keep their numbers; a selected row toggles
        // between a new number and none. "00 NAME" becomes "1  NAME" at the first click and "00
        // NAME" again at the second.
        if (!item.isSelected()) continue;
        const std::int32_t next = number == 0 ? ++record.lastIndex : 0;
        record.setOrder(index, next);
        item.setText((next == 0 ? QString(kReorderPrefix) : numberPrefix(next)) + item.text().mid(kPrefixLength));
    }
}

// Copies the texts in click order, then removes the selected rows. With A numbered 2, B unselected
// and C numbered 1, the target receives C, then A, and B stays behind.
void DlgColEdit2::moveChosen(QListWidget& from, QListWidget& to) {
    const MyList& record = clickOrder(from);
    for (std::int32_t number = 1; number <= record.lastIndex; ++number)
        for (int row = 0; row < from.count() && static_cast<std::size_t>(row) < record.size(); ++row)
            if (record.order(static_cast<std::size_t>(row)) == number) to.addItem(from.item(row)->text());
    // Runs backwards so that taking a row does not shift those still to be checked. The copying
    // has to be finished by now: taking a selected row can raise a selection change, which lets
    // trackClick rewrite the record.
    for (int row = from.count() - 1; row >= 0; --row)
        if (from.item(row)->isSelected()) {
            const std::unique_ptr<QListWidgetItem> taken(from.takeItem(row));  // a taken item is ours to free
        }
    afterMove();
}

// Keeps the rows' own order and ignores click numbers. The texts are copied first, since clear
// deletes the items.
void DlgColEdit2::moveAll(QListWidget& from, QListWidget& to) {
    for (int row = 0; row < from.count(); ++row) to.addItem(from.item(row)->text());
    from.clear();
    afterMove();
}

// Ends every move with no selection and no click numbers in either list, matching the rows they
// now hold. Reordering needs at least two selected columns.
void DlgColEdit2::afterMove() {
    ClearSelction(*LstRemoved_);
    ClearSelction(*LstSelected_);
    CmdReorderStart_->setEnabled(LstSelected_->count() > 1);
}

void DlgColEdit2::ClearSelction(QListWidget& list) {
    // Without the blocker, clearing the selection would call trackClick in the middle of the
    // reset.
    const QSignalBlocker quiet(list);
    unselectAll(list);
    MyList& record = recordOf(list);
    record.resize(list.count());
    record.clear();
}

// The order matters: old click numbers go first, then each row gets its prefix, and only then does
// the record switch to reordering. From there on trackClick cuts three characters off each clicked
// row, which would be part of the name if the prefix were not there.
void DlgColEdit2::CmdReorderStart_Click() {
    ClearSelction(*LstSelected_);
    for (int row = 0; row < LstSelected_->count(); ++row)
        LstSelected_->item(row)->setText(kReorderPrefix + LstSelected_->item(row)->text());
    selectedOrder_.setTask(MyList::kReorder);
    CmdReorderStart_->hide();
    CmdReorderDone_->show();
}

// Accepts the new order only when each row has a number; otherwise reordering goes on with the
// numbers kept. Clicking C, A, B in a list of A, B, C gives them 2, 3 and 1, and the rows are
// rebuilt as C, A, B without prefixes.
void DlgColEdit2::CmdReorderDone_Click() {
    MyList& record = selectedOrder_;
    record.resize(LstSelected_->count());
    for (std::size_t row = 0; row < record.size(); ++row)
        if (record.order(row) == 0) {
            context().userInterface().message("Reorder not completed, please continue");
            return;
        }
    QStringList ordered;
    for (std::int32_t number = 1; number <= record.lastIndex; ++number)
        for (std::size_t row = 0; row < record.size(); ++row)
            if (record.order(row) == number)
                ordered << LstSelected_->item(static_cast<int>(row))->text().mid(kPrefixLength);
    {
        // Signals are held back while the rows are replaced, because the record describes the old
        // rows until it is reset below.
        const QSignalBlocker quiet(*LstSelected_);
        LstSelected_->clear();
        LstSelected_->addItems(ordered);
    }
    record.setTask({});
    record.resize(LstSelected_->count());
    record.clear();
    CmdReorderDone_->hide();
    CmdReorderStart_->show();
}

// --- Apply

QString DlgColEdit2::editingTarget() const {
    if (Option1_->isChecked()) return Option1_->text();
    if (Option2_->isChecked()) return Option2_->text();
    return {};
}

void DlgColEdit2::CmdApply_Click() {
    if (LstSelected_->count() == 0) {
        myMsgBox& box = context().defaultInstance<myMsgBox>();
        box.Message().setText("No selected columns");
        box.exec();
        return;
    }
    std::vector<std::string> names;
    // The texts are taken as shown, key stars included; only the validation branch strips them.
    for (int row = 0; row < LstSelected_->count(); ++row) names.push_back(itemText(*LstSelected_, row));
    const std::string columns = automation::Join(names, ", ");
    const std::string stem =
        "[" + AliasNameCmb_->currentText().toStdString() + "]." + TableNameCmb_->currentText().toStdString();
    // Alias Sales, table Orders and the rows "*ID" and "Name" give "[Sales].Orders(*ID, Name)".
    const std::string definition = stem + "(" + columns + ")";
    ColumnEditorHost* bound = host();
    // The host's window may have been destroyed while the editor stayed open. The helpers below
    // use host() without a check and rely on this one.
    if (!bound) return;
    using Kind = ColumnEditorHost::Kind;
    const QString target = editingTarget();
    switch (bound->hostKind()) {
    case Kind::DataTrans: applyToDataTrans(definition); break;
    // With neither option chosen nothing is written, and no message appears.
    case Kind::CheckMapping:
        if (target == "FK Table")
            setHostText("TxtFkTable", definition);
        else if (target == "PK Table")
            setHostText("TxtPkTable", definition);
        break;
    case Kind::CheckKey: setHostText("TxtPkTable", definition); break;
    // This kind takes table and fields in two separate boxes, so the combined definition is not
    // used. One leading star is removed from each name: "*ID" becomes "ID".
    case Kind::Validation: {
        // the engine takes the key fields into its select list as they are: no key marks
        std::vector<std::string> bare;
        for (const std::string& name : names) bare.push_back(name.starts_with('*') ? name.substr(1) : name);
        setHostText("TableTxt", stem);
        setHostText("KFieldTxt", automation::Join(bare, ", "));
        break;
    }
    case Kind::NewTable: applyToNewTable(stem, columns); break;
    case Kind::Other: break;
    }
}

// Writes the target table directly, but a source table may first have to replace the host's query.
// Any answer other than OK leaves the host unchanged.
void DlgColEdit2::applyToDataTrans(const std::string& definition) {
    const QString target = editingTarget();
    if (target.isEmpty()) {
        context().userInterface().message("Editing target is missing");
        return;
    }
    if (target == "Target Table") {
        setHostText("TxtDtable", definition);
        return;
    }
    auto* queryOption = host()->hostWindow().findChild<QCheckBox*>("QueryOption");
    if (queryOption && queryOption->isChecked()) {
        const ui::Answer answer = context().userInterface().question(
            "Currently, Data Service Dialog uses query to define source.\r\n"
            "This action will replace it with source table. Continue?",
            "Warning", ui::Buttons::OkCancel);
        if (answer != ui::Answer::Ok) return;
        // The box is cleared before the host's handler runs, so the handler finds the new state.
        // It has to be called explicitly, because setChecked does not raise clicked. The source
        // text is written last, after whatever the handler does to the window.
        queryOption->setChecked(false);
        host()->Click_QueryOption();
    }
    setHostText("TxtStable", definition);
}

// Sends one part only, the bare table or the bare column list, so that the user can place each
// separately in the query text.
void DlgColEdit2::applyToNewTable(const std::string& stem, const std::string& columns) {
    auto* box = host()->hostWindow().findChild<QWidget*>("txtQuery");
    if (!box) return;
    const QString target = editingTarget();
    if (target == "Insert Table")
        SendKeysTo(stem, *box);
    else if (target == "Insert Field")
        SendKeysTo(columns, *box);
}

void DlgColEdit2::setHostText(const char* boxName, const std::string& text) {
    // The box is looked up by object name anywhere below the host's window, so these names must
    // match the ones the host gives its controls. A box that is not found is passed over silently.
    if (auto* box = host()->hostWindow().findChild<QWidget*>(QLatin1String(boxName)))
        setTextBoxText(*box, QString::fromStdString(text));
}

void ShowColumnEditor(ProgramContext& context, ColumnEditorHost& host, QWidget& window, bool on) {
    if (!on) {
        // Asks only for an instance that is already loaded, so clearing the box does not create an
        // editor just to hide it. Hiding does not release the host, and when the same host turns
        // the editor on again its lists are still there.
        if (DlgColEdit2* editor = context.loadedInstance<DlgColEdit2>()) editor->hide();
        return;
    }
    DlgColEdit2& editor = context.defaultInstance<DlgColEdit2>();
    // Binding comes before showing, so the window appears with the options and lists that fit this
    // host.
    editor.InitForm(host);
    ShowOverOwner(editor, window, QPointF(0.5, 0.2));
}

}  // namespace tarnwick
