/*
 * Keeps a tree widget and a map of lower-cased keys in step, so that a node can be found by key
 * without walking the tree. Adding a node checks its key, creates the item and enters it in keys_;
 * taking nodes out has to go through removeNode or clearNodes, as the inherited clear() would
 * leave keys_ pointing at deleted items. The mouse overrides turn Qt events into the signals the
 * window listens to, and the free functions at the end add, search and collect nodes.
 */
#include "dbwindow/dbo_tree.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <QMouseEvent>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace tarnwick {
namespace {

// The tree view control's own error numbers.
constexpr std::int32_t kElementNotFound = 35601;
constexpr std::int32_t kKeyNotUnique = 35602;

QString keyIndex(const QString& key) { return key.toLower(); }

}  // namespace

DBOTree::DBOTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
}

QTreeWidgetItem& DBOTree::addRoot(const QString& text, const QString& key) {
    // The key is tested before the item exists, so a duplicate leaves the tree as it was.
    // QHash::insert would otherwise silently replace the older node's entry.
    if (!key.isEmpty() && nodeByKey(key))
        automation::raiseRuntimeError(kKeyNotUnique, "Key is not unique in collection");
    auto* node = new QTreeWidgetItem(QStringList{text});
    addTopLevelItem(node);
    if (!key.isEmpty()) addKey(*node, key);
    return *node;
}

QTreeWidgetItem& DBOTree::addChild(QTreeWidgetItem& parent, const QString& text, const QString& key) {
    if (!key.isEmpty() && nodeByKey(key))
        automation::raiseRuntimeError(kKeyNotUnique, "Key is not unique in collection");
    auto* node = new QTreeWidgetItem(&parent, QStringList{text});
    if (!key.isEmpty()) addKey(*node, key);
    return *node;
}

// "Orders" and "ORDERS" find the same node. An empty key finds nothing, since nodes without a key
// are not entered in keys_.
QTreeWidgetItem* DBOTree::nodeByKey(const QString& key) const { return keys_.value(keyIndex(key), nullptr); }

void DBOTree::clearNodes() {
    keys_.clear();
    clear();
}

void DBOTree::removeNode(QTreeWidgetItem* node) {
    if (!node) return;
    // The keys go first, while the item and its children still exist to be compared with the map's
    // values.
    forgetKeys(*node);
    QTreeWidgetItem* parent = node->parent();
    // Taking an item out of the tree passes its ownership to the caller, so the unique_ptr deletes
    // it, children included, on return.
    const std::unique_ptr<QTreeWidgetItem> taken(parent ? parent->takeChild(parent->indexOfChild(node))
                                                        : takeTopLevelItem(indexOfTopLevelItem(node)));
}

QPersistentModelIndex DBOTree::handleOf(QTreeWidgetItem& node) const {
    return QPersistentModelIndex(indexFromItem(&node));
}

QTreeWidgetItem* DBOTree::nodeOf(const QPersistentModelIndex& handle) const {
    return handle.isValid() ? itemFromIndex(handle) : nullptr;
}

int DBOTree::depthOf(const QTreeWidgetItem& node) {
    int depth = 0;
    // Counts the steps up to the root: a child of a root's child gives 2.
    for (const QTreeWidgetItem* parent = node.parent(); parent; parent = parent->parent()) ++depth;
    return depth;
}

void DBOTree::addKey(QTreeWidgetItem& node, const QString& key) { keys_.insert(keyIndex(key), &node); }

void DBOTree::forgetKeys(QTreeWidgetItem& node) {
    // Covers the whole subtree, children first. An item does not know its key, so each node costs
    // one pass over the map.
    for (int i = 0; i < node.childCount(); ++i) forgetKeys(*node.child(i));
    for (auto it = keys_.begin(); it != keys_.end();) {
        it = it.value() == &node ? keys_.erase(it) : std::next(it);
    }
}

void DBOTree::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
    QTreeWidget::mousePressEvent(event);
    if (QTreeWidgetItem* node = itemAt(at)) {
        // The node becomes current for any mouse button, and before NodeClick, so a handler can
        // rely on currentItem().
        setCurrentItem(node);
        emit NodeClick(node);
    }
}

void DBOTree::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    emit Click();
}

void DBOTree::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    emit DblClick();
}

void AddNodeAsChild(DBOTree& tree, const std::string& parentKey, const std::string& childName) {
    QTreeWidgetItem* parent = tree.nodeByKey(QString::fromStdString(parentKey));
    if (!parent) automation::raiseRuntimeError(kElementNotFound, "Element not found");
    const QString name = QString::fromStdString(childName);
    tree.addChild(*parent, name, name);
}

QTreeWidgetItem* FindNodeByText(const QTreeWidget& tree, const std::string& text) {
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        if (automation::equalsNoCase((*it)->text(0).toStdString(), text)) return *it;
    return nullptr;
}

void getLeafNodes(QTreeWidgetItem& node, std::vector<QTreeWidgetItem*>& leaves) {
    for (int i = 0; i < node.childCount(); ++i) {
        QTreeWidgetItem& child = *node.child(i);
        // Only nodes below the start are tested; a start node without children adds nothing, not
        // even itself.
        if (child.childCount() == 0)
            leaves.push_back(&child);
        else
            getLeafNodes(child, leaves);
    }
}

}  // namespace tarnwick
