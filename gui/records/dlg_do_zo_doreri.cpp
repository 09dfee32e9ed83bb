/*
 * Shows one record of a result field by field, beside a second grid for picking another record.
 * Init must come before Load, which uses the recordset and key fields it stores; Load then fills
 * the grids, sorts out the long fields and fits the window. A move in the selection grid goes
 * through selectionMoved to showPickedRecord, which refills the field grid, the main image and the
 * text last looked at. The recordset is the parent grid's own data source, so its position is
 * shared, and CmdExit_Click puts it back to the bookmark taken in Load.
 */
#include "records/dlg_do_zo_doreri.h"

#include "core/records/result_helpers.h"
#include "records/drag_tools.h"
#include "records/key_chooser.h"
#include "records/record_browser_tools.h"
#include "records/record_window_layout.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"
#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"
#include "controls/scrolled_window.h"

#include "ado/recordset.h"

#include <QCloseEvent>
#include <QComboBox>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cctype>

namespace tarnwick {
namespace {

constexpr float kWindowWidth = 7560;
constexpr float kWindowHeight = 8010;

}  // namespace

DlgDoZoDoreri::DlgDoZoDoreri(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgDoZoDoreri") {
    setWindowTitle("Record Browser");
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    // Created first, since both tool objects below are handed controls from it.
    controls_ = std::make_unique<RecordBrowserControls>(*this);
    dragTools_ = new DragTools(context, *this, controls_->DragText1(), controls_->cmdDragControl(), {});
    // The lambda reads MainImageField_ when it is called, so it follows later changes of the
    // field.
    tools_ = new RecordBrowserTools(*this, *controls_, context, [this] { return !MainImageField_.empty(); });
    connectControls();
}

// Often a repeat of the release at exit or close; the resets do no harm when there is nothing left
// to drop.
DlgDoZoDoreri::~DlgDoZoDoreri() { ReleaseObject(); }

void DlgDoZoDoreri::connectControls() {
    connect(&controls_->Frame3(), &KeyChooser::keysChosen, this,
            [this](const QStringList& keys) { ApplyChosenKeys(keys); });
    connect(&controls_->Fg1(), &QTableWidget::cellClicked, this, [this] { Fg1_Click(); });
    connect(&controls_->Fg1(), &QTableWidget::currentCellChanged, this, [this] { Fg1_RowColChange(); });
    connect(&controls_->CmdExit(), &QPushButton::clicked, this, [this] { CmdExit_Click(); });
    for (int i = 0; i < kTypeRows; ++i)
        connect(&controls_->LongVarType(i), &QComboBox::activated, this, [this, i] { LongVarType_Click(i); });
    connect(&controls_->cmdLonVarOK(), &QPushButton::clicked, this, [this] { cmdLonVarOK_Click(); });
    connect(&controls_->cmdLongVarCancel(), &QPushButton::clicked, this, [this] { cmdLongVarCancel_Click(); });
    connect(&controls_->cmdSwitch(), &QPushButton::clicked, this, [this] { cmdSwitch_Click(); });
    connect(&controls_->LongVarListView(), &QListWidget::itemClicked, this, [this] { LongVarListView_Click(); });
    connect(controls_->SelectionGrid().selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionMoved(); });
}

void DlgDoZoDoreri::Init(DataGrid& InParentDataGrid, std::shared_ptr<automation::Collection> InKeyFields) {
    ParentGrid = &InParentDataGrid;
    BrowseRecordset = InParentDataGrid.dataSource();
    // A null collection becomes an empty one, so that Load can use KeyFields without testing the
    // pointer.
    KeyFields = InKeyFields ? std::move(InKeyFields) : std::make_shared<automation::Collection>();
}

void DlgDoZoDoreri::SetBlobGroup(std::shared_ptr<automation::Collection> InBlobGroup,
                                 std::shared_ptr<automation::Collection> InLongTextGroup) {
    BlobGroup = std::move(InBlobGroup);
    LongTextGroup = std::move(InLongTextGroup);
}

// The grid lets go of its data source before the recordset is dropped. Afterwards BrowseRecordset
// is null, which selectionMoved and CmdExit_Click test for.
void DlgDoZoDoreri::ReleaseObject() {
    controls_->SelectionGrid().setDataSource(nullptr);
    BrowseRecordset.reset();
    ParentGrid = nullptr;
    KeyFields.reset();
    DefaultPicture = {};
    LongFieldNumbers.reset();
    BlobGroup.reset();
    LongTextGroup.reset();
}

