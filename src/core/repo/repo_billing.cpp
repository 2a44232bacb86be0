// Invoices and receipts, and the document rows that visits and lab orders write too.

#include "core/repo/clinic_repo.h"
#include "core/repo/stored_text.h"

#include "core/format/format.h"
#include "core/repo/billing_common.h"

#include <algorithm>

namespace clinic {

using namespace billing;

namespace {

// The patient is required, the rest is optional: an invoice without a plan, a doctor or a visit
// keeps its row, with NULLs in their columns. The visit is found through its own invoice_id.
const QString kInvoiceFrom = QStringLiteral(
    " FROM invoices i "
    "JOIN patients p ON p.id=i.patient_id "
    "LEFT JOIN clinic_cases c ON c.id=i.case_id "
    "LEFT JOIN doctors d ON d.id=i.doctor_id "
    "LEFT JOIN visits v ON v.invoice_id=i.id");

// Plan and doctor are joined through the receipt's own columns and not through its invoice, so a
// receipt without an invoice shows them too.
const QString kReceiptFrom = QStringLiteral(
    " FROM receipts r "
    "JOIN patients p ON p.id=r.patient_id "
    "LEFT JOIN invoices i ON i.id=r.invoice_id "
    "LEFT JOIN clinic_cases c ON c.id=r.case_id "
    "LEFT JOIN doctors d ON d.id=r.doctor_id");

// The one statement behind the list and its pages; a negative limit is none.
template <typename Result>
Result selectInvoices(const Sql& sql, const Filters& filters, int limit)
{
    // The limit is the last placeholder, so its value goes after those of the filters. Result
    // decides the form the rows are read into, Rows for whole lists and CompactRows for pages,
    // with the same columns in both.
    return sql.read<Result>(QStringLiteral("SELECT i.*, p.name AS patient_name, c.case_no, c.title AS case_title, ")
                        + shownDoctor(QStringLiteral("i")) + QStringLiteral(" AS doctor_name, v.visit_no") + kInvoiceFrom + filters.where() + QStringLiteral(" ORDER BY i.id DESC LIMIT ?"),
                    filters.values() + QVariantList{sql.dialect().limit(limit)});
}

// The one statement behind the list and its pages; a negative limit is none.
template <typename Result>
Result selectReceipts(const Sql& sql, const Filters& filters, int limit)
{
    // The doctor's name comes straight from the joined doctors row here, where invoices go through
    // shownDoctor.
    return sql.read<Result>(QStringLiteral("SELECT r.*, p.name AS patient_name, i.inv_no, c.title AS case_title, "
                                   "d.name AS doctor_name")
                        + kReceiptFrom + filters.where() + QStringLiteral(" ORDER BY r.id DESC LIMIT ?"),
                    filters.values() + QVariantList{sql.dialect().limit(limit)});
}

} // namespace

// Settles patient, plan, doctor and time once for a document, so that what is written from it
// agrees. A given `doctorId` decides alone and `doctor` is then ignored; without one, the plan and
// the name in `doctor` are resolved together.
ClinicRepo::DocumentParty ClinicRepo::documentParty(qint64 patientId, const QVariant& caseId, const QString& doctor,
                                                    std::optional<qint64> doctorId) const
{
    DocumentParty party;
    party.patientId = patientId;
    party.caseId = caseId.isNull() ? nullId() : caseId;
    if (doctorId) {
        const Row given = sql_.row(QStringLiteral("SELECT name FROM doctors WHERE id = ?"), {*doctorId});
        // A given id that names no doctor is refused, not replaced by the plan's doctor.
        if (given.isEmpty())
            throw StoreError(FailureKind::NotFound, QStringLiteral("doctor not found"));
        party.doctorId = *doctorId;
        party.doctor = text(given, QStringLiteral("name")).trimmed();
    } else {
        const Row resolved = resolveCaseDoctor(caseId, nullId(), doctor);
        party.doctorId = valueOrNull(resolved, QStringLiteral("doctor_id"));
        party.doctor = text(resolved, QStringLiteral("doctor")).trimmed();
    }
    // The document takes this moment as its date, not the moment of its insert.
    party.dt = sql_.now();
    return party;
}

// Stores the amounts as handed over and opens no transaction, so the caller works out the totals
// first and calls it inside its own, along with the lines.
qint64 ClinicRepo::insertInvoice(const DocumentParty& party, const QString& invNo, double subtotal, double discount,
                                 double tax, double total, const QString& note) const
{
    return sql_.insert(
        QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, doctor, doctor_id, case_id, subtotal, discount, "
                       "tax, total, note, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {invNo, party.dt, party.patientId, party.doctor, party.doctorId, party.caseId, subtotal, discount, tax, total,
         note, userIdValue()});
}

