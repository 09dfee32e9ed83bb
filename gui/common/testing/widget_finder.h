#pragma once
// Finding a form's widgets by their object names, as the tests drive them. A widget that is
// missing, or of another class, fails the test loudly: the finder throws, and the test ends
// with a message naming the form, the name looked for and the names that are there.

#include <QComboBox>
#include <QListWidget>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

namespace tarnwick::testing {

class WidgetNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void failWidgetNotFound(const QObject& root, const QString& name, const char* className,
                                     bool otherClassFound);

// The first widget of class T named name below root, searched recursively.
template <typename T = QWidget>
T& findWidget(const QObject& root, const QString& name) {
    const QList<QObject*> matches = root.findChildren<QObject*>(name);
    for (QObject* match : matches)
        if (auto* widget = qobject_cast<T*>(match)) return *widget;
    failWidgetNotFound(root, name, T::staticMetaObject.className(), !matches.isEmpty());
}

// The texts of a combo box's items, in their order.
inline QStringList comboItems(const QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
    return items;
}

// The texts of a list box's items, in their order.
inline QStringList listItems(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items << list.item(i)->text();
    return items;
}

}  // namespace tarnwick::testing
