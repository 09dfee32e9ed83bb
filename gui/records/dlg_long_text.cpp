/*
 * Shows one long text in two edit boxes that lie on top of each other, one unwrapped and one
 * wrapped, with one visible at a time. showText fills both, so the text appears in whichever view
 * is in use, and the wrap button carries the text across when it swaps them. Exit hides the window
 * with its state kept, while the close box hides it and queues its unloading.
 */
#include "records/dlg_long_text.h"

#include "common/framework/placed_controls.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace tarnwick {

DlgLongText::DlgLongText(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgLongText") {
    setWindowTitle("CLOB Text Display");
    setFixedSize(twipsToPixels(6000), twipsToPixels(5115));
    Frame1_ = &addControl<QFrame>(*this, "Frame1");
    setTwipGeometry(*Frame1_, {0, 0, 5895, 4455});
    Text1_ = &addControl<QPlainTextEdit>(*Frame1_, "Text1");
    Text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTwipGeometry(*Text1_, {120, 240, 5655, 4095});
    Text2_ = &addControl<QPlainTextEdit>(*Frame1_, "Text2");
    Text2_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text2_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Text2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Both views take the same place in the frame, so one of them has to be hidden.
    Text2_->setGeometry(Text1_->geometry());
    Text2_->hide();
    WordWrapCmd_ = &placedButton(*this, "WordWrapCmd", "Word Wrap On", {960, 4560, 1575, 375});
    QPushButton& copy = placedButton(*this, "CopyCmd", "Copy To Clipboard", {2760, 4560, 1575, 375});
    QPushButton& exit = placedButton(*this, "OKButton", "Exit", {4560, 4560, 1215, 375});
    KeepCaptionWhole(copy);
    connect(WordWrapCmd_, &QPushButton::clicked, this, [this] { WordWrapCmd_Click(); });
    connect(&copy, &QPushButton::clicked, this, [this] { CopyCmd_Click(); });
    connect(&exit, &QPushButton::clicked, this, &QWidget::hide);
    registerAs("DlgLongText");
}

void DlgLongText::DoRefresh() {
    Text2_->setPlainText(Text1_->toPlainText());
    update();
}

void DlgLongText::showText(const QString& text) {
    Text1_->setPlainText(text);
    DoRefresh();
    show();
    raise();
}

void DlgLongText::WordWrapCmd_Click() {
    // The button's caption is the only record of the current view: "Word Wrap On" means the
    // unwrapped box is showing. Copying from the visible box keeps what the user typed there.
    const bool wrapOn = WordWrapCmd_->text() == "Word Wrap On";
    QPlainTextEdit& from = wrapOn ? *Text1_ : *Text2_;
    QPlainTextEdit& to = wrapOn ? *Text2_ : *Text1_;
    WordWrapCmd_->setText(wrapOn ? "Word Wrap Off" : "Word Wrap On");
    to.setPlainText(from.toPlainText());
    to.show();
    from.hide();
}

void DlgLongText::CopyCmd_Click() {
    QClipboard& clipboard = *QApplication::clipboard();
    clipboard.clear();
    clipboard.setText(Text1_->toPlainText());
}

// The close box unloads the window (Exit and Esc only hide it); the unloading runs once the
// close has ended.
void DlgLongText::closeEvent(QCloseEvent* event) {
    // A close that arrives during the unloading goes to the base class, so no second unload is
    // queued.
    if (IsUnloading(*this)) {
        DialogForm::closeEvent(event);
        return;
    }
    event->accept();
    hide();
    // With this window as the timer's context, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { Unload(*this); });
}

}  // namespace tarnwick