void ClinicRepo::insertDocumentLine(const QString& table, const QString& parentColumn, qint64 parentId,
                                    const LineItem& line, double lineTotal) const
{
    // Table and column names cannot be bound as values, so they are put into the text: pass fixed
    // names, never input. The line's own values are bound.
    sql_.exec(QStringLiteral("INSERT INTO %1 (%2, procedure_name, qty, price, line_total, created_by) "
                             "VALUES (?, ?, ?, ?, ?, ?)")
                  .arg(table, parentColumn),
              {parentId, storedText(line.procedureName), line.qty, line.price, lineTotal, userIdValue()});
}

ClinicRepo::InvoiceTotals ClinicRepo::invoiceTotals(const LineItems& items, double discount, double taxRatePercent)
{
    // The subtotal keeps the raw sum; what is charged is rounded.
    InvoiceTotals totals;
    // The stored subtotal is this unrounded sum, before discount and tax.
    for (const LineItem& item : items)
        totals.subtotal += item.qty * item.price;
    // The discount comes off before the tax, and one larger than the subtotal leaves 0, not a
    // negative amount. A subtotal of 200 less 50 at 15 percent gives 150 taxable, 22.5 tax and a
    // total of 172.5; a subtotal of 100 less 120 gives 0 throughout.
    const double taxable = std::max(0.0, totals.subtotal - discount);
    totals.tax = round2(taxable * taxRatePercent / 100);
    // Adds the tax as already rounded, so the total is built from the same tax figure that is
    // stored beside it.
    totals.total = round2(taxable + totals.tax);
    return totals;
}

double ClinicRepo::lineTotal(double qty, double price)
{
    // Each line is rounded by itself, while invoiceTotals adds up unrounded products, so the line
    // totals need not add up exactly to the subtotal.
    return round2(qty * price);
}

double ClinicRepo::invoiceRemaining(double total, double paid)
{
    // Rounding first clears the tiny remainders of floating-point subtraction. An overpaid invoice
    // has 0 remaining: 100 with 120 paid gives 0, not -20.
    return std::max(0.0, round2(total - paid));
}

bool ClinicRepo::invoicePaidUp(double remaining)
{
    // A small tolerance in place of a comparison with zero, since amounts are doubles. An invoice
    // with a total of 0 counts as paid up without any receipt.
    return remaining <= 0.0001;
}

// The invoice, its lines, their lab orders and the change to the plan share one transaction, so a
// failure in a later step leaves before the commit of the earlier ones.
qint64 ClinicRepo::createInvoice(qint64 patientId, qint64 caseId, const QString& doctor, const QString& note,
                                 const LineItems& items, double discount, double taxRatePercent)
{
    const InvoiceTotals totals = invoiceTotals(items, discount, taxRatePercent);

    Transaction tx(db_);
    const DocumentParty party = documentParty(patientId, caseId, doctor);
    // Taken before the plan is synchronised, because the note on items added to the plan names
    // this number.
    const QString invNo = nextInvNo();
    const qint64 invoiceId = insertInvoice(party, invNo, totals.subtotal, discount, totals.tax, totals.total, storedText(note));
    for (const LineItem& item : items) {
        insertDocumentLine(QStringLiteral("invoice_items"), QStringLiteral("invoice_id"), invoiceId, item,
                           item.lineTotal());
        // Only a line whose lab details ask for an order places one. It takes the invoice's party,
        // and so the same patient and doctor, and is tied to the invoice by its id.
        if (item.labOrder && item.labOrder->placesOrder())
            insertLabOrder(party, nextLabOrderNo(), *item.labOrder, idOrNull(item.labOrder->visitId), invoiceId);
    }
    // Carries the invoiced lines over to the patient's plan with the billed status; the text marks
    // items as added automatically from this invoice.
    syncTreatmentPlanItemsOn(planEntries(items, QStringLiteral("مضاف تلقائياً من فاتورة ") + invNo), caseId,
                             QStringLiteral("مفوتر"));
    log(QStringLiteral("create"), QStringLiteral("invoices"), invoiceId, invNo);
    tx.commit();
    return invoiceId;
}

