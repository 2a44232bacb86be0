// Visits: a visit with its lines and, in the same transaction, its automatic invoice, the lab
// orders asked for during it and the plan-item synchronisation.

#include "core/repo/clinic_repo.h"
#include "core/repo/stored_text.h"

#include "core/format/format.h"
#include "core/repo/billing_common.h"

namespace clinic {

using namespace billing;

namespace {

// Ends without a trailing space or a WHERE, so whatever is appended must begin with its own space.
// The LEFT JOINs keep visits that have no case, doctor or invoice.
const QString kVisitSelect = QStringLiteral("SELECT v.*, c.title AS case_title, ") + shownDoctor(QStringLiteral("v")) +
                             QStringLiteral(" AS doctor_name, p.name AS patient_name, i.inv_no AS invoice_no, "
                                            "i.total AS invoice_total "
                                            "FROM visits v "
                                            "JOIN patients p ON p.id=v.patient_id "
                                            "LEFT JOIN clinic_cases c ON c.id=v.case_id "
                                            "LEFT JOIN doctors d ON d.id=v.doctor_id "
                                            "LEFT JOIN invoices i ON i.id=v.invoice_id");

} // namespace

// Every named line is recorded on the visit, but only lines whose plan work was not billed before
// are charged, and these alone feed the invoice and the lab orders. The visit goes in first
// because its lines, the link to the invoice and the lab orders need its id.
qint64 ClinicRepo::createVisit(qint64 patientId, qint64 caseId, const QString& doctor, const QString& note,
                               const LineItems& items, bool autoInvoice, std::optional<qint64> doctorId)
{
    // Lines without a name are written nowhere.
    LineItems lines;
    for (const LineItem& item : items) {
        if (!item.procedureName.trimmed().isEmpty())
            lines.append(item);
    }
    const QString visitNote = storedText(note);

    Transaction tx(db_);
    // The plan's billed work is read inside the visit's transaction. (Locking the plan's row here
    // first deadlocked against an invoice holding its number while it brings the plan up to date.)
    const QList<std::optional<qint64>> billedWork = billedPlanWorkOf(caseId, lines);
    LineItems charged;
    double sum = 0;
    // billedWork is read by the same index as lines, so lines must not be filtered or reordered
    // after billedPlanWorkOf. With lines of 50 and 30, the second billed before, charged holds one
    // line and the sum is 50.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!billedWork.at(i)) {
            charged.append(lines.at(i));
            sum += lines.at(i).qty * lines.at(i).price;
        }
    }
    // A visit whose lines were all billed before gets no invoice, even with autoInvoice, and so
    // draws no invoice number.
    const bool billed = autoInvoice && !charged.isEmpty();

    const DocumentParty party = documentParty(patientId, caseId, doctor, doctorId);
    const QString visitNo = nextVisitNo();
    const QString invNo = billed ? nextInvNo() : QString();

    // invoice_id starts as NULL because the invoice does not exist yet; the UPDATE below fills it
    // in once the invoice has an id.
    const qint64 visitId = sql_.insert(
        QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id, doctor, doctor_id, case_id, invoice_id, note, "
                       "created_at, created_by) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"),
        {visitNo, party.dt, patientId, party.doctor, party.doctorId, party.caseId, visitNote, party.dt, userIdValue()});
    for (const LineItem& line : lines)
        insertDocumentLine(QStringLiteral("visit_items"), QStringLiteral("visit_id"), visitId, line,
                           line.lineTotal());

    // Stays a null id when nothing is billed, and the lab orders below are then stored with that.
    QVariant invoiceId = nullId();
    if (billed) {
        // The visit's own note, if there is one, comes first and the generated text follows on a
        // new line.
        QString invoiceNote = QStringLiteral("فاتورة تلقائية من جلسة ") + visitNo;
        if (!visitNote.isEmpty())
            invoiceNote = visitNote + QLatin1Char('\n') + invoiceNote;
        // Rounded once, after the unrounded line amounts have been added up.
        const double total = round2(sum);
        invoiceId = insertInvoice(party, invNo, total, 0, 0, total, invoiceNote);
        sql_.exec(QStringLiteral("UPDATE visits SET invoice_id=?, updated_by=? WHERE id=?"),
                  {invoiceId, userIdValue(), visitId});
        for (const LineItem& line : charged)
            insertDocumentLine(QStringLiteral("invoice_items"), QStringLiteral("invoice_id"), invoiceId.toLongLong(),
                               line, line.lineTotal());
    }

    // Lab orders do not depend on an invoice, but a line billed before places none. Each order
    // draws its own number.
    for (const LineItem& line : charged) {
        if (line.labOrder && line.labOrder->placesOrder())
            insertLabOrder(party, nextLabOrderNo(), *line.labOrder, visitId, invoiceId);
    }

    // The status follows autoInvoice, not billed. The two differ only when charged is empty, and
    // then there are no entries to mark.
    if (autoInvoice) {
        QString planNote = QStringLiteral("منفذ ومفوتر تلقائياً من جلسة ") + visitNo;
        if (billed)
            planNote += QStringLiteral(" / فاتورة ") + invNo;
        syncTreatmentPlanItemsOn(planEntries(charged, planNote), caseId, QStringLiteral("منفذ ومفوتر"));
    } else {
        syncTreatmentPlanItemsOn(planEntries(charged, QStringLiteral("مضاف تلقائياً من جلسة ") + visitNo), caseId,
                                 words::kItemCarriedOut);
    }
    // Work billed before is carried out on the very item that billed it, without a charge.
    Rows billedBefore;
    // Entries are built one line at a time so that each can be tied to its own plan item;
    // entry.first() relies on planEntries returning a row for the line.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (billedWork.at(i)) {
            Rows entry = planEntries({lines.at(i)}, QStringLiteral("منفذ في جلسة ") + visitNo +
                                                        QStringLiteral(" (مفوتر من قبل)"));
            entry.first().insert(QStringLiteral("__plan_item_id"), *billedWork.at(i));
            billedBefore << entry;
        }
    }
    // A separate call, because these items are marked as carried out whatever autoInvoice says.
    syncTreatmentPlanItemsOn(billedBefore, caseId, words::kItemCarriedOut);

    log(QStringLiteral("create"), QStringLiteral("visits"), visitId,
        billed ? visitNo + QStringLiteral(" / ") + invNo : visitNo);
    tx.commit();
    return visitId;
}

Rows ClinicRepo::listVisits(qint64 patientId, std::optional<qint64> caseId) const
{
    const Filters filters = Filters::ofPatient(QStringLiteral("v"), patientId, caseId);
    return sql_.rows(kVisitSelect + filters.where() + QStringLiteral(" ORDER BY v.id DESC"), filters.values());
}

Row ClinicRepo::getVisit(qint64 visitId) const
{
    return sql_.row(kVisitSelect + QStringLiteral(" WHERE v.id=? LIMIT 1"), {visitId});
}

Rows ClinicRepo::visitItems(qint64 visitId) const
{
    // Id order is the order in which createVisit wrote the lines.
    return sql_.rows(QStringLiteral("SELECT * FROM visit_items WHERE visit_id=? ORDER BY id ASC"), {visitId});
}

} // namespace clinic
