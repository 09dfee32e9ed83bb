#pragma once
// The key-field chooser of the record windows (Frame3): while a result's key fields are
// unknown it lies over the selection grid with an explanation; "Help Me" shows one check box
// per field (at most 31, Check2(0) to Check2(30)) and turns into "OK", which hands on the
// ticked fields' names, or goes back to the explanation when none is ticked, as "Cancel" does.

#include "common/framework/form_conventions.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tarnwick {

class ScrolledWindow;

// Places of the chooser and its parts, in twips (the parts' in the frame); the record
// browser's by default.
struct KeyChooserLayout {
    TwipRect frame{50, 0, 3855, 2295};
    TwipRect explanation{120, 240, 3615, 1455};
    TwipRect boxArea{120, 240, 2295, 1095};
    TwipRect quit{1560, 1800, 900, 420};
    TwipRect doKey{2640, 1800, 900, 420};
};

class KeyChooser : public QFrame {
    Q_OBJECT

public:
    static constexpr int kMaxBoxes = 31;

    // explanation is Text3's text.
    KeyChooser(QWidget& parent, const QString& explanation, const KeyChooserLayout& layout = {});

    // One box per name, in order, up to 31; the area shrinks to the boxes or, when they do
    // not fit, widens for its scroll bar. The chooser shows its explanation again, and is
    // visible exactly when keysKnown is false.
    void offerFields(const QStringList& names, bool keysKnown);
    // The field names of a record grid's rows (column 0) offered, the chooser brought to the front.
    void offerGridFields(const QTableWidget& grid, bool keysKnown);
    // The selection grid's heading, which the chooser covers: it is hidden while the chooser
    // shows, rather than left under it.
    void coverHeading(QWidget& heading) { heading_ = &heading; }
    void setVisible(bool visible) override;

    QPlainTextEdit& Text3() const { return *Text3_; }
    ScrolledWindow& ScrolledWindow2() const { return *ScrolledWindow2_; }
    QCheckBox& Check2(int index) const { return *Check2_.at(static_cast<std::size_t>(index)); }
    QPushButton& cmdDoKey() const { return *cmdDoKey_; }
    QPushButton& cmdQuit() const { return *cmdQuit_; }

signals:
    // "OK" with at least one ticked box: their captions, in box order. The chooser hides.
    void keysChosen(const QStringList& keys);

private:
    void doKey();
    void showBoxes(bool shown);

    QPlainTextEdit* Text3_;
    ScrolledWindow* ScrolledWindow2_;
    std::vector<QCheckBox*> Check2_;
    QPushButton* cmdDoKey_;
    QPushButton* cmdQuit_;
    QPointer<QWidget> heading_;
};

}  // namespace tarnwick
