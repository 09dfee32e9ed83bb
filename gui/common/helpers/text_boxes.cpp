#include "common/helpers/text_boxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <utility>

namespace tarnwick {
namespace {

// The line edit of a line edit or of an editable combo box (which hands it out as writable).
QLineEdit* lineEditOf(QWidget& control) {
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) return edit;
    if (auto* combo = qobject_cast<QComboBox*>(&control)) return combo->lineEdit();
    return nullptr;
}

const QLineEdit* lineEditOf(const QWidget& control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit;
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) return combo->lineEdit();
    return nullptr;
}

// A block holds at most this many lines or characters: a block is laid out whole when any of
// its lines is shown.
constexpr int kLinesPerBlock = 100;
constexpr qsizetype kCharactersPerBlock = 8192;

}  // namespace

QString widgetText(std::string_view text) {
    QString widget = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!widget.contains(QLatin1Char('\r'))) return widget;
    // Each CR LF becomes LF, in place: a long report is not searched and copied again.
    QChar* to = widget.data();
    const QChar* const end = to + widget.size();
    for (const QChar* from = to; from != end; ++from) {
        if (*from == QLatin1Char('\r') && from + 1 != end && from[1] == QLatin1Char('\n')) continue;
        *to++ = *from;
    }
    widget.truncate(to - widget.data());
    return widget;
}

bool isTextBox(const QWidget& control) {
    return lineEditOf(control) || qobject_cast<const QPlainTextEdit*>(&control) ||
           qobject_cast<const QTextEdit*>(&control);
}

QString textBoxText(const QWidget& control) {
    if (const QLineEdit* edit = lineEditOf(control)) return edit->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control)) return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(&control)) return rich->toPlainText();
    return {};
}

QString selectedText(const QWidget& control) {
    if (const QLineEdit* edit = lineEditOf(control)) return edit->selectedText();
    QString selected;
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control))
        selected = plain->textCursor().selectedText();
    else if (auto* rich = qobject_cast<const QTextEdit*>(&control))
        selected = rich->textCursor().selectedText();
    // the text cursor marks paragraph ends with U+2029
    return selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void setTextBoxText(QWidget& control, const QString& text) {
    if (QLineEdit* edit = lineEditOf(control))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(&control))
        rich->setPlainText(text);
}

void insertAtCaret(QWidget& control, const QString& text) {
    if (QLineEdit* edit = lineEditOf(control))
        edit->insert(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        plain->insertPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(&control))
        rich->insertPlainText(text);
}

namespace {

// Text appended at the end of a plain text box in blocks of lines, in one edit; the caret goes
// to the end when it is done.
class BlockAppender {
public:
    explicit BlockAppender(QPlainTextEdit& box) : box_(box), caret_(box.document()) {
        caret_.movePosition(QTextCursor::End);
        // The lines and characters of the block the text goes on from.
        const QString last = caret_.block().text();
        lines_ = static_cast<int>(last.count(QChar::LineSeparator)) + 1;
        characters_ = last.size();
        caret_.beginEditBlock();
    }
    ~BlockAppender() {
        caret_.endEditBlock();
        box_.setTextCursor(caret_);
        box_.ensureCursorVisible();
    }
    BlockAppender(const BlockAppender&) = delete;
    BlockAppender& operator=(const BlockAppender&) = delete;

    void lineBreak() { caret_.insertText(QString(nextLineBreak())); }

    // Lines broken by LF.
    void append(QString text) {
        QChar* at = text.data();
        for (QChar* const end = at + text.size(); at != end; ++at) {
            ++characters_;
            if (*at == QLatin1Char('\n')) *at = nextLineBreak();
        }
        caret_.insertText(text);
    }

private:
    // A line break within a block joins its lines; the others end it.
    QChar nextLineBreak() {
        if (lines_ < kLinesPerBlock && characters_ < kCharactersPerBlock) {
            ++lines_;
            return QChar(QChar::LineSeparator);
        }
        lines_ = 1;
        characters_ = 0;
        return QChar(QLatin1Char('\n'));
    }

    QPlainTextEdit& box_;
    QTextCursor caret_;
    int lines_ = 1;
    qsizetype characters_ = 0;
};

// A long text is converted in pieces of about this many bytes, each cut after a line break
// where there is one (so that a CR LF stays whole) and never inside a character.
constexpr std::size_t kPieceBytes = 16384;

std::size_t pieceEnd(std::string_view text, std::size_t from) {
    if (text.size() - from <= kPieceBytes) return text.size();
    const std::size_t limit = from + kPieceBytes;
    const std::size_t lineEnd = text.rfind('\n', limit - 1);
    if (lineEnd != std::string_view::npos && lineEnd >= from + kPieceBytes / 2) return lineEnd + 1;
    std::size_t end = limit;
    while (end > from + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (text[end - 1] == '\r' && text[end] == '\n' && end > from + 1) --end;
    return end;
}

}  // namespace

void appendInBlocks(QPlainTextEdit& box, std::string_view text, bool afterLineBreak) {
    BlockAppender appender(box);
    if (afterLineBreak) appender.lineBreak();
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = pieceEnd(text, from);
        appender.append(widgetText(text.substr(from, end - from)));
        from = end;
    }
}

}  // namespace tarnwick
