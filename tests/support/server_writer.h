#pragma once
// One workstation of the concurrency test: a process that saves its rounds of documents for one
// patient through ClinicRepo while other processes do the same on the same server database. The
// test works out from the same lines what every patient must owe in the end.

#include "core/repo/clinic_repo.h"

namespace clinic::test::server_writer {

constexpr int kRounds = 250;

// The lines of a round's visit (billed by its automatic invoice) and of its separate invoice,
// and the amount of its receipt: they vary from round to round, so that a lost or doubled
// document shows in the sums.
inline ClinicRepo::LineItems visitLines(int round)
{
    ClinicRepo::LineItem examination;
    examination.procedureName = QStringLiteral("كشف");
    examination.price = 100 + round % 7;
    ClinicRepo::LineItem filling;
    filling.procedureName = QStringLiteral("حشوة");
    filling.qty = 2;
    filling.price = 45.5;
    return {examination, filling};
}

inline ClinicRepo::LineItems invoiceLines(int round)
{
    ClinicRepo::LineItem cleaning;
    cleaning.procedureName = QStringLiteral("تنظيف");
    cleaning.price = 60 + round % 3;
    return {cleaning};
}

inline double receiptAmount(int round) { return 50 + round % 11; }

// Each round: a visit with its invoice, an invoice, a receipt against the visit's invoice.
inline void writeRounds(ClinicRepo& repo, qint64 patientId, qint64 caseId, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        const qint64 visitId = repo.createVisit(patientId, caseId, QString(), QString(), visitLines(round), true);
        repo.createInvoice(patientId, caseId, QString(), QString(), invoiceLines(round), 0, 0);
        const qint64 invoiceId = integer(repo.getVisit(visitId), QStringLiteral("invoice_id"));
        repo.createReceipt(patientId, receiptAmount(round), QString(), QString(), caseId, invoiceId);
    }
}

// What the rounds bill and collect.
struct Totals {
    double billed = 0;
    double paid = 0;
};

inline Totals totalsOf(int rounds)
{
    Totals totals;
    for (int round = 0; round < rounds; ++round) {
        totals.billed += ClinicRepo::invoiceTotals(visitLines(round), 0, 0).total
                         + ClinicRepo::invoiceTotals(invoiceLines(round), 0, 0).total;
        totals.paid += receiptAmount(round);
    }
    return totals;
}

} // namespace clinic::test::server_writer
