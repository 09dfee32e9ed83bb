/*
 * Runs one set of checks on the list helpers against three kinds of control, then covers list
 * views and the controls the helpers refuse. The parameterised fixture starts each of its tests
 * with the entries a, b, c, d, c and index 1 chosen, so the expected indices and lists count from
 * that state. The helpers take a plain QWidget and find out the kind for themselves; the two
 * functions at the top read the result back without them. Complaints go to a scripted user
 * interface, which must be told the expected texts before the calls.
 */
#include "common/helpers/list_controls.h"

#include "common/framework/form_conventions.h"
#include "common/testing/widget_finder.h"
#include "core/testing/scripted_user_interface.h"

#include "automation/engine_error.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnwick;
using tarnwick::testing::ScriptedUserInterface;

namespace {

// Takes only a combo box or a list box: the result of the second cast is used unchecked. Both
// kinds give -1 when nothing is chosen.
int selectionOf(const QWidget& control) {
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) return combo->currentIndex();
    return qobject_cast<const QListWidget*>(&control)->currentRow();
}

QStringList entriesOf(const QWidget& control) {
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) return tarnwick::testing::comboItems(*combo);
    return tarnwick::testing::listItems(*qobject_cast<const QListWidget*>(&control));
}

// A form's combo box (its entries a string list), a plain combo box and a list box with the
// same five entries: every helper must treat them alike.
enum class Kind { FormComboBox, PlainComboBox, ListBox };

// A control of the kind, made on the form; a plain combo box is kept by the caller.
QWidget& makeControl(Kind kind, QWidget& form, std::unique_ptr<QComboBox>& plain) {
    if (kind == Kind::FormComboBox) return addControl<QComboBox>(form, "Combo");
    if (kind == Kind::ListBox) return addControl<QListWidget>(form, "List");
    // Made without a parent, so the unique_ptr is its only owner; the other two kinds leave the
    // pointer null.
    plain = std::make_unique<QComboBox>();
    return *plain;
}

class ListControlsTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        // The text c stands twice so that a test can tell the first match from the last, and b at
        // 1 has entries on both sides of it.
        const QStringList entries{"a", "b", "c", "d", "c"};
        control = &makeControl(GetParam(), form, plain);
        AppendListTexts(*control, entries);
        // Appending alone leaves a combo box on entry 0 but a list box with no choice, so the
        // start is set explicitly to be the same for all kinds.
        SelectListItem(*control, std::int32_t{1});
    }

    ScriptedUserInterface ui;
    QWidget form;
    std::unique_ptr<QComboBox> plain;
    // Points at a child of the form or at the plain combo box, and owns neither.
    QWidget* control = nullptr;
};

TEST_P(ListControlsTest, SelectListItemByTextOrIndex) {
    struct Case {
        automation::Variant value;
        bool selected;
        int selection;  // afterwards; the previous selection was 1
    };
    // A text that is not found and an index out of range both return false, but they differ
    // afterwards: "zz" leaves the selection at 1, while 5 or -1 clears it to -1.
    const Case cases[] = {
        {"c", true, 2},    // the first equal entry
        {"C", false, 1},   // exact comparison: kept
        {"zz", false, 1},  // kept
        {std::int32_t{4}, true, 4},
        {std::int32_t{5}, false, -1},  // one past the last: none
        {std::int32_t{-1}, false, -1},
        {2.0, true, 2},  // any number kind
        {automation::Variant::null(), false, 1},
        {automation::Variant(), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.textOrEmpty() + " of type " + automation::typeName(c.value.type()));
        // Back to 1 before each case; otherwise a selection that was kept could not be told from
        // what the previous case left.
        SelectListItem(*control, std::int32_t{1});
        EXPECT_EQ(SelectListItem(*control, c.value), c.selected);
        EXPECT_EQ(selectionOf(*control), c.selection);
    }
}

