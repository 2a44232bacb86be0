// The day's key figures of the clinic.

#include "core/repo/clinic_repo.h"

#include "core/format/format.h"

#include <QDate>

namespace clinic {

Row ClinicRepo::dashboardKpis() const
{
    // The day's rows are those whose time stamp starts with today's date: the same rows as
    // "dt LIKE 'YYYY-MM-DD%'", written as a range so that the index on dt serves it.
    const QDate today = clinicToday();
    const QVariantList day = {today.toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)};
    // A null result (no row to sum) reads as 0 through toDouble()/toLongLong().
    const auto sum = [this](const QString& statement, const QVariantList& values = {}) {
        return sql_.scalar(statement, values).toDouble();
    };
    const auto count = [this](const QString& statement) { return sql_.scalar(statement).toLongLong(); };

    Row kpis;
    kpis.insert(QStringLiteral("inv_today"),
                sum(QStringLiteral("SELECT COALESCE(SUM(total),0) s FROM invoices WHERE dt >= ? AND dt < ?"), day));
    kpis.insert(QStringLiteral("rcp_today"),
                sum(QStringLiteral("SELECT COALESCE(SUM(amount),0) s FROM receipts WHERE dt >= ? AND dt < ?"), day));
    kpis.insert(QStringLiteral("ar_total"),
                sum(QStringLiteral("SELECT COALESCE((SELECT SUM(total) FROM invoices),0) - "
                                   "COALESCE((SELECT SUM(amount) FROM receipts),0) AS s")));
    kpis.insert(QStringLiteral("lab_pending"), unreceivedLabOrderCount());
    // What the clinic owes all laboratories, on the rule of one laboratory's balance (listLabs).
    kpis.insert(QStringLiteral("lab_ap_total"),
                sum(QStringLiteral("SELECT COALESCE((SELECT SUM(cost) FROM lab_orders WHERE COALESCE(status,'') <> ?),0) - "
                                   "COALESCE((SELECT SUM(amount) FROM lab_payments),0) AS s"),
                    {words::kCancelled}));
    kpis.insert(QStringLiteral("patients"), count(QStringLiteral("SELECT COUNT(*) FROM patients")));
    kpis.insert(QStringLiteral("low_stock"), qint64(lowStockCount()));
    return kpis;
}

QDate ClinicRepo::clinicToday() const
{
    return QDate::fromString(sql_.now().left(10), Qt::ISODate);
}

qint64 ClinicRepo::unreceivedLabOrderCount() const
{
    // The dashboard's "أوامر معلّقة" and the assistant's alert read this one count, so they
    // always agree: a cancelled order is not waited for, and one without a status was never sent.
    return sql_
        .scalar(QStringLiteral("SELECT COUNT(*) FROM lab_orders WHERE status NOT IN (?, ?)"),
                {words::kOrderReceived, words::kCancelled})
        .toLongLong();
}

Row ClinicRepo::topPatientBalance() const
{
    // Ordered on the exact balance; rounding keeps that order, so the top row is also the top
    // rounded balance, and when it rounds to 0 nobody owes anything.
    Row top = sql_.row(QStringLiteral(
        "SELECT id, name, balance FROM ("
        "  SELECT p.id, p.name, "
        "    COALESCE((SELECT SUM(i.total) FROM invoices i WHERE i.patient_id = p.id), 0) - "
        "    COALESCE((SELECT SUM(r.amount) FROM receipts r WHERE r.patient_id = p.id), 0) AS balance "
        "  FROM patients p) owed "
        "WHERE balance > 0 ORDER BY balance DESC, id DESC LIMIT 1"));
    if (top.isEmpty())
        return {};
    const double balance = round2(number(top, QStringLiteral("balance")));
    if (balance <= 0)
        return {};
    top.insert(QStringLiteral("balance"), balance);
    return top;
}

} // namespace clinic
