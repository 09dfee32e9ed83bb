#include "records/dlg_long_text.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {

DlgLongText::DlgLongText(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgLongText") {
    setWindowTitle("CLOB Text Display");
    Text1_ = new QPlainTextEdit(this);
    Text1_->setObjectName("Text1");
    Text1_->setReadOnly(true);
    Text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    auto* copy = new QPushButton("Copy", this);
    copy->setObjectName("CopyCmd");
    copy->setAutoDefault(false);
    auto* exit = new QPushButton("Exit", this);
    exit->setObjectName("OKButton");
    connect(copy, &QPushButton::clicked, this, [this] { copyText(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::hide);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Text1_, 0, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->addWidget(copy, 1, 1);
    layout->addWidget(exit, 1, 2);
    resize(640, 480);
}

void DlgLongText::showText(const QString& text) {
    Text1_->setPlainText(text);
    show();
    raise();
}

void DlgLongText::copyText() {
    QString selected = Text1_->textCursor().selectedText();
    QApplication::clipboard()->setText(selected.isEmpty() ? Text1_->toPlainText()
                                                          : selected.replace(QChar::ParagraphSeparator, '\n'));
}

}  // namespace tarnwick
