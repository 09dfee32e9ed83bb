/*
 * Builds the start-up log-on dialog and keeps its texts in step with the saved log-on file. The
 * constructor makes the boxes and buttons first, then two hidden widgets for the waiting message,
 * and last fills the boxes through loadSavedEntries(). OK and Cancel both end in answer(), which
 * records the choice, shows the waiting message and emits answered(). The dialog does not close
 * itself, so the code that receives the signal has to.
 */
#include "main/zelk_logon_dlg.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/helpers/text_boxes.h"
#include "common/store/logon_file.h"

#include "automation/vb_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr int kDesignWidthTwips = 6090;
constexpr const char* kApplicationDatabaseStartName = "Default";
constexpr const char* kWaitingText = "\r\n  Loading. Please wait.";

QLineEdit& addBox(QWidget& parent, const char* name) {
    auto* box = new QLineEdit(&parent);
    box->setObjectName(name);
    return *box;
}

QFont waitingFont(QFont font) {
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

std::string trimmedText(const QLineEdit& box) { return automation::Trim(box.text().toStdString()); }

}  // namespace

ZelkLogonDlg::ZelkLogonDlg(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "ZelkLogonDlg", CloseBox::None) {
    setWindowTitle("Welcome to Tarnwick");
    auto* frame = new QGroupBox(this);
    frame->setObjectName("Frame1");
    auto* boxes = new QGridLayout(frame);
    UserTxt_ = &addBox(*frame, "UserTxt");
    PasswordTxt_ = &addBox(*frame, "PasswordTxt");
    PasswordTxt_->setEchoMode(QLineEdit::Password);
    WksTxt_ = &addBox(*frame, "WksTxt");
    ZelkTxt_ = &addBox(*frame, "ZelkTxt");
    // Hidden and put in no layout, but not idle: it carries the application database name from
    // loadSavedEntries() to saveEntries(), so saving writes back the loaded name.
    ZelkTxt_->hide();
    QPushButton& select = addCommandButton(*frame, "wrkSelect", "...");
    boxes->addWidget(new QLabel("User Name", frame), 0, 0);
    boxes->addWidget(UserTxt_, 0, 1, 1, 2);
    boxes->addWidget(new QLabel("Password", frame), 1, 0);
    boxes->addWidget(PasswordTxt_, 1, 1, 1, 2);
    boxes->addWidget(new QLabel("Workspace File", frame), 2, 0);
    boxes->addWidget(WksTxt_, 2, 1);
    boxes->addWidget(&select, 2, 2);

    // Inside the constructor this local hides the dialog's own ok, which answer() sets.
    QPushButton& ok = addCommandButton(*this, "OKButton", "OK");
    ok.setDefault(true);
    QPushButton& cancel = addCommandButton(*this, "CancelButton", "Cancel");
    QPushButton& save = addCommandButton(*this, "cmdSave", "Save LogOn Info");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(&save);
    buttons->addStretch();
    buttons->addWidget(&ok);
    buttons->addWidget(&cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // The margins lie outside the frame, so both come off the design width. At 15 twips to the
    // pixel, 6090 twips are 406 pixels, and with margins of 11 the frame gets at least 384.
    frame->setMinimumWidth(twipsToPixels(kDesignWidthTwips) - 2 * layout->contentsMargins().left());
    fixBorder();

    // the waiting message lies over the boxes, hidden until OK or Cancel
    LoadMsgCmd_ = &addCommandButton(*this, "LoadMsgCmd", "Loading.Please wait.");
    LoadMsgCmd_->setFont(waitingFont(LoadMsgCmd_->font()));
    setMousePointer(*LoadMsgCmd_, MousePointer::Hourglass);
    LoadMsgCmd_->hide();
    LoadMsgTxt_ = new QPlainTextEdit(this);
    LoadMsgTxt_->setObjectName("LoadMsgTxt");
    LoadMsgTxt_->setReadOnly(true);
    LoadMsgTxt_->setFrameShape(QFrame::NoFrame);
    LoadMsgTxt_->setFont(waitingFont(LoadMsgTxt_->font()));
    setMousePointer(*LoadMsgTxt_, MousePointer::Hourglass);
    LoadMsgTxt_->hide();
    LoadMsgTxt_->setPlainText(widgetText(kWaitingText));

    connect(&ok, &QPushButton::clicked, this, [this] { answer(true); });
    connect(&cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(&save, &QPushButton::clicked, this, [this] { saveEntries(); });
    connect(&select, &QPushButton::clicked, this,
            [this] { browseInto(*WksTxt_, kWorkspaceFilter, FileRequest::Mode::Open); });
    loadSavedEntries();
}

void ZelkLogonDlg::loadSavedEntries() {
    // These start texts must stand before the load. With a program folder of /opt/app the
    // workspace box starts as /opt/app/TestZelk.zelk.
    LogOnEntries entries{"", "", kApplicationDatabaseStartName, context().programDir() + "/" + kWorkspaceStartName};
    // an unreadable file leaves the start texts, without a message
    LoadLogOnEntries(context().programDir(), entries);
    UserTxt_->setText(QString::fromStdString(entries.userName));
    PasswordTxt_->setText(QString::fromStdString(entries.password));
    ZelkTxt_->setText(QString::fromStdString(entries.applicationDatabase));
    WksTxt_->setText(QString::fromStdString(entries.workspaceFile));
}

void ZelkLogonDlg::saveEntries() {
    const LogOnEntries entries{trimmedText(*UserTxt_), trimmedText(*PasswordTxt_), trimmedText(*ZelkTxt_),
                               trimmedText(*WksTxt_)};
    // An empty result means that the file was written, and then the user gets no message.
    const std::string errorText = SaveLogOnEntries(context().programDir(), entries);
    if (!errorText.empty()) context().userInterface().message(errorText);
}

// The order matters: directly connected slots run inside the emit, so ok must be set and the
// message drawn before it.
void ZelkLogonDlg::answer(bool accepted) {
    ok = accepted;
    showWaitingMessage();
    emit answered();
}

void ZelkLogonDlg::showWaitingMessage() {
    LoadMsgCmd_->show();
    LoadMsgCmd_->raise();
    LoadMsgTxt_->show();
    LoadMsgTxt_->raise();
    // Draws at once instead of waiting for the event loop, which a slot of answered() may keep
    // busy.
    repaint();
}

void ZelkLogonDlg::resizeEvent(QResizeEvent* event) {
    DialogForm::resizeEvent(event);
    const QRect inside = rect().adjusted(8, 8, -8, -8);
    LoadMsgTxt_->setGeometry(inside);
    // With a dialog of 416 by 316 pixels, inside is 400 by 300 and the button gets the middle 200
    // by 100.
    LoadMsgCmd_->setGeometry(
        inside.adjusted(inside.width() / 4, inside.height() / 3, -inside.width() / 4, -inside.height() / 3));
}

}  // namespace tarnwick
