#include "records/dlg_zi_ra_duviza.h"

#include "records/drag_tools.h"
#include "records/key_chooser.h"
#include "records/record_window_layout.h"
#include "records/result_helpers.h"

#include "common/results/data_grid.h"
#include "common/framework/engine_call.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTableWidget>

namespace tarnwick {
namespace {

constexpr float kWindowWidth = 7110;
constexpr float kWindowHeight = 8310;
// The selection grid and the key chooser end above the movable text box's home.
constexpr TwipRect kSelectionGrid{120, 240, 3615, 1215};
constexpr TwipRect kFieldGrid{120, 2250, 6855, 3375};
constexpr TwipRect kBottomPanel{0, 5670, kWindowWidth, 2310};
constexpr TwipRect kStatusBar{0, 7980, kWindowWidth, 330};
constexpr TwipRect kDragText{1200, 1560, 5775, 375};

// Its five lines, each ending in a blank, flow as one paragraph in the narrow box.
const char* const kExplanation =
    "Key fields are not detectable. Without them, only "
    "current row can be updated. Please provide this "
    "infor by press button \"Help Me\" to choose from the "
    "popup checkboxes the fields that form a unique row "
    "identifier such as primary key or an unique index.";

KeyChooserLayout chooserLayout() {
    KeyChooserLayout layout;
    layout.frame = {50, 0, 3855, 1515};
    layout.explanation = {120, 120, 2640, 1275};
    layout.boxArea = {120, 120, 2640, 1275};
    layout.doKey = {2880, 180, 855, 420};
    layout.quit = {2880, 720, 855, 420};
    return layout;
}

QPushButton& addButton(QWidget& parent, const char* name, const QString& caption, const QString& tip, float left,
                       float top) {
    QPushButton& button = addCommandButton(parent, name, caption);
    if (!tip.isEmpty()) button.setToolTip(tip);
    setTwipGeometry(button, {left, top, 1020, 375});
    return button;
}

// The "checkOn" and "checkOff" pictures of the check column: the style's own check box.
QPixmap checkPicture(const QWidget& window, bool on) {
    QPixmap picture(13, 13);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionButton option;
    option.rect = picture.rect();
    option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    window.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &window);
    return picture;
}

}  // namespace

DlgZiRaDuviza::DlgZiRaDuviza(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgZiRaDuviza"), beep_([] { QApplication::beep(); }) {
    setWindowTitle("ZI RaDuviza");
    setFixedSize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));
    buildControls();
    connectControls();
}

DlgZiRaDuviza::~DlgZiRaDuviza() { Unload(); }

void DlgZiRaDuviza::buildControls() {
    AddLabel(*this, "Label2", "Select Record", {120, 0, 2000, 240});
    SelectionGrid_ = &addControl<DataGrid>(*this, "SelectionGrid");
    setTwipGeometry(*SelectionGrid_, kSelectionGrid);
    Frame3_ = new KeyChooser(*this, kExplanation, chooserLayout());
    buildQueryTypeFrame();

    AddLabel(*this, "Label1", "Fields", {120, 2010, 1000, 240});
    Fg1_ = &AddFieldGrid(*this, 4, kFieldGrid);
    txtEdit_ = &addControl<QLineEdit>(*this, "txtEdit");
    txtEdit_->hide();

    buildBottomPanel();
    DragText1_ = &AddDragText(*this, kDragText);
    dragTools_ = new DragTools(context(), *this, *DragText1_, *cmdDragControl_, {true, "RuZuzad"});
    buildToolFrames();
    CheckOnImg = checkPicture(*this, true);
    CheckOffImg = checkPicture(*this, false);
}

void DlgZiRaDuviza::buildQueryTypeFrame() {
    Frame1_ = &addControl<QGroupBox>(*this, "Frame1");
    Frame1_->setTitle("Choose Query Type");
    setTwipGeometry(*Frame1_, {4080, 0, 2880, 1215});
    auto option = [this](const char* name, const char* caption, float top) {
        QRadioButton& button = addControl<QRadioButton>(*Frame1_, name);
        button.setText(caption);
        setTwipGeometry(button, {240, top, 1800, 255});
        return &button;
    };
    Option1_ = option("Option1", "Update", 300);
    Option2_ = option("Option2", "Delete", 570);
    Option3_ = option("Option3", "Insert", 840);
    Option1_->setChecked(true);
    Check1_ = &addControl<QCheckBox>(*this, "Check1");
    Check1_->setText("Define Restriction");
    setTwipGeometry(*Check1_, {4200, 1260, 2400, 255});
}

