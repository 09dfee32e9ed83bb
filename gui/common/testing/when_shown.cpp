/*
 * A repeating timer, served by whichever event loop is running, even a dialog's own, polls the
 * top-level windows until one matches.
 */
#include "common/testing/when_shown.h"

#include "common/testing/widget_finder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace tarnwick::testing {

WhenShown::WhenShown(QString objectName, std::function<void(QWidget&)> action)
    : objectName_(std::move(objectName)), action_(std::move(action)) {
    clock_.start();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
}

void WhenShown::look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != objectName_ || !window->isVisible()) continue;
        // Stopped before the action runs: an action with an event loop of its own would otherwise
        // let look() fire again.
        timer_.stop();
        fired_ = true;
        shownAfterMs_ = clock_.elapsed();
        action_(*window);
        return;
    }
}

void clickButton(QWidget& window, const QString& buttonName) {
    QTest::mouseClick(&findWidget<QAbstractButton>(window, buttonName), Qt::LeftButton);
}

}  // namespace tarnwick::testing
