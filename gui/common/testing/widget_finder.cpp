/*
 * Builds the message of a failed search and throws it.
 */
#include "common/testing/widget_finder.h"

#include <QStringList>

namespace tarnwick::testing {

void failWidgetNotFound(const QObject& root, const QString& name, const char* className, bool otherClassFound) {
    QStringList present;
    // The search is recursive, and children without a name are left out of the list.
    for (const QObject* child : root.findChildren<QObject*>())
        if (!child->objectName().isEmpty()) present << child->objectName();
    const QString rootName = root.objectName().isEmpty() ? root.metaObject()->className() : root.objectName();
    const QString what = otherClassFound ? QStringLiteral("is no %1").arg(className)
                                         : QStringLiteral("is not there (%1 wanted)").arg(className);
    // One arg call with all four texts fills the places in a single pass, so a "%1" inside a
    // widget's name stays as it is.
    throw WidgetNotFound(QStringLiteral("widget \"%1\" of %2 %3; named widgets: %4")
                             .arg(name, rootName, what, present.join(QStringLiteral(", ")))
                             .toStdString());
}

}  // namespace tarnwick::testing