void DlgZiRaDuviza::buildBottomPanel() {
    Frame4_ = &addControl<QFrame>(*this, "Frame4");
    Frame4_->setMouseTracking(true);
    setTwipGeometry(*Frame4_, kBottomPanel);
    AddLabel(*Frame4_, "Label6", "Field Type", {120, 45, 1000, 255});
    Text2_ = &addControl<QLineEdit>(*Frame4_, "Text2");
    Text2_->setReadOnly(true);
    setBackColor(*Text2_, palette().color(QPalette::Button));
    setTwipGeometry(*Text2_, {1200, 0, 5775, 300});
    AddLabel(*Frame4_, "Label7", "Query", {120, 360, 1000, 240});
    Text1_ = &addControl<QPlainTextEdit>(*Frame4_, "Text1");
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTwipGeometry(*Text1_, {120, 600, 6855, 1170});
    constexpr float top = 1860;
    cmdDragControl_ = &addButton(*Frame4_, "cmdDragControl", "Control Drag", "control the draggable text box", 120, top);
    setTwipWidth(*cmdDragControl_, 1275);
    cmdPaste_ = &addButton(*Frame4_, "cmdPaste", "Paste", "paste from clipboard or drag-textbox", 1485, top);
    cmdCopy_ = &addButton(*Frame4_, "cmdCopy", "Copy", "copy query or field to clipboard", 2595, top);
    CmdUpdateQuery_ = &addButton(*Frame4_, "CmdUpdateQuery", "Update Qry", "update query", 3705, top);
    cmdExecute_ = &addButton(*Frame4_, "cmdExecute", "Execute", "execute query", 4815, top);
    cmdExit_ = &addButton(*Frame4_, "cmdExit", "Exit", {}, 5925, top);

    auto& statusBar = addControl<QStatusBar>(*this, "StatusBar1");
    statusBar.setSizeGripEnabled(false);
    setTwipGeometry(statusBar, kStatusBar);
    Panel1_ = new QLabel("status");
    Panel1_->setObjectName(controlArrayName("Panel", 1));
    Panel2_ = new QLabel("date time format");
    Panel2_->setObjectName(controlArrayName("Panel", 2));
    statusBar.addWidget(Panel1_, 1);
    statusBar.addWidget(Panel2_, 1);
}

void DlgZiRaDuviza::connectControls() {
    connect(Option1_, &QRadioButton::clicked, this, [this] { queryTypeClicked(QueryType::Update); });
    connect(Option2_, &QRadioButton::clicked, this, [this] { queryTypeClicked(QueryType::Delete); });
    connect(Option3_, &QRadioButton::clicked, this, [this] { queryTypeClicked(QueryType::Insert); });
    connect(Check1_, &QCheckBox::toggled, this, [this] { Check1_Changed(); });
    connect(Frame3_, &KeyChooser::keysChosen, this, [this](const QStringList& keys) { ApplyChosenKeys(keys); });
    connect(Text1_, &QPlainTextEdit::textChanged, this, [this] {
        const bool filled = !automation::Trim(Text1_->toPlainText().toStdString()).empty();
        cmdCopy_->setEnabled(filled);
        cmdExecute_->setEnabled(filled);
    });
    connect(CmdUpdateQuery_, &QPushButton::clicked, this, [this] { RefreshStatement(); });
    connect(cmdExecute_, &QPushButton::clicked, this, [this] { cmdExecute_Click(); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] { hide(); });

    connect(Fg1_, &QTableWidget::cellClicked, this, [this] { Fg1_Click(); });
    connect(Fg1_, &QTableWidget::cellDoubleClicked, this, [this] { Fg1_Click(); });
    connect(Fg1_, &QTableWidget::currentCellChanged, this, [this](int, int column, int, int previousColumn) {
        if (previousColumn == 1 && !txtEdit_->isHidden()) MyStopGridEdit();
        if (!Refilling && column >= 0) ShowCurrentRow();
    });
    connect(Fg1_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (GridEditOn) MyStopGridEdit();
    });
    connect(SelectionGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionMoved(); });
    Fg1_->installEventFilter(this);
    Fg1_->viewport()->installEventFilter(this);
    txtEdit_->installEventFilter(this);
    Frame4_->installEventFilter(this);
    installEventFilter(this);
    setMouseTracking(true);
}

bool DlgZiRaDuviza::Init(std::shared_ptr<zelk::ITarnwick> con, DataGrid& InParentDataGrid,
                         std::shared_ptr<automation::Collection> InKeyFields, const std::string& InQuery,
                         const std::string& InEzDbAlias, const std::string& InTable) {
    Engine = std::move(con);
    ParentGrid = &InParentDataGrid;
    EditRecordset = InParentDataGrid.dataSource();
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
        if (Engine) DbmsName = aliasProperty("DBMS Name");
    } catch (const std::exception&) {
        DbmsName.clear();
    }
    const std::string channel = aliasProperty("ZELK_CHANNEL_TYPE");
    const std::size_t jet = channel.find("THROUGH_JET:");
    const std::string isamType = jet == std::string::npos ? std::string() : channel.substr(jet + 12);
    ui::UserInterface& ui = context().userInterface();
    if (isamType == "HTML") {
        ui.message("Sorry, you cannot use RaDaDazod with this data source.");
        ReleaseObject();
        return false;
    }
    if (isamType.find("Excel") != std::string::npos) {
        ui.message("You can do insert and update with this data source, but not delete.");
        Form_Load();
        Option2_->setEnabled(false);
        if (Option2_->isChecked()) chooseQueryType(QueryType::Update);
    } else if (isamType == "Text") {
        ui.message("You can do insert with this data source, but not update or delete.");
        Form_Load();
        Option1_->setEnabled(false);
        Option2_->setEnabled(false);
        chooseQueryType(QueryType::Insert);
    } else {
        Form_Load();
    }
    return true;
}

