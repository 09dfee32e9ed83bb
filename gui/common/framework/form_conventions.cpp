/*
 * Carries VB form behaviour over to Qt widgets: twip geometry, caption fitting, control-array
 * names, unloading, colours and pointers. Layout values are converted to whole pixels when they
 * reach a widget, so reading them back gives multiples of 15 twips. What Qt has no place for (the
 * Tag, the pointer number, the unloading state) is kept in dynamic properties on the widget
 * itself.
 */
#include "common/framework/form_conventions.h"

#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QStringListModel>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr const char* kTagProperty = "Tag";
constexpr const char* kPointerProperty = "MousePointer";
constexpr const char* kUnloadingProperty = "Unloading";
// The title bar beside its caption: four boxes of about 28 pixels and the margins at both ends.
constexpr int kTitleBarBoxesWidth = 4 * 28 + 2 * 12;
constexpr double kTitleTypeScale = 1.15;

}  // namespace

Qt::CursorShape cursorShapeOf(MousePointer pointer) {
    switch (pointer) {
    case MousePointer::Cross: return Qt::CrossCursor;
    case MousePointer::IBeam: return Qt::IBeamCursor;
    case MousePointer::Size:
    case MousePointer::SizeAll: return Qt::SizeAllCursor;
    case MousePointer::SizeNESW: return Qt::SizeBDiagCursor;
    case MousePointer::SizeNS: return Qt::SizeVerCursor;
    case MousePointer::SizeNWSE: return Qt::SizeFDiagCursor;
    case MousePointer::SizeWE: return Qt::SizeHorCursor;
    case MousePointer::UpArrow: return Qt::UpArrowCursor;
    case MousePointer::Hourglass: return Qt::WaitCursor;
    case MousePointer::NoDrop: return Qt::ForbiddenCursor;
    case MousePointer::ArrowHourglass: return Qt::BusyCursor;
    case MousePointer::ArrowQuestion: return Qt::WhatsThisCursor;
    // Default, Arrow and numbers without an enumerator, such as 4, end here.
    default: return Qt::ArrowCursor;
    }
}

// Halves round away from zero: 22.5 twips are 1.5 pixels and give 2.
int twipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

float pixelsToTwips(int pixels) { return static_cast<float>(pixels * kTwipsPerPixel); }

QRect pixelRect(const TwipRect& rect) {
    const int left = twipsToPixels(rect.left);
    const int top = twipsToPixels(rect.top);
    // The width is the difference of the rounded edges, not the rounded width. Left 7 and width 16
    // give edges 0 and 2, so 2 pixels, where 16 twips alone would round to 1.
    return QRect(left, top, twipsToPixels(rect.right()) - left, twipsToPixels(rect.bottom()) - top);
}

TwipRect twipRect(const QRect& rect) {
    return {pixelsToTwips(rect.left()), pixelsToTwips(rect.top()), pixelsToTwips(rect.width()),
            pixelsToTwips(rect.height())};
}

TwipRect twipGeometry(const QWidget& widget) { return twipRect(widget.geometry()); }

void setTwipGeometry(QWidget& widget, const TwipRect& rect) { widget.setGeometry(pixelRect(rect)); }

int CaptionWidthNeeded(const QWidget& control) {
    if (auto* button = qobject_cast<const QPushButton*>(&control)) {
        if (button->text().isEmpty()) return 0;
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int text = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + margin / 2;
        // The style's size hint is the upper limit. With text 50, margin 6 and a 16-pixel icon the
        // sum is 50 + 19 + 12 = 81; a hint of 75 would win.
        return std::min(button->sizeHint().width(), text + icon + 2 * margin);
    }
    return control.sizeHint().width();
}

void KeepCaptionWhole(QWidget& control, GrowTo side) {
    const int needed = CaptionWidthNeeded(control);
    if (needed <= control.width()) return;
    // Growing left moves x by the added width: x 100, width 60 and need 80 give x 80, and the
    // right edge stays at 160.
    const int left = side == GrowTo::Left ? control.x() - (needed - control.width()) : control.x();
    control.setGeometry(left, control.y(), needed, control.height());
}

void FitButtonRow(const std::vector<QWidget*>& row) {
    const bool allFit = std::all_of(
        row.begin(), row.end(), [](const QWidget* button) { return CaptionWidthNeeded(*button) <= button->width(); });
    // The geometry below reads front() and back(), which need at least one button.
    if (allFit || row.empty()) return;
    constexpr int kLeastGap = 4;
    const int left = row.front()->x();
    // QRect::right() is left + width - 1, hence the + 1 for the true edge.
    const int span = row.back()->geometry().right() + 1 - left;
    std::vector<int> widths;
    int total = 0;
    for (const QWidget* button : row) {
        widths.push_back(std::max(button->width(), CaptionWidthNeeded(*button)));
        total += widths.back();
    }
    const int gaps = static_cast<int>(row.size()) - 1;
    // Span 300 with widths 80, 90 and 100 leaves 30 for two gaps, 15 each. With a total of 296 the
    // share would be 2, so the least gap of 4 applies and the row ends 4 pixels past its old right
    // edge. A single button has no gap to divide by.
    const int gap = gaps > 0 ? std::max(kLeastGap, (span - total) / gaps) : 0;
    int x = left;
    for (std::size_t i = 0; i < row.size(); ++i) {
        row[i]->setGeometry(x, row[i]->y(), widths[i], row[i]->height());
        x += widths[i] + gap;
    }
}

