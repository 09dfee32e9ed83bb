#pragma once
// The object tree of a database window: a tree view whose nodes may carry a key (unique in the
// tree, compared without regard to case), with the mouse events the window handles. A press
// gives MouseDown and then, on a node, NodeClick; a release on the tree gives Click; a double
// click DblClick. Expand comes from the tree's own itemExpanded.

#include <QHash>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace tarnwick {

class DBOTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit DBOTree(QWidget* parent = nullptr);

    // A new root with Text and Key; a key already in the tree raises error 35602.
    QTreeWidgetItem& addRoot(const QString& text, const QString& key);
    // A new last child with the text and, when not empty, the key.
    QTreeWidgetItem& addChild(QTreeWidgetItem& parent, const QString& text, const QString& key = {});
    // The node of that key; none when no node has it.
    QTreeWidgetItem* nodeByKey(const QString& key) const;
    // All nodes removed, keys included.
    void clearNodes();
    // Removes one node and its children.
    void removeNode(QTreeWidgetItem* node);
    // A handle on the node that stays good while the node is in the tree; the node it names is
    // then found again with nodeOf, or none once the node was removed or the tree cleared.
    QPersistentModelIndex handleOf(QTreeWidgetItem& node) const;
    QTreeWidgetItem* nodeOf(const QPersistentModelIndex& handle) const;

    // The depth of a node: 0 for a root.
    static int depthOf(const QTreeWidgetItem& node);

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void NodeClick(QTreeWidgetItem* node);
    void Click();
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void addKey(QTreeWidgetItem& node, const QString& key);
    void forgetKeys(QTreeWidgetItem& node);

    QHash<QString, QTreeWidgetItem*> keys_;  // by the key in lower case
};

// AddNodeAsChild: a last child of the node whose Key is the parent key, with Text and Key both
// the child name. A missing parent raises error 35601, a key in use error 35602.
void AddNodeAsChild(DBOTree& tree, const std::string& parentKey, const std::string& childName);

// The first node in the tree's node order whose Text equals the text without regard to case.
QTreeWidgetItem* FindNodeByText(const QTreeWidget& tree, const std::string& text);

// getLeafNodes: the nodes below the node that have no children, depth first in sibling order,
// appended to the list.
void getLeafNodes(QTreeWidgetItem& node, std::vector<QTreeWidgetItem*>& leaves);

}  // namespace tarnwick
