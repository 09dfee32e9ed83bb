/*
 * Sets up the record editor, routes its events and gives the caller's recordset back at the end.
 * Init reads what kind of source the alias stands for, refuses it or runs Form_Load, and then
 * narrows the query types offered. Form_Load saves the recordset's position and filter, fills the
 * field grid and the statement model from the current record and binds the selection grid. Unload,
 * which the destructor also calls, restores the recordset before ReleaseObject drops the
 * references. The flags Refilling and GridEditOn keep the grid's signals and the in-cell edit from
 * disturbing each other.
 */
#include "records/dlg_zi_ra_duviza.h"

#include "core/records/result_helpers.h"
#include "records/drag_tools.h"
#include "records/editor_check_column.h"
#include "records/key_chooser.h"
#include "records/record_editor_controls.h"
#include "records/record_editor_tools.h"
#include "records/record_window_layout.h"

#include "common/framework/engine_call.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"
#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>

namespace tarnwick {
namespace {

constexpr float kWindowWidth = 7110;
constexpr float kWindowHeight = 8310;

// How the alias's session reads literals and quotes names. Without an answer the statements
// follow the server's defaults: backslashes doubled on MariaDB, names in double quotes.
StatementTarget readStatementTarget(zelk::ITarnwick& engine, const std::string& aliasName,
                                    const std::string& dbmsName) {
    StatementTarget target = StatementTarget::of(dbmsName);
    try {
        const std::shared_ptr<zelk::IDbAlias> alias = engine.GetDbAlias(aliasName);
        target.rules = zelk::AliasLiteralRules(*alias);
        target.identifierQuote = alias->GetDbProperty("IDENTIFIER_QUOTE_CHAR");
    } catch (const std::exception&) {
        // The literal rules may already be replaced when reading the quote character fails.
        // Starting over keeps the target from mixing the alias's rules with a default quote.
        target = StatementTarget::of(dbmsName);
    }
    return target;
}

}  // namespace

DlgZiRaDuviza::DlgZiRaDuviza(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgZiRaDuviza"), beep_([] { QApplication::beep(); }) {
    setWindowTitle("ZI RaDuviza");
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    // The controls come first because the drag tools, the copy and paste tools and the check
    // column are all built on references to them.
    controls_ = std::make_unique<RecordEditorControls>(*this);
    dragTools_ = new DragTools(context, *this, controls_->DragText1(), controls_->cmdDragControl(), {true, "RuZuzad"});
    tools_ = new RecordEditorTools(
        *this, *controls_, [this](const QString& text) { pasteText(text); },
        [this](const std::exception& error) { showError(error); });
    checkColumn_ = std::make_unique<EditorCheckColumn>(controls_->Fg1(), *this);
    connectControls();
}

DlgZiRaDuviza::~DlgZiRaDuviza() { Unload(); }

void DlgZiRaDuviza::connectControls() {
    connect(&controls_->Option1(), &QRadioButton::clicked, this, [this] { queryTypeClicked(QueryType::Update); });
    connect(&controls_->Option2(), &QRadioButton::clicked, this, [this] { queryTypeClicked(QueryType::Delete); });
    connect(&controls_->Option3(), &QRadioButton::clicked, this, [this] { queryTypeClicked(QueryType::Insert); });
    connect(&controls_->Check1(), &QCheckBox::toggled, this, [this] { Check1_Changed(); });
    connect(&controls_->Frame3(), &KeyChooser::keysChosen, this,
            [this](const QStringList& keys) { ApplyChosenKeys(keys); });
    connect(&controls_->Text1(), &QPlainTextEdit::textChanged, this, [this] {
        // A statement of blanks alone counts as empty and leaves Copy and Execute disabled.
        const bool filled = !automation::Trim(controls_->Text1().toPlainText().toStdString()).empty();
        controls_->cmdCopy().setEnabled(filled);
        controls_->cmdExecute().setEnabled(filled);
    });
    connect(&controls_->CmdUpdateQuery(), &QPushButton::clicked, this, [this] { RefreshStatement(); });
    connect(&controls_->cmdExecute(), &QPushButton::clicked, this, [this] { cmdExecute_Click(); });
    connect(&controls_->cmdExit(), &QPushButton::clicked, this, [this] { hide(); });

    connect(&controls_->Fg1(), &QTableWidget::cellClicked, this, [this] { Fg1_Click(); });
    connect(&controls_->Fg1(), &QTableWidget::cellDoubleClicked, this, [this] { Fg1_Click(); });
    connect(&controls_->Fg1(), &QTableWidget::currentCellChanged, this,
            [this](int, int column, int, int previousColumn) {
                // Leaving column 1 ends an open in-cell edit, even during a refill. The row is
                // shown only outside a refill and for a real cell, since Qt reports column -1 when
                // there is no current cell.
                if (previousColumn == 1 && !controls_->txtEdit().isHidden()) MyStopGridEdit();
                if (!Refilling && column >= 0) ShowCurrentRow();
            });
    connect(controls_->Fg1().verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (GridEditOn) MyStopGridEdit();
    });
    connect(controls_->SelectionGrid().selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionMoved(); });
    // The grid and its viewport are both watched: mouse presses arrive at the viewport, focus
    // changes at the grid itself.
    controls_->Fg1().installEventFilter(this);
    controls_->Fg1().viewport()->installEventFilter(this);
    controls_->txtEdit().installEventFilter(this);
    controls_->Frame4().installEventFilter(this);
    installEventFilter(this);
    // Without tracking, Qt sends the window mouse moves only while a button is held, and moving
    // the bare mouse over it could not end an edit.
    setMouseTracking(true);
}

