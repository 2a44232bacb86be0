#pragma once
// What the clinic can show of an attached file itself, and the decoding that shows it. Pictures
// (JPEG, PNG, BMP, TIFF: what an x-ray sensor or a phone gives) and PDF files are previewed;
// any other kind opens with the system's program. Decoding reads no widget and may run on any
// thread, so the viewer and the thumbnails do it off the interface's thread.

#include <QImage>
#include <QSize>
#include <QString>

namespace clinic {

enum class PreviewKind { Picture, Pdf, Other };

// By the file name's suffix, case aside.
PreviewKind previewKindOf(const QString& path);

// A decoded picture, or the Arabic reason it could not be shown (the image is then null).
struct DecodedPicture {
    QImage image;
    QString failure;
};

// The picture of `path` (a PDF's first page) scaled down to fit `bound` when larger, never up.
// Pictures are decoded at that size (QImageReader::setScaledSize), so a photo of 50 million
// pixels never lies whole in memory; EXIF orientation is applied.
DecodedPicture decodePicture(const QString& path, QSize bound);

namespace previewReason {
QString missingFile();       // "الملف غير موجود"
QString unreadablePicture(); // "تعذّر قراءة الصورة"
QString unreadablePdf();     // "تعذّر قراءة ملف PDF"
} // namespace previewReason

} // namespace clinic
