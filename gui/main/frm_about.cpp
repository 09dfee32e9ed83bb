/*
 * Builds the about box and, from its contact button, opens a second modal dialog over it.
 * ShowAboutBox() makes a new box for each call, waits in exec() and then unloads the box unless
 * that has already begun. Escape is handled before the base class sees it, so it leads to the
 * contact dialog instead of closing the box.
 */
#include "main/frm_about.h"

#include "main/dlg_contact_info.h"

#include "common/framework/form_conventions.h"
#include "common/framework/shared_procedures.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr const char* kProductName = "Tarnwick";
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 7;
constexpr int kIconPixels = 32;

QLabel& addLabel(QWidget& form, const char* name, const QString& text) {
    auto& label = addControl<QLabel>(form, name);
    label.setText(text);
    label.setAlignment(Qt::AlignCenter);
    label.setWordWrap(true);
    return label;
}

}  // namespace

frmAbout::frmAbout(ProgramContext& context, QWidget* owner) : DialogForm(context, owner, "frmAbout") {
    setWindowTitle(QString("About ") + kProductName);
    auto& icon = addControl<QLabel>(*this, "picIcon");
    icon.setPixmap(QApplication::windowIcon().pixmap(kIconPixels));
    QLabel& product = addLabel(*this, "Label2", QString(kProductName) + " for Linux ");
    QFont bold = product.font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    product.setFont(bold);
    lblVersion_ =
        &addLabel(*this, "lblVersion", QString::fromStdString("Version " + VersionText(kMajorVersion, kMinorVersion)));
    addLabel(*this, "lblDescription", "A tool to move, check and inspect data across database systems.");
    addLabel(*this, "Label1", "This program is provided as is, without warranty of any kind.");

    auto& ok = addControl<QPushButton>(*this, "cmdOK");
    ok.setText("OK");
    // Without this, OK would answer Enter whenever it had the focus; now Enter stays with the
    // default button.
    ok.setAutoDefault(false);
    cmdContact_ = &addControl<QPushButton>(*this, "cmdContact");
    cmdContact_->setText("Contact Info...");
    cmdContact_->setDefault(true);
    connect(&ok, &QPushButton::clicked, this, [this] { Unload(*this); });
    connect(cmdContact_, &QPushButton::clicked, this, [this] { cmdContact_Click(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(&icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(&product, 0, 1);
    layout->addWidget(lblVersion_, 1, 1);
    // This label and the next were added without keeping a pointer, so they are fetched back by
    // name; the names must match those passed to addLabel().
    layout->addWidget(findChild<QLabel*>("lblDescription"), 2, 0, 1, 2);
    layout->addWidget(findChild<QLabel*>("Label1"), 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(&ok);
    buttons->addWidget(cmdContact_);
    layout->addLayout(buttons, 4, 0, 1, 2);
    setMinimumWidth(twipsToPixels(5385));
    fixBorder();
    registerAs("frmAbout");
}

// Esc presses the cancel button, which is "Contact Info..." here, as Enter presses the default one.
void frmAbout::keyPressEvent(QKeyEvent* event) {
    // Only a plain Escape is taken; with a modifier it goes on to the base class. The early return
    // keeps QDialog from rejecting the box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdContact_->click();
        return;
    }
    DialogForm::keyPressEvent(event);
}

void frmAbout::cmdContact_Click() {
    // Lives on the stack for the length of exec(), so each click reads the settings afresh.
    DlgContactInfo contact(context(), this);
    contact.exec();
}

void ShowAboutBox(ProgramContext& context, QWidget* owner) {
    // The QPointer turns null if the box is deleted while exec() runs, so the test below does not
    // touch a deleted object.
    QPointer<frmAbout> box = new frmAbout(context, owner);
    box->exec();
    // Covers a box that ended without Unload() having run; one that is already unloading is left
    // alone, so it is not unloaded twice.
    if (box && !IsUnloading(*box)) Unload(*box);
}

}  // namespace tarnwick
