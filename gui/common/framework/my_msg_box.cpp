/*
 * Builds a small message window whose closing depends on its button. A caller sets the text, may
 * hide the button for a notice the user cannot dismiss, and ends it with TurnOff, which also
 * restores the button for the next use. Painting sets the flag that callers wait on.
 */
#include "common/framework/my_msg_box.h"

#include "common/framework/form_conventions.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {
namespace {

constexpr std::int16_t kSmallestFontSize = 8;
constexpr int kMessageWidth = 300;

}  // namespace

myMsgBox::myMsgBox(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "myMsgBox") {
    setWindowTitle("Dialog Caption");
    message_ = new QLabel(this);
    message_->setObjectName("Message");
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setMinimumWidth(kMessageWidth);
    okButton_ = new QPushButton("OK", this);
    okButton_->setObjectName("OKButton");
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &myMsgBox::TurnOff);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(okButton_, 0, Qt::AlignHCenter);
    fixBorder();
    registerAs("myMsgBox");
}

void myMsgBox::SetText(const std::string& text, std::int16_t font_size) {
    QFont font = message_->font();
    font.setPointSize(font_size > 0 ? font_size : kSmallestFontSize);
    message_->setFont(font);
    message_->setText(QString::fromStdString(text));
}

void myMsgBox::ButtonOff() { okButton_->hide(); }

void myMsgBox::TurnOff() {
    hide();
    okButton_->show();
}

void myMsgBox::reject() {
    // isHidden tells an explicit hide() of the button, whether or not the window itself is
    // showing. During an unload the window closes even without its button.
    if (IsUnloading(*this) || !okButton_->isHidden()) TurnOff();
}

void myMsgBox::paintEvent(QPaintEvent* event) {
    DialogForm::paintEvent(event);
    // Set after the base class has painted; nothing here sets it back to false.
    ready = true;
}

}  // namespace tarnwick
