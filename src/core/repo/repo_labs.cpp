// Laboratories, the orders sent to them and the clinic's payments to them.

#include "core/repo/clinic_repo.h"
#include "core/repo/stored_text.h"

#include "core/format/format.h"
#include "core/repo/billing_common.h"

namespace clinic {

using namespace billing;

namespace {

// Reads "received from the laboratory". syncReceivedLabOrder hands it to the plan for an order
// that has come back, where createLabOrderForVisit hands over "sent to the laboratory and
// invoiced".
const QString kReceivedFromLab = QStringLiteral("مستلم من المعمل");

// Gathers what both create methods pass on to insertLabOrder, so the two kinds of order are stored
// by one statement.
ClinicRepo::LabOrderRequest labOrderRequest(qint64 labId, const QString& workType, double cost, const QString& note)
{
    ClinicRepo::LabOrderRequest request;
    request.labId = labId;
    request.workType = workType;
    request.cost = cost;
    request.note = note;
    return request;
}

// The one statement behind the list and its pages; a negative limit is no limit to SQLite.
template <typename Result>
Result selectLabOrders(const Sql& sql, const Filters& filters, int limit)
{
    // Patient and laboratory are inner-joined, while invoice, visit, case and doctor are
    // left-joined because an order may have none of them. The limit is the last placeholder in the
    // text, so its value must follow the filter's values.
    return sql.read<Result>(QStringLiteral("SELECT o.*, p.name AS patient_name, l.name AS lab_name, i.inv_no AS invoice_no, "
                                   "v.visit_no, c.title AS case_title, ")
                        + shownDoctor(QStringLiteral("o"))
                        + QStringLiteral(" AS doctor_name "
                                         "FROM lab_orders o "
                                         "JOIN patients p ON p.id=o.patient_id "
                                         "JOIN labs l ON l.id=o.lab_id "
                                         "LEFT JOIN invoices i ON i.id=o.invoice_id "
                                         "LEFT JOIN visits v ON v.id=o.visit_id "
                                         "LEFT JOIN clinic_cases c ON c.id=o.case_id "
                                         "LEFT JOIN doctors d ON d.id=o.doctor_id")
                        + filters.where() + QStringLiteral(" ORDER BY o.id DESC LIMIT ?"),
                    filters.values() + QVariantList{sql.dialect().limit(limit)});
}

} // namespace

// A laboratory's balance is worked out on each read as the cost of its orders less the payments
// made to it. Orders of 300 and 200 with the second cancelled, and a payment of 100.50, give 300 -
// 100.50 = 199.50 still owed. A negative balance means more was paid than ordered.
Rows ClinicRepo::listLabs(const QString& q) const
{
    // Cancelled orders leave the balance; an order without a status still counts.
    QString statement = QStringLiteral(
        "SELECT l.*, "
        "COALESCE((SELECT SUM(o.cost) FROM lab_orders o WHERE o.lab_id=l.id AND COALESCE(o.status,'')<>?), 0) "
        "AS total_cost, "
        "COALESCE((SELECT SUM(lp.amount) FROM lab_payments lp WHERE lp.lab_id=l.id), 0) AS total_paid "
        "FROM labs l");
    // Bound first because its placeholder stands in the select list, ahead of those the search
    // adds.
    QVariantList values{kCancelled};
    const QString search = q.trimmed();
    if (!search.isEmpty()) {
        const QString pattern = containsPattern(search);
        const Dialect& d = sql_.dialect();
        statement += QStringLiteral(" WHERE %1 OR %2 OR %3")
                         .arg(d.contains(QStringLiteral("l.name")), d.contains(QStringLiteral("l.phone")), d.contains(QStringLiteral("l.code")));
        values << pattern << pattern << pattern;
    }
    Rows labs = sql_.rows(statement + QStringLiteral(" ORDER BY l.id DESC"), values);
    // The two sums come back as floating-point totals, so the difference is rounded to keep binary
    // remainders out of the balance.
    for (Row& lab : labs)
        lab.insert(QStringLiteral("balance"),
                   round2(number(lab, QStringLiteral("total_cost")) - number(lab, QStringLiteral("total_paid"))));
    return labs;
}

// Goes through the coded-record path that patients also use, with nextLabCode as the source of new
// codes and the name as what the log shows.
qint64 ClinicRepo::createLab(const Row& values, GivenCode given, QString* savedCode)
{
    return createCodedRecord(QStringLiteral("labs"), values, &ClinicRepo::nextLabCode, LoggedAs::Name, given, savedCode);
}

Row ClinicRepo::getLab(qint64 labId) const
{
    return sql_.row(QStringLiteral("SELECT * FROM labs WHERE id = ?"), {labId});
}

void ClinicRepo::updateLab(qint64 labId, const Row& values)
{
    updateCodedRecord(QStringLiteral("labs"), labId, values);
}

void ClinicRepo::deleteLab(qint64 labId)
{
    deleteRecord(QStringLiteral("labs"), labId);
}

// Without a patient or case this lists every order. It shares its statement with
// listLabOrdersPage, so both give the same columns in the same order.
Rows ClinicRepo::listLabOrders(std::optional<qint64> patientId, std::optional<qint64> caseId) const
{
    return selectLabOrders<Rows>(sql_, Filters::ofPatient(QStringLiteral("o"), patientId, caseId), -1);
}

// Pages go by id, not by offset: the caller passes the lowest id it already holds, so orders added
// in the meantime neither repeat nor skip a row.
CompactRows ClinicRepo::listLabOrdersPage(std::optional<qint64> beforeId, int limit) const
{
    return selectLabOrders<CompactRows>(sql_, Filters::before(QStringLiteral("o"), beforeId), limit);
}

// Gives the number of orders, how many are still awaited, and the number and work type of the
// newest awaited one.
Row ClinicRepo::labOrdersOverview() const
{
    // The same inner joins as the list, so the counts cover exactly the orders the list can show.
    const QString listed = QStringLiteral("FROM lab_orders o JOIN patients p ON p.id=o.patient_id "
                                          "JOIN labs l ON l.id=o.lab_id ");
    // The condition brings its own placeholders, so each statement that uses it must also bind
    // awaitingReceiptValues().
    const QString awaited = awaitingReceipt(QStringLiteral("o.status"));
    Row overview = sql_.row(QStringLiteral("SELECT COUNT(*) AS orders, TOTAL(CASE WHEN %1 THEN 1 ELSE 0 END) AS unreceived ").arg(awaited) + listed,
                            awaitingReceiptValues());
    // TOTAL gives 0.0 over no rows where SUM would give null, but its result is floating-point;
    // the count is turned back into an integer here.
    overview.insert(QStringLiteral("unreceived"), integer(overview, QStringLiteral("unreceived")));
    const Row newest = sql_.row(QStringLiteral("SELECT o.order_no, o.work_type ") + listed + QStringLiteral("WHERE ") +
                                    awaited + QStringLiteral(" ORDER BY o.id DESC LIMIT 1"),
                                awaitingReceiptValues());
    // Merges the newest order's columns into the result. When nothing is awaited that row is
    // empty, and order_no and work_type are then absent from the overview.
    overview.insert(newest);
    return overview;
}

// A new order starts as sent, with its document date also used as the sending date and no receipt
// date. This neither opens a transaction nor writes a log entry: createLabOrder and
// createLabOrderForVisit do both around it.
qint64 ClinicRepo::insertLabOrder(const DocumentParty& party, const QString& orderNo, const LabOrderRequest& request,
                                  const QVariant& visitId, const QVariant& invoiceId, bool billToPatient) const
{
    return sql_.insert(
        QStringLiteral("INSERT INTO lab_orders (order_no, dt, patient_id, doctor, doctor_id, case_id, visit_id, lab_id, "
                       "work_type, status, sent_dt, received_dt, cost, bill_to_patient, note, invoice_id, created_by) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?)"),
        {orderNo, party.dt, party.patientId, party.doctor, party.doctorId, party.caseId, visitId, request.labId,
         storedText(request.workType), kOrderSent, party.dt, request.cost, billToPatient ? 1 : 0, storedText(request.note),
         invoiceId, userIdValue()});
}

// Places an order that belongs to no visit and no invoice. billToPatient is only recorded on the
// order: no invoice is made and the treatment plan is left alone until the order is received.
qint64 ClinicRepo::createLabOrder(qint64 patientId, qint64 labId, const QString& workType, double cost,
                                  bool billToPatient, const QString& doctor, const QString& note,
                                  std::optional<qint64> caseId)
{
    Transaction tx(db_);
    // The order number is drawn and the row stored within one transaction, along with the log
    // entry that names it.
    const DocumentParty party = documentParty(patientId, idOrNull(caseId), doctor);
    const QString orderNo = nextLabOrderNo();
    const LabOrderRequest request = labOrderRequest(labId, workType, cost, note);
    const qint64 id = insertLabOrder(party, orderNo, request, nullId(), nullId(), billToPatient);
    log(QStringLiteral("create"), QStringLiteral("lab_orders"), id, orderNo);
    tx.commit();
    return id;
}

// Places an order from a visit and bills its cost to the patient in the same transaction: the
// invoice is found or made first, then its line, then the plan line, and last the order, which
// needs the invoice's id.
qint64 ClinicRepo::createLabOrderForVisit(qint64 visitId, qint64 labId, const QString& workType, double cost,
                                          const QString& note, LabCharge charge)
{
    Transaction tx(db_);
    const Row visit = getVisit(visitId);
    if (visit.isEmpty())
        throw StoreError(FailureKind::NotFound, QStringLiteral("visit not found"));

    // Patient, case and doctor are taken from the visit itself, so the order and any new invoice
    // agree with it.
    DocumentParty party;
    party.patientId = integer(visit, QStringLiteral("patient_id"));
    party.caseId = valueOrNull(visit, QStringLiteral("case_id"));
    party.doctorId = valueOrNull(visit, QStringLiteral("doctor_id"));
    // The name from the doctor's record comes first, and the text kept on the visit serves when
    // that is blank.
    party.doctor = orDefault(text(visit, QStringLiteral("doctor_name")), text(visit, QStringLiteral("doctor")).trimmed());
    // Read once, so that a new invoice and the order carry the same moment.
    party.dt = sql_.now();
    const QString visitNo = text(visit, QStringLiteral("visit_no")).trimmed();

    // The work is billed on the visit's invoice, or on an invoice made now: the visit's own when
    // it has none, one of the order's own when asked. An invoice paid in part or printed is
    // changed only when asked.
    QVariant invoiceId = valueOrNull(visit, QStringLiteral("invoice_id"));
    // Tested before anything is written. It stops only a caller who has not chosen: once a choice
    // is made, the work goes on the invoice that choice leads to, held or not.
    if (!invoiceId.isNull() && charge == LabCharge::Unchosen && invoiceStanding(invoiceId.toLongLong()).held())
        throw StoreError(FailureKind::InvoiceHeld, QStringLiteral("the visit's invoice is paid in part or printed"));
    QString invNo;
    if (invoiceId.isNull() || charge == LabCharge::OnNewInvoice) {
        // Must be read before invoiceId is overwritten below, since it decides whether the new
        // invoice becomes the visit's own.
        const bool visitsOwn = invoiceId.isNull();
        invNo = nextInvNo();
        invoiceId = insertInvoice(party, invNo, cost, 0, 0, cost,
                                  QStringLiteral("فاتورة تلقائية من طلب معمل داخل جلسة ") + visitNo);
        // A separate invoice made on request is not linked here, so the visit keeps pointing to
        // the invoice it already had.
        if (visitsOwn)
            sql_.exec(QStringLiteral("UPDATE visits SET invoice_id=?, updated_by=? WHERE id=?"),
                      {invoiceId, userIdValue(), visitId});
    } else {
        // The number is needed only for the plan note further down.
        invNo = text(sql_.row(QStringLiteral("SELECT inv_no FROM invoices WHERE id=?"), {invoiceId}),
                     QStringLiteral("inv_no"));
        // Both amounts grow by the full cost, so any gap between them stays as it was: a subtotal
        // of 500 and total of 450 become 700 and 650 for work costing 200. A null amount counts as
        // zero. The matching invoice line is added below on either path.
        sql_.exec(QStringLiteral("UPDATE invoices SET subtotal=COALESCE(subtotal,0)+?, total=COALESCE(total,0)+?, "
                                 "updated_by=? WHERE id=?"),
                  {cost, cost, userIdValue(), invoiceId});
    }
    // Drawn after the invoice's number, as a visit draws them: two workstations never hold one
    // kind's lock each while waiting for the other's.
    const QString orderNo = nextLabOrderNo();
    // One line serves both the invoice and the plan. Its name is the prefix and the work type,
    // which receivedLabWorkName builds again at receipt to reach the same plan line; change one
    // and the other must follow.
    LineItem line;
    line.procedureName = kLabWorkPrefix + workType.trimmed();
    line.price = cost;
    insertDocumentLine(QStringLiteral("invoice_items"), QStringLiteral("invoice_id"), invoiceId.toLongLong(), line, cost);

    // A visit without a case has no plan to update; the order and its invoice are still made.
    if (!party.caseId.isNull()) {
        QString planNote = QStringLiteral("طلب معمل من جلسة ") + visitNo;
        if (!invNo.isEmpty())
            planNote += QStringLiteral(" / فاتورة ") + invNo;
        syncTreatmentPlanItemsOn(planEntries({line}, planNote), party.caseId, QStringLiteral("مرسل للمعمل ومفوتر"));
    }

    const LabOrderRequest request = labOrderRequest(labId, workType, cost, note);
    const qint64 orderId = insertLabOrder(party, orderNo, request, visitId, invoiceId);
    log(QStringLiteral("create"), QStringLiteral("lab_orders"), orderId, orderNo + QStringLiteral(" من جلسة ") + visitNo);
    tx.commit();
    return orderId;
}

// Picks the name under which a received order's plan line is looked up: the plain work name, or
// the editors' longer one when the plan already has such a line.
QString ClinicRepo::receivedLabWorkName(const Row& order) const
{
    const QString workName = kLabWorkPrefix + text(order, QStringLiteral("work_type"));
    // An order placed with a visit or an invoice from the editors made its plan line under the
    // editor's name, which adds the laboratory: the receipt brings that same line up to date
    // rather than adding a second one beside it.
    if (order.value(QStringLiteral("visit_id")).isNull() && order.value(QStringLiteral("invoice_id")).isNull())
        return workName;
    // Only orders tied to a visit or an invoice get this far. They include those from
    // createLabOrderForVisit, whose plan line has no laboratory in its name, so the plan itself is
    // asked which form it holds.
    const QString labName = text(sql_.row(QStringLiteral("SELECT name FROM labs WHERE id=?"), {order.value(QStringLiteral("lab_id"))}),
                                 QStringLiteral("name"));
    const QString editorName = (workName + QStringLiteral(" - ") + labName).trimmed();
    // The line must also have quantity 1 and the order's cost as its price. Both are compared
    // within 0.0001 because they are floating-point: a price of 150.00005 matches a cost of 150,
    // and 150.01 does not. The case id serves as the plan id.
    const bool planHasEditorLine = !sql_.row(QStringLiteral("SELECT 1 AS found FROM treatment_plan_items "
                                                            "WHERE plan_id=? AND TRIM(procedure_name)=? "
                                                            "AND ABS(COALESCE(qty,0)-1) < 0.0001 "
                                                            "AND ABS(COALESCE(price,0)-?) < 0.0001 LIMIT 1"),
                                             {order.value(QStringLiteral("case_id")), editorName,
                                              number(order, QStringLiteral("cost"))})
                                        .isEmpty();
    return planHasEditorLine ? editorName : workName;
}

// Brings the plan of the order's case up to date once the work is back. An order without a case is
// skipped, as a null case_id reads as zero.
void ClinicRepo::syncReceivedLabOrder(const Row& order) const
{
    if (integer(order, QStringLiteral("case_id")) <= 0)
        return;
    // Quantity 1 and the order's cost are the same figures receivedLabWorkName searches by, so the
    // entry agrees with the line it found. The note travels in the same map under its own key.
    const Row entry{{QStringLiteral("procedure_name"), receivedLabWorkName(order)},
                    {QStringLiteral("qty"), 1.0},
                    {QStringLiteral("price"), number(order, QStringLiteral("cost"))},
                    {QStringLiteral("__plan_note"),
                     QStringLiteral("تم استلام طلب المعمل ") + text(order, QStringLiteral("order_no"))}};
    syncTreatmentPlanItemsOn({entry}, order.value(QStringLiteral("case_id")), kReceivedFromLab);
}

// Sets whatever status is given. Choosing received stamps the receipt date with the present
// moment, even over an earlier one, and updates the plan; markLabOrderReceived instead acts only
// on an order still awaited and keeps an earlier date.
void ClinicRepo::setLabOrderStatus(qint64 orderId, const QString& status)
{
    Transaction tx(db_);
    // Read before the update, which is enough for the plan: it needs the order's case, work type,
    // laboratory and cost, and none of these change here.
    const Row order = sql_.row(QStringLiteral("SELECT * FROM lab_orders WHERE id=?"), {orderId});
    const bool received = status == kOrderReceived;
    if (received)
        sql_.exec(QStringLiteral("UPDATE lab_orders SET status=?, received_dt=?, updated_by=? WHERE id=?"),
                  {status, sql_.now(), userIdValue(), orderId});
    else
        sql_.exec(QStringLiteral("UPDATE lab_orders SET status=?, updated_by=? WHERE id=?"),
                  {status, userIdValue(), orderId});
    if (received)
        syncReceivedLabOrder(order);
    log(QStringLiteral("update"), QStringLiteral("lab_orders"), orderId, status);
    tx.commit();
}

// Can be repeated without effect on the order or its plan: the update's condition matches only an
// order still awaited, so a second call changes no row.
void ClinicRepo::markLabOrderReceived(qint64 orderId)
{
    Transaction tx(db_);
    const Row order = sql_.row(QStringLiteral("SELECT * FROM lab_orders WHERE id=?"), {orderId});
    // The condition ends the statement, so its values are appended after the four bound before it.
    // An order that already has a receipt date keeps it.
    const QSqlQuery update = sql_.exec(
        QStringLiteral("UPDATE lab_orders SET status=?, received_dt=COALESCE(received_dt, ?), updated_by=? "
                       "WHERE id=? AND ") + awaitingReceipt(QStringLiteral("status")),
        QVariantList{kOrderReceived, sql_.now(), userIdValue(), orderId} + awaitingReceiptValues());
    // Only an order this call received touches the plan.
    if (update.numRowsAffected() > 0)
        syncReceivedLabOrder(order);
    log(QStringLiteral("update"), QStringLiteral("lab_orders"), orderId, kOrderReceived);
    tx.commit();
}

// An order may sit on a different invoice from its visit's, so the invoice number is looked up
// through the order's own invoice_id.
Rows ClinicRepo::listLabOrdersForVisit(qint64 visitId) const
{
    return sql_.rows(QStringLiteral("SELECT o.*, l.name AS lab_name, i.inv_no AS invoice_no, v.visit_no "
                                    "FROM lab_orders o "
                                    "JOIN labs l ON l.id=o.lab_id "
                                    "LEFT JOIN invoices i ON i.id=o.invoice_id "
                                    "LEFT JOIN visits v ON v.id=o.visit_id "
                                    "WHERE o.visit_id=? ORDER BY o.id DESC"),
                     {visitId});
}

// Case and visit are left-joined because an invoiced order need not have either, and it must still
// appear under its invoice.
Rows ClinicRepo::listLabOrdersForInvoice(qint64 invoiceId) const
{
    return sql_.rows(QStringLiteral("SELECT o.*, l.name AS lab_name, c.title AS case_title, v.visit_no "
                                    "FROM lab_orders o "
                                    "JOIN labs l ON l.id=o.lab_id "
                                    "LEFT JOIN clinic_cases c ON c.id=o.case_id "
                                    "LEFT JOIN visits v ON v.id=o.visit_id "
                                    "WHERE o.invoice_id=? ORDER BY o.id DESC"),
                     {invoiceId});
}

// Records a payment without touching the laboratory or its orders. listLabs sums the payments on
// each read, so the balance falls by this amount at the next one.
qint64 ClinicRepo::createLabPayment(qint64 labId, double amount, const QString& method, const QString& note)
{
    Transaction tx(db_);
    const QString voucherNo = nextLabPaymentNo();
    // A payment given without a method is stored as cash.
    const qint64 id = sql_.insert(
        QStringLiteral("INSERT INTO lab_payments (voucher_no, dt, lab_id, amount, method, note, created_by) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {voucherNo, sql_.now(), labId, amount, orDefault(method, kCashMethod), storedText(note), userIdValue()});
    log(QStringLiteral("create"), QStringLiteral("lab_payments"), id, voucherNo);
    tx.commit();
    return id;
}

// Lists every payment to every laboratory, newest first and without a limit.
Rows ClinicRepo::listLabPaymentsDetailed() const
{
    return sql_.rows(QStringLiteral("SELECT lp.*, l.name AS lab_name FROM lab_payments lp "
                                    "JOIN labs l ON l.id=lp.lab_id ORDER BY lp.id DESC"));
}

} // namespace clinic
