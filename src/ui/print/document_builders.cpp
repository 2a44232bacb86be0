#include "ui/print/document_builders.h"

#include "core/format/arabic_words.h"
#include "core/format/format.h"

namespace clinic::print {

namespace {

const QString kDash = QStringLiteral("-");

// Figures as the screens show them: two decimals, the minus sign kept in front in right-to-left
// text by a left-to-right mark.
QString money(double value)
{
    const QString text = moneyText(value);
    return text.startsWith(QLatin1Char('-')) ? QChar(0x200E) + text : text;
}

QString orDash(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? kDash : trimmed;
}

QString amountWords(double amount, const ClinicRepo::ClinicProfile& profile)
{
    return arabicAmountPhrase(amount, profile.currencyName, profile.hundredthName);
}

} // namespace

std::optional<PrintedDocument> invoiceDocument(ClinicRepo& repo, qint64 invoiceId)
{
    const Row invoice = repo.getInvoice(invoiceId);
    if (invoice.isEmpty())
        return std::nullopt;
    const Row patient = repo.getPatient(integer(invoice, QStringLiteral("patient_id")));
    const double total = number(invoice, QStringLiteral("total"));
    const double paid = repo.invoicePaid(invoiceId);
    QString doctor = text(invoice, QStringLiteral("doctor_name"));
    if (doctor.trimmed().isEmpty())
        doctor = text(invoice, QStringLiteral("doctor"));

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
                   {QStringLiteral("الطبيب"), orDash(doctor)}};
    const QString visitNo = text(invoice, QStringLiteral("visit_no"));
    if (!visitNo.isEmpty())
        doc.details.append({QStringLiteral("الجلسة"), visitNo});

    doc.columns = {{QStringLiteral("م"), 6, true},
                   {QStringLiteral("الإجراء"), 0, false},
                   {QStringLiteral("الكمية"), 12, true},
                   {QStringLiteral("السعر"), 16, true},
                   {QStringLiteral("الإجمالي"), 18, true}};
    int line = 0;
    for (const Row& item : repo.invoiceItems(invoiceId))
        doc.rows.append({QString::number(++line), text(item, QStringLiteral("procedure_name")),
                         numberText(number(item, QStringLiteral("qty"))), money(number(item, QStringLiteral("price"))),
                         money(number(item, QStringLiteral("line_total")))});
    doc.emptyTableText = QStringLiteral("لا توجد بنود");

    doc.totals = {{QStringLiteral("المجموع"), money(number(invoice, QStringLiteral("subtotal")))},
                  {QStringLiteral("الخصم"), money(number(invoice, QStringLiteral("discount")))},
                  {QStringLiteral("الضريبة"), money(number(invoice, QStringLiteral("tax")))},
                  {QStringLiteral("المدفوع"), money(paid)},
                  {QStringLiteral("المتبقي"), money(std::max(0.0, round2(total - paid)))},
                  {QStringLiteral("الإجمالي"), money(total)}};
    doc.amountInWords = amountWords(total, doc.profile);
    doc.note = text(invoice, QStringLiteral("note")).trimmed();
    return doc;
}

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
    doc.totals = {{QStringLiteral("المبلغ"), money(amount)}};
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
        plan = repo.getCase(*caseId);
        if (plan.isEmpty())
            return std::nullopt;
    }
    const Rows statement = repo.patientStatement(patientId, caseId);

    PrintedDocument doc;
    doc.title = caseId ? QStringLiteral("كشف خطة العلاج") : QStringLiteral("كشف حساب");
    doc.profile = repo.clinicProfile();
    const QString code = text(patient, QStringLiteral("code"));
    doc.fileName = QStringLiteral("كشف-حساب-") + (caseId ? text(plan, QStringLiteral("case_no")) : code);
    doc.details = {{QStringLiteral("المريض"), text(patient, QStringLiteral("name"))},
                   {QStringLiteral("رقم الملف"), orDash(code)}};
    if (caseId)
        doc.details << LabeledValue{QStringLiteral("خطة العلاج"), orDash(text(plan, QStringLiteral("title")))}
                    << LabeledValue{QStringLiteral("الطبيب"), orDash(text(plan, QStringLiteral("doctor_name")))};
    doc.details.append({QStringLiteral("تاريخ الطباعة"), nowIso().left(16)});

    doc.columns = {{QStringLiteral("التاريخ"), 22, true},
                   {QStringLiteral("النوع"), 0, false},
                   {QStringLiteral("المرجع"), 16, true},
                   {QStringLiteral("مدين"), 14, true},
                   {QStringLiteral("دائن"), 14, true},
                   {QStringLiteral("الرصيد"), 14, true}};
    double debit = 0;
    double credit = 0;
    for (const Row& row : statement) {
        debit += number(row, QStringLiteral("debit"));
        credit += number(row, QStringLiteral("credit"));
        doc.rows.append({text(row, QStringLiteral("dt")), text(row, QStringLiteral("type")),
                         text(row, QStringLiteral("ref")), money(number(row, QStringLiteral("debit"))),
                         money(number(row, QStringLiteral("credit"))), money(number(row, QStringLiteral("balance")))});
    }
    doc.emptyTableText = QStringLiteral("لا يوجد حركات");
    const double closing = statement.isEmpty() ? 0.0 : number(statement.last(), QStringLiteral("balance"));
    doc.totals = {{QStringLiteral("إجمالي المدين"), money(round2(debit))},
                  {QStringLiteral("إجمالي الدائن"), money(round2(credit))},
                  {QStringLiteral("الرصيد الختامي"), money(closing)}};
    return doc;
}

} // namespace clinic::print
