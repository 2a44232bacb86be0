#pragma once
// Lists written for a spreadsheet: UTF-8 with a byte-order mark (so Arabic opens correctly), a
// header row, comma-separated fields quoted where needed, numbers as plain numbers.

#include "core/repo/clinic_repo.h"

#include <QIODevice>
#include <QStringList>

#include <functional>

namespace clinic {

class CsvWriter {
public:
    // Writes the byte-order mark at once.
    explicit CsvWriter(QIODevice& out);

    void writeRow(const QStringList& fields);
    // False once a write to the device failed.
    bool ok() const { return ok_; }

    // A field quoted when it holds a comma, a semicolon, a quote or a line break. Text that a
    // spreadsheet would run as a formula ("=", "@", a tab, a carriage return, or "+" or "-"
    // followed by more than a plain number) gets a leading apostrophe wherever a spreadsheet may
    // start a cell: at the field's start, and after a ";" or a line break inside it (for one
    // that splits on ";"). An exported name or note can never run as a formula.
    static QString field(const QString& text);

private:
    QIODevice& out_;
    bool ok_ = true;
};

// One value of an exported column: money with two decimals, numbers without needless decimals,
// text as stored; null is an empty field.
QString exportCell(const QVariant& value, ClinicRepo::ExportColumn::Kind kind);

// Writes the list as CSV while it is read, a batch at a time. `onProgress` gets the rows written
// so far after each batch and may return false to stop. Returns whether the whole list was
// written; throws when the read fails.
bool exportListCsv(const ClinicRepo& repo, ClinicRepo::ExportList list, QIODevice& out,
                   const std::function<bool(qint64 rowsWritten)>& onProgress = {});

} // namespace clinic
