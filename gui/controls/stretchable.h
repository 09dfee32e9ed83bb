#pragma once
// The proportional layout container: once, when it is first shown or its owner calls Init, it
// records every contained control as fractions of a base size; from then on every change of
// its size places each visible contained control at the same fractions of the new size, by
// the control's kind (labels and buttons keep their size, centred on their place; scroll bars
// their thickness; combo boxes their height; frames take their controls along; tab controls
// have their pages re-laid out). A control whose Tag is exactly "WHOLE" fills the container.
// Nothing is re-laid out while the window is minimised.

#include "controls/proportional_layout.h"
#include "controls/tabs_resizer.h"

#include "ui/user_interface.h"

#include <QColor>
#include <QFrame>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class Stretchable : public QFrame {
    Q_OBJECT

public:
    // userInterface shows the failures of Init.
    explicit Stretchable(ui::UserInterface& userInterface, QWidget* parent = nullptr);
    ~Stretchable() override;

    // Re-lays out the visible contained controls.
    void Refresh();

    QColor BackColor() const;
    void setBackColor(const QColor& color);
    std::int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(std::int16_t style);
    float ScaleFactorWidth() const { return scaleFactorWidth_; }
    void setScaleFactorWidth(float factor);
    float ScaleFactorHeight() const { return scaleFactorHeight_; }
    void setScaleFactorHeight(float factor);
    // Both factors at once, with one re-layout when either changed.
    void SetScaleFactors(float widthFactor, float heightFactor);
    tarnwick::MousePointer MousePointer() const { return mousePointer(*this); }
    void setMousePointer(tarnwick::MousePointer pointer) { tarnwick::setMousePointer(*this, pointer); }

    // Places the controls that the layout lines name (anywhere in the window, also on a tab
    // page), then records the contained controls against swidth x sheight unless they are
    // recorded already. A bad line shows its error and ends Init: later lines are not applied
    // and, the first time, nothing is recorded.
    void Init(const std::vector<std::string>& lines, std::int32_t swidth, std::int32_t sheight);

    bool Recorded() const { return recorded_; }
    const ProportionalLayout& layout() const { return layout_; }

signals:
    void Click();
    void DblClick();
    void Resize();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void recordAll(float baseWidth, float baseHeight);
    void RecordControl(QWidget& ctl);
    void Relayout();
    void RelayoutControl(QWidget& ctl, float pw, float ph);
    void applyLayoutLine(QWidget& window, const std::string& text);
    TabsResizer& tabRelayout();

    ui::UserInterface& userInterface_;
    ProportionalLayout layout_;
    std::unique_ptr<TabsResizer> TabRelayout_;
    bool recorded_ = false;
    float scaleFactorWidth_ = 1;
    float scaleFactorHeight_ = 1;
    std::int16_t borderStyle_ = 0;
};

}  // namespace tarnwick
