/*
 * Builds the form that asks for a workspace file name and the encryption choice. It only gathers
 * input: the browse button fills the name box, and the caller reads the controls afterwards.
 */
#include "common/dialogs/dlg_save_ws.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

DlgSaveWS::DlgSaveWS(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgSaveWS") {
    setWindowTitle("Save Workspace");
    auto* notice = new QGroupBox("Notice", this);
    auto* noticeText = new QLabel(
        "For maximum protection, leave encryption switch on and  keep your workspace file "
        "in a secure place.",
        notice);
    // Without word wrap the notice would stay on one line and stretch the dialog to its length.
    noticeText->setWordWrap(true);
    (new QVBoxLayout(notice))->addWidget(noticeText);

    txtFileName_ = new QLineEdit(this);
    txtFileName_->setObjectName("txtFileName");
    Check1_ = new QCheckBox("Do Encryption", this);
    Check1_->setObjectName("Check1");

    auto* layout = new QGridLayout(this);
    // The notice spans three columns, to cover the file name row below it.
    layout->addWidget(notice, 0, 0, 1, 3);
    QPushButton& browse = addFileNameRow(*layout, 1, "File Name", *txtFileName_);
    layout->addWidget(Check1_, 2, 1);
    addOkCancel(*layout, 3);
    // Save mode lets the user name a file that does not exist yet.
    connect(&browse, &QPushButton::clicked, this,
            [this] { browseInto(*txtFileName_, kWorkspaceFilter, FileRequest::Mode::Save); });
    fixBorder();
    registerAs("DlgSaveWS");
}

}  // namespace tarnwick
