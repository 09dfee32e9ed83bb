#include "records/dlg_do_zo_doreri.h"

#include "records/drag_tools.h"
#include "records/key_chooser.h"
#include "records/record_window_layout.h"
#include "records/result_helpers.h"

#include "common/results/data_grid.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"
#include "controls/scrolled_window.h"

#include "ado/recordset.h"

#include <QCloseEvent>

#include <algorithm>
#include <cctype>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace tarnwick {
namespace {

constexpr float kWindowWidth = 7560;
constexpr float kWindowHeight = 8010;
constexpr TwipRect kSelectionGrid{120, 240, 3615, 2055};
constexpr TwipRect kFieldGrid{120, 2880, 7335, 3375};
constexpr TwipRect kBottomPanel{120, 6240, 7335, 1815};
constexpr TwipRect kDragText{1680, 6240, 5775, 375};
constexpr float kButtonTop = 1320;

const char* const kExplanation =
    "Key fields are not detectable. Without them, only \n"
    "current row can be displayed. Please provide this \n"
    "infor by press button \"Help Me\" to choose from \n"
    "the popup checkboxes the fields that form a \n"
    "unique row identifier such as primary key or an \n"
    "unique index.";

QPushButton& addButton(QWidget& parent, const char* name, const QString& caption, float left) {
    QPushButton& button = addCommandButton(parent, name, caption);
    setTwipGeometry(button, {left, kButtonTop, 1095, 375});
    return button;
}





}  // namespace

DlgDoZoDoreri::DlgDoZoDoreri(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgDoZoDoreri") {
    setWindowTitle("Record Browser");
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    buildControls();
}

DlgDoZoDoreri::~DlgDoZoDoreri() { ReleaseObject(); }

void DlgDoZoDoreri::buildControls() {
    AddLabel(*this, "Label2", "Select Record", {240, 0, 1335, 255});
    SelectionGrid_ = &addControl<DataGrid>(*this, "SelectionGrid");
    setTwipGeometry(*SelectionGrid_, kSelectionGrid);
    Frame3_ = new KeyChooser(*this, kExplanation);
    connect(Frame3_, &KeyChooser::keysChosen, this, [this](const QStringList& keys) { ApplyChosenKeys(keys); });

    AddLabel(*this, "Label1", "Fields", {120, 2640, 975, 255});
    Fg1_ = &AddFieldGrid(*this, 2, kFieldGrid);
    connect(Fg1_, &QTableWidget::cellClicked, this, [this] { Fg1_Click(); });
    connect(Fg1_, &QTableWidget::currentCellChanged, this, [this] { Fg1_RowColChange(); });

    buildBottomPanel();
    buildBlobArea();
    DragText1_ = &AddDragText(*this, kDragText);
    dragTools_ = new DragTools(context(), *this, *DragText1_, *cmdDragControl_, {});
    buildToolFrames();
    connect(SelectionGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionMoved(); });
}

void DlgDoZoDoreri::buildBottomPanel() {
    Frame4_ = &addControl<QFrame>(*this, "Frame4");
    setTwipGeometry(*Frame4_, kBottomPanel);
    BlobLabel_ = &AddLabel(*Frame4_, "BlobLabel", "BLOB/CLOB Fields", {0, 120, 1455, 255});
    LongVarListView_ = &addControl<QListWidget>(*Frame4_, "LongVarListView");
    setTwipGeometry(*LongVarListView_, {0, 360, 7335, 615});
    cmdDragControl_ = &addButton(*Frame4_, "cmdDragControl", "Control Drag", 3120);
    cmdDragControl_->setToolTip("control the draggable text box");
    CmdCopy_ = &addButton(*Frame4_, "CmdCopy", "Copy", 4800);
    CmdCopy_->setToolTip("put text or image on clipboard");
    CmdExit_ = &addButton(*Frame4_, "CmdExit", "Exit", 6240);
    connect(CmdExit_, &QPushButton::clicked, this, [this] { CmdExit_Click(); });
    for (QWidget* control : std::initializer_list<QWidget*>{cmdDragControl_, CmdCopy_, CmdExit_})
        KeepCaptionWhole(*control);
    BlobLabel_->resize(BlobLabel_->sizeHint().width(), BlobLabel_->height());
}

void DlgDoZoDoreri::Init(DataGrid& InParentDataGrid, std::shared_ptr<automation::Collection> InKeyFields) {
    ParentGrid = &InParentDataGrid;
    BrowseRecordset = InParentDataGrid.dataSource();
    KeyFields = InKeyFields ? std::move(InKeyFields) : std::make_shared<automation::Collection>();
}

void DlgDoZoDoreri::SetBlobGroup(std::shared_ptr<automation::Collection> InBlobGroup,
                                 std::shared_ptr<automation::Collection> InLongTextGroup) {
    BlobGroup = std::move(InBlobGroup);
    LongTextGroup = std::move(InLongTextGroup);
}

