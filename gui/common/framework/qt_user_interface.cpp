/*
 * Turns requests for messages, questions and text into modal Qt boxes and translates the results
 * back. message and question share showBox, which maps the button set, icon and preferred answer
 * to Qt's values, runs the box and maps the pressed button back to a ui::Answer. input and
 * password each run a QInputDialog and give its text only when it was accepted. Each box is built,
 * run and destroyed inside one function handed to runOnGuiThread, so the widgets stay on that
 * thread and nothing is kept between calls.
 */
#include "common/framework/qt_user_interface.h"

#include "common/framework/form_conventions.h"
#include "common/framework/gui_thread.h"
#include "common/helpers/text_boxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace tarnwick {
namespace {

QMessageBox::StandardButtons standardButtons(ui::Buttons buttons) {
    switch (buttons) {
    case ui::Buttons::Ok: return QMessageBox::Ok;
    case ui::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case ui::Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case ui::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case ui::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case ui::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumeration; the box then still has a button to close it
    // with.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton standardButton(ui::Answer answer) {
    switch (answer) {
    case ui::Answer::Ok: return QMessageBox::Ok;
    case ui::Answer::Cancel: return QMessageBox::Cancel;
    case ui::Answer::Abort: return QMessageBox::Abort;
    case ui::Answer::Retry: return QMessageBox::Retry;
    case ui::Answer::Ignore: return QMessageBox::Ignore;
    case ui::Answer::Yes: return QMessageBox::Yes;
    case ui::Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Reverse of standardButton for the result of exec(). A code that stands for none of the seven
// buttons becomes whenClosed, so the caller gets a valid answer in every case.
ui::Answer answerOf(int button, ui::Answer whenClosed) {
    switch (button) {
    case QMessageBox::Ok: return ui::Answer::Ok;
    case QMessageBox::Cancel: return ui::Answer::Cancel;
    case QMessageBox::Abort: return ui::Answer::Abort;
    case QMessageBox::Retry: return ui::Answer::Retry;
    case QMessageBox::Ignore: return ui::Answer::Ignore;
    case QMessageBox::Yes: return ui::Answer::Yes;
    case QMessageBox::No: return ui::Answer::No;
    default: return whenClosed;
    }
}

QMessageBox::Icon messageIcon(ui::Icon icon) {
    switch (icon) {
    case ui::Icon::Critical: return QMessageBox::Critical;
    case ui::Icon::Question: return QMessageBox::Question;
    case ui::Icon::Exclamation: return QMessageBox::Warning;
    case ui::Icon::Information: return QMessageBox::Information;
    // None leaves the switch and shares the NoIcon result with values outside the enumeration.
    case ui::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(const std::string& title) {
    return QString::fromStdString(title.empty() ? std::string(kProgramTitle) : title);
}

// A modal dialog comes first, so that a box raised while one is open belongs to that dialog and
// not to a window it blocks. The result may be null when no window of the program is active; the
// box then has no parent.
QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// A short message makes a narrow box: it is kept as wide as its title needs in the title bar.
void holdTitle(QMessageBox& box) {
    // The spacer can only be placed in a grid; with another kind of layout the box keeps its
    // natural width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QMargins margins = grid->contentsMargins();
    // The margins lie outside the grid's cells, so they are taken off the title's width: a title
    // needing 300 pixels with margins of 10 on both sides gives a spacer of 280. A negative result
    // becomes 0.
    const int room = std::max(CaptionBarWidth(box) - margins.left() - margins.right(), 0);
    // The spacer takes a new last row across all columns and has no height, so it sets a minimum
    // width without moving the icon, text or buttons.
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());  // the layout owns it
}

ui::Answer showBox(const std::string& text, const std::string& title, ui::Buttons buttons, ui::Icon icon,
                   int defaultButton) {
    QMessageBox box(messageIcon(icon), titleOf(title), widgetText(text), standardButtons(buttons), ownerWindow());
    box.setObjectName(QStringLiteral("MsgBox"));
    // Comes after the constructor, which has set the title and built the layout that holdTitle
    // works on.
    holdTitle(box);
    const ui::Answer preferred = ui::defaultAnswer(buttons, defaultButton);
    box.setDefaultButton(standardButton(preferred));
    // Closing the box by its close box or Escape answers as its Cancel button, else as its default.
    const ui::Answer whenClosed = (standardButtons(buttons) & QMessageBox::Cancel) ? ui::Answer::Cancel : preferred;
    return answerOf(box.exec(), whenClosed);
}

}  // namespace

void QtUserInterface::message(const std::string& text, const std::string& title, ui::Icon icon) {
    // Only an OK button is shown, so the answer carries nothing and is dropped.
    runOnGuiThread([&] { showBox(text, title, ui::Buttons::Ok, icon, 1); });
}

ui::Answer QtUserInterface::question(const std::string& text, const std::string& title, ui::Buttons buttons,
                                     ui::Icon icon, int defaultButton) {
    return runOnGuiThread([&] { return showBox(text, title, buttons, icon, defaultButton); });
}

std::optional<std::string> QtUserInterface::input(const std::string& prompt, const std::string& title,
                                                  const std::string& defaultText) {
    // The return type is spelled out because the two returns differ in type. No value means the
    // dialog was not accepted; an empty string means OK was pressed on an empty field, and callers
    // must keep the two apart.
    return runOnGuiThread([&]() -> std::optional<std::string> {
        QInputDialog dialog(ownerWindow());
        dialog.setObjectName(QStringLiteral("InputBox"));
        dialog.setWindowTitle(titleOf(title));
        dialog.setLabelText(widgetText(prompt));
        dialog.setTextValue(QString::fromStdString(defaultText));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue().toStdString();
    });
}

std::optional<std::string> QtUserInterface::password(const std::string& prompt, const std::string& title) {
    return runOnGuiThread([&]() -> std::optional<std::string> {
        QInputDialog dialog(ownerWindow());
        dialog.setObjectName(QStringLiteral("PasswordBox"));
        dialog.setWindowTitle(titleOf(title));
        dialog.setLabelText(widgetText(prompt));
        // Hides the typed characters on screen only; textValue() still gives the plain text.
        dialog.setTextEchoMode(QLineEdit::Password);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue().toStdString();
    });
}

void QtUserInterface::progressLine(const std::string&) {}

}  // namespace tarnwick
