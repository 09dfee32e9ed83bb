#pragma once
// The kinds of control that the layout controls treat each in their own way, and the VB
// control each Qt widget stands for.

class QWidget;

namespace tarnwick {

enum class ControlKind {
    Other,          // text boxes, grids, list views, containers...
    Label,          // QLabel
    CommandButton,  // QPushButton
    CheckBox,       // QCheckBox
    OptionButton,   // QRadioButton
    HScrollBar,     // QScrollBar, horizontal
    VScrollBar,     // QScrollBar, vertical
    ComboBox,       // QComboBox: it chooses its own height
    ListBox,        // QListView and QListWidget
    Frame,          // QGroupBox: its controls are re-laid out with it
    TabControl,     // QTabWidget: the controls of its pages are re-laid out by TabsResizer
    Line,           // QFrame drawn as a horizontal or vertical line
};

ControlKind controlKind(const QWidget& control);

// Labels, buttons, check boxes and option buttons keep their size.
constexpr bool keepsItsSize(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::CommandButton || kind == ControlKind::CheckBox ||
           kind == ControlKind::OptionButton;
}

}  // namespace tarnwick