void DlgDoZoDoreri::Load() {
    try {
        DefaultPicture = controls_->Image1().pixmap();
        ImageHomeWidth = controls_->Image1().width();
        ImageHomeHeight = controls_->Image1().height();
        const float h0 = GrowFieldGridToScreen(*this, controls_->Fg1());
        SelectionGridWidth = twipGeometry(controls_->SelectionGrid()).width;
        SelectionGridHeight = twipGeometry(controls_->SelectionGrid()).height;
        SavedBookmark = BrowseRecordset->bookmark();
        // Writing the rows can raise the field grid's own signals; while this is set, its handlers
        // ignore them.
        Refilling = true;
        OmittedLongFieldReport longFields;
        FillRecordRows(rowValues_, *BrowseRecordset, controls_->Fg1(), "R", true, DescribeField, longFields,
                       context().userInterface());
        Refilling = false;
        // Lets selectionMoved skip signals about the record that is already on show.
        shownPosition_ = BrowseRecordset->absolutePosition();
        MySetColumnWidth();
        LongFields = TakeLongFields(longFields, LongFieldNumbers);
        // keys of the table that the result does not hold cannot pick its records
        if (!KeyFieldsPresent(*KeyFields, *BrowseRecordset)) ClearCollection(KeyFields);
        if (!LongFieldNumbers) LongFieldNumbers = std::make_shared<automation::Collection>();
        // Without keys, a single field that is not long can serve as one: 3 fields of which 2 are
        // long give 3 == 2 + 1, and the one whose name is missing from LongFieldNumbers is taken.
        // With 4 fields and 2 long ones no key is picked.
        if (KeyFields->empty() && BrowseRecordset->fields().count() == LongFields->count() + 1) {
            for (std::size_t i = 0; i < BrowseRecordset->fields().count(); ++i) {
                const std::string name = BrowseRecordset->fields().item(i).name();
                if (!LongFieldNumbers->contains(name)) KeyFields->add(automation::Variant(name), name);
            }
        }
        if (LongFields->empty()) {
            controls_->ImageFrame().hide();
            controls_->LongVarFrame().hide();
            controls_->cmdSwitch().hide();
        } else {
            // The height before the type rows are filled in; the difference afterwards is what the
            // frame gains and its two buttons move by.
            const float rowsHeight = twipGeometry(controls_->LongVarScrollWin()).height;
            FillBlobTypeRows(*LongFields);
            const float d = twipGeometry(controls_->LongVarScrollWin()).height - rowsHeight;
            setTwipHeight(controls_->LongVarFrame(), twipGeometry(controls_->LongVarFrame()).height + d);
            for (QPushButton* button : {&controls_->cmdLonVarOK(), &controls_->cmdLongVarCancel()})
                MoveDownBy(*button, d);
            controls_->ImageFrame().hide();
            controls_->cmdSwitch().hide();
        }
        offerKeyFields();
        FitWindowToFieldGrid(*this, twipGeometry(controls_->Fg1()).height - h0,
                             {&controls_->Frame4(), &controls_->DragText1()});
        BindSelectionGrid();
        if (LongFields->empty()) TurnOffShowFrame();
        ImageOnTop = false;
        controls_->ImageFrame().lower();
        // Comes after the layout steps, because TurnOffShowFrame may still move cmdDragControl.
        dragTools_->rememberHome();
        controls_->DragText1().raise();
        // Set last: until then row and selection changes are ignored, and they stay ignored if
        // loading fails.
        LoadDone = true;
    } catch (const std::exception& error) {
        Refilling = false;
        context().userInterface().message(ErrorDescription(error));
    }
}

void DlgDoZoDoreri::offerKeyFields() { controls_->Frame3().offerGridFields(controls_->Fg1(), !KeyFields->empty()); }

void DlgDoZoDoreri::TurnOnShowFrame() { controls_->LongVarListView().show(); }