Rows ClinicRepo::listInvoices(std::optional<qint64> patientId, std::optional<qint64> caseId) const
{
    // -1 lifts the limit, so the whole list is read.
    return selectInvoices<Rows>(sql_, Filters::ofPatient(QStringLiteral("i"), patientId, caseId), -1);
}

CompactRows ClinicRepo::listInvoicesPage(std::optional<qint64> beforeId, int limit) const
{
    // Pages go by id, in line with the descending order of the statement. An invoice added while
    // someone is paging does not shift the later pages, as it would with a row offset.
    return selectInvoices<CompactRows>(sql_, Filters::before(QStringLiteral("i"), beforeId), limit);
}

Row ClinicRepo::getInvoice(qint64 invoiceId) const
{
    return sql_.row(QStringLiteral("SELECT i.*, p.name AS patient_name, c.title AS case_title, ")
                        + shownDoctor(QStringLiteral("i")) + QStringLiteral(" AS doctor_name, v.visit_no") + kInvoiceFrom + QStringLiteral(" WHERE i.id=? LIMIT 1"),
                    {invoiceId});
}

Rows ClinicRepo::invoiceItems(qint64 invoiceId) const
{
    // By id, so the lines come back in the order they were entered.
    return sql_.rows(QStringLiteral("SELECT * FROM invoice_items WHERE invoice_id=? ORDER BY id ASC"), {invoiceId});
}

double ClinicRepo::invoicePaid(qint64 invoiceId) const
{
    // SUM over no receipts is NULL; COALESCE makes an unpaid invoice read as 0.
    const QVariant paid =
        sql_.scalar(QStringLiteral("SELECT COALESCE(SUM(amount),0) s FROM receipts WHERE invoice_id=?"), {invoiceId});
    return round2(paid.toDouble());
}

ClinicRepo::InvoiceStanding ClinicRepo::invoiceStanding(qint64 invoiceId) const
{
    // Total and receipts are read in one statement, so they show the same moment; with two reads a
    // receipt could arrive in between.
    const Row invoice = sql_.row(QStringLiteral("SELECT inv_no, total, printed_at, "
                                                "(SELECT COALESCE(SUM(amount),0) FROM receipts r WHERE r.invoice_id=i.id) AS paid "
                                                "FROM invoices i WHERE i.id=?"),
                                 {invoiceId});
    if (invoice.isEmpty())
        throw StoreError(FailureKind::NotFound, QStringLiteral("invoice not found"));
    InvoiceStanding standing;
    standing.invNo = text(invoice, QStringLiteral("inv_no"));
    standing.total = number(invoice, QStringLiteral("total"));
    standing.paid = round2(number(invoice, QStringLiteral("paid")));
    standing.printed = !invoice.value(QStringLiteral("printed_at")).isNull();
    return standing;
}

void ClinicRepo::markInvoicePrinted(qint64 invoiceId)
{
    Transaction tx(db_);
    // Keeps the time of the first printing: a later call finds printed_at filled and changes
    // nothing.
    sql_.exec(QStringLiteral("UPDATE invoices SET printed_at=? WHERE id=? AND printed_at IS NULL"), {sql_.now(), invoiceId});
    tx.commit();
}

namespace {

// Plan items as editor lines: the stored name, qty (1 when missing) and price.
template <typename Keep>
ClinicRepo::LineItems planItemLines(const Rows& items, Keep keep)
{
    ClinicRepo::LineItems lines;
    for (const Row& item : items) {
        const QString status = text(item, QStringLiteral("status")).trimmed();
        // Cancelled items are dropped before `keep` is asked, so the callers' conditions need not
        // deal with them.
        if (status == kCancelled || !keep(status))
            continue;
        ClinicRepo::LineItem line;
        line.procedureName = text(item, QStringLiteral("procedure_name"));
        // A NULL quantity leaves the line's default of 1 in place; only a stored one replaces it.
        if (!item.value(QStringLiteral("qty")).isNull())
            line.qty = number(item, QStringLiteral("qty"));
        line.price = number(item, QStringLiteral("price"));
        lines.append(line);
    }
    return lines;
}

} // namespace

