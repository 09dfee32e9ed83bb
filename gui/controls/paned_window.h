#pragma once
// The pane container: the controls placed directly in it are its panes, stacked from top to
// bottom (Vertical) or side by side, each taking the place and limits its Tag gives
// ("PaneNum=2;PaneMin=720;PaneMax=50000;"), with a sash of SashSize twips between neighbours
// that the user drags with any mouse button. Panes are arranged when the container is shown or
// resized, when a pane is shown or hidden, when controls are added or removed or a Tag changes,
// and on Refresh.

#include "controls/pane_layout.h"

#include <QColor>
#include <QFrame>
#include <QPointer>

#include <cstdint>
#include <vector>

namespace tarnwick {

class PanedWindow : public QFrame {
    Q_OBJECT

public:
    explicit PanedWindow(QWidget* parent = nullptr);

    // Rearranges the visible panes.
    void Refresh();
    void ArrangePanes();

    QColor BackColor() const;
    void setBackColor(const QColor& color);
    std::int16_t BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    void setBorderStyle(std::int16_t style);
    std::int16_t SashSize() const { return static_cast<std::int16_t>(layout_.SashSize); }
    void setSashSize(std::int16_t twips);
    bool Vertical() const { return layout_.Vertical; }
    void setVertical(bool vertical);
    // Reads False; setting True reads the pane Tags again and arranges.
    bool LoadControls() const { return false; }
    void setLoadControls(bool load);

    static QString GetTagToken(const QWidget& ctl, const QString& token, const QString& dflt);
    static void SetTagToken(QWidget& ctl, const QString& token, const QString& value);

    // The pane records, sashes and drag state as the last arrangement left them.
    const PaneLayout& layout() const { return layout_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadPanes();
    void schedulePaneReload();
    void readPaneStates();
    void applyPane(int number);
    // The mouse's point inside the border in twips; the pointer follows it (sizing over a sash).
    QPointF pointerAt(const QMouseEvent& event);
    void applyDragStep(bool applied);
    float along(QPointF at) const;

    PaneLayout layout_;
    std::vector<QPointer<QWidget>> paneControls_;  // by pane number - 1
    std::int16_t borderStyle_ = 0;
    bool reloadPending_ = false;
};

}  // namespace tarnwick
