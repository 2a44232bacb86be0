#pragma once
// Fixed words, filters and plan-item entries shared by the visits, billing, statement and labs
// sources of ClinicRepo. Internal to the repository.

#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "core/repo/fixed_words.h"

#include <QStringList>

#include <optional>

namespace clinic::billing {

// Lab-order status words.
inline const QString& kOrderSent = words::kOrderSent;
inline const QString& kOrderReceived = words::kOrderReceived;
// A cancelled lab order or plan item.
inline const QString& kCancelled = words::kCancelled;
// Payment method stored when none is given.
inline const QString& kCashMethod = words::kCash;
// Name of the line that bills a lab order: this prefix and the work type.
inline const QString kLabWorkPrefix = QStringLiteral("طلب معمل: ");

// The doctor a visit, invoice or lab order shows, as an SQL expression over the document's
// alias and its doctor joined as `d`: the doctor's name, or the name written on the document
// when it has no doctor (or one without a name). Every list, view and paper shows this one.
inline QString shownDoctor(const QString& documentAlias)
{
    return QStringLiteral("COALESCE(NULLIF(d.name, ''), %1.doctor)").arg(documentAlias);
}

// words::labOrderCanBeReceived as an SQL condition on a status column, with its two values.
inline QString awaitingReceipt(const QString& statusColumn)
{
    return QStringLiteral("COALESCE(%1,'') NOT IN (?, ?)").arg(statusColumn);
}
inline QVariantList awaitingReceiptValues() { return {kOrderReceived, kCancelled}; }

// words::planItemStillToCarryOut as an SQL condition on a plan item's status column, with its
// three values.
inline QString stillToCarryOut(const QString& statusColumn)
{
    return QStringLiteral("TRIM(COALESCE(%1,'')) NOT IN (?, ?) AND COALESCE(%1,'') NOT LIKE ?").arg(statusColumn);
}
inline QVariantList stillToCarryOutValues()
{
    return {kCancelled, words::kItemDone, QLatin1Char('%') + words::kItemCarriedOut + QLatin1Char('%')};
}

inline QVariant nullId() { return QVariant(QMetaType(QMetaType::LongLong)); }
inline QVariant idOrNull(std::optional<qint64> id) { return id ? QVariant(*id) : nullId(); }
// A value read from a row, with a missing key bound as null rather than as an invalid value.
inline QVariant valueOrNull(const Row& row, const QString& column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? nullId() : v;
}

// The trimmed text, or the fallback when that is empty.
inline QString orDefault(const QString& value, const QString& fallback)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Conditions joined with " AND " after " WHERE "; no clause at all when there is none.
class Filters {
public:
    // A patient's documents, of one plan when `caseId` is given; `alias` names the document table.
    static Filters ofPatient(const QString& alias, std::optional<qint64> patientId, std::optional<qint64> caseId)
    {
        Filters filters;
        filters.addIf(alias + QStringLiteral(".patient_id=?"), patientId).addIf(alias + QStringLiteral(".case_id=?"), caseId);
        return filters;
    }
    // One keyset page: the documents below `beforeId` (all of them without one).
    static Filters before(const QString& alias, std::optional<qint64> beforeId)
    {
        Filters filters;
        filters.addIf(alias + QStringLiteral(".id<?"), beforeId);
        return filters;
    }

    Filters& add(const QString& condition, const QVariant& value)
    {
        conditions_ << condition;
        values_ << value;
        return *this;
    }
    Filters& addIf(const QString& condition, std::optional<qint64> value)
    {
        return value ? add(condition, *value) : *this;
    }
    QString where() const
    {
        return conditions_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions_.join(QStringLiteral(" AND "));
    }
    const QVariantList& values() const { return values_; }

private:
    QStringList conditions_;
    QVariantList values_;
};

// Plan-item entries for the synchronisation: each line's name, qty and price with the origin note.
inline Rows planEntries(const ClinicRepo::LineItems& lines, const QString& planNote)
{
    Rows entries;
    entries.reserve(lines.size());
    for (const ClinicRepo::LineItem& line : lines) {
        entries.append(Row{{QStringLiteral("procedure_name"), line.procedureName},
                           {QStringLiteral("qty"), line.qty},
                           {QStringLiteral("price"), line.price},
                           {QStringLiteral("__plan_note"), planNote}});
    }
    return entries;
}

} // namespace clinic::billing
