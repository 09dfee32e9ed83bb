/*
 * Asks for a workspace file, typed or browsed for. An event filter on the text box makes the Enter
 * key finish the dialog directly: with a name it accepts, with a blank box it cancels.
 */
#include "common/dialogs/dlg_load_ws.h"

#include "automation/vb_text.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

bool endsTheLine(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.text() == "\r" || key.text() == "\n";
}

}  // namespace

DlgLoadWS::DlgLoadWS(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgLoadWS") {
    setWindowTitle("Load Workspace");
    txtFileName_ = new QLineEdit(this);
    txtFileName_->setObjectName("txtFileName");
    txtFileName_->installEventFilter(this);

    auto* layout = new QGridLayout(this);
    QPushButton& browse = addFileNameRow(*layout, 0, "File Name", *txtFileName_);
    addOkCancel(*layout, 1);
    connect(&browse, &QPushButton::clicked, this,
            [this] { browseInto(*txtFileName_, kWorkspaceFilter, FileRequest::Mode::Open); });
    fixBorder();
    registerAs("DlgLoadWS");
}

bool DlgLoadWS::eventFilter(QObject* watched, QEvent* event) {
    // The order of the tests matters: the event is treated as a key event only after its type has
    // been checked.
    if (watched != txtFileName_ || event->type() != QEvent::KeyPress || !endsTheLine(static_cast<QKeyEvent&>(*event)))
        return DialogForm::eventFilter(watched, event);
    if (automation::Trim(txtFileName_->text().toStdString()).empty())
        reject();
    else
        accept();
    // The key is used up here; passed on, it could also press the dialog's default button.
    return true;
}

void DlgLoadWS::showEvent(QShowEvent* event) {
    DialogForm::showEvent(event);
    // The focus is set at each showing, so typing can begin at once when the dialog is shown
    // again.
    txtFileName_->setFocus();
}

}  // namespace tarnwick
