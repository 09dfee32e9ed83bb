/*
 * Builds the record browser's widgets once, in the constructor, and keeps plain pointers to them
 * while the window owns them. The shared set takes its places from the twip rectangles of
 * design(), and the two build methods add the browser's own controls. The order matters: the
 * caption in the bottom panel must exist and have its final width before the movable text box is
 * placed against it.
 */
#include "records/record_browser_controls.h"

#include "records/drag_tools.h"
#include "records/key_chooser.h"
#include "records/record_window_layout.h"

#include "common/framework/placed_controls.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"
#include "controls/draggable_text.h"
#include "controls/scrolled_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace tarnwick {
namespace {

// pixels kept between a caption and the text box beside it
constexpr int kCaptionGap = 6;
constexpr float kButtonTop = 1320;

RecordWindowDesign design() {
    // The text box has the same top as the bottom panel, 6240, and lies along the panel's first
    // strip, right of the long-field caption: the caption ends at 120 + 1455 = 1575 and the box
    // begins at 1680. The box and the field grid both end at 7455 on the right.
    return {.heading = {240, 0, 1335, 255},
            .selectionGrid = {120, 240, 3615, 2055},
            .explanation =
                "Key fields are not detectable. Without them, only \n"
                "current row can be displayed. Please provide this \n"
                "infor by press button \"Help Me\" to choose from \n"
                "the popup checkboxes the fields that form a \n"
                "unique row identifier such as primary key or an \n"
                "unique index.",
            .chooser = {},
            .fieldsCaption = {120, 2640, 975, 255},
            .fieldColumns = 2,
            .fieldGrid = {120, 2880, 7335, 3375},
            .bottomPanel = {120, 6240, 7335, 1815},
            .dragText = {1680, 6240, 5775, 375}};
}

QPushButton& addButton(QWidget& parent, const char* name, const QString& caption, float left) {
    return placedButton(parent, name, caption, {left, kButtonTop, 1095, 375});
}

// The placeholder of the image frame: an empty picture frame.
QPixmap placeholderPicture(int width, int height) {
    QPixmap picture(width, height);
    picture.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&picture);
    painter.setPen(QColor(0xa0, 0xa0, 0xa0));
    // With a one-pixel pen drawRect reaches one pixel past the given width and height, so both are
    // cut by one: in a picture 100 wide the right line falls on x = 99, its last column.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.drawText(picture.rect(), Qt::AlignCenter, "no image");
    return picture;
}

}  // namespace

RecordBrowserControls::RecordBrowserControls(QWidget& window) : shared_(design()) {
    shared_.addSelection(window);
    shared_.addFieldGrid(window);
    buildBottomPanel(window);
    buildBlobArea(window);
    shared_.addDragText(window);
    DraggableText& dragText = DragText1();
    // the text box's home begins right of the "BLOB/CLOB Fields" caption, its right edge kept
    const int captionRight = BlobLabel_->mapTo(&window, QPoint(BlobLabel_->width(), 0)).x();
    // The box only ever moves right. right() is x + width - 1, hence the + 1: with the caption
    // ending at 110 and a box at 112, 385 wide, the box goes to 116 with width 497 - 110 - 6 =
    // 381, and still ends at 497.
    if (captionRight + kCaptionGap > dragText.x())
        dragText.setGeometry(captionRight + kCaptionGap, dragText.y(),
                             dragText.geometry().right() + 1 - captionRight - kCaptionGap, dragText.height());
}