int CaptionBarWidth(const QWidget& window) {
    QFont title = window.font();
    title.setBold(true);
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead,
    // rounded to the nearest pixel.
    if (title.pointSizeF() > 0)
        title.setPointSizeF(title.pointSizeF() * kTitleTypeScale);
    else
        title.setPixelSize(static_cast<int>(title.pixelSize() * kTitleTypeScale + 0.5));
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + kTitleBarBoxesWidth;
}

void setTwipWidth(QWidget& widget, float width) {
    // The place read back is in whole pixels and so converts back exactly; only the new width is
    // rounded.
    TwipRect rect = twipGeometry(widget);
    rect.width = width;
    setTwipGeometry(widget, rect);
}

void setTwipHeight(QWidget& widget, float height) {
    TwipRect rect = twipGeometry(widget);
    rect.height = height;
    setTwipGeometry(widget, rect);
}

QString tag(const QObject& control) { return control.property(kTagProperty).toString(); }

void setTag(QObject& control, const QString& text) { control.setProperty(kTagProperty, text); }

// The box is the model's parent, so the model is deleted with it. The new model starts empty: call
// this before adding entries.
void holdTextEntries(QComboBox& box) { box.setModel(new QStringListModel(&box)); }

void makeTypedCombo(QComboBox& box) {
    box.setEditable(true);
    box.setInsertPolicy(QComboBox::NoInsert);
}

QPushButton& addCommandButton(QWidget& parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, &parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return *button;
}

QString controlArrayName(const QString& arrayName, int index) { return arrayName + '(' + QString::number(index) + ')'; }

int controlArrayIndex(const QString& objectName, const QString& arrayName) {
    if (!objectName.startsWith(arrayName + '(') || !objectName.endsWith(')')) return -1;
    // For "cmd(12)" and "cmd" this takes 7 - 3 - 2 = 2 characters from position 4: "12".
    const QStringView digits =
        QStringView(objectName).mid(arrayName.size() + 1, objectName.size() - arrayName.size() - 2);
    bool number = false;
    const int index = digits.toInt(&number);
    // toInt fails on empty or non-numeric text but accepts a sign, so negative values and a
    // leading plus are turned away here.
    return number && index >= 0 && !digits.startsWith(u'+') ? index : -1;
}

namespace {

// Qt 6.4 closes a dialog that is accepted or rejected, dropping its native window; close() then
// passes over the hidden dialog without a close event and without deleting it. A hidden window
// gets its close event here.
bool closeForDeletion(QWidget& window) {
    // Embedded and visible widgets take Qt's normal close, whose result tells whether the close
    // was accepted.
    if (!window.isWindow() || !window.isHidden()) return window.close();
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    if (!event.isAccepted()) return false;
    // The deletion is scheduled by deleteLater instead, which waits for the event loop and so lets
    // the form's running handlers finish.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.deleteLater();
    return true;
}

}  // namespace

// The unloading mark and the delete attributes are set before the close, because the form's close
// handler runs inside it and may ask IsUnloading. When the close is refused, the mark is taken
// back and the sub-window gets its earlier delete setting again.
void Unload(QWidget& form) {
    // a sub-window closes its form first and stays when the form refuses
    auto* subWindow = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    const bool subWindowDeletes = subWindow && subWindow->testAttribute(Qt::WA_DeleteOnClose);
    form.setProperty(kUnloadingProperty, true);
    form.setAttribute(Qt::WA_DeleteOnClose);
    if (subWindow) subWindow->setAttribute(Qt::WA_DeleteOnClose);
    if (closeForDeletion(subWindow ? *subWindow : form)) return;
    form.setProperty(kUnloadingProperty, false);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    if (subWindow) subWindow->setAttribute(Qt::WA_DeleteOnClose, subWindowDeletes);
}

// Qt clears WA_DeleteOnClose once the form has closed: the property stays until it is deleted.
bool IsUnloading(const QWidget& form) { return form.property(kUnloadingProperty).toBool(); }

QColor backColor(const QWidget& control) { return control.palette().color(QPalette::Window); }

void setBackColor(QWidget& control, const QColor& color) {
    QPalette colors = control.palette();
    colors.setColor(QPalette::Window, color);
    control.setPalette(colors);
    // A plain child widget does not paint its Window colour unless it fills its own background.
    control.setAutoFillBackground(true);
}

void setBorderStyle(QFrame& control, std::int16_t style) {
    control.setFrameStyle(style == 1 ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    control.setLineWidth(1);
}

void setMousePointer(QWidget& widget, MousePointer pointer) {
    // The number is stored because the cursor cannot be turned back into it: Size and SizeAll
    // share one shape.
    widget.setProperty(kPointerProperty, static_cast<int>(pointer));
    if (pointer == MousePointer::Default)
        widget.unsetCursor();
    else
        widget.setCursor(cursorShapeOf(pointer));
}

MousePointer mousePointer(const QWidget& widget) {
    // A widget without the property yields an invalid QVariant, whose toInt is 0: Default.
    return static_cast<MousePointer>(widget.property(kPointerProperty).toInt());
}

}  // namespace tarnwick