bool DlgZiRaDuviza::Init(std::shared_ptr<zelk::ITarnwick> con, DataGrid& InParentDataGrid,
                         std::shared_ptr<automation::Collection> InKeyFields, const std::string& InQuery,
                         const std::string& InEzDbAlias, const std::string& InTable) {
    Engine = std::move(con);
    ParentGrid = &InParentDataGrid;
    EditRecordset = InParentDataGrid.dataSource();
    // A null key collection becomes an empty one, so the loading can dereference KeyFields without
    // a check.
    KeyFields = InKeyFields ? std::move(InKeyFields) : std::make_shared<automation::Collection>();
    Query = InQuery;
    TableName = InTable;
    AliasName = InEzDbAlias;
    auto aliasProperty = [this](const char* name) {
        return context().engineCall().run(this, "Reading the alias's properties", [&] {
            std::string property = name;
            return Engine->GetDbAlias(AliasName)->GetDbProperty(property);
        });
    };
    try {
        // A DBMS name that cannot be read is tolerated: it stays empty and the target starts from
        // the defaults for that. The channel type below has no such fallback, and its failure
        // reaches the caller.
        if (Engine) DbmsName = aliasProperty("DBMS Name");
    } catch (const std::exception&) {
        DbmsName.clear();
    }
    Target = StatementTarget::of(DbmsName);
    if (Engine)
        Target = context().engineCall().run(this, "Reading the alias's properties",
                                            [&] { return readStatementTarget(*Engine, AliasName, DbmsName); });
    const std::string channel = aliasProperty("ZELK_CHANNEL_TYPE");
    const std::size_t jet = channel.find("THROUGH_JET:");
    // The marker is 12 characters long, so "THROUGH_JET:Excel 8.0" gives "Excel 8.0", which the
    // substring test for Excel accepts. "Text" and "HTML" must match exactly. Without the marker
    // the type is empty and the editor loads with no limits from here.
    const std::string isamType = jet == std::string::npos ? std::string() : channel.substr(jet + 12);
    ui::UserInterface& ui = context().userInterface();
    if (isamType == "HTML") {
        ui.message("Sorry, you cannot use RaDaDazod with this data source.");
        // Form_Load has not run, so loaded_ is still false and a later Unload leaves the
        // recordset's position and filter alone.
        ReleaseObject();
        return false;
    }
    if (isamType.find("Excel") != std::string::npos) {
        ui.message("You can do insert and update with this data source, but not delete.");
        Form_Load();
        // The limits are set after Form_Load because it chooses the query type from the option
        // buttons itself. If Delete was the choice, it is moved to Update.
        controls_->Option2().setEnabled(false);
        if (controls_->Option2().isChecked()) chooseQueryType(QueryType::Update);
    } else if (isamType == "Text") {
        ui.message("You can do insert with this data source, but not update or delete.");
        Form_Load();
        controls_->Option1().setEnabled(false);
        controls_->Option2().setEnabled(false);
        chooseQueryType(QueryType::Insert);
    } else {
        Form_Load();
    }
    return true;
}

