/*
 * Builds the record editor's widgets once, in the constructor, and keeps plain pointers to them
 * while the window owns them. The shared set is placed from design(), and the editor adds its
 * query type choices, edit box, query panel and status bar around it. Places are in twips relative
 * to the parent, so those in the bottom panel count from the panel's corner and not the window's.
 */
#include "records/record_editor_controls.h"

#include "records/drag_tools.h"
#include "records/key_chooser.h"
#include "records/record_window_layout.h"

#include "common/framework/placed_controls.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"
#include "controls/draggable_text.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>

namespace tarnwick {
namespace {

constexpr float kWindowWidth = 7110;
// The top is where the bottom panel ends, 5670 + 2310 = 7980; a change to the panel's top or
// height in design() has to be followed here.
constexpr TwipRect kStatusBar{0, 7980, kWindowWidth, 330};

// The explanation and the check box area have the same rectangle because they take turns in one
// place. It ends at 2760 on the right, leaving 120 twips before the two buttons.
KeyChooserLayout chooserLayout() {
    KeyChooserLayout layout;
    layout.frame = {50, 0, 3855, 1515};
    layout.explanation = {120, 120, 2640, 1275};
    layout.boxArea = {120, 120, 2640, 1275};
    layout.doKey = {2880, 180, 855, 420};
    layout.quit = {2880, 720, 855, 420};
    return layout;
}

// The selection grid and the key chooser end above the movable text box's home. The
// explanation's five lines, each ending in a blank, flow as one paragraph in the narrow box.
RecordWindowDesign design() {
    // From top to bottom the upper part is tight: the selection grid ends at 1455, the key chooser
    // at 1515, the text box runs from 1560 to 1935 and the fields caption begins at 2010.
    // Enlarging one of them means moving those below.
    return {.heading = {120, 0, 2000, 240},
            .selectionGrid = {120, 240, 3615, 1215},
            .explanation =
                "Key fields are not detectable. Without them, only "
                "current row can be updated. Please provide this "
                "infor by press button \"Help Me\" to choose from the "
                "popup checkboxes the fields that form a unique row "
                "identifier such as primary key or an unique index.",
            .chooser = chooserLayout(),
            .fieldsCaption = {120, 2010, 1000, 240},
            .fieldColumns = 4,
            .fieldGrid = {120, 2250, 6855, 3375},
            .bottomPanel = {0, 5670, kWindowWidth, 2310},
            .dragText = {1200, 1560, 5775, 375}};
}

QPushButton& addButton(QWidget& parent, const char* name, const QString& caption, const QString& tip, float left,
                       float top) {
    QPushButton& button = placedButton(parent, name, caption, {left, top, 1020, 375});
    if (!tip.isEmpty()) button.setToolTip(tip);
    return button;
}

}  // namespace

RecordEditorControls::RecordEditorControls(QWidget& window) : shared_(design()) {
    shared_.addSelection(window);
    buildQueryTypeFrame(window);

    shared_.addFieldGrid(window);
    // Made after the field grid because Qt stacks a later sibling above earlier ones, and this box
    // is to appear over a cell. It gets no geometry here and stays hidden until it is needed.
    txtEdit_ = &addControl<QLineEdit>(window, "txtEdit");
    txtEdit_->hide();

    buildBottomPanel(window);
    shared_.addDragText(window);
}

void RecordEditorControls::buildQueryTypeFrame(QWidget& window) {
    auto& frame = addControl<QGroupBox>(window, "Frame1");
    frame.setTitle("Choose Query Type");
    setTwipGeometry(frame, {4080, 0, 2880, 1215});
    // The buttons share the frame as parent, which makes Qt treat them as one exclusive group:
    // checking one clears the others.
    auto option = [&frame](const char* name, const char* caption, float top) {
        QRadioButton& button = addControl<QRadioButton>(frame, name);
        button.setText(caption);
        setTwipGeometry(button, {240, top, 1800, 255});
        return &button;
    };
    Option1_ = option("Option1", "Update", 300);
    Option2_ = option("Option2", "Delete", 570);
    Option3_ = option("Option3", "Insert", 840);
    Option1_->setChecked(true);
    // A child of the window and not of the frame, so it stays outside the exclusive choice and
    // needs window coordinates: it fits between the frame's end at 1215 and the text box at 1560.
    Check1_ = &addControl<QCheckBox>(window, "Check1");
    Check1_->setText("Define Restriction");
    setTwipGeometry(*Check1_, {4200, 1260, 2400, 255});
}

void RecordEditorControls::buildBottomPanel(QWidget& window) {
    QFrame& panel = shared_.addBottomPanel(window);
    // Without tracking, Qt reports mouse moves over the panel only while a button is held down.
    panel.setMouseTracking(true);
    AddLabel(panel, "Label6", "Field Type", {120, 45, 1000, 255});
    Text2_ = &addControl<QLineEdit>(panel, "Text2");
    Text2_->setReadOnly(true);
    setBackColor(*Text2_, window.palette().color(QPalette::Button));
    setTwipGeometry(*Text2_, {1200, 0, 5775, 300});
    AddLabel(panel, "Label7", "Query", {120, 360, 1000, 240});
    Text1_ = &addControl<QPlainTextEdit>(panel, "Text1");
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTwipGeometry(*Text1_, {120, 600, 6855, 1170});
    constexpr float top = 1860;
    cmdDragControl_ = &addButton(panel, "cmdDragControl", "Control Drag", "control the draggable text box", 120, top);
    // Replaces the common width of 1020 for the longer caption: the button now ends at 1395, 90
    // twips before the next, the same gap as between the others.
    setTwipWidth(*cmdDragControl_, 1275);
    cmdPaste_ = &addButton(panel, "cmdPaste", "Paste", "paste from clipboard or drag-textbox", 1485, top);
    cmdCopy_ = &addButton(panel, "cmdCopy", "Copy", "copy query or field to clipboard", 2595, top);
    CmdUpdateQuery_ = &addButton(panel, "CmdUpdateQuery", "Update Qry", "update query", 3705, top);
    cmdExecute_ = &addButton(panel, "cmdExecute", "Execute", "execute query", 4815, top);
    cmdExit_ = &addButton(panel, "cmdExit", "Exit", {}, 5925, top);
    FitButtonRow({cmdDragControl_, cmdPaste_, cmdCopy_, CmdUpdateQuery_, cmdExecute_, cmdExit_});

    StatusBar1_ = &addControl<QStatusBar>(window, "StatusBar1");
    StatusBar1_->setSizeGripEnabled(false);
    setTwipGeometry(*StatusBar1_, kStatusBar);
    Panel1_ = new QLabel("status");
    Panel1_->setObjectName(controlArrayName("Panel", 1));
    Panel2_ = new QLabel("date time format");
    Panel2_->setObjectName(controlArrayName("Panel", 2));
    // The labels were made without a parent; addWidget hands them to the status bar, which then
    // owns them. Equal stretch factors share the width between them.
    StatusBar1_->addWidget(Panel1_, 1);
    StatusBar1_->addWidget(Panel2_, 1);
}

}  // namespace tarnwick
