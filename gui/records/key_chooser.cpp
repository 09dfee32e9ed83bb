/*
 * Lays a frame with two states, explanation and check boxes, and switches between them. The boxes
 * are made once in the constructor; offerFields captions and stacks as many as there are names and
 * returns to the explanation. showBoxes swaps the parts that differ between the states, and doKey
 * reads the current state from the Cancel button to decide whether to open the boxes or to collect
 * the ticked names and emit them.
 */
#include "records/key_chooser.h"

#include "controls/record_grid_helpers.h"

#include "common/framework/form_conventions.h"
#include "controls/scrolled_window.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tarnwick {
namespace {

constexpr float kBoxWidth = 2200;
constexpr float kBoxHeight = 255;

}  // namespace

KeyChooser::KeyChooser(QWidget& parent, const QString& explanation, const KeyChooserLayout& layout) : QFrame(&parent) {
    setObjectName("Frame3");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setTwipGeometry(*this, layout.frame);

    Text3_ = &addControl<QPlainTextEdit>(*this, "Text3");
    Text3_->setPlainText(explanation);
    Text3_->setReadOnly(true);
    Text3_->setFrameShape(QFrame::NoFrame);
    QFont small = Text3_->font();
    small.setPointSizeF(8);
    Text3_->setFont(small);
    setBackColor(*Text3_, palette().color(QPalette::Button));
    setTwipGeometry(*Text3_, layout.explanation);

    ScrolledWindow2_ = &addControl<ScrolledWindow>(*this, "ScrolledWindow2");
    setTwipGeometry(*ScrolledWindow2_, layout.boxArea);
    for (int i = 0; i < kMaxBoxes; ++i) {
        auto* box = new QCheckBox("Check2", ScrolledWindow2_);
        box->setObjectName(controlArrayName("Check2", i));
        box->setLayoutDirection(Qt::RightToLeft);  // the box at the right of its caption
        setTwipGeometry(*box, {0, 0, kBoxWidth, kBoxHeight});
        Check2_.push_back(box);
    }
    ScrolledWindow2_->hide();

    cmdQuit_ = &addCommandButton(*this, "cmdQuit", "Cancel");
    setTwipGeometry(*cmdQuit_, layout.quit);
    cmdQuit_->hide();
    cmdDoKey_ = &addCommandButton(*this, "cmdDoKey", "Help Me");
    cmdDoKey_->setToolTip("need information on fields that can serve as unique row identifier ");
    setTwipGeometry(*cmdDoKey_, layout.doKey);
    KeepCaptionWhole(*cmdDoKey_);  // "Help Me", the wider of its two captions

    connect(cmdDoKey_, &QPushButton::clicked, this, [this] { doKey(); });
    connect(cmdQuit_, &QPushButton::clicked, this, [this] { showBoxes(false); });
}

void KeyChooser::offerFields(const QStringList& names, bool keysKnown) {
    float top = 0;
    float total = 0;
    int i = 0;
    for (; i < names.size() && i < kMaxBoxes; ++i) {
        QCheckBox& box = *Check2_[static_cast<std::size_t>(i)];
        box.setText(names[i]);
        // The height is read back from the box, so the stacking follows the size the control
        // really has.
        const float height = twipGeometry(box).height;
        setTwipGeometry(box, {0, top, kBoxWidth, height});
        box.show();
        top += height;
        total += height;
    }
    // The remaining boxes are hidden without gaps after the used ones; doKey relies on this when
    // it stops at the first hidden box.
    for (; i < kMaxBoxes; ++i) {
        QCheckBox& box = *Check2_[static_cast<std::size_t>(i)];
        box.hide();
        setTwipGeometry(box, {0, 0, kBoxWidth, kBoxHeight});
    }
    // With boxes of 255 twips and an area 1095 high, three names need 765 + 100 = 865 and the
    // height is cut to that; four need 1120, so the width becomes 2600 instead.
    if (twipGeometry(*ScrolledWindow2_).height > total + 100)
        setTwipHeight(*ScrolledWindow2_, total + 100);
    else
        setTwipWidth(*ScrolledWindow2_, kBoxWidth + 400);
    ScrolledWindow2_->hide();
    ScrolledWindow2_->Refresh();
    showBoxes(false);
    setVisible(!keysKnown);
}

// QWidget's show() and hide() go through this virtual method, so the heading also comes back when
// doKey hides the chooser. heading_ is a QPointer and turns null if the heading is destroyed
// first.
void KeyChooser::setVisible(bool visible) {
    QFrame::setVisible(visible);
    if (heading_) heading_->setVisible(!visible);
}

void KeyChooser::offerGridFields(const QTableWidget& grid, bool keysKnown) {
    QStringList names;
    for (int row = 0; row < grid.rowCount(); ++row) names << GetGridCell(grid, row, 0);
    offerFields(names, keysKnown);
    raise();
}

void KeyChooser::showBoxes(bool shown) {
    Text3_->setVisible(!shown);
    ScrolledWindow2_->setVisible(shown);
    if (shown) ScrolledWindow2_->Refresh();
    cmdQuit_->setVisible(shown);
    cmdDoKey_->setText(shown ? "OK" : "Help Me");
}

void KeyChooser::doKey() {
    // isHidden() tells the button's own state, even when a parent is not on screen; a hidden
    // Cancel means the explanation is showing.
    if (cmdQuit_->isHidden()) {
        showBoxes(true);
        return;
    }
    QStringList keys;
    for (QCheckBox* box : Check2_) {
        if (box->isHidden()) break;
        if (box->isChecked()) keys << box->text();
    }
    if (keys.isEmpty()) {
        showBoxes(false);
        return;
    }
    hide();
    // keys holds copies of the captions, so a receiver may offer new fields without disturbing the
    // list it was given.
    emit keysChosen(keys);
}

}  // namespace tarnwick
