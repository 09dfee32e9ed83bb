#pragma once
// The modal window of an engine call that takes longer than a moment: what runs, a busy bar
// and Cancel. Cancel (and the close box, and Escape) asks the call to stop once and then waits
// with the button disabled; the call closes the window when it ends.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace tarnwick {

class EngineProgress : public QDialog {
public:
    EngineProgress(QWidget* owner, const QString& operation, std::function<void()> onCancel);

    void reject() override;  // Cancel, not close

private:
    std::function<void()> onCancel_;
    QLabel* operation_;
    QPushButton* cancel_;
};

}  // namespace tarnwick