// d is negative, so MoveDownBy moves the buttons up. A list 1200 twips high gives -1500: the
// buttons rise by 1500, and the frame and window get 1500 shorter. The cut is taken from the
// present sizes, so each further call would shorten them again; Load makes it once, after fitting
// the window.
void DlgDoZoDoreri::TurnOffShowFrame() {
    const float d = -pixelsToTwips(controls_->LongVarListView().height()) - 300;
    controls_->LongVarListView().hide();
    controls_->BlobLabel().hide();
    for (QPushButton* button : {&controls_->cmdDragControl(), &controls_->CmdCopy(), &controls_->CmdExit()})
        MoveDownBy(*button, d);
    setTwipHeight(controls_->Frame4(), twipGeometry(controls_->Frame4()).height + d);
    setFixedSize(width(), twipsToPixels(pixelsToTwips(height()) + d));
}

void DlgDoZoDoreri::MySetColumnWidth() { SetRecordGridLayout(controls_->Fg1(), false, ValueColWidth); }

void DlgDoZoDoreri::BindSelectionGrid() {
    // The qualifier is needed because the member of the same name hides the free function. The
    // sizes are those noted in Load, so binding again does not start from a size changed by the
    // previous binding.
    tarnwick::BindSelectionGrid(controls_->SelectionGrid(), BrowseRecordset, *KeyFields, SelectionGridWidth,
                                SelectionGridHeight);
}

void DlgDoZoDoreri::ApplyChosenKeys(const QStringList& keys) {
    ClearCollection(KeyFields);
    for (const QString& key : keys)
        TryAddWithKey(*KeyFields, automation::Variant(key.toStdString()), key.toStdString());
    // The grid was bound with the old keys, so it is bound again with the new ones.
    BindSelectionGrid();
    controls_->Frame3().hide();
}

void DlgDoZoDoreri::Fg1_Click() {
    if (Refilling) return;
    const int row = controls_->Fg1().currentRow();
    if (LoadDone) controls_->DragText1().setText(GetGridCell(controls_->Fg1(), row, 1));
    // The row is kept as digits, for example "4", so that showPickedRecord can show the same row
    // of the next record.
    TextSource = std::to_string(row);
}

void DlgDoZoDoreri::Fg1_RowColChange() {
    if (Refilling || !LoadDone) return;
    controls_->DragText1().setText(GetGridCell(controls_->Fg1(), controls_->Fg1().currentRow(), 1));
}

// The null test comes first because ReleaseObject drops the recordset; at bof or eof there is no
// current record to show.
void DlgDoZoDoreri::selectionMoved() {
    if (!LoadDone || !BrowseRecordset || BrowseRecordset->bof() || BrowseRecordset->eof() ||
        BrowseRecordset->absolutePosition() == shownPosition_)
        return;
    showPickedRecord();
}

void DlgDoZoDoreri::showPickedRecord() {
    std::string failedField;
    try {
        Refilling = true;
        OmittedLongFieldReport unused;
        FillRecordRows(rowValues_, *BrowseRecordset, controls_->Fg1(), "R", false, DescribeField, unused,
                       context().userInterface());
        Refilling = false;
        shownPosition_ = BrowseRecordset->absolutePosition();
        // Set ahead of each step that shows a long field, so that showFailure is told which one
        // was being shown.
        failedField = MainImageField_;
        showMainImage();
        // Needed before the digit test, which an empty string would pass, only for stoi to throw
        // on it.
        if (TextSource.empty()) return;
        // Digits mean a row of the field grid, anything else the name of a long field. The
        // unsigned char parameter keeps isdigit within the values it accepts.
        if (std::all_of(TextSource.begin(), TextSource.end(), [](unsigned char c) { return std::isdigit(c); })) {
            controls_->DragText1().setText(GetGridCell(controls_->Fg1(), std::stoi(TextSource), 1));
        } else {
            failedField = TextSource;
            ShowBlobField(TextSource, false);
        }
    } catch (const std::exception& error) {
        Refilling = false;
        showFailure(error, failedField);
    }
}

// The bookmark must be set before ReleaseObject drops the recordset. It is empty if Load never got
// that far, and a failure to go back is reported but does not keep the dialog open.
void DlgDoZoDoreri::CmdExit_Click() {
    try {
        if (BrowseRecordset && !SavedBookmark.isEmpty()) BrowseRecordset->setBookmark(SavedBookmark);
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
    }
    ReleaseObject();
    accept();
}

void DlgDoZoDoreri::closeEvent(QCloseEvent* event) {
    ReleaseObject();
    DialogForm::closeEvent(event);
}

}  // namespace tarnwick
