#include "records/key_chooser.h"

#include "common/form_conventions.h"
#include "controls/scrolled_window.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr TwipRect kFrame{50, 0, 3855, 2295};
constexpr TwipRect kExplanation{120, 240, 3615, 1455};
constexpr TwipRect kBoxArea{120, 240, 2295, 1095};
constexpr float kBoxWidth = 2200;
constexpr float kBoxHeight = 255;

}  // namespace

KeyChooser::KeyChooser(QWidget& parent, const QString& explanation) : QFrame(&parent) {
    setObjectName("Frame3");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setTwipGeometry(*this, kFrame);

    Text3_ = &addControl<QPlainTextEdit>(*this, "Text3");
    Text3_->setPlainText(explanation);
    Text3_->setReadOnly(true);
    Text3_->setFrameShape(QFrame::NoFrame);
    setBackColor(*Text3_, palette().color(QPalette::Button));
    setTwipGeometry(*Text3_, kExplanation);

    ScrolledWindow2_ = &addControl<ScrolledWindow>(*this, "ScrolledWindow2");
    setTwipGeometry(*ScrolledWindow2_, kBoxArea);
    for (int i = 0; i < kMaxBoxes; ++i) {
        auto* box = new QCheckBox("Check2", ScrolledWindow2_);
        box->setObjectName(controlArrayName("Check2", i));
        box->setLayoutDirection(Qt::RightToLeft);  // the box at the right of its caption
        setTwipGeometry(*box, {0, 0, kBoxWidth, kBoxHeight});
        Check2_.push_back(box);
    }
    ScrolledWindow2_->hide();

    cmdQuit_ = &addCommandButton(*this, "cmdQuit", "Cancel");
    setTwipGeometry(*cmdQuit_, {1560, 1800, 900, 420});
    cmdQuit_->hide();
    cmdDoKey_ = &addCommandButton(*this, "cmdDoKey", "Help Me");
    cmdDoKey_->setToolTip("need information on fields that can serve as unique row identifier ");
    setTwipGeometry(*cmdDoKey_, {2640, 1800, 900, 420});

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
        const float height = twipGeometry(box).height;
        setTwipGeometry(box, {0, top, kBoxWidth, height});
        box.show();
        top += height;
        total += height;
    }
    for (; i < kMaxBoxes; ++i) {
        QCheckBox& box = *Check2_[static_cast<std::size_t>(i)];
        box.hide();
        setTwipGeometry(box, {0, 0, kBoxWidth, kBoxHeight});
    }
    if (twipGeometry(*ScrolledWindow2_).height > total + 100)
        setTwipHeight(*ScrolledWindow2_, total + 100);
    else
        setTwipWidth(*ScrolledWindow2_, kBoxWidth + 400);
    ScrolledWindow2_->hide();
    ScrolledWindow2_->Refresh();
    showBoxes(false);
    setVisible(!keysKnown);
}

void KeyChooser::showBoxes(bool shown) {
    Text3_->setVisible(!shown);
    ScrolledWindow2_->setVisible(shown);
    if (shown) ScrolledWindow2_->Refresh();
    cmdQuit_->setVisible(shown);
    cmdDoKey_->setText(shown ? "OK" : "Help Me");
}

void KeyChooser::doKey() {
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
    emit keysChosen(keys);
}

}  // namespace tarnwick
