#pragma once
// The movable text box: a multi-line text box inside a band HandleSize wide that the user
// drags to move the box's left or top edge or to resize it by its right or bottom edge, a
// corner square that resizes freely, and the text itself, which moves the whole box when
// dragged. The box stays inside its parent and within its size limits. Lengths that the
// properties read and write are pixels (the parent's scale); they are kept in twips.

#include "controls/drag_box.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace tarnwick {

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
    bool Draggable() const { return draggable_; }
    // True shows the corner handle and the band; False hides both in the parent's colour.
    void setDraggable(bool draggable);

    const DragBox& box() const { return box_; }

signals:
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layOut();
    void moveBy(float dx, float dy);
    void resizeBy(float dw, float dh);
    void showDragPointer();
    void endTextDrag();
    void limitLength(int position, int added);
    bool textMouse(QEvent* event);
    bool cornerMouse(QEvent* event);

    QPlainTextEdit* TheText_;
    QWidget* Corner_;
    QTimer* Timer1_;
    DragBox box_;
    bool draggable_ = true;
    int maxLength_ = 0;
    bool settingText_ = false;
    QString passwordChar_;
    // The drag in progress: of a band part, of the text or of the corner, from a press point.
    Band band_ = Band::None;
    QPointF bandPress_;
    bool textDragging_ = false;
    bool pointerSwapped_ = false;
    MousePointer savedPointer_ = MousePointer::IBeam;
    QPointF textPress_;
    bool cornerDragging_ = false;
    QPointF cornerPress_;
};

}  // namespace tarnwick