void DlgZiRaDuviza::Form_Load() {
    loaded_ = true;
    const float designHeight = twipGeometry(*Fg1_).height;
    try {
        GrowFieldGridToScreen(*this, *Fg1_);
        SelGridWidth = twipGeometry(*SelectionGrid_).width;
        SelGridHeight = twipGeometry(*SelectionGrid_).height;
        const bool hadRecord = !RecordsetIsEmpty(*EditRecordset);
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
        Refilling = true;
        model_ = std::make_unique<EditorStatementModel>(TableName, DbmsName, KeyFields);
        FillRecordRows(loadedValues_, *EditRecordset, *Fg1_, "W", true, DescribeField, longFields_,
                       context().userInterface());
        model_->loadRecord(*EditRecordset);
        LongFieldNames = LongFieldList(longFields_);
        Refilling = false;
        ShowCheck = false;
        MySetColumnWidth();
        if (!KeyFieldsPresent(*KeyFields, *EditRecordset)) ClearCollection(KeyFields);
        if (KeyFields->empty()) {
            Check1_->setChecked(true);
            Check1_->setEnabled(false);
            ShowCheck = true;
        } else {
            Check1_->setChecked(false);
        }
        layOutKeyChooser();
        fitWindowToGrid(designHeight);
        BindSelectionGrid();
        cmdCopy_->setEnabled(false);
        cmdExecute_->setEnabled(false);
        ShowQueryType(Option2_->isChecked()   ? QueryType::Delete
                      : Option3_->isChecked() ? QueryType::Insert
                                              : QueryType::Update);
        if (!hadRecord) {
            for (QRadioButton* option : {Option1_, Option2_}) option->setEnabled(false);
            Option3_->setEnabled(true);
            chooseQueryType(QueryType::Insert);
        }
        dragTools_->rememberHome();
        DragText1_->raise();
        shownPosition_ = EditRecordset->absolutePosition();
        LoadDone = true;
    } catch (const std::exception& error) {
        Refilling = false;
        showError(error);
    }
}

void DlgZiRaDuviza::layOutKeyChooser() { Frame3_->offerGridFields(*Fg1_, !KeyFields->empty()); }

void DlgZiRaDuviza::fitWindowToGrid(float designHeight) {
    FitWindowToFieldGrid(*this, twipGeometry(*Fg1_).height - designHeight,
                         {Frame4_, findChild<QStatusBar*>("StatusBar1")});
}

void DlgZiRaDuviza::BindSelectionGrid() {
    tarnwick::BindSelectionGrid(*SelectionGrid_, EditRecordset, *KeyFields, SelGridWidth, SelGridHeight);
}

void DlgZiRaDuviza::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (loaded_) RestoreParentRecordset();
    ReleaseObject();
}

void DlgZiRaDuviza::RestoreParentRecordset() {
    if (!EditRecordset || !ParentGrid) return;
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
    SelectionGrid_->setDataSource(nullptr);
    EditRecordset.reset();
    ShadowRecordset.reset();
    Engine.reset();
    ParentGrid = nullptr;
    KeyFields.reset();
    CheckOnImg = {};
    CheckOffImg = {};
}

void DlgZiRaDuviza::showError(const std::exception& error) { context().userInterface().message(ErrorDescription(error)); }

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
        if (watched == Fg1_->viewport())
            ClickX = pixelsToTwips(Fg1_->viewport()->mapTo(Fg1_, static_cast<QMouseEvent*>(event)->pos()).x());
        break;
    case QEvent::FocusIn:
        if (watched == txtEdit_) GridEditOn = true;
        if (watched == Fg1_ && !txtEdit_->isHidden() && Fg1_->currentColumn() == 1) MyStopGridEdit();
        break;
    case QEvent::FocusOut:
        if (watched == txtEdit_) GridEditOn = false;
        break;
    case QEvent::MouseMove:
        if ((watched == this || watched == Frame4_) && GridEditOn && Fg1_->currentColumn() == 1) MyStopGridEdit();
        break;
    case QEvent::KeyPress:
        if (watched == txtEdit_) return txtEditKey(*static_cast<QKeyEvent*>(event));
        break;
    default: break;
    }
    return DialogForm::eventFilter(watched, event);
}

}  // namespace tarnwick
