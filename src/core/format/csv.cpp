#include "core/format/csv.h"

#include "core/format/format.h"

#include <QRegularExpression>

#include <algorithm>

namespace clinic {

namespace {

constexpr int kBatchRows = 2000;

// A plain signed number or phone number ("-5", "+966 55 123 4567") is data, not a formula.
bool isPlainNumber(QStringView text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-][0-9 .()-]*$"));
    return plain.match(text).hasMatch();
}

// A character after which a spreadsheet may start a new cell: its list separator or a line break.
bool startsCellAfter(QChar c)
{
    return c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Whether a spreadsheet would run a cell that starts with `rest` as a formula. Leading spaces
// and quotes are looked through, since a reader may drop them; a signed number ends at the
// next place a cell may start.
bool startsFormula(QStringView rest)
{
    qsizetype at = 0;
    while (at < rest.size() && (rest[at] == QLatin1Char(' ') || rest[at] == QLatin1Char('"')))
        ++at;
    if (at == rest.size())
        return false;
    const QChar first = rest[at];
    if (first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
        return true;
    if (first != QLatin1Char('+') && first != QLatin1Char('-'))
        return false;
    qsizetype end = at;
    while (end < rest.size() && !startsCellAfter(rest[end]))
        ++end;
    return !isPlainNumber(rest.sliced(at, end - at));
}

} // namespace

CsvWriter::CsvWriter(QIODevice& out) : out_(out)
{
    ok_ = out_.write("\xEF\xBB\xBF", 3) == 3;
}

QString CsvWriter::field(const QString& text)
{
    // Where a spreadsheet may start a cell inside this field: at its start; and, for one that
    // takes ";" as its list separator, after every ";" and line break in it. Such a reader splits
    // each line at every ";" and treats a quote that does not open a field as a plain character,
    // so the quotes written for the comma do not protect the text there. Every segment that
    // starts a cell this way and would run as a formula gets an apostrophe in front of it, which
    // makes the spreadsheet show it as text.
    QString value;
    value.reserve(text.size() + 2);
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if ((i == 0 || startsCellAfter(text[i - 1])) && startsFormula(QStringView(text).sliced(i)))
            value += QLatin1Char('\'');
        if (i < text.size())
            value += text[i];
    }
    // Quoted when it holds either list separator, a quote or a line break.
    const bool needsQuotes = std::any_of(value.cbegin(), value.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || startsCellAfter(c);
    });
    if (!needsQuotes)
        return value;
    value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

void CsvWriter::writeRow(const QStringList& fields)
{
    QString line;
    line.reserve(256);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += field(fields[i]);
    }
    // CRLF, as spreadsheets expect.
    line += QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    if (ok_ && out_.write(bytes) != bytes.size())
        ok_ = false;
}

QString exportCell(const QVariant& value, ClinicRepo::ExportColumn::Kind kind)
{
    if (value.isNull())
        return QString();
    switch (kind) {
    case ClinicRepo::ExportColumn::Kind::Money:
        return moneyText(round2(value.toDouble()));
    case ClinicRepo::ExportColumn::Kind::Number:
        return numberText(value.toDouble());
    case ClinicRepo::ExportColumn::Kind::Text:
        break;
    }
    return value.toString();
}

bool exportListCsv(const ClinicRepo& repo, ClinicRepo::ExportList list, QIODevice& out,
                   const std::function<bool(qint64)>& onProgress)
{
    const QList<ClinicRepo::ExportColumn> columns = ClinicRepo::exportColumns(list);
    CsvWriter csv(out);
    QStringList header;
    for (const ClinicRepo::ExportColumn& column : columns)
        header << column.title;
    csv.writeRow(header);

    qint64 written = 0;
    QStringList fields;
    const bool complete = repo.readExportList(list, kBatchRows, [&](const QList<QVariantList>& batch) {
        for (const QVariantList& row : batch) {
            fields.clear();
            for (qsizetype c = 0; c < columns.size(); ++c)
                fields << exportCell(row.value(c), columns[c].kind);
            csv.writeRow(fields);
        }
        written += batch.size();
        return csv.ok() && (!onProgress || onProgress(written));
    });
    return complete && csv.ok();
}

} // namespace clinic