void DlgDoZoDoreri::ReleaseObject() {
    SelectionGrid_->setDataSource(nullptr);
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
        DefaultPicture = Image1_->pixmap();
        ImageHomeWidth = Image1_->width();
        ImageHomeHeight = Image1_->height();
        const float h0 = GrowFieldGridToScreen(*this, *Fg1_);
        SelectionGridWidth = twipGeometry(*SelectionGrid_).width;
        SelectionGridHeight = twipGeometry(*SelectionGrid_).height;
        SavedBookmark = BrowseRecordset->bookmark();
        Refilling = true;
        OmittedLongFieldReport longFields;
        FillRecordRows(rowValues_, *BrowseRecordset, *Fg1_, "R", true, DescribeField, longFields,
                       context().userInterface());
        Refilling = false;
        shownPosition_ = BrowseRecordset->absolutePosition();
        MySetColumnWidth();
        LongFields = TakeLongFields(longFields, LongFieldNumbers);
        // keys of the table that the result does not hold cannot pick its records
        if (!KeyFieldsPresent(*KeyFields, *BrowseRecordset)) ClearCollection(KeyFields);
        if (!LongFieldNumbers) LongFieldNumbers = std::make_shared<automation::Collection>();
        if (KeyFields->empty() && BrowseRecordset->fields().count() == LongFields->count() + 1) {
            for (std::size_t i = 0; i < BrowseRecordset->fields().count(); ++i) {
                const std::string name = BrowseRecordset->fields().item(i).name();
                if (!LongFieldNumbers->contains(name)) KeyFields->add(automation::Variant(name), name);
            }
        }
        if (LongFields->empty()) {
            ImageFrame_->hide();
            LongVarFrame_->hide();
            cmdSwitch_->hide();
        } else {
            const float rowsHeight = twipGeometry(*LongVarScrollWin_).height;
            FillBlobTypeRows(*LongFields);
            const float d = twipGeometry(*LongVarScrollWin_).height - rowsHeight;
            setTwipHeight(*LongVarFrame_, twipGeometry(*LongVarFrame_).height + d);
            for (QPushButton* button : {cmdLonVarOK_, cmdLongVarCancel_}) MoveDownBy(*button, d);
            ImageFrame_->hide();
            cmdSwitch_->hide();
        }
        offerKeyFields();
        FitWindowToFieldGrid(*this, twipGeometry(*Fg1_).height - h0, {Frame4_, DragText1_});
        BindSelectionGrid();
        if (LongFields->empty()) TurnOffShowFrame();
        ImageOnTop = false;
        ImageFrame_->lower();
        dragTools_->rememberHome();
        DragText1_->raise();
        LoadDone = true;
    } catch (const std::exception& error) {
        Refilling = false;
        context().userInterface().message(ErrorDescription(error));
    }
}

void DlgDoZoDoreri::offerKeyFields() { Frame3_->offerGridFields(*Fg1_, !KeyFields->empty()); }

void DlgDoZoDoreri::TurnOnShowFrame() { LongVarListView_->show(); }

void DlgDoZoDoreri::TurnOffShowFrame() {
    const float d = -pixelsToTwips(LongVarListView_->height()) - 300;
    LongVarListView_->hide();
    BlobLabel_->hide();
    for (QPushButton* button : {cmdDragControl_, CmdCopy_, CmdExit_}) MoveDownBy(*button, d);
    setTwipHeight(*Frame4_, twipGeometry(*Frame4_).height + d);
    setFixedSize(width(), twipsToPixels(pixelsToTwips(height()) + d));
}

void DlgDoZoDoreri::MySetColumnWidth() { SetRecordGridLayout(*Fg1_, false, ValueColWidth); }

void DlgDoZoDoreri::BindSelectionGrid() {
    tarnwick::BindSelectionGrid(*SelectionGrid_, BrowseRecordset, *KeyFields, SelectionGridWidth, SelectionGridHeight);
}

void DlgDoZoDoreri::ApplyChosenKeys(const QStringList& keys) {
    ClearCollection(KeyFields);
    for (const QString& key : keys) TryAddWithKey(*KeyFields, automation::Variant(key.toStdString()), key.toStdString());
    BindSelectionGrid();
    Frame3_->hide();
}

void DlgDoZoDoreri::Fg1_Click() {
    if (Refilling) return;
    const int row = Fg1_->currentRow();
    if (LoadDone) DragText1_->setText(GetGridCell(*Fg1_, row, 1));
    TextSource = std::to_string(row);
}

void DlgDoZoDoreri::Fg1_RowColChange() {
    if (Refilling || !LoadDone) return;
    DragText1_->setText(GetGridCell(*Fg1_, Fg1_->currentRow(), 1));
}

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
        FillRecordRows(rowValues_, *BrowseRecordset, *Fg1_, "R", false, DescribeField, unused,
                       context().userInterface());
        Refilling = false;
        shownPosition_ = BrowseRecordset->absolutePosition();
        failedField = MainImageField_;
        try {
            ShowBlobField(MainImageField_, true);
        } catch (...) {
            showDefaultPicture();
            throw;
        }
        if (TextSource.empty()) return;
        if (std::all_of(TextSource.begin(), TextSource.end(), [](unsigned char c) { return std::isdigit(c); })) {
            DragText1_->setText(GetGridCell(*Fg1_, std::stoi(TextSource), 1));
        } else {
            failedField = TextSource;
            ShowBlobField(TextSource, false);
        }
    } catch (const std::exception& error) {
        Refilling = false;
        showFailure(error, failedField);
    }
}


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
