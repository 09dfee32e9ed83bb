/*
 * Works the entries of combo boxes and list boxes through one adapter, and the columns and rows of
 * a tree widget used as a flat report. The list functions wrap the control in ListEntries, make
 * sure that it is one of the two kinds, and only then search, insert, remove or select. Three of
 * them tell the user about a wrong control through listEntriesFor; the others just do nothing or
 * report failure by their result. AddListViewRow stores a row's first value twice, as text and as
 * a hidden key that listViewKey reads back.
 */
#include "common/helpers/list_controls.h"

#include "common/framework/form_conventions.h"

#include "automation/engine_error.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QStringListModel>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace tarnwick {
namespace {

// The list-view error of a key used twice, as the list view raised it.
constexpr std::int32_t kKeyNotUnique = 35602;
// The key sits in column 0 under its own role, apart from the displayed text, so changing a cell's
// text leaves the key as it was.
constexpr int kKeyRole = Qt::UserRole;

// The entries of a combo box or a list box behind one set of operations.
class ListEntries {
public:
    // At most one of the two pointers is set. For any other control both are null, so isList must
    // be true before another method is called: without a combo box they go straight to the list
    // box.
    explicit ListEntries(QWidget& control)
        : combo_(qobject_cast<QComboBox*>(&control)), list_(qobject_cast<QListWidget*>(&control)) {}

    bool isList() const { return combo_ || list_; }
    int count() const { return combo_ ? combo_->count() : list_->count(); }
    QString text(int index) const { return combo_ ? combo_->itemText(index) : list_->item(index)->text(); }

    void append(const QString& text) {
        if (combo_)
            combo_->addItem(text);
        else
            list_->addItem(text);
    }

    // An empty combo box of texts takes the whole list as its entries at once.
    void appendAll(const QStringList& texts) {
        // The cast gives null unless the combo box was given a QStringListModel; its default model
        // takes the addItems path. setStringList replaces everything the model holds, hence the
        // test for an empty box: existing entries would be lost.
        auto* entries = combo_ ? qobject_cast<QStringListModel*>(combo_->model()) : nullptr;
        if (entries && combo_->count() == 0)
            entries->setStringList(texts);
        else if (combo_)
            combo_->addItems(texts);
        else
            list_->addItems(texts);
    }

    void insert(int index, const QString& text) {
        if (combo_)
            combo_->insertItem(index, text);
        else
            list_->insertItem(index, text);
    }

    void remove(int index) {
        if (combo_) {
            combo_->removeItem(index);
        } else {
            // The pointer deletes the detached item at the end of the block; for a row outside the
            // list takeItem gives null and nothing is deleted.
            std::unique_ptr<QListWidgetItem> taken(list_->takeItem(index));  // a taken item is the caller's
        }
    }

    // Index -1 leaves no current entry in either control.
    void select(int index) {
        if (combo_)
            combo_->setCurrentIndex(index);
        else
            list_->setCurrentRow(index);
    }

    // The index of the first entry equal to the text; -1 when there is none.
    int find(const QString& wanted) const {
        // Goes through the entries from index 0, so the lowest index wins among duplicates.
        for (int index = 0; index < count(); ++index)
            if (text(index) == wanted) return index;
        return -1;
    }

private:
    QComboBox* combo_;
    QListWidget* list_;
};

// The entries of the control, or nothing after the message that names the procedure.
std::optional<ListEntries> listEntriesFor(QWidget& control, const char* procedure, ui::UserInterface& userInterface) {
    // The adapter holds only pointers to the control, so it is cheap to return by value but must
    // not outlive the control.
    ListEntries entries(control);
    if (entries.isList()) return entries;
    userInterface.message(std::string("In ") + procedure + ", first argument must be Combobox or ListBox.");
    return std::nullopt;
}

// The column headers the list view has. A new QTreeWidget has one column that Qt heads "1":
// that is no header of the form's own.
int headerCount(const QTreeWidget& listView) {
    // Counting the untouched column as 0 lets the first real header overwrite it: three headers
    // added to a new widget give three columns, not four.
    const int columns = listView.columnCount();
    if (columns == 1 && listView.headerItem()->text(0) == QLatin1String("1")) return 0;
    return columns;
}

}  // namespace

bool isListControl(const QWidget& control) {
    return qobject_cast<const QComboBox*>(&control) || qobject_cast<const QListWidget*>(&control);
}

bool SelectListItem(QWidget& control, const automation::Variant& value) {
    ListEntries entries(control);
    if (!entries.isList()) return false;
    if (value.isString()) {
        int index = entries.find(QString::fromStdString(*value.stringValue()));
        if (index < 0) return false;
        entries.select(index);
        return true;
    }
    // The range is checked after the conversion to a whole number: with 3 entries, 0 to 2 select
    // an entry, while 3 or -1 clears the selection.
    if (!value.isNumberKind()) return false;
    std::int32_t index = value.toInt32();
    if (index < 0 || index >= entries.count()) {
        entries.select(-1);
        return false;
    }
    entries.select(index);
    return true;
}

void AppendListTexts(QWidget& control, const QStringList& texts) {
    if (ListEntries entries(control); entries.isList()) entries.appendAll(texts);
}

