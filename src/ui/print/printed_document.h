#pragma once
// What a printed paper says, independent of how it is drawn: the clinic's header, the
// document's title and details, pictures, an optional table of lines, the totals and the amount
// in words.
// Built from the store's reads (document_builders.h), drawn by document_renderer.h.

#include "core/repo/clinic_repo.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace clinic::print {

struct LabeledValue {
    QString label;
    QString value;
};

struct TableColumn {
    QString title;
    int widthPercent = 0;   // of the page's width; 0 shares what is left
    bool numeric = false;   // figures are centred and kept left to right
};

// A picture in the document, drawn at the page's resolution across the page's width: `draw`
// paints in a rectangle of `logicalSize` and the renderer scales it to the page.
struct PrintedFigure {
    QString caption;
    QSizeF logicalSize;
    std::function<void(QPainter& painter)> draw;
};

struct PrintedDocument {
    QString title;                   // "فاتورة", "سند قبض", "كشف حساب"
    QString fileName;                // suggested PDF name without extension
    ClinicRepo::ClinicProfile profile;
    QList<LabeledValue> details;     // number, date, patient, ... two to a row
    QList<PrintedFigure> figures;    // after the details, before the table
    QList<TableColumn> columns;      // no columns: no table
    QList<QStringList> rows;
    QList<qsizetype> groupHeadings;  // rows of one text across the table that head a group
    QString emptyTableText;          // shown in place of a table without rows
    QList<LabeledValue> totals;      // the last one is the emphasised figure
    QString amountInWords;
    QString note;
    bool signatures = false;         // receiver and accountant lines at the end
    bool offersA5 = false;           // a voucher that also fits half a sheet
};

} // namespace clinic::print