void DlgZiRaDuviza::Form_Load() {
    // Set before anything can fail, so that Unload also restores the recordset after a loading
    // that broke off halfway.
    loaded_ = true;
    // The height is taken before the grid grows, because the window is later enlarged by the
    // difference: a grid grown from 3000 to 4200 twips passes on 1200.
    const float designHeight = twipGeometry(controls_->Fg1()).height;
    try {
        GrowFieldGridToScreen(*this, controls_->Fg1());
        SelGridWidth = twipGeometry(controls_->SelectionGrid()).width;
        SelGridHeight = twipGeometry(controls_->SelectionGrid()).height;
        const bool hadRecord = !RecordsetIsEmpty(*EditRecordset);
        // An empty recordset has no current record to bookmark, so position and filter are saved
        // only when there is one. A filter that is not a string, or is blank, is neither saved nor
        // removed.
        if (hadRecord) {
            SavedBookmark = EditRecordset->bookmark();
            bookmarkSaved_ = true;
            const automation::Variant filter = EditRecordset->filter();
            SavedFilter.clear();
            if (filter.isString() && !automation::Trim(*filter.stringValue()).empty()) {
                SavedFilter = *filter.stringValue();
                EditRecordset->clearFilter();
                context().userInterface().message("Recordset filter is removed.");
            }
        }
        // While this is set, cell changes caused by filling the rows do not call ShowCurrentRow.
        // The catch block clears it too, or the grid would stop answering after a failed load.
        Refilling = true;
        model_ = std::make_unique<EditorStatementModel>(TableName, Target, KeyFields);
        FillRecordRows(loadedValues_, *EditRecordset, controls_->Fg1(), "W", true, DescribeField, longFields_,
                       context().userInterface());
        model_->loadRecord(*EditRecordset);
        LongFieldNames = LongFieldList(longFields_);
        Refilling = false;
        checkColumn_->ShowCheck = false;
        checkColumn_->MySetColumnWidth();
        // Keys that do not pass the check against the recordset are dropped. With none left,
        // Check1 is switched on and locked and the check column is turned on; otherwise the box
        // starts unchecked and can be changed.
        if (!KeyFieldsPresent(*KeyFields, *EditRecordset)) ClearCollection(KeyFields);
        if (KeyFields->empty()) {
            controls_->Check1().setChecked(true);
            controls_->Check1().setEnabled(false);
            checkColumn_->ShowCheck = true;
        } else {
            controls_->Check1().setChecked(false);
        }
        layOutKeyChooser();
        fitWindowToGrid(designHeight);
        BindSelectionGrid();
        controls_->cmdCopy().setEnabled(false);
        controls_->cmdExecute().setEnabled(false);
        ShowQueryType(controls_->Option2().isChecked()   ? QueryType::Delete
                      : controls_->Option3().isChecked() ? QueryType::Insert
                                                         : QueryType::Update);
        // With no record there is nothing to update or delete, so Insert is the one type left.
        if (!hadRecord) {
            for (QRadioButton* option : {&controls_->Option1(), &controls_->Option2()}) option->setEnabled(false);
            controls_->Option3().setEnabled(true);
            chooseQueryType(QueryType::Insert);
        }
        dragTools_->rememberHome();
        controls_->DragText1().raise();
        shownPosition_ = EditRecordset->absolutePosition();
        // Set as the last step, so it stays false when any step before it fails.
        LoadDone = true;
    } catch (const std::exception& error) {
        Refilling = false;
        showError(error);
    }
}

void DlgZiRaDuviza::layOutKeyChooser() { controls_->Frame3().offerGridFields(controls_->Fg1(), !KeyFields->empty()); }

