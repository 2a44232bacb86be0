#include "ui/print/document_renderer.h"

#include "core/db/failure.h"
#include "core/format/whole_file.h"
#include "ui/theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QTextFragment>

#include <algorithm>
#include <QColor>
#include <QImage>
#include <QUrl>
#include <QtMath>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace clinic::print {

namespace {

constexpr double kBodyPointSize = 10;
constexpr double kFooterMm = 12;
constexpr int kLineHeightPercent = 75;   // band under the body for the page's foot
// The resolution the layout takes an image's width in; it scales it to the device's own.
constexpr int kScreenDpi = 96;

QString colorName(QRgb rgb) { return QColor(rgb).name(); }

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// Figures, dates and document numbers keep their left-to-right order inside right-to-left
// paragraphs ("2025-01-02 09:00:00" would otherwise show its time first). Text with Arabic
// letters is left to the paragraph's own direction.
QString isolatedLtr(const QString& text)
{
    const bool rightToLeft = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    return rightToLeft ? escaped(text) : QChar(0x202A) + escaped(text) + QChar(0x202C);
}

QString headerHtml(const PrintedDocument& doc)
{
    const ClinicRepo::ClinicProfile& profile = doc.profile;
    const QString name = profile.name.trimmed().isEmpty() ? kApplicationName : profile.name.trimmed();
    QStringList contact;
    if (!profile.address.trimmed().isEmpty())
        contact << escaped(profile.address.trimmed());
    if (!profile.phone.trimmed().isEmpty())
        contact << QStringLiteral("هاتف: ") + isolatedLtr(profile.phone.trimmed());
    if (!profile.taxNo.trimmed().isEmpty())
        contact << QStringLiteral("الرقم الضريبي: ") + isolatedLtr(profile.taxNo.trimmed());

    // Table cells are laid out left to right whatever the direction: each row is written in
    // visual order, the start (right) edge last.
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                                  "<td width=\"30%\" valign=\"middle\"><p align=\"left\" style=\"font-size:20pt; "
                                  "font-weight:700; color:%1;\">%2</p></td><td valign=\"middle\">"
                                  "<p align=\"right\" style=\"font-size:17pt; font-weight:700; color:%1;\">%3</p>")
                       .arg(colorName(colors::primary), escaped(doc.title), escaped(name));
    if (!contact.isEmpty())
        html += QStringLiteral("<p align=\"right\" style=\"font-size:9pt; color:%1;\">%2</p>")
                    .arg(colorName(colors::muted), contact.join(QStringLiteral(" &nbsp;•&nbsp; ")));
    html += QStringLiteral("</td></tr></table>");
    html += QStringLiteral("<hr style=\"color:%1;\"/>").arg(colorName(colors::primary));
    return html;
}

// "label:" with a right-to-left mark after the colon, so that the colon stays at the label's end
// even where a text run is laid out again on its own (the print preview replays each run).
QString labelText(const QString& label)
{
    return escaped(label) + QLatin1Char(':') + QChar(0x200F);
}

// A table row from cells in reading order, written in visual order.
QString visualRow(const QStringList& cells)
{
    QString row = QStringLiteral("<tr>");
    for (auto cell = cells.crbegin(); cell != cells.crend(); ++cell)
        row += *cell;
    return row + QStringLiteral("</tr>");
}

// A thin rule under a table row.
QString rowRule()
{
    return QStringLiteral(" style=\"border-bottom: 1px solid %1;\"").arg(colorName(colors::outline));
}

QString borderedTable()
{
    return QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\" "
                          "style=\"border-collapse:collapse;\">");
}

// Two label–value pairs to a row.
QString detailsHtml(const PrintedDocument& doc)
{
    if (doc.details.isEmpty())
        return QString();
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">");
    for (qsizetype i = 0; i < doc.details.size(); i += 2) {
        QStringList cells;
        for (qsizetype j = i; j < i + 2; ++j) {
            const bool present = j < doc.details.size();
            cells << QStringLiteral("<td width=\"15%\" align=\"right\" style=\"color:%1; white-space:nowrap;\">%2</td>")
                         .arg(colorName(colors::muted), present ? labelText(doc.details[j].label) : QString())
                  << QStringLiteral("<td width=\"35%\" align=\"right\" style=\"font-weight:700;\">%1</td>")
                         .arg(present ? isolatedLtr(doc.details[j].value) : QString());
        }
        html += visualRow(cells);
    }
    return html + QStringLiteral("</table><p></p>");
}

QUrl figureUrl(qsizetype index)
{
    return QUrl(QStringLiteral("figure:%1").arg(index));
}

