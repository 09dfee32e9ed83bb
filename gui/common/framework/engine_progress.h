#pragma once
// The modal window of an engine call that takes longer than a moment: what runs, a busy bar
// and Cancel; while the call waits for a file that another program holds locked, which file.
// Cancel (and the close box, and Escape) asks the call to stop once and then waits with the
// button disabled; the call closes the window when it ends.

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace tarnwick {

class EngineProgress : public QDialog {
public:
    EngineProgress(QWidget* owner, const QString& operation, std::function<void()> onCancel);

    void reject() override;  // Cancel, not close

    // The file the call waits for, another program holding it locked; "" once it waits no more.
    void showWaitedFile(const std::string& file);

private:
    std::function<void()> onCancel_;
    QLabel* operation_;
    QLabel* waitedFile_;
    QPushButton* cancel_;
};

}  // namespace tarnwick