void RecordBrowserControls::buildBottomPanel(QWidget& window) {
    QFrame& panel = shared_.addBottomPanel(window);
    BlobLabel_ = &AddLabel(panel, "BlobLabel", "BLOB/CLOB Fields", {0, 120, 1455, 255});
    LongVarListView_ = &addControl<QListWidget>(panel, "LongVarListView");
    setTwipGeometry(*LongVarListView_, {0, 360, 7335, 615});
    cmdDragControl_ = &addButton(panel, "cmdDragControl", "Control Drag", 3120);
    cmdDragControl_->setToolTip("control the draggable text box");
    CmdCopy_ = &addButton(panel, "CmdCopy", "Copy", 4800);
    CmdCopy_->setToolTip("put text or image on clipboard");
    CmdExit_ = &addButton(panel, "CmdExit", "Exit", 6240);
    for (QWidget* control : std::initializer_list<QWidget*>{cmdDragControl_, CmdCopy_, CmdExit_})
        KeepCaptionWhole(*control);
    // The constructor measures the text box's place from this width, so the label is cut to its
    // text here instead of keeping the design's 1455 twips.
    BlobLabel_->resize(BlobLabel_->sizeHint().width(), BlobLabel_->height());
}

void RecordBrowserControls::buildBlobArea(QWidget& window) {
    LongVarFrame_ = &addControl<QGroupBox>(window, "LongVarFrame");
    LongVarFrame_->setTitle("Select LongVar Type");
    setTwipGeometry(*LongVarFrame_, {3960, 0, 3495, 3255});
    LongVarScrollWin_ = &addControl<ScrolledWindow>(*LongVarFrame_, "LongVarScrollWin");
    setTwipGeometry(*LongVarScrollWin_, {120, 300, 3195, 2295});
    // Rows are 360 twips apart, so the sixth begins at 1800 and ends at 2115, inside the scrolled
    // window's 2295. The position in both vectors is the row number, and the accessors use at(),
    // which throws for an index outside 0 to 5.
    for (int i = 0; i < kTypeRows; ++i) {
        auto& name = addControl<QLineEdit>(*LongVarScrollWin_, "");
        name.setObjectName(controlArrayName("LongVarName", i));
        name.setText("Text1");
        setTwipGeometry(name, {0, 360.0F * static_cast<float>(i), 1575, 315});
        auto& type = addControl<QComboBox>(*LongVarScrollWin_, "");
        type.setObjectName(controlArrayName("LongVarType", i));
        setTwipGeometry(type, {1560, 360.0F * static_cast<float>(i), 1575, 315});
        LongVarName_.push_back(&name);
        LongVarType_.push_back(&type);
    }
    setBackColor(*LongVarName_.front(), window.palette().color(QPalette::Button));
    cmdLonVarOK_ = &addCommandButton(*LongVarFrame_, "cmdLonVarOK", "OK");
    setTwipGeometry(*cmdLonVarOK_, {1320, 2760, 975, 375});
    cmdLongVarCancel_ = &addCommandButton(*LongVarFrame_, "cmdLongVarCancel", "Cancel");
    setTwipGeometry(*cmdLongVarCancel_, {2400, 2760, 975, 375});

    ImageFrame_ = &addControl<QGroupBox>(window, "ImageFrame");
    ImageFrame_->setTitle("Frame1");
    // Same corner and width as LongVarFrame, so only one of the two frames can be seen whole at a
    // time.
    setTwipGeometry(*ImageFrame_, {3960, 0, 3495, 4095});
    Image1_ = &addControl<QLabel>(*ImageFrame_, "Image1");
    setTwipGeometry(*Image1_, {120, 240, 3255, 3735});
    // The label must have its geometry by now, as the picture is drawn to its current size.
    Image1_->setPixmap(placeholderPicture(Image1_->width(), Image1_->height()));
    cmdSwitch_ = &addCommandButton(window, "cmdSwitch", "Image On Top");
    cmdSwitch_->setToolTip("place image above text");
    setTwipGeometry(*cmdSwitch_, {2640, 2400, 1215, 375});
    // wide enough for both of its captions
    for (const char* caption : {"Text On Top", "Image On Top"}) {
        // The last caption of the loop stays on the button, so "Image On Top" has to come last to
        // agree with the tool tip.
        cmdSwitch_->setText(caption);
        KeepCaptionWhole(*cmdSwitch_);
    }
}

}  // namespace tarnwick
