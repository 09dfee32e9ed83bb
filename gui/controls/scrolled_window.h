#pragma once
// The scrolled container: when the controls placed in it reach beyond its visible area it
// shows a horizontal and/or a vertical bar (and a plug in the corner between them) and scrolls
// by moving the visible controls. Its owner calls Refresh after showing, hiding, moving or
// resizing the controls inside it.

#include "controls/scroll_layout.h"

#include <QFrame>

#include <cstdint>
#include <vector>

class QScrollBar;

namespace tarnwick {

class ScrolledWindow : public QFrame {
    Q_OBJECT

public:
    explicit ScrolledWindow(QWidget* parent = nullptr);

    // Recomputes the bars, as a change of size does.
    void Refresh();

    std::int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(std::int16_t style);

    // How far the visible controls are moved from their unscrolled places, in twips.
    const ScrollOffset& offset() const { return applied_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QWidget*> containedControls() const;
    void applyScroll();

    QScrollBar* HBar_;
    QScrollBar* VBar_;
    QWidget* Plug_;
    ScrollOffset applied_;
    std::int16_t borderStyle_ = 1;
};

}  // namespace tarnwick
