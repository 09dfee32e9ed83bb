/*
 * Sorts a widget into one of the control kinds by trying one Qt class after another; the first
 * match decides, and a widget that matches none is Other.
 */
#include "controls/control_kind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

namespace tarnwick {

// The casts accept subclasses too, so a QListWidget counts as a ListBox.
ControlKind controlKind(const QWidget& control) {
    if (qobject_cast<const QLabel*>(&control)) return ControlKind::Label;
    if (qobject_cast<const QPushButton*>(&control)) return ControlKind::CommandButton;
    if (qobject_cast<const QCheckBox*>(&control)) return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(&control)) return ControlKind::OptionButton;
    if (const auto* bar = qobject_cast<const QScrollBar*>(&control))
        return bar->orientation() == Qt::Horizontal ? ControlKind::HScrollBar : ControlKind::VScrollBar;
    if (qobject_cast<const QComboBox*>(&control)) return ControlKind::ComboBox;
    if (qobject_cast<const QListView*>(&control)) return ControlKind::ListBox;
    if (qobject_cast<const QGroupBox*>(&control)) return ControlKind::Frame;
    if (qobject_cast<const QTabWidget*>(&control)) return ControlKind::TabControl;
    // Many widgets, such as text edits, derive from QFrame, so the meta-object must be that of
    // QFrame itself. A plain frame of another shape, such as a box, stays Other.
    if (const auto* frame = qobject_cast<const QFrame*>(&control);
        frame && frame->metaObject() == &QFrame::staticMetaObject &&
        (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine))
        return ControlKind::Line;
    return ControlKind::Other;
}

}  // namespace tarnwick