// Each figure under its caption, as an image the renderer made at the page's resolution.
// `width` is in the document's units, which the layout scales to the device as it does fonts.
QString figuresHtml(const PrintedDocument& doc, double width)
{
    QString html;
    for (qsizetype i = 0; i < doc.figures.size(); ++i) {
        const PrintedFigure& figure = doc.figures[i];
        const double height = width * figure.logicalSize.height() / figure.logicalSize.width();
        html += QStringLiteral("<p align=\"right\" style=\"font-weight:700; color:%1;\">%2</p>"
                               "<p align=\"center\"><img src=\"%3\" width=\"%4\" height=\"%5\"/></p><p></p>")
                    .arg(colorName(colors::primary), escaped(figure.caption), figureUrl(i).toString())
                    .arg(qRound(width))
                    .arg(qRound(height));
    }
    return html;
}

// The figures drawn for `device`: `pixelWidth` device pixels across, so that the page shows every
// line as sharp as its text.
void addFigures(QTextDocument& text, const PrintedDocument& doc, int pixelWidth)
{
    for (qsizetype i = 0; i < doc.figures.size(); ++i) {
        const PrintedFigure& figure = doc.figures[i];
        const qreal scale = pixelWidth / figure.logicalSize.width();
        QImage image(QSize(pixelWidth, qCeil(figure.logicalSize.height() * scale)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        figure.draw(painter);
        painter.end();
        text.addResource(QTextDocument::ImageResource, figureUrl(i), image);
    }
}

QString linesHtml(const PrintedDocument& doc)
{
    if (doc.columns.isEmpty())
        return QString();
    if (doc.rows.isEmpty())
        return QStringLiteral("<p align=\"center\" style=\"color:%1;\">%2</p><p></p>")
            .arg(colorName(colors::muted), escaped(doc.emptyTableText));
    // <thead> becomes the table's header row, which the layout repeats at the top of every page.
    QStringList heading;
    for (const TableColumn& column : doc.columns) {
        const QString width = column.widthPercent > 0 ? QStringLiteral(" width=\"%1%\"").arg(column.widthPercent) : QString();
        heading << QStringLiteral("<th%1 align=\"center\" bgcolor=\"%2\">%3</th>")
                       .arg(width, colorName(colors::titleBar), escaped(column.title));
    }
    QString html = borderedTable() + QStringLiteral("<thead>") + visualRow(heading) + QStringLiteral("</thead>");
    for (qsizetype r = 0; r < doc.rows.size(); ++r) {
        const QStringList& row = doc.rows[r];
        if (doc.groupHeadings.contains(r)) {
            html += QStringLiteral("<tr><td colspan=\"%1\" align=\"right\" bgcolor=\"%2\" style=\"font-weight:700;\">%3</td></tr>")
                        .arg(doc.columns.size())
                        .arg(colorName(colors::tint), escaped(row.value(0)));
            continue;
        }
        QStringList cells;
        for (qsizetype c = 0; c < doc.columns.size(); ++c) {
            const QString cell = c < row.size() ? row[c] : QString();
            cells << (doc.columns[c].numeric ? QStringLiteral("<td align=\"center\"%1>").arg(rowRule()) + isolatedLtr(cell)
                                             : QStringLiteral("<td align=\"right\"%1>").arg(rowRule()) + escaped(cell))
                         + QStringLiteral("</td>");
        }
        html += visualRow(cells);
    }
    return html + QStringLiteral("</table><p></p>");
}

// The totals sit at the end (left) side; the last one is the emphasised figure.
QString totalsHtml(const PrintedDocument& doc)
{
    if (doc.totals.isEmpty())
        return QString();
    QString inner = borderedTable();
    for (qsizetype i = 0; i < doc.totals.size(); ++i) {
        const bool last = i == doc.totals.size() - 1;
        const QString style = last ? QStringLiteral(" bgcolor=\"%1\" style=\"font-weight:700; font-size:12pt;\"")
                                         .arg(colorName(colors::titleBar))
                                   : QString();
        inner += visualRow({QStringLiteral("<td width=\"50%\" align=\"right\"%1%2>%3</td>")
                                .arg(style, rowRule(), escaped(doc.totals[i].label)),
                            QStringLiteral("<td align=\"center\"%1%2>%3</td>").arg(style, rowRule(), isolatedLtr(doc.totals[i].value))});
    }
    inner += QStringLiteral("</table>");
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"45%\">")
           + inner + QStringLiteral("</td><td></td></tr></table>");
}

QString closingHtml(const PrintedDocument& doc)
{
    QString html;
    if (!doc.amountInWords.isEmpty())
        html += QStringLiteral("<p align=\"right\" style=\"margin-top:8px;\"><span style=\"color:%1;\">%3 </span>"
                               "<b>%2</b></p>")
                    .arg(colorName(colors::muted), escaped(doc.amountInWords), labelText(QStringLiteral("المبلغ كتابة")));
    if (!doc.note.isEmpty())
        html += QStringLiteral("<p align=\"right\" style=\"margin-top:6px;\"><span style=\"color:%1;\">%3 </span>%2</p>")
                    .arg(colorName(colors::muted), escaped(doc.note).replace(QLatin1Char('\n'), QStringLiteral("<br/>")),
                         labelText(QStringLiteral("ملاحظة")));
    if (doc.signatures)
        html += QStringLiteral("<p></p><p></p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\"><tr>"
                               "<td width=\"50%\" align=\"center\">%1 ....................</td>"
                               "<td align=\"center\">%2 ....................</td></tr></table>")
                    .arg(labelText(QStringLiteral("التوقيع")), labelText(QStringLiteral("المستلم")));
    return html;
}

QString documentHtml(const PrintedDocument& doc, double figureWidth)
{
    return QStringLiteral("<html><body>") + headerHtml(doc) + detailsHtml(doc) + figuresHtml(doc, figureWidth)
           + linesHtml(doc) + totalsHtml(doc) + closingHtml(doc) + QStringLiteral("</body></html>");
}

// The Arabic face's line spacing is generous for tables of figures: every line is drawn at a
// share of it, which keeps a statement's rows close without clipping a glyph.
void tightenLines(QTextDocument& text)
{
    // One edit block: the layout runs once at its end instead of after every change.
    QTextCursor edit(&text);
    edit.beginEditBlock();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // A figure keeps its full height: a shortened line would draw what follows over it.
        bool holdsFigure = false;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            holdsFigure = holdsFigure || fragment.fragment().charFormat().isImageFormat();
        if (!holdsFigure)
            format.setLineHeight(kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
        // Every paragraph reads right to left; the alignments written in the markup are visual.
        format.setLayoutDirection(Qt::RightToLeft);
        if (format.alignment() & (Qt::AlignLeft | Qt::AlignRight))
            format.setAlignment(format.alignment() | Qt::AlignAbsolute);
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
        // Shaded cells paint their own background; a text background of the full line height
        // would stick out under the shortened line.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (!piece.charFormat().hasProperty(QTextFormat::BackgroundBrush))
                continue;
            QTextCharFormat plain = piece.charFormat();
            plain.clearBackground();
            edit.setPosition(piece.position());
            edit.setPosition(piece.position() + piece.length(), QTextCursor::KeepAnchor);
            edit.setCharFormat(plain);
        }
    }
    edit.endEditBlock();
}

