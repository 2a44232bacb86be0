#pragma once
// Draws a PrintedDocument onto any paged device — the preview's printer, a real printer or a PDF
// file — with one layout: the clinic's header on the first page, the table's header row again
// on every page, and the page's foot (the clinic's line, "صفحة n من m") on each.

#include "ui/print/printed_document.h"

#include <QMarginsF>
#include <QPageSize>

class QPagedPaintDevice;

namespace clinic::print {

// The printed name of an empty profile.
inline const QString kApplicationName = QStringLiteral("OLVA Doriro Clinic");

// Draws every page; returns the number of pages, 0 when the device could not be painted on.
int renderDocument(const PrintedDocument& document, QPagedPaintDevice& device);

// Page margins that suit the sheet: wider on A4 than on A5.
QMarginsF pageMarginsMm(QPageSize::PageSizeId size);

// Writes the document to a PDF file (fonts embedded) without any dialog, whole or not at all
// (see writeWholeFile): a failure throws ClinicError and leaves an earlier file as it was.
void writeDocumentPdf(const PrintedDocument& document, const QString& path,
                      QPageSize::PageSizeId size = QPageSize::A4);

} // namespace clinic::print
