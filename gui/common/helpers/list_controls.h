#pragma once
// Entries of list controls (a QComboBox or a QListWidget: texts indexed from 0, the selection
// index -1 for none) and rows of list views (a QTreeWidget in report form: column headers,
// items with a text and a key, sub-items). Every text comparison here is exact.

#include "automation/collection.h"
#include "automation/variant.h"
#include "ui/user_interface.h"

#include <QStringList>

#include <string>
#include <vector>

class QTreeWidget;
class QWidget;

namespace tarnwick {

// True for the widgets that stand for list boxes and combo boxes.
bool isListControl(const QWidget& control);

// A text selects the first entry equal to it (false and the selection kept when there is
// none); a number selects the entry of that index (an index outside the entries selects none
// and gives false); any other value gives false.
bool SelectListItem(QWidget& control, const automation::Variant& value);

// Appends the texts to a combo box or a list box in one insertion, not one a text (a list of
// ten thousand names fills at once); any other control is left as it is.
void AppendListTexts(QWidget& control, const QStringList& texts);
// The texts of a collection's items, or the texts given, in order: entries for AppendListTexts.
QStringList EntryTexts(const automation::Collection& items);
QStringList EntryTexts(const std::vector<std::string>& texts);

// These three change only a combo box or a list box; any other control shows "In <name>,
// first argument must be Combobox or ListBox." and changes nothing.
void AddItemsToControl(QWidget& control, const std::vector<std::string>& values, ui::UserInterface& userInterface);
// Appends the text unless an entry equal to it exists.
void AddNewItemToControl(QWidget& control, const std::string& text, ui::UserInterface& userInterface);
// Removes the first entry equal to the text.
void RemoveItemFromControl(QWidget& control, const std::string& text, ui::UserInterface& userInterface);

// Appends one column header per text and shows the headers; the sum of the new headers'
// widths, in twips, goes to totalWidth.
void AddListViewColumns(QTreeWidget& listView, const std::vector<std::string>& headers, float& totalWidth);
// Appends one item: values[0] is its text and its key, the others its sub-items in order. A
// key that an item has already raises VB's 35602 "Key is not unique in collection".
void AddListViewRow(QTreeWidget& listView, const std::vector<std::string>& values);
// The key under which AddListViewRow listed the item's row.
std::string listViewKey(const QTreeWidget& listView, int row);
// The text of the selected item; "" when none is selected.
std::string GetSelectedListViewText(const QTreeWidget& listView);

// The position of the first entry equal to the text: 0-based in a combo box or a list box,
// 1-based among a list view's items; -1 when there is none or for any other control.
int FindListEntry(const QWidget& list, const std::string& text);
// In a combo box or a list box, the first entry equal to oldText replaced in place by newText
// (selected when asked); nothing for equal texts, a missing entry or any other control.
void ReplaceListEntry(QWidget& list, const std::string& newText, const std::string& oldText, bool selectIt);

}  // namespace tarnwick
