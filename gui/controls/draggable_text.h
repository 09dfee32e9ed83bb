#pragma once
// The movable text box: a multi-line text box inside a band HandleSize wide that the user
// drags to move the box's left or top edge or to resize it by its right or bottom edge, a
// corner square that resizes freely, and the text itself, which moves the whole box when
// dragged (the drags: BoxDragging). The box stays inside its parent and within its size
// limits. Lengths that the properties read and write are pixels (the parent's scale); they
// are kept in twips.

#include "controls/drag_box.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace tarnwick {

class BoxDragging;

class DraggableText : public QWidget {
    Q_OBJECT

public:
    explicit DraggableText(QWidget* parent = nullptr);

    QColor BackColor() const;
    void setBackColor(const QColor& color);
    QString text() const;
    void setText(const QString& text);
    QFont Font() const;
    void setFont(const QFont& font);  // the text's font
    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    int HandleSize() const;  // pixels
    void setHandleSize(int pixels);
    int MinWidth() const;
    void setMinWidth(int pixels);
    int MaxWidth() const;
    void setMaxWidth(int pixels);
    int MinHeight() const;
    void setMinHeight(int pixels);
    int MaxHeight() const;
    void setMaxHeight(int pixels);
    bool locked() const;
    void setLocked(bool locked);
    int MaxLength() const { return maxLength_; }  // 0: no limit; limits what the user types or pastes
    void setMaxLength(int length) { maxLength_ = length; }
    // Kept for the box's callers; a multi-line box shows its text unmasked.
    QString PasswordChar() const { return passwordChar_; }
    void setPasswordChar(const QString& character) { passwordChar_ = character; }
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    void setSelText(const QString& text);
    bool Draggable() const;
    // True shows the corner handle and the band; False hides both in the parent's colour.
    void setDraggable(bool draggable);

    const DragBox& box() const { return box_; }

signals:
    void Change();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void limitLength(int position, int added);

    QPlainTextEdit* TheText_;
    QWidget* Corner_;
    DragBox box_;
    BoxDragging* dragging_;
    int maxLength_ = 0;
    bool settingText_ = false;
    QString passwordChar_;
};

}  // namespace tarnwick
