#pragma once
// How failing tests print the values of the program's forms: rectangles and points in pixels,
// places in twips. Every test file of the program includes it (see CMakeLists.txt).

#include "common/framework/form_conventions.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <ostream>

void PrintTo(const QRect& rect, std::ostream* out);
void PrintTo(const QPoint& point, std::ostream* out);
void PrintTo(const QString& text, std::ostream* out);

namespace tarnwick {
std::ostream& operator<<(std::ostream& out, const TwipRect& rect);
}  // namespace tarnwick
