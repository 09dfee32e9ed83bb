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
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("prgBusy"));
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
    layout->addWidget(busy);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void EngineProgress::reject() {
    if (!cancel_->isEnabled()) return;
    cancel_->setEnabled(false);
    operation_->setText(QStringLiteral("Cancelling: %1").arg(operation_->text()));
    onCancel_();
}

}  // namespace tarnwick
