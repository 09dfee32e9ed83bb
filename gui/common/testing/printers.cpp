/*
 * Writes values as readable text for failing tests: the Qt types through PrintTo in the global
 * namespace, where googletest finds it by argument-dependent lookup, and TwipRect through a stream
 * operator in its own namespace.
 */
#include "common/testing/printers.h"

void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ")";
}

void PrintTo(const QPoint& point, std::ostream* out) { *out << "QPoint(" << point.x() << ", " << point.y() << ")"; }

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tarnwick {
std::ostream& operator<<(std::ostream& out, const TwipRect& rect) {
    return out << "TwipRect{" << rect.left << ", " << rect.top << ", " << rect.width << ", " << rect.height << "}";
}
}  // namespace tarnwick