void DlgZiRaDuviza::fitWindowToGrid(float designHeight) {
    FitWindowToFieldGrid(*this, twipGeometry(controls_->Fg1()).height - designHeight,
                         {&controls_->Frame4(), &controls_->StatusBar1()});
}

void DlgZiRaDuviza::BindSelectionGrid() {
    // The namespace is needed because this method's own name hides the free function.
    tarnwick::BindSelectionGrid(controls_->SelectionGrid(), EditRecordset, *KeyFields, SelGridWidth, SelGridHeight);
}

void DlgZiRaDuviza::Unload() {
    // The destructor calls this again after an explicit Unload, and the flag turns the second call
    // into nothing. Restoring must come before releasing, which clears the recordset and grid
    // pointers it works with.
    if (unloaded_) return;
    unloaded_ = true;
    if (loaded_) RestoreParentRecordset();
    ReleaseObject();
}

void DlgZiRaDuviza::RestoreParentRecordset() {
    if (!EditRecordset || !ParentGrid) return;
    // Failures are shown and not passed on, since this can run from the destructor, where an
    // escaping exception would end the program.
    try {
        if (executed_) {
            ParentGrid->setDataSource(EditRecordset);
            ParentGrid->viewport()->update();
        } else if (!RecordsetIsEmpty(*EditRecordset)) {
            if (bookmarkSaved_) EditRecordset->setBookmark(SavedBookmark);
            if (!SavedFilter.empty()) EditRecordset->setFilter(SavedFilter);
        }
    } catch (const std::exception& error) {
        showError(error);
    }
}

void DlgZiRaDuviza::ReleaseObject() {
    // The selection grid is detached before the editor drops its own reference to the recordset.
    // This method may run twice, after a refusal in Init and again from Unload. KeyFields is null
    // afterwards, so nothing that dereferences it may follow.
    controls_->SelectionGrid().setDataSource(nullptr);
    EditRecordset.reset();
    ShadowRecordset.reset();
    Engine.reset();
    ParentGrid = nullptr;
    KeyFields.reset();
    checkColumn_->release();
}

void DlgZiRaDuviza::showError(const std::exception& error) {
    context().userInterface().message(ErrorDescription(error));
}

void DlgZiRaDuviza::keyPressEvent(QKeyEvent* event) {
    // Esc belongs to the in-cell edit box; the editor closes by "Exit" or its close box
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    DialogForm::keyPressEvent(event);
}

bool DlgZiRaDuviza::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press comes in viewport coordinates and is mapped to the grid's own: with a viewport
        // that starts 30 pixels in, a press at 10 counts as 40, which is then stored in twips.
        if (watched == controls_->Fg1().viewport())
            ClickX = pixelsToTwips(
                controls_->Fg1().viewport()->mapTo(&controls_->Fg1(), static_cast<QMouseEvent*>(event)->pos()).x());
        break;
    case QEvent::FocusIn:
        if (watched == &controls_->txtEdit()) GridEditOn = true;
        // The test is for a visible edit box and not for GridEditOn, because the box's focus-out
        // has already cleared that flag by the time the grid gets the focus.
        if (watched == &controls_->Fg1() && !controls_->txtEdit().isHidden() && controls_->Fg1().currentColumn() == 1)
            MyStopGridEdit();
        break;
    case QEvent::FocusOut:
        if (watched == &controls_->txtEdit()) GridEditOn = false;
        break;
    case QEvent::MouseMove:
        // Moving the mouse onto the window or Frame4 ends an edit in column 1 while the edit box
        // has the focus.
        if ((watched == this || watched == &controls_->Frame4()) && GridEditOn && controls_->Fg1().currentColumn() == 1)
            MyStopGridEdit();
        break;
    case QEvent::KeyPress:
        // The edit box's keys are the one case handled here in full: a true result from txtEditKey
        // keeps the key from the box. The other events are only observed and go on to the base
        // class.
        if (watched == &controls_->txtEdit()) return txtEditKey(*static_cast<QKeyEvent*>(event));
        break;
    default: break;
    }
    return DialogForm::eventFilter(watched, event);
}

}  // namespace tarnwick
