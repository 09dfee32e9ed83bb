#pragma once
// Answering a window that a modal call shows, so that its exec() returns: while the object
// lives, the event loop looks every few milliseconds for a visible top-level window of that
// object name and hands it to the action, once.

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tarnwick::testing {

class WhenShown {
public:
    WhenShown(QString objectName, std::function<void(QWidget&)> action);
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

    bool fired() const { return fired_; }
    // Milliseconds from the object's making to the window's showing; -1 before.
    qint64 shownAfterMs() const { return shownAfterMs_; }

private:
    void look();

    QString objectName_;
    std::function<void(QWidget&)> action_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool fired_ = false;
    qint64 shownAfterMs_ = -1;
};

// Clicks the button of that object name inside the window.
void clickButton(QWidget& window, const QString& buttonName);

}  // namespace tarnwick::testing
