/*
 * Builds the hidden controls of a progress panel inside a container and gives its percent bar a
 * drawing that outlives repaints. MakeProgressPanel places the frame before it calls Init, because
 * Init derives the backdrop's rectangle from the frame's geometry. Painting the bar only copies
 * its stored image, so code that draws into that image must also ask for a repaint.
 */
#include "copydb/progress_window.h"

#include "common/framework/form_conventions.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr float kButtonMargin = 100;

}  // namespace

PercentBar::PercentBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(QSize(1, 1), QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void PercentBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void PercentBar::resizeEvent(QResizeEvent*) {
    if (image_.size() == size()) return;
    // Kept at 1 by 1 or larger, because QPainter cannot draw on a null image.
    QImage resized(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    resized.fill(Qt::white);
    QPainter(&resized).drawImage(0, 0, image_);
    image_ = std::move(resized);
}

void ProgressWindow::Init(QPushButton* button, QGroupBox* frm, PercentBar* pic, QLabel* txt, QLabel* task) {
    BaseButton = button;
    BaseFrame = frm;
    PicStatus = pic;
    txtAction = txt;
    TaskName = task;
    const TwipRect frame = twipGeometry(*BaseFrame);
    // A frame at 1320, 600 sized 6045 by 1660 gives a button at 1220, 500 sized 6245 by 1860.
    setTwipGeometry(*BaseButton, {frame.left - kButtonMargin, frame.top - kButtonMargin,
                                  frame.width + 2 * kButtonMargin, frame.height + 2 * kButtonMargin});
    // The button covers the frame's whole area, so above it in the stacking order it would hide
    // the panel.
    BaseButton->lower();
}

ProgressWindow MakeProgressPanel(QWidget& container) {
    auto& button = addControl<QPushButton>(container, "BaseButton");
    button.setFocusPolicy(Qt::NoFocus);
    auto& frame = addControl<QGroupBox>(container, "BaseFrame");
    frame.setTitle(QStringLiteral("Progress"));
    setTwipGeometry(frame, {1320, 600, 6045, 1660});
    auto& task = addControl<QLabel>(frame, "TaskName");
    setTwipGeometry(task, {195, 360, 5655, 255});
    QFont bold = task.font();
    bold.setBold(true);
    task.setFont(bold);
    auto& action = addControl<QLabel>(frame, "txtAction");
    setTwipGeometry(action, {195, 720, 5655, 255});
    auto& bar = addControl<PercentBar>(frame, "PicStatus");
    setTwipGeometry(bar, {200, 1100, 5655, 375});
    ProgressWindow window;
    window.Init(&button, &frame, &bar, &action, &task);
    button.hide();
    frame.hide();
    return window;
}

}  // namespace tarnwick
