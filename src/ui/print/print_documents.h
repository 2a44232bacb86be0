#pragma once
// The one call each screen makes to print a paper: the document is read from the store and shown
// in a print preview with "طباعة" and "حفظ PDF" (and a choice of A4 or A5 for vouchers). A read
// that fails, or a document that no longer exists, is told in the snackbar instead.

#include "ui/print/printed_document.h"

#include <optional>

class QWidget;

namespace clinic {

class ClinicRepo;

namespace print {

// The preview of a built document over `from`; returns when it closes.
void previewDocument(QWidget* from, const PrintedDocument& document);

} // namespace print

// The invoice view.
void printInvoice(QWidget* from, ClinicRepo& repo, qint64 invoiceId);
// The invoice's payments tab and the receipts lists.
void printReceipt(QWidget* from, ClinicRepo& repo, qint64 receiptId);
// The statement tab and section (no case), or one plan's statement.
void printPatientStatement(QWidget* from, ClinicRepo& repo, qint64 patientId,
                           std::optional<qint64> caseId = std::nullopt);
// The plan's statement dialog: the statement of the plan's patient restricted to the plan, with
// the plan's tooth chart when asked.
void printPlanStatement(QWidget* from, ClinicRepo& repo, qint64 caseId, bool withToothChart = false);
// The appointment book: the day's list per doctor.
void printAppointmentDay(QWidget* from, ClinicRepo& repo, const QDate& day);
// The recall list.
void printRecalls(QWidget* from, ClinicRepo& repo);

} // namespace clinic