// A text already in the list is not added again, on whichever side of the selection it stands:
// with b chosen at 1, d is found at 3 and a at 0. The comparison is exact, so D counts as new.
TEST_P(ListControlsTest, AddAndRemoveFindEntriesWhereverTheSelectionIs) {
    AddNewItemToControl(*control, "d", ui);  // after the selected entry
    AddNewItemToControl(*control, "a", ui);  // before it
    EXPECT_EQ(entriesOf(*control), QStringList({"a", "b", "c", "d", "c"}));
    AddNewItemToControl(*control, "D", ui);
    EXPECT_EQ(entriesOf(*control).last(), "D");

    RemoveItemFromControl(*control, "c", ui);  // the first of two, after the selection
    EXPECT_EQ(entriesOf(*control), QStringList({"a", "b", "d", "c", "D"}));
    // With nothing chosen there is no position to search from, yet D at the very end must still be
    // found. Removing the unknown zz changes nothing.
    SelectListItem(*control, std::int32_t{-1});
    RemoveItemFromControl(*control, "D", ui);
    RemoveItemFromControl(*control, "zz", ui);
    EXPECT_EQ(entriesOf(*control), QStringList({"a", "b", "d", "c"}));

    // Unlike AddNewItemToControl, this one does not look for equal entries: a goes in a second
    // time, and the empty text becomes an entry too.
    AddItemsToControl(*control, {"x", "a", ""}, ui);
    EXPECT_EQ(entriesOf(*control), QStringList({"a", "b", "d", "c", "x", "a", ""}));
}

TEST_P(ListControlsTest, FindAndReplaceEntriesInPlace) {
    EXPECT_EQ(FindListEntry(*control, "b"), 1);
    EXPECT_EQ(FindListEntry(*control, "c"), 2);  // the first of two
    EXPECT_EQ(FindListEntry(*control, "B"), -1);

    ReplaceListEntry(*control, "c", "c", true);  // equal texts: nothing, the selection kept
    EXPECT_EQ(selectionOf(*control), 1);
    // The new text comes first and the text to replace second. Only the first c, at 2, changes,
    // and true moves the selection from 1 to it.
    ReplaceListEntry(*control, "new", "c", true);
    EXPECT_EQ(entriesOf(*control), QStringList({"a", "b", "new", "d", "c"}));
    EXPECT_EQ(selectionOf(*control), 2);
    // With false the entry at 0 is replaced while the selection stays at 2.
    ReplaceListEntry(*control, "other", "a", false);
    EXPECT_EQ(entriesOf(*control), QStringList({"other", "b", "new", "d", "c"}));
    EXPECT_EQ(selectionOf(*control), 2);
}

