#pragma once
// What every form of the program shares: lengths in twips (15 to a pixel, 1440 to an inch),
// a control's Tag as the dynamic property "Tag", control-array names, unloading, and VB's
// mouse-pointer numbers. Lengths that layout arithmetic keeps in twips are single-precision,
// as the forms' own lengths are.

#include <QString>
#include <Qt>

#include <cstdint>
#include <type_traits>
#include <vector>

class QColor;
class QComboBox;
class QFrame;
class QObject;
class QPushButton;
class QRect;
class QWidget;

namespace tarnwick {

inline constexpr int kTwipsPerPixel = 15;

// A rectangle in twips: a control's place in its container.
struct TwipRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;

    float right() const { return left + width; }
    float bottom() const { return top + height; }
    friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

// Twips to whole pixels, to the nearest pixel.
int twipsToPixels(double twips);
float pixelsToTwips(int pixels);

// A twip rectangle in pixels with each edge rounded on its own, so that rectangles that touch
// in twips touch in pixels.
QRect pixelRect(const TwipRect& rect);
TwipRect twipRect(const QRect& rect);

// A widget's place in its parent, in twips; setting it moves and sizes the widget.
TwipRect twipGeometry(const QWidget& widget);
void setTwipGeometry(QWidget& widget, const TwipRect& rect);

// The control's Tag: the dynamic property "Tag" ("" when it has none).
QString tag(const QObject& control);
void setTag(QObject& control, const QString& text);

// The forms' combo boxes hold texts only: their entries are one string list, so that a list of
// ten thousand table names goes in at once, without an item object for each name.
void holdTextEntries(QComboBox& box);
// A combo box of the dropdown-combo style: the user may type any text, which does not join its
// entries.
void makeTypedCombo(QComboBox& box);

// A control of the form's design: made with its parent, named, and tagged when a Tag is given.
template <typename Control>
Control& addControl(QWidget& parent, const char* name, const char* tagText = nullptr) {
    auto* control = new Control(&parent);
    control->setObjectName(QLatin1String(name));
    if (tagText) setTag(*control, QLatin1String(tagText));
    if constexpr (std::is_same_v<Control, QComboBox>) holdTextEntries(*control);
    return *control;
}

// A command button of the form's design: named, and not taking Enter for itself as a dialog's
// buttons otherwise do (Default is a property of its own).
QPushButton& addCommandButton(QWidget& parent, const char* name, const QString& caption);

// The width a control needs for its whole caption in its font: a command button its text and
// the style's margins (not the style's wider preferred width), a label, check box or option
// button its size hint; 0 for a control without a caption.
int CaptionWidthNeeded(const QWidget& control);

// The designs' widths were made for a narrower font: a control whose caption does not fit
// widens, to the left with its right edge kept, or to the right (a label at a row's start).
enum class GrowTo { Left, Right };
void KeepCaptionWhole(QWidget& control, GrowTo side = GrowTo::Left);

// A row of buttons (left to right) of which one or more cannot hold their captions: each takes
// the width its caption needs (at least its own), and the row spreads them with equal gaps
// over its span, from the first's left to the last's right (or further, when they need more).
// A row whose captions all fit stays as it is.
void FitButtonRow(const std::vector<QWidget*>& row);

// The width a top-level window needs for its whole caption in the title bar: the caption in
// the bold, slightly larger type that window managers draw titles in, beside the room of the
// window icon and the minimise, maximise and close boxes (which many managers draw whatever
// the window asks for).
int CaptionBarWidth(const QWidget& window);

// One side of a control's size changed, in twips; its place and the other side stay.
void setTwipWidth(QWidget& widget, float width);
void setTwipHeight(QWidget& widget, float height);

// The object name of element index of a control array: "Name(i)".
QString controlArrayName(const QString& arrayName, int index);
// The index of a control-array element named "arrayName(i)"; -1 for any other name.
int controlArrayIndex(const QString& objectName, const QString& arrayName);

// Unload: the form closes (its close handler runs) and is deleted once the event loop has it
// again, so a form may unload itself from its own handlers. A form that refuses to close stays.
// A child window of the MDI frame goes with its sub-window.
void Unload(QWidget& form);
// True from Unload until the form is deleted, unless it refused to close; a form's close
// handler tells an unload from a mere close (a dialog's close box) by it.
bool IsUnloading(const QWidget& form);

// A control's BackColor: the colour its own surface is filled with.
QColor backColor(const QWidget& control);
void setBackColor(QWidget& control, const QColor& color);
// A control's BorderStyle: 0 none, 1 fixed single (a one-pixel line; its inside is the rest).
void setBorderStyle(QFrame& control, std::int16_t style);

// VB's mouse pointers by their numbers.
enum class MousePointer : std::int16_t {
    Default = 0,
    Arrow = 1,
    Cross = 2,
    IBeam = 3,
    Size = 5,
    SizeNESW = 6,
    SizeNS = 7,
    SizeNWSE = 8,
    SizeWE = 9,
    UpArrow = 10,
    Hourglass = 11,
    NoDrop = 12,
    ArrowHourglass = 13,
    ArrowQuestion = 14,
    SizeAll = 15,
};

// The cursor that stands for a pointer (the arrow for Default and Arrow).
Qt::CursorShape cursorShapeOf(MousePointer pointer);

// Shows the pointer over the widget; Default gives the widget back its own (or its parent's).
void setMousePointer(QWidget& widget, MousePointer pointer);
// The pointer that setMousePointer gave the widget (Default when none).
MousePointer mousePointer(const QWidget& widget);

}  // namespace tarnwick
