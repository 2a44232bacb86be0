#include "core/format/csv.h"

#include "core/format/format.h"

#include <QRegularExpression>

namespace clinic {

namespace {

constexpr int kBatchRows = 2000;

// A plain signed number or phone number ("-5", "+966 55 123 4567") is data, not a formula.
bool isPlainNumber(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-][0-9 .()-]*$"));
    return plain.match(text).hasMatch();
}

} // namespace

CsvWriter::CsvWriter(QIODevice& out) : out_(out)
{
    ok_ = out_.write("\xEF\xBB\xBF", 3) == 3;
}

QString CsvWriter::field(const QString& text)
{
    QString value = text;
    if (!value.isEmpty()) {
        const QChar first = value.front();
        const bool formulaStart = first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t')
                                  || first == QLatin1Char('\r')
                                  || ((first == QLatin1Char('+') || first == QLatin1Char('-')) && !isPlainNumber(value));
        if (formulaStart)
            value.prepend(QLatin1Char('\''));
    }
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n'))
        || value.contains(QLatin1Char('\r'))) {
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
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
