/*
 * Clears real Qt widgets through the form-wide functions, tests text boxes for blanks and clicks
 * buttons through the event loop. The fixture puts some controls on the form and some inside a
 * frame, so the clearing functions pass only if they reach nested children too. Every control
 * starts with content, which makes a missed one show up. The click tests look at the button before
 * and after the events are processed, because ClickControl returns before the press and release
 * arrive.
 */
#include "common/framework/form_controls.h"

#include "common/testing/widget_finder.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::findWidget;

namespace {

// A form with one control of each kind, filled, some inside a frame.
class FormControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* frame = new QWidget(&form);
        add<QLineEdit>(&form, "Text1")->setText("name");
        add<QPlainTextEdit>(frame, "Text2")->setPlainText("line 1\nline 2");
        add<QTextEdit>(frame, "Text3")->setPlainText("rich");
        auto* editable = add<QComboBox>(&form, "Combo1");
        editable->setEditable(true);
        editable->addItems({"one", "two", "three"});
        // "typed" matches no entry, so the text and the entries can be checked apart: clearing
        // must empty the text and still leave three entries.
        editable->setEditText("typed");
        auto* dropDown = add<QComboBox>(frame, "Combo2");
        dropDown->addItems({"x", "y", "z"});
        dropDown->setCurrentIndex(1);
        auto* list = add<QListWidget>(&form, "List1");
        list->addItems({"p", "q", "r"});
        list->setCurrentRow(2);
        add<QSpinBox>(&form, "Spin1")->setValue(5);
    }

    // The parent owns the new control, so nothing deletes the returned pointer. The object name is
    // what the tests later pass to findWidget.
    template <typename T>
    T* add(QWidget* parent, const char* name) {
        auto* control = new T(parent);
        control->setObjectName(name);
        return control;
    }

    QWidget form;
};

TEST_F(FormControlsTest, ClearTextControlsEmptiesTextsAndKeepsEntries) {
    ClearTextControls(form);
    EXPECT_EQ(findWidget<QLineEdit>(form, "Text1").text(), "");
    EXPECT_EQ(findWidget<QPlainTextEdit>(form, "Text2").toPlainText(), "");
    EXPECT_EQ(findWidget<QTextEdit>(form, "Text3").toPlainText(), "");
    auto& editable = findWidget<QComboBox>(form, "Combo1");
    EXPECT_EQ(editable.currentText(), "");
    EXPECT_EQ(editable.count(), 3);
    auto& dropDown = findWidget<QComboBox>(form, "Combo2");
    // In Qt, -1 means that no entry is current. Entry 1 was chosen in SetUp, so this is a real
    // change.
    EXPECT_EQ(dropDown.currentIndex(), -1);
    EXPECT_EQ(dropDown.count(), 3);
    auto& list = findWidget<QListWidget>(form, "List1");
    // A Qt list keeps its current row and its selection separately, so both are checked.
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.count(), 3);
    // A QSpinBox has a QLineEdit of its own as a child. A walk that emptied every line edit it met
    // would reach this one too.
    EXPECT_EQ(findWidget<QSpinBox>(form, "Spin1").value(), 5);  // no text box of the form
}

TEST_F(FormControlsTest, ClearInputControlsEmptiesTheEntriesToo) {
    ClearInputControls(form);
    EXPECT_EQ(findWidget<QLineEdit>(form, "Text1").text(), "");
    EXPECT_EQ(findWidget<QComboBox>(form, "Combo1").count(), 0);
    EXPECT_EQ(findWidget<QComboBox>(form, "Combo1").currentText(), "");
    EXPECT_EQ(findWidget<QComboBox>(form, "Combo2").count(), 0);
    EXPECT_EQ(findWidget<QListWidget>(form, "List1").count(), 0);
    EXPECT_EQ(findWidget<QSpinBox>(form, "Spin1").value(), 5);
}

// A tab counts as content and a space does not. Each text goes through both widget kinds, which
// must agree.
TEST(IsBlankTextBoxTest, OnlyBlanksAreTrimmed) {
    struct Case {
        const char* text;
        bool blank;
    };
    for (const Case& c : {Case{"", true}, Case{"   ", true}, Case{" a ", false}, Case{"\t", false}}) {
        SCOPED_TRACE(c.text);
        QLineEdit edit(c.text);
        EXPECT_EQ(IsBlankTextBox(edit), c.blank);
        QPlainTextEdit plain(c.text);
        EXPECT_EQ(IsBlankTextBox(plain), c.blank);
    }
}

// The hidden button of a timer: what runs is its mouse-up handler.
class MouseUpCounter : public QPushButton {
public:
    explicit MouseUpCounter(QWidget* parent) : QPushButton(parent) {}
    int pressed = 0;
    int released = 0;

protected:
    // The base class has to see the press as well, or the release would not emit clicked.
    void mousePressEvent(QMouseEvent* event) override {
        ++pressed;
        QPushButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        ++released;
        EXPECT_EQ(event->button(), Qt::LeftButton);
        QPushButton::mouseReleaseEvent(event);
    }
};

TEST(ClickControlTest, PressAndReleaseArriveOnceAfterTheCallerReturned) {
    QWidget form;
    form.show();
    // The second round hides the button, and its handlers must still run.
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible button" : "hidden button");
        auto* button = new MouseUpCounter(&form);
        button->setVisible(visible);
        int clicked = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });

        ClickControl(*button);
        EXPECT_EQ(button->pressed, 0);
        EXPECT_EQ(button->released, 0);
        QApplication::processEvents();
        // An event queued twice could arrive in this second pass, so counts of 1 afterwards show a
        // single delivery.
        QApplication::processEvents();
        EXPECT_EQ(button->pressed, 1);
        EXPECT_EQ(button->released, 1);
        EXPECT_EQ(clicked, 1);
    }
}

// There is nothing to compare here: the test passes if processing the queue does not touch the
// deleted button.
TEST(ClickControlTest, AControlGoneBeforeTheEventLoopRanIsNoFault) {
    auto button = std::make_unique<QPushButton>();
    ClickControl(*button);
    button.reset();
    QApplication::processEvents();
}

}  // namespace
