/*
 * Makes small binary values in memory for tests, so that no sample files are needed, and turns
 * such bytes into SQL text for inserting them.
 */
#include "sample_blobs.h"

#include <QBuffer>
#include <QImage>

namespace tarnwick::testing {

QByteArray pictureBytes(const char* format, QColor colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray exifJpeg() {
    QByteArray bytes = pictureBytes("JPG", Qt::blue);
    // A JFIF file starts FF D8 FF E0, two length bytes, then "JFIF". Turning E0 into E1 and
    // swapping the four letters makes it an EXIF segment; the length still holds because no byte
    // is added.
    bytes[3] = '\xE1';
    bytes.replace(6, 4, "Exif");
    return bytes;
}

QByteArray gifBytes() {
    return QByteArray::fromHex(
        "47494638396101000100800000FFFFFF00000021F90401000000002C00000000010001000002024401003B");
}

QByteArray pdfBytes() {
    return QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
}

std::string hexLiteral(const QByteArray& bytes) { return "X'" + bytes.toHex().toStdString() + "'"; }

}  // namespace tarnwick::testing
