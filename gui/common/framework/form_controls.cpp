/*
 * Clears a form's input controls in one walk over its child widgets, and posts synthetic mouse
 * clicks. The two public clearing functions share that walk and differ only in whether combo and
 * list entries are removed.
 */
#include "common/framework/form_controls.h"

#include "common/helpers/text_boxes.h"

#include "automation/vb_text.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QWidget>

namespace tarnwick {
namespace {

enum class Entries { Keep, Remove };

// A line edit that is part of a combo box or a spin box is that control's, not a text box of
// the form.
bool isPartOfAnotherControl(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    return parent && (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent));
}

void clearCombo(QComboBox& combo, Entries entries) {
    if (entries == Entries::Remove) combo.clear();
    // With the entries kept, this only deselects. Typed text can stand while the index is already
    // -1, so an editable combo's text is emptied separately.
    combo.setCurrentIndex(-1);
    if (combo.isEditable()) combo.setEditText({});
}

void clearList(QListWidget& list, Entries entries) {
    if (entries == Entries::Remove) list.clear();
    // The current row and the selection are separate states in Qt, so both are reset.
    list.setCurrentRow(-1);
    list.clearSelection();
}

void clearControls(QWidget& form, Entries entries) {
    // The search is recursive: it reaches controls inside frames, and also the inner line edits of
    // combo and spin boxes, which the last branch passes over.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            clearCombo(*combo, entries);
        else if (auto* list = qobject_cast<QListWidget*>(control))
            clearList(*list, entries);
        else if (isTextBox(*control) && !isPartOfAnotherControl(*control))
            setTextBoxText(*control, {});
    }
}

void postMouseEvent(QWidget& control, QEvent::Type type, Qt::MouseButtons buttons) {
    const QPointF position = QRectF(control.rect()).center();
    // The event loop owns a posted event and deletes it once delivered.
    QCoreApplication::postEvent(&control, new QMouseEvent(type, position, control.mapToGlobal(position), Qt::LeftButton,
                                                          buttons, Qt::NoModifier));
}

}  // namespace

void ClearTextControls(QWidget& form) { clearControls(form, Entries::Keep); }

void ClearInputControls(QWidget& form) { clearControls(form, Entries::Remove); }

bool IsBlankTextBox(const QWidget& textBox) { return automation::trimView(textBoxText(textBox).toStdString()).empty(); }

void ClickControl(QWidget& control) {
    // The buttons argument is the state after the event: left still held after the press, none
    // after the release.
    postMouseEvent(control, QEvent::MouseButtonPress, Qt::LeftButton);
    postMouseEvent(control, QEvent::MouseButtonRelease, Qt::NoButton);
}

}  // namespace tarnwick