QStringList EntryTexts(const automation::Collection& items) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.count()));
    for (const automation::Variant& item : items) texts << QString::fromStdString(item.toString());
    return texts;
}

QStringList EntryTexts(const std::vector<std::string>& texts) {
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) entries << QString::fromStdString(text);
    return entries;
}

void AddItemsToControl(QWidget& control, const std::vector<std::string>& values, ui::UserInterface& userInterface) {
    // listEntriesFor has already shown the message when it gives nothing, so the call simply ends.
    if (auto entries = listEntriesFor(control, "AddItemsToControl", userInterface))
        entries->appendAll(EntryTexts(values));
}

void AddNewItemToControl(QWidget& control, const std::string& text, ui::UserInterface& userInterface) {
    auto entries = listEntriesFor(control, "AddNewItemToControl", userInterface);
    if (!entries) return;
    const QString entry = QString::fromStdString(text);
    // The comparison is exact, so "Alpha" and "alpha" can stand side by side, while a second
    // "Alpha" is dropped without a message.
    if (entries->find(entry) < 0) entries->append(entry);
}

void RemoveItemFromControl(QWidget& control, const std::string& text, ui::UserInterface& userInterface) {
    auto entries = listEntriesFor(control, "RemoveItemFromControl", userInterface);
    if (!entries) return;
    // Later duplicates stay and move up by one index; a text that is not there changes nothing.
    if (int index = entries->find(QString::fromStdString(text)); index >= 0) entries->remove(index);
}

void AddListViewColumns(QTreeWidget& listView, const std::vector<std::string>& headers, float& totalWidth) {
    totalWidth = 0;
    // Must be read before setColumnCount changes the number of columns. With 2 headers present and
    // 3 new ones, first is 2, the count becomes 5 and the new texts go to columns 2 to 4.
    const int first = headerCount(listView);
    QTreeWidgetItem* header = listView.headerItem();
    listView.setColumnCount(first + static_cast<int>(headers.size()));
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const int column = first + static_cast<int>(i);
        header->setText(column, QString::fromStdString(headers[i]));
        // Adds the width the new column has at this moment; a later resize is not reflected in
        // totalWidth.
        totalWidth += pixelsToTwips(listView.header()->sectionSize(column));
    }
    listView.setHeaderHidden(false);
    listView.setRootIsDecorated(false);
}

void AddListViewRow(QTreeWidget& listView, const std::vector<std::string>& values) {
    // A row without values has no key to be listed under.
    if (values.empty()) return;
    // The search for the key runs before the item is created, so a duplicate raises with the list
    // view unchanged. It reads the rows one by one, so each added row makes the next call a little
    // slower.
    const QString key = QString::fromStdString(values[0]);
    for (int row = 0; row < listView.topLevelItemCount(); ++row)
        if (listView.topLevelItem(row)->data(0, kKeyRole).toString() == key)
            automation::raiseRuntimeError(kKeyNotUnique, "Key is not unique in collection");
    auto* item = new QTreeWidgetItem(&listView);  // the list view owns its items
    item->setData(0, kKeyRole, key);
    for (std::size_t column = 0; column < values.size(); ++column)
        item->setText(static_cast<int>(column), QString::fromStdString(values[column]));
}

std::string listViewKey(const QTreeWidget& listView, int row) {
    // Rows count from 0 here, while FindListEntry counts a list view's rows from 1: take 1 off its
    // result before passing it on. A row outside the list view gives a null item and so an empty
    // key.
    const QTreeWidgetItem* item = listView.topLevelItem(row);
    return item ? item->data(0, kKeyRole).toString().toStdString() : std::string();
}

std::string GetSelectedListViewText(const QTreeWidget& listView) {
    // When several rows are selected, only the first one in Qt's list counts, and only its column
    // 0 is read.
    const QList<QTreeWidgetItem*> selected = listView.selectedItems();
    return selected.isEmpty() ? std::string() : selected.first()->text(0).toStdString();
}

int FindListEntry(const QWidget& list, const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    if (const auto* listView = qobject_cast<const QTreeWidget*>(&list)) {
        for (int row = 0; row < listView->topLevelItemCount(); ++row)
            if (listView->topLevelItem(row)->text(0) == wanted) return row + 1;
        return -1;
    }
    // ListEntries needs a non-const widget because it can also change one; isList and find only
    // read it.
    ListEntries entries(const_cast<QWidget&>(list));
    return entries.isList() ? entries.find(wanted) : -1;
}

void ReplaceListEntry(QWidget& list, const std::string& newText, const std::string& oldText, bool selectIt) {
    ListEntries entries(list);
    // Equal texts end the call before any selecting, even when selectIt is true.
    if (!entries.isList() || newText == oldText) return;
    const int index = entries.find(QString::fromStdString(oldText));
    if (index < 0) return;
    // The new entry pushes the old one down to index + 1, where it is then removed: replacing B by
    // N in A, B, C gives A, N, B, C and then A, N, C. The new entry thus ends up at the old index,
    // which select uses.
    entries.insert(index, QString::fromStdString(newText));
    entries.remove(index + 1);
    if (selectIt) entries.select(index);
}

}  // namespace tarnwick