// Appending a list to an empty control chooses its first entry, as adding them one by one does;
// appending to a filled one keeps the entries and the choice it has.
TEST_P(ListControlsTest, AppendedListsFollowTheEntriesAndKeepTheChoice) {
    AppendListTexts(*control, {"e", "f"});
    EXPECT_EQ(entriesOf(*control), QStringList({"a", "b", "c", "d", "c", "e", "f"}));
    EXPECT_EQ(selectionOf(*control), 1);

    if (GetParam() == Kind::ListBox) return;  // a list box chooses nothing by itself
    QWidget otherForm;
    std::unique_ptr<QComboBox> otherPlain;
    // The list box has returned above, so this cast succeeds. A second control is needed because
    // the fixture's own is already filled.
    auto& combo = *qobject_cast<QComboBox*>(&makeControl(GetParam(), otherForm, otherPlain));
    // An editable combo box reports its edit line as currentText, so the check below also proves
    // that the line was filled along with the index.
    combo.setEditable(true);
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&changes] { ++changes; });
    AppendListTexts(combo, {"x", "y"});
    EXPECT_EQ(entriesOf(combo), QStringList({"x", "y"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), "x");
    // One signal for the whole list, not one per entry. It is checked before clear(), which takes
    // the index back to -1 and signals again.
    EXPECT_EQ(changes, 1);
    combo.clear();
    // With no entries there is no first one to choose, so the index must stay at -1.
    AppendListTexts(combo, {});
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

// The last argument names each run after its kind. Names must be unique and not empty, so a new
// kind needs its own case in the switch.
INSTANTIATE_TEST_SUITE_P(ListControls, ListControlsTest,
                         ::testing::Values(Kind::FormComboBox, Kind::PlainComboBox, Kind::ListBox),
                         [](const auto& info) {
                             switch (info.param) {
                             case Kind::FormComboBox: return "FormComboBox";
                             case Kind::PlainComboBox: return "PlainComboBox";
                             case Kind::ListBox: return "ListBox";
                             }
                             return "";
                         });

// A list view counts its rows from one, so the second row is 2 where a combo box would give 1; not
// found is -1 for both.
TEST(ListControlHelpersTest, ListViewItemsAreFoundFromOne) {
    QTreeWidget listView;
    AddListViewRow(listView, {"first"});
    AddListViewRow(listView, {"second"});
    EXPECT_EQ(FindListEntry(listView, "second"), 2);
    EXPECT_EQ(FindListEntry(listView, "SECOND"), -1);
    // A control without entries gives -1 even when its own text equals the one looked for.
    QLineEdit box("second");
    EXPECT_EQ(FindListEntry(box, "second"), -1);
    // Replacing does nothing in a list view, although FindListEntry can find the row.
    ReplaceListEntry(listView, "x", "first", true);
    EXPECT_EQ(listView.topLevelItem(0)->text(0), "first");
}

TEST(ListControlHelpersTest, OtherControlsAreRefusedWithTheProcedureNamed) {
    ScriptedUserInterface ui;
    QLineEdit edit("kept");
    ui.expectMessage("In AddItemsToControl, first argument must be Combobox or ListBox.")
        .expectMessage("In AddNewItemToControl, first argument must be Combobox or ListBox.")
        .expectMessage("In RemoveItemFromControl, first argument must be Combobox or ListBox.");
    AddItemsToControl(edit, {"x"}, ui);
    AddNewItemToControl(edit, "x", ui);
    RemoveItemFromControl(edit, "kept", ui);
    EXPECT_EQ(edit.text(), "kept");
    // SelectListItem has no user interface to complain to; its false is the only sign of a
    // refusal.
    EXPECT_FALSE(SelectListItem(edit, "kept"));
    ui.verify();
}

TEST(ListViewHelpersTest, ColumnsRowsKeysAndSelection) {
    QTreeWidget listView;
    // Starts at -1 so that a total left unset would show. The second call below proves that the
    // total is overwritten and not added to.
    float total = -1;
    AddListViewColumns(listView, {"Name", "Type", "Size"}, total);
    ASSERT_EQ(listView.columnCount(), 3);
    EXPECT_EQ(listView.headerItem()->text(0), "Name");
    EXPECT_EQ(listView.headerItem()->text(2), "Size");
    EXPECT_FALSE(listView.isHeaderHidden());
    EXPECT_FLOAT_EQ(total, 3 * pixelsToTwips(listView.header()->defaultSectionSize()));

    AddListViewColumns(listView, {"Owner"}, total);  // added after the others, counted alone
    EXPECT_EQ(listView.columnCount(), 4);
    EXPECT_EQ(listView.headerItem()->text(3), "Owner");
    EXPECT_FLOAT_EQ(total, pixelsToTwips(listView.header()->sectionSize(3)));

    EXPECT_EQ(GetSelectedListViewText(listView), "");
    AddListViewRow(listView, {"orders", "TABLE", "12"});
    AddListViewRow(listView, {"items", "VIEW"});
    ASSERT_EQ(listView.topLevelItemCount(), 2);
    EXPECT_EQ(listView.topLevelItem(0)->text(2), "12");
    EXPECT_EQ(listView.topLevelItem(1)->text(1), "VIEW");
    // The first column's text is the row's key. Rows count from zero here, unlike in
    // FindListEntry.
    EXPECT_EQ(listViewKey(listView, 1), "items");
    EXPECT_EQ(GetSelectedListViewText(listView), "");

    // The key alone decides: orders is refused although its second column differs from the first
    // row's. The count after the handler shows that no half-made row stays behind.
    try {
        AddListViewRow(listView, {"orders", "other"});
        ADD_FAILURE() << "a key used twice was taken";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), 35602);
    }
    EXPECT_EQ(listView.topLevelItemCount(), 2);

    listView.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(GetSelectedListViewText(listView), "items");
}

}  // namespace
