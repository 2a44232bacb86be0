// A patient's account statement: invoices and receipts in time order with a running balance.

#include "core/repo/clinic_repo.h"

#include "core/format/format.h"

namespace clinic {

Rows ClinicRepo::patientStatement(qint64 patientId, std::optional<qint64> caseId) const
{
    // Receipts are matched by their own case, not through their invoice. At equal time stamps
    // invoices come before receipts (kind), each in id order.
    const QString caseFilter = caseId ? QStringLiteral(" AND case_id=?") : QString();
    QVariantList values{patientId};
    if (caseId)
        values << *caseId;
    values << patientId;
    if (caseId)
        values << *caseId;
    const Rows documents = sql_.rows(
        QStringLiteral("SELECT dt, ref, amount, kind FROM ("
                       "SELECT id, dt, inv_no AS ref, total AS amount, 0 AS kind FROM invoices WHERE patient_id=?%1 "
                       "UNION ALL "
                       "SELECT id, dt, receipt_no AS ref, amount, 1 AS kind FROM receipts WHERE patient_id=?%1"
                       ") documents ORDER BY COALESCE(dt, ''), kind, id")
            .arg(caseFilter),
        values);

    Rows statement;
    statement.reserve(documents.size());
    double balance = 0;
    for (const Row& document : documents) {
        const bool isInvoice = integer(document, QStringLiteral("kind")) == 0;
        const double amount = number(document, QStringLiteral("amount"));
        const double debit = isInvoice ? amount : 0.0;
        const double credit = isInvoice ? 0.0 : amount;
        // Rounded at every step, so that ten invoices of 0.1 end at exactly 1.00.
        balance = round2(balance + debit - credit);
        statement.append(Row{{QStringLiteral("dt"), text(document, QStringLiteral("dt"))},
                             {QStringLiteral("type"), isInvoice ? QStringLiteral("فاتورة") : QStringLiteral("سند قبض")},
                             {QStringLiteral("ref"), text(document, QStringLiteral("ref"))},
                             {QStringLiteral("debit"), debit},
                             {QStringLiteral("credit"), credit},
                             {QStringLiteral("balance"), balance}});
    }
    return statement;
}

ClinicRepo::StatementSummary ClinicRepo::statementSummary(const Rows& statement)
{
    StatementSummary summary;
    for (const Row& row : statement) {
        summary.debit += number(row, QStringLiteral("debit"));
        summary.credit += number(row, QStringLiteral("credit"));
    }
    summary.debit = round2(summary.debit);
    summary.credit = round2(summary.credit);
    if (!statement.isEmpty()) {
        const QVariant last = statement.last().value(QStringLiteral("balance"));
        summary.balance = last.isNull() ? round2(summary.debit - summary.credit) : last.toDouble();
    }
    return summary;
}

} // namespace clinic
