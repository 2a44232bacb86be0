#pragma once
// The recall list's statement, shared by ClinicRepo::listRecalls and the exported list of the
// same name. Internal to the repository.

#include <QString>
#include <QVariantList>

namespace clinic::recalls {

struct Query {
    QString sql;           // one SELECT of the columns listRecalls names, unordered
    QVariantList values;   // bound in order
};
// The patients to call back as of `now` (the clinic's clock), for a last visit older than
// `months` months.
Query query(const QString& now, int months);
// The list's order over the query's columns, read as "r": the longest waiting first (the
// oldest last visit), patients without a visit after them.
inline const QString kOrder = QStringLiteral(
    " ORDER BY CASE WHEN r.last_visit_dt IS NULL THEN 1 ELSE 0 END, r.last_visit_dt, r.patient_id");

} // namespace clinic::recalls
