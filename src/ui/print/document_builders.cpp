/*
 * Turns store rows into PrintedDocument values, which the renderer later lays out as pages. Each
 * document builder reads its row or list, takes the clinic's profile, then fills details, columns,
 * rows and totals with finished text. Drawing happens only in the tooth chart's callbacks, which
 * run when the renderer calls them. Order matters to the renderer: details go two to a row, cells
 * match columns by position, and the last total is the emphasised one.
 */
#include "ui/print/document_builders.h"

#include "core/format/arabic_words.h"
#include "core/format/format.h"
#include "ui/widgets/statement_columns.h"
#include "ui/widgets/tooth_chart_drawing.h"

#include <QHash>
#include <QMap>

namespace clinic::print {

namespace {

// A statement column on paper: its share of the page's width (the kind takes what is left); every
// column but the kind is a figure, kept left to right.
TableColumn paperColumn(const RowColumn& column)
{
    // Percentages by column key: the date takes 22, the reference 16 and a key not listed 14. The
    // 0 for "type" makes the renderer write no width, so the layout gives that column the
    // remainder.
    static const QHash<QString, int> widths = {
        {QStringLiteral("dt"), 22}, {QStringLiteral("type"), 0}, {QStringLiteral("ref"), 16}};
    return {column.heading, widths.value(column.key, 14), column.key != QLatin1String("type")};
}

// The currency names come from the profile, so a caller must have filled doc.profile before asking
// for the words.
QString amountWords(double amount, const ClinicRepo::ClinicProfile& profile)
{
    return arabicAmountPhrase(amount, profile.currencyName, profile.hundredthName);
}

} // namespace

// An empty invoice row means the id names no invoice, and nothing else is read. The amount paid is
// asked of the store separately rather than taken from the invoice row.
std::optional<PrintedDocument> invoiceDocument(ClinicRepo& repo, qint64 invoiceId)
{
    const Row invoice = repo.getInvoice(invoiceId);
    if (invoice.isEmpty())
        return std::nullopt;
    // Needed for the patient's file number alone; the printed name comes from the invoice row.
    const Row patient = repo.getPatient(integer(invoice, QStringLiteral("patient_id")));
    const double total = number(invoice, QStringLiteral("total"));
    const double paid = repo.invoicePaid(invoiceId);

    PrintedDocument doc;
    doc.title = QStringLiteral("فاتورة");
    doc.profile = repo.clinicProfile();
    const QString invNo = text(invoice, QStringLiteral("inv_no"));
    doc.fileName = invNo;
    doc.details = {{QStringLiteral("رقم الفاتورة"), invNo},
                   {QStringLiteral("التاريخ"), text(invoice, QStringLiteral("dt"))},
                   {QStringLiteral("المريض"), text(invoice, QStringLiteral("patient_name"))},
                   {QStringLiteral("رقم الملف"), orDash(text(patient, QStringLiteral("code")))},
                   {QStringLiteral("خطة العلاج"), orDash(text(invoice, QStringLiteral("case_title")))},
                   {QStringLiteral("الطبيب"), orDash(text(invoice, QStringLiteral("doctor_name")))}};
    // The six details above fill three printed rows. A visit number makes a seventh, which starts
    // a fourth row whose second pair stays blank, so it is added only when there is one.
    const QString visitNo = text(invoice, QStringLiteral("visit_no"));
    if (!visitNo.isEmpty())
        doc.details.append({QStringLiteral("الجلسة"), visitNo});

    // The fixed widths add up to 6 + 12 + 16 + 18 = 52 percent, which leaves 48 for the procedure.
    // The flag marks figures, which the renderer centres and keeps left to right.
    doc.columns = {{QStringLiteral("م"), 6, true},
                   {QStringLiteral("الإجراء"), 0, false},
                   {QStringLiteral("الكمية"), 12, true},
                   {QStringLiteral("السعر"), 16, true},
                   {QStringLiteral("الإجمالي"), 18, true}};
    // Numbers the lines from 1 in the order the store returns them; it is not a stored number.
    int line = 0;
    for (const Row& item : repo.invoiceItems(invoiceId))
        doc.rows.append({QString::number(++line), text(item, QStringLiteral("procedure_name")),
                         numberText(number(item, QStringLiteral("qty"))), moneyInRtlText(number(item, QStringLiteral("price"))),
                         moneyInRtlText(number(item, QStringLiteral("line_total")))});
    doc.emptyTableText = QStringLiteral("لا توجد بنود");

    // The grand total comes after paid and remaining because the renderer shades and enlarges
    // whichever entry is last.
    doc.totals = {{QStringLiteral("المجموع"), moneyInRtlText(number(invoice, QStringLiteral("subtotal")))},
                  {QStringLiteral("الخصم"), moneyInRtlText(number(invoice, QStringLiteral("discount")))},
                  {QStringLiteral("الضريبة"), moneyInRtlText(number(invoice, QStringLiteral("tax")))},
                  {QStringLiteral("المدفوع"), moneyInRtlText(paid)},
                  {QStringLiteral("المتبقي"), moneyInRtlText(ClinicRepo::invoiceRemaining(total, paid))},
                  {QStringLiteral("الإجمالي"), moneyInRtlText(total)}};
    doc.amountInWords = amountWords(total, doc.profile);
    doc.note = text(invoice, QStringLiteral("note")).trimmed();
    return doc;
}

// A receipt sets no columns, so the renderer leaves out the table and its empty-table text. The
// amount is the single total, and therefore also the emphasised one.
std::optional<PrintedDocument> receiptDocument(ClinicRepo& repo, qint64 receiptId)
{
    const Row receipt = repo.getReceipt(receiptId);
    if (receipt.isEmpty())
        return std::nullopt;
    const double amount = number(receipt, QStringLiteral("amount"));

    PrintedDocument doc;
    doc.title = QStringLiteral("سند قبض");
    doc.profile = repo.clinicProfile();
    const QString receiptNo = text(receipt, QStringLiteral("receipt_no"));
    doc.fileName = receiptNo;
    doc.details = {{QStringLiteral("رقم السند"), receiptNo},
                   {QStringLiteral("التاريخ"), text(receipt, QStringLiteral("dt"))},
                   {QStringLiteral("استلمنا من"), text(receipt, QStringLiteral("patient_name"))},
                   {QStringLiteral("رقم الملف"), orDash(text(receipt, QStringLiteral("patient_code")))},
                   {QStringLiteral("طريقة الدفع"), orDash(text(receipt, QStringLiteral("method")))},
                   {QStringLiteral("عن الفاتورة"), orDash(text(receipt, QStringLiteral("inv_no")))},
                   {QStringLiteral("خطة العلاج"), orDash(text(receipt, QStringLiteral("case_title")))},
                   {QStringLiteral("الطبيب"), orDash(text(receipt, QStringLiteral("doctor_name")))}};
    doc.totals = {{QStringLiteral("المبلغ"), moneyInRtlText(amount)}};
    doc.amountInWords = amountWords(amount, doc.profile);
    doc.note = text(receipt, QStringLiteral("note")).trimmed();
    doc.signatures = true;
    doc.offersA5 = true;
    return doc;
}

std::optional<PrintedDocument> statementDocument(ClinicRepo& repo, qint64 patientId, std::optional<qint64> caseId)
{
    const Row patient = repo.getPatient(patientId);
    if (patient.isEmpty())
        return std::nullopt;
    Row plan;
    if (caseId) {
        // An unknown plan gives no document, rather than falling back to the patient's whole
        // statement.
        plan = repo.getCase(*caseId);
        if (plan.isEmpty())
            return std::nullopt;
    }
    const Rows statement = repo.patientStatement(patientId, caseId);

    PrintedDocument doc;
    doc.title = caseId ? QStringLiteral("كشف خطة العلاج") : QStringLiteral("كشف حساب");
    doc.profile = repo.clinicProfile();
    const QString code = text(patient, QStringLiteral("code"));
    // The file name ends in the plan's number for a plan statement and in the patient's code
    // otherwise, so the two kinds are told apart.
    doc.fileName = QStringLiteral("كشف-حساب-") + (caseId ? text(plan, QStringLiteral("case_no")) : code);
    doc.details = {{QStringLiteral("المريض"), text(patient, QStringLiteral("name"))},
                   {QStringLiteral("رقم الملف"), orDash(code)}};
    if (caseId)
        doc.details << LabeledValue{QStringLiteral("خطة العلاج"), orDash(text(plan, QStringLiteral("title")))}
                    << LabeledValue{QStringLiteral("الطبيب"), orDash(text(plan, QStringLiteral("doctor_name")))};
    // Sixteen characters keep the date and time to the minute: "2025-01-02 09:00:00" prints as
    // "2025-01-02 09:00".
    doc.details.append({QStringLiteral("تاريخ الطباعة"), nowIso().left(16)});

    // Headings and cells both walk statementColumns() in the same order, which keeps each cell
    // under its heading. A column added there reaches the paper at the default width unless
    // paperColumn names its key.
    for (const RowColumn& column : statementColumns())
        doc.columns.append(paperColumn(column));
    for (const Row& row : statement) {
        QStringList cells;
        for (const RowColumn& column : statementColumns())
            cells << columnText(row, column);
        doc.rows.append(cells);
    }
    doc.emptyTableText = QStringLiteral("لا يوجد حركات");
    // Summed from the very rows printed above, so the totals and the table come from one read.
    const ClinicRepo::StatementSummary summary = ClinicRepo::statementSummary(statement);
    doc.totals = {{QStringLiteral("إجمالي المدين"), moneyInRtlText(summary.debit)},
                  {QStringLiteral("إجمالي الدائن"), moneyInRtlText(summary.credit)},
                  {QStringLiteral("الرصيد الختامي"), moneyInRtlText(summary.balance)}};
    return doc;
}

// Builds the figures without drawing them. The size is in logical units: for an image 1760 pixels
// wide the renderer scales the painter by 1760 / 880 = 2.
QList<PrintedFigure> toothChartFigures(const Rows& items)
{
    const TeethItems teeth(items);
    if (teeth.isEmpty())
        return {};
    // The chart as the card draws it at a comfortable width; the renderer scales it to the page.
    constexpr qreal kWidth = 880;
    const QSizeF size(kWidth, ToothChartDrawing::preferredHeight(kWidth));
    const auto figure = [&](Dentition dentition, const QString& caption) {
        // The callback runs after this function has returned, so it captures the teeth, the
        // dentition and the size by value; references to these locals would dangle.
        return PrintedFigure{caption, size, [teeth, dentition, size](QPainter& painter) {
                                 ToothChartDrawing(dentition, QRectF(QPointF(0, 0), size))
                                     .paint(painter, teeth, Qt::RightToLeft);
                             }};
    };
    // The permanent chart comes first whenever an item names a tooth, even if the items name milk
    // teeth alone.
    QList<PrintedFigure> figures{figure(Dentition::Permanent, QStringLiteral("مخطط الأسنان"))};
    if (teeth.anyOn(Dentition::Deciduous))
        figures.append(figure(Dentition::Deciduous, QStringLiteral("مخطط الأسنان اللبنية")));
    return figures;
}

PrintedDocument recallsDocument(ClinicRepo& repo)
{
    PrintedDocument doc;
    doc.title = QStringLiteral("قائمة المتابعة");
    doc.profile = repo.clinicProfile();
    // The same recallMonths selects the rows and is printed in the details, so the paper states
    // the limit it was made with. The profile must therefore be read first.
    const Rows recalls = repo.listRecalls(doc.profile.recallMonths);
    doc.fileName = QStringLiteral("المتابعة-") + todayIso();
    doc.details = {{QStringLiteral("تاريخ الطباعة"), nowIso().left(16)},
                   {QStringLiteral("آخر زيارة منذ أكثر من"), QStringLiteral("%1 أشهر").arg(doc.profile.recallMonths)}};
    // The fixed widths add up to 72 percent, leaving 28 for the patient's name and code.
    doc.columns = {{QStringLiteral("م"), 5, true},
                   {QStringLiteral("المريض"), 0, false},
                   {QStringLiteral("الهاتف"), 15, true},
                   {QStringLiteral("الطبيب"), 15, false},
                   {QStringLiteral("آخر زيارة"), 13, true},
                   {QStringLiteral("السبب"), 24, false}};
    int line = 0;
    // The last visit is cut to its first ten characters, the date without the time.
    for (const Row& recall : recalls)
        doc.rows.append({QString::number(++line),
                         nameWithCode(text(recall, QStringLiteral("patient_name")), text(recall, QStringLiteral("patient_code"))),
                         orDash(text(recall, QStringLiteral("patient_phone"))), orDash(text(recall, QStringLiteral("doctor_name"))),
                         orDash(text(recall, QStringLiteral("last_visit_dt")).left(10)),
                         text(recall, QStringLiteral("recall_reason"))});
    doc.emptyTableText = QStringLiteral("لا يوجد مرضى للمتابعة");
    doc.totals = {{QStringLiteral("عدد المرضى"), QString::number(recalls.size())}};
    return doc;
}

// The day is both ends of the range asked of the store. A day without appointments still gives a
// document, with the empty-table text in place of rows.
PrintedDocument appointmentDayDocument(ClinicRepo& repo, const QDate& day)
{
    const Rows appointments = repo.listAppointments(day, day);

    PrintedDocument doc;
    doc.title = QStringLiteral("مواعيد اليوم");
    doc.profile = repo.clinicProfile();
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    doc.fileName = QStringLiteral("مواعيد-") + date;
    doc.columns = {{QStringLiteral("الوقت"), 16, true},
                   {QStringLiteral("المريض"), 0, false},
                   {QStringLiteral("الهاتف"), 20, true},
                   {QStringLiteral("سبب الزيارة"), 30, false}};
    // The store lists by start then doctor: each doctor's list keeps the order of the day.
    QMap<QString, QList<QStringList>> byDoctor;
    int count = 0;
    for (const Row& appointment : appointments) {
        // Skipped before counting, so neither the day's count nor a doctor's count includes
        // cancelled appointments, and a doctor with nothing else gets no heading.
        if (text(appointment, QStringLiteral("status")) == words::kCancelled)
            continue;
        ++count;
        // Position 11 is just past the ten-character date and its separator: "2025-01-02 09:00:00"
        // gives "09:00".
        const QString start = text(appointment, QStringLiteral("starts_at")).mid(11, 5);
        const QString end = text(appointment, QStringLiteral("ends_at")).mid(11, 5);
        // The first appointment of a doctor creates the list. Appointments with an empty doctor
        // name share one group under an empty key.
        byDoctor[text(appointment, QStringLiteral("doctor_name"))].append(
            {start + QStringLiteral(" - ") + end, text(appointment, QStringLiteral("patient_name")),
             orDash(text(appointment, QStringLiteral("patient_phone"))), orDash(text(appointment, QStringLiteral("reason")))});
    }
    // QMap iterates in key order, so the groups are sorted by doctor name, not by who starts
    // first.
    for (auto doctor = byDoctor.cbegin(); doctor != byDoctor.cend(); ++doctor) {
        // The index is taken before the heading row is added, so it points at that row. Doctors
        // with 3 and 2 appointments give headings at rows 0 and 4; the renderer stretches those
        // rows across all columns.
        doc.groupHeadings.append(doc.rows.size());
        // "name (count)" kept in right-to-left order inside the left-to-right table cell.
        doc.rows.append({nameWithCode(doctor.key(), QString::number(doctor.value().size()))});
        doc.rows.append(doctor.value());
    }
    // Filled after the loop because the count is known only then; the renderer still prints the
    // details above the table.
    doc.details = {{QStringLiteral("اليوم"), date},
                   {QStringLiteral("عدد المواعيد"), QString::number(count)},
                   {QStringLiteral("تاريخ الطباعة"), nowIso().left(16)}};
    doc.emptyTableText = QStringLiteral("لا توجد مواعيد في هذا اليوم");
    return doc;
}

} // namespace clinic::print
