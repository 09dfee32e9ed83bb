/*
 * Supplies what the program's dialogs have in common: window flags, a width that fits the caption,
 * button rows and the entry in OpenForms. A subclass builds its layout first and then calls
 * fixBorder, which adds a spacer; holdCaption resizes it at each title change and each showing.
 * The buttons lead to accept or reject, which set ok before Qt ends the dialog, and closeEvent
 * withdraws the entry at unloading.
 */
#include "common/framework/dialog_form.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace tarnwick {
namespace {

constexpr int kFileNameWidth = 320;

Qt::WindowFlags dialogFlags(DialogForm::CloseBox closeBox) {
    // CustomizeWindowHint switches off the default title bar hints, so each wanted part has to be
    // named.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox == DialogForm::CloseBox::Shown) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

}  // namespace

DialogForm::DialogForm(ProgramContext& context, QWidget* parent, const QString& formName, CloseBox closeBox)
    : QDialog(parent, dialogFlags(closeBox)), context_(context) {
    setObjectName(formName);
}

void DialogForm::accept() {
    ok = true;
    QDialog::accept();
}

void DialogForm::reject() {
    ok = false;
    QDialog::reject();
}

void DialogForm::registerAs(const std::string& key) {
    context_.openForms().Add(*this, key);
    // Stored after Add, so that an Add that throws leaves no key for closeEvent to remove.
    key_ = key;
}

void DialogForm::registerNumbered(OpenForms::NumberPlace place) {
    key_ = context_.openForms().AddNumbered(*this, objectName().toStdString(), place);
}

void DialogForm::fixBorder() {
    if (!layout()) return;
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // an empty last row as wide as the caption; the layout owns it
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        captionRoom_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Rows count from 0: a grid with rows 0 to 2 has a rowCount of 3, so the spacer lands in
        // the new row 3 and spans the columns.
        grid->addItem(captionRoom_, grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout()); box && box->direction() == QBoxLayout::TopToBottom) {
        captionRoom_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        box->addItem(captionRoom_);
    }
    holdCaption();
}

void DialogForm::holdCaption() {
    const int captionWidth = CaptionBarWidth(*this);
    if (captionRoom_) {
        const QMargins margins = layout()->contentsMargins();
        // The margins already add to the dialog's width. A caption of 300 with margins of 10 on
        // both sides needs a spacer of 280; a caption narrower than the margins gives 0.
        captionRoom_->changeSize(std::max(captionWidth - margins.left() - margins.right(), 0), 0, QSizePolicy::Fixed,
                                 QSizePolicy::Fixed);
        // Qt does not notice a changed spacer by itself; the layout has to be told to compute its
        // size again.
        layout()->invalidate();
        return;
    }
    // Equal limits mark a dialog whose width was fixed by its design; it is widened below, while
    // others only get a higher minimum.
    const bool fixedWidth = minimumWidth() == maximumWidth();
    // a design of fixed size grows to the right, where its controls leave room
    if (fixedWidth && width() < captionWidth) setFixedWidth(captionWidth);
    if (!fixedWidth && minimumWidth() < captionWidth)
        setMinimumWidth(std::max(captionWidth, minimumSizeHint().width()));
}

void DialogForm::showEvent(QShowEvent* event) {
    holdCaption();
    QDialog::showEvent(event);
}

void DialogForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) holdCaption();
}

void DialogForm::browseInto(QLineEdit& box, const std::string& filter, FileRequest::Mode mode) {
    SharedFileDialog& files = context_.fileDialog();
    files.setFilter(filter);
    // Only the filter is set here. The shared dialog keeps its other settings, such as the title
    // and the file name, from its previous use.
    const bool chosen = mode == FileRequest::Mode::Open ? files.ShowOpen(this) : files.ShowSave(this);
    if (chosen) box.setText(QString::fromStdString(files.FileName()));
}

QPushButton& DialogForm::addFileNameRow(QGridLayout& layout, int row, const QString& label, QLineEdit& box) {
    auto* caption = new QLabel(label, this);
    caption->setBuddy(&box);
    box.setMinimumWidth(kFileNameWidth);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("cmdBrowse");
    browse->setAutoDefault(false);
    layout.addWidget(caption, row, 0);
    layout.addWidget(&box, row, 1);
    layout.addWidget(browse, row, 2);
    return *browse;
}

void DialogForm::addOkCancel(QGridLayout& layout, int row, const char* okName, const char* cancelName) {
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName(okName);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName(cancelName);
    cancel->setAutoDefault(false);
    // accept and reject are virtual, so the click reaches a subclass's override, such as the name
    // check in DlgGetObjName.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The span is the number of columns at this moment, so wider rows have to be added before this
    // call.
    layout.addLayout(buttons, row, 0, 1, layout.columnCount());
}

void DialogForm::closeEvent(QCloseEvent* event) {
    // A close box click on such a window is refused and turned into an unload. The IsUnloading
    // test lets a close during unloading pass on to the code below.
    if (closeUnloads_ && !IsUnloading(*this)) {
        event->ignore();
        Unload(*this);
        return;
    }
    QDialog::closeEvent(event);
    // Tested after the base handler, since that may still refuse the close. Clearing the key keeps
    // a further close event from removing the entry twice.
    if (event->isAccepted() && IsUnloading(*this) && !key_.empty()) {
        context_.openForms().Remove(key_);
        key_.clear();
    }
}

}  // namespace tarnwick
