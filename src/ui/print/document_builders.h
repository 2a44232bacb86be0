#pragma once
// The clinic's papers as PrintedDocuments, each from the store's reads. An id that names no
// document gives nothing; a store failure throws as the store does.

#include "ui/print/printed_document.h"

#include <optional>

namespace clinic::print {

std::optional<PrintedDocument> invoiceDocument(ClinicRepo& repo, qint64 invoiceId);
std::optional<PrintedDocument> receiptDocument(ClinicRepo& repo, qint64 receiptId);
// The patient's whole statement, or the statement of one treatment plan when caseId is given.
std::optional<PrintedDocument> statementDocument(ClinicRepo& repo, qint64 patientId,
                                                 std::optional<qint64> caseId = std::nullopt);
// A plan's items on the chart of the teeth: the permanent teeth, and the milk teeth too when an
// item names one; nothing when no item names a tooth.
QList<PrintedFigure> toothChartFigures(const Rows& items);
// The appointments of `day` per doctor (time, patient, phone, reason), cancelled ones left out.
PrintedDocument appointmentDayDocument(ClinicRepo& repo, const QDate& day);
// The recall list ("المتابعة") as the clinic's data sets it: whom to call, their phone, doctor,
// last visit and why.
PrintedDocument recallsDocument(ClinicRepo& repo);

} // namespace clinic::print
