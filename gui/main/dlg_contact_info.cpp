/*
 * Builds a small read-only dialog in one pass: the constructor creates the controls, connects the
 * two buttons, lays everything out and then copies the maker's details out of the program
 * settings. The settings are read once per construction, so a later change to them shows only in a
 * newly built dialog.
 */
#include "main/dlg_contact_info.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/system/browser_automation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {

DlgContactInfo::DlgContactInfo(ProgramContext& context, QWidget* owner)
    : DialogForm(context, owner, "DlgContactInfo", CloseBox::None) {
    setWindowTitle("Contact Information");
    Label3_ = &addControl<QLabel>(*this, "Label3");
    QFont nameFont("Times New Roman", 12);
    nameFont.setBold(true);
    Label3_->setFont(nameFont);
    Text1_ = &addControl<QPlainTextEdit>(*this, "Text1");
    Text1_->setReadOnly(true);
    Text1_->setFrameShape(QFrame::NoFrame);
    Text1_->setBackgroundRole(QPalette::Window);
    QFont bold = Text1_->font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    Text1_->setFont(bold);
    cmdVisitWeb_ = &addControl<QPushButton>(*this, "cmdVisitWeb");
    cmdVisitWeb_->setText("Visit Our Web");
    // Qt makes push buttons in a dialog auto-default, and one that has the focus would take Enter
    // for itself; with this off, Enter stays with "Exit".
    cmdVisitWeb_->setAutoDefault(false);
    auto& exit = addControl<QPushButton>(*this, "OKButton");
    exit.setText("Exit");
    exit.setDefault(true);
    connect(cmdVisitWeb_, &QPushButton::clicked, this, [this] { OpenWebSite(this->context()); });
    // accept() ends the dialog without going through reject(), which is overridden to do nothing
    // here.
    connect(&exit, &QPushButton::clicked, this, [this] { accept(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label3_, 0, 0);
    layout->addWidget(Text1_, 1, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdVisitWeb_);
    buttons->addStretch();
    buttons->addWidget(&exit);
    layout->addLayout(buttons, 2, 0);
    resize(twipsToPixels(4620), twipsToPixels(3495));
    // Has to follow the creation of Label3_, Text1_ and cmdVisitWeb_, since it writes to all
    // three.
    fillFromSettings();
}

// Esc and the window system's close requests do nothing: "Exit" ends the dialog.
void DlgContactInfo::reject() {}

void DlgContactInfo::fillFromSettings() {
    ProgramSettings& settings = context().settings();
    Label3_->setText(settings.makerName());
    QStringList lines;
    // Empty entries are skipped so that no blank line is left: with only an address and an e-mail
    // set, the text has two lines.
    for (const QString& item : {settings.makerAddress(), settings.webSite(), settings.makerEmail()})
        if (!item.isEmpty()) lines << item;
    Text1_->setPlainText(lines.join('\n'));
    cmdVisitWeb_->setEnabled(!settings.webSite().isEmpty());
}

}  // namespace tarnwick