ClinicRepo::LineItems ClinicRepo::treatmentPlanItemsForInvoice(qint64 caseId)
{
    // Takes every item that is not cancelled, even one already billed; treatmentPlanItemsStillOpen
    // is the narrower choice.
    return planItemLines(listTreatmentPlanItems(caseId), [](const QString&) { return true; });
}

ClinicRepo::LineItems ClinicRepo::treatmentPlanItemsStillOpen(qint64 caseId, PlanDocument document)
{
    // The words the plan synchronisation merges into a status ("منفذ ومفوتر", "مرسل للمعمل
    // ومفوتر", "منفذ / مفوتر"): a status that holds one has had that work done.
    const Rows items = listTreatmentPlanItems(caseId);
    // Looks for the billed word inside the status, not for an equal status, because merged ones
    // hold it among others: "منفذ ومفوتر" is left out of a new invoice, while an item carried out
    // but not billed stays in.
    if (document == PlanDocument::Invoice)
        return planItemLines(items, [](const QString& status) { return !status.contains(words::kItemBilled); });
    // Other documents ask what is still to be carried out, and not what is still to be billed.
    return planItemLines(items, words::planItemStillToCarryOut);
}

qint64 ClinicRepo::createReceipt(qint64 patientId, double amount, const QString& method, const QString& note,
                                 std::optional<qint64> caseId, std::optional<qint64> invoiceId)
{
    Transaction tx(db_);
    // A receipt against an invoice belongs to the invoice's case and doctor: the doctor who did
    // the work is paid for it even when the plan is another doctor's. Otherwise the plan's doctor.
    QVariant receiptCase = idOrNull(caseId);
    QVariant doctorId = nullId();
    if (invoiceId) {
        const Row invoice = getInvoice(*invoiceId);
        // The invoice's plan replaces the caller's `caseId`, even when the invoice has none.
        receiptCase = valueOrNull(invoice, QStringLiteral("case_id"));
        doctorId = valueOrNull(invoice, QStringLiteral("doctor_id"));
    }
    // Reached without an invoice, or with one that names no doctor. The plan used is the one
    // settled above, so the doctor and the plan on the receipt belong together.
    if (doctorId.isNull())
        doctorId = valueOrNull(resolveCaseDoctor(receiptCase, nullId()), QStringLiteral("doctor_id"));
    const QString receiptNo = nextReceiptNo();
    // The settled plan and doctor are stored on the receipt itself, where the lists read them. A
    // receipt without a payment method is recorded as cash.
    const qint64 receiptId = sql_.insert(
        QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, invoice_id, case_id, doctor_id, amount, method, "
                       "note, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {receiptNo, sql_.now(), patientId, idOrNull(invoiceId), receiptCase, doctorId, amount,
         orDefault(method, kCashMethod), storedText(note), userIdValue()});
    log(QStringLiteral("create"), QStringLiteral("receipts"), receiptId, receiptNo);
    tx.commit();
    return receiptId;
}

Rows ClinicRepo::listReceipts(std::optional<qint64> patientId, std::optional<qint64> caseId) const
{
    return selectReceipts<Rows>(sql_, Filters::ofPatient(QStringLiteral("r"), patientId, caseId), -1);
}

CompactRows ClinicRepo::listReceiptsPage(std::optional<qint64> beforeId, int limit) const
{
    // Paged by id like the invoices, from the same statement as the full list.
    return selectReceipts<CompactRows>(sql_, Filters::before(QStringLiteral("r"), beforeId), limit);
}

Row ClinicRepo::getReceipt(qint64 receiptId) const
{
    return sql_.row(QStringLiteral("SELECT r.*, p.name AS patient_name, p.code AS patient_code, i.inv_no, "
                                   "c.title AS case_title, d.name AS doctor_name")
                        + kReceiptFrom + QStringLiteral(" WHERE r.id=? LIMIT 1"),
                    {receiptId});
}

Rows ClinicRepo::listInvoiceReceipts(qint64 invoiceId) const
{
    // Reads the receipts of one invoice, newest first, without the invoice number or the doctor's
    // name, which selectReceipts adds.
    return sql_.rows(QStringLiteral("SELECT r.*, p.name AS patient_name, c.title AS case_title "
                                    "FROM receipts r "
                                    "JOIN patients p ON p.id=r.patient_id "
                                    "LEFT JOIN clinic_cases c ON c.id=r.case_id "
                                    "WHERE r.invoice_id=? ORDER BY r.id DESC"),
                     {invoiceId});
}

} // namespace clinic
