/*
 * Builds a modal dialog that stays up while an engine call runs and turns its dismissal into a
 * request to stop. EngineCall feeds it from the GUI thread: a timer passes the waited-for file to
 * showWaitedFile, and the call's finish() ends the dialog with accept().
 */
#include "common/framework/engine_progress.h"

#include "common/framework/qt_user_interface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

EngineProgress::EngineProgress(QWidget* owner, const QString& operation, std::function<void()> onCancel)
    : QDialog(owner), onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("EngineProgress"));
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setWindowModality(Qt::ApplicationModal);
    operation_ = new QLabel(operation, this);
    operation_->setObjectName(QStringLiteral("lblOperation"));
    waitedFile_ = new QLabel(this);
    waitedFile_->setObjectName(QStringLiteral("lblWaitedFile"));
    waitedFile_->hide();
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("prgBusy"));
    // An empty range makes the bar run without a percentage, as the length of the call is unknown.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    connect(cancel_, &QPushButton::clicked, this, &EngineProgress::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(operation_);
    layout->addWidget(waitedFile_);
    layout->addWidget(busy);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void EngineProgress::showWaitedFile(const std::string& file) {
    const bool waiting = !file.empty();
    const QString text = waiting ? QStringLiteral("Another program holds the file\n%1\nWaiting for it to be free.")
                                       .arg(QString::fromStdString(file))
                                 : QString();
    // The look repeats every 100 ms, so an unchanged state must not size the window anew.
    // isVisibleTo also answers before the dialog itself is shown.
    if (text == waitedFile_->text() && waiting == waitedFile_->isVisibleTo(this)) return;
    waitedFile_->setText(text);
    waitedFile_->setVisible(waiting);
    adjustSize();
}

void EngineProgress::reject() {
    // The disabled button is the mark that a cancel was already asked for. QDialog::reject is not
    // called, so the dialog stays open.
    if (!cancel_->isEnabled()) return;
    cancel_->setEnabled(false);
    operation_->setText(QStringLiteral("Cancelling: %1").arg(operation_->text()));
    onCancel_();
}

}  // namespace tarnwick
