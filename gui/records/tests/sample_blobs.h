#pragma once
// Long values of the record tools' tests: pictures of each kind and a small document.

#include <QByteArray>
#include <QColor>

#include <string>

namespace tarnwick::testing {

// A 40 x 30 picture of one colour in the format ("PNG", "JPG", "BMP").
QByteArray pictureBytes(const char* format, QColor colour);
// A JPEG whose first segment is an EXIF one, as cameras write them.
QByteArray exifJpeg();
// A one-pixel GIF.
QByteArray gifBytes();
// A tiny PDF document.
QByteArray pdfBytes();
// The bytes as an SQL binary literal X'...'.
std::string hexLiteral(const QByteArray& bytes);

}  // namespace tarnwick::testing