QFont documentFont(double pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = AppTheme::font(12, weight);
    font.setPointSizeF(pointSize);
    return font;
}

void drawFooter(QPainter& painter, const QRectF& band, const PrintedDocument& doc, int page, int pages)
{
    painter.save();
    painter.setPen(QPen(QColor(colors::outline), 0));
    painter.drawLine(band.topLeft(), band.topRight());
    painter.setFont(documentFont(8));
    painter.setPen(QColor(colors::muted));
    painter.setLayoutDirection(Qt::RightToLeft);
    const QRectF text = band.adjusted(0, band.height() * 0.2, 0, 0);
    painter.drawText(text, Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter, doc.profile.footer.trimmed());
    painter.drawText(text, Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("صفحة %1 من %2").arg(page).arg(pages));
    painter.restore();
}

} // namespace

QMarginsF pageMarginsMm(QPageSize::PageSizeId size)
{
    const double margin = size == QPageSize::A5 ? 10 : 15;
    return QMarginsF(margin, margin, margin, margin);
}

int renderDocument(const PrintedDocument& document, QPagedPaintDevice& device)
{
    AppTheme::installFonts();
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);

    // The painter's origin is the top left of the printable area; sizes are in device pixels.
    const QRectF area(0, 0, device.width(), device.height());
    const double footer = kFooterMm / 25.4 * device.logicalDpiY();
    const QSizeF body(area.width(), area.height() - footer);

    QTextDocument text;
    text.documentLayout()->setPaintDevice(&device);
    text.setDefaultFont(documentFont(kBodyPointSize));
    QTextOption option = text.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    text.setDefaultTextOption(option);
    text.setDocumentMargin(0);
    text.setPageSize(body);
    // Figures span the body's width less a little: an image as wide as the page would be pushed
    // to a line of its own by the paragraph's margins.
    const int figurePixels = qFloor(body.width() * 0.96);
    addFigures(text, document, figurePixels);
    text.setHtml(documentHtml(document, figurePixels * double(kScreenDpi) / device.logicalDpiX()));
    tightenLines(text);
    const int pages = qMax(1, text.pageCount());

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.save();
        painter.translate(0, -page * body.height());
        text.drawContents(&painter, QRectF(QPointF(0, page * body.height()), body));
        painter.restore();
        drawFooter(painter, QRectF(0, body.height(), area.width(), footer), document, page + 1, pages);
    }
    painter.end();
    return pages;
}

void writeDocumentPdf(const PrintedDocument& document, const QString& path, QPageSize::PageSizeId size)
{
    writeWholeFile(path, [&](QIODevice& out) {
        QPdfWriter writer(&out);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(size));
        writer.setPageMargins(pageMarginsMm(size), QPageLayout::Millimeter);
        writer.setTitle(document.title + QLatin1Char(' ') + document.fileName);
        writer.setCreator(kApplicationName);
        if (renderDocument(document, writer) == 0)
            throw ClinicError(FailureKind::Io, QStringLiteral("cannot draw the PDF %1").arg(path));
        return true;
    });
}

} // namespace clinic::print
