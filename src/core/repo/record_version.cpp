#include "core/repo/record_version.h"

namespace clinic {

void updateRecord(const Sql& sql, const RecordEdit& edit, const QString& assignments, const QVariantList& values)
{
    QString statement = QStringLiteral("UPDATE %1 SET ").arg(edit.table);
    if (!assignments.isEmpty())
        statement += assignments + QStringLiteral(", ");
    statement += QLatin1String(kRaiseVersion);
    statement += QStringLiteral(" WHERE id = ?");
    QVariantList bound = values;
    bound << edit.id;
    if (edit.seenVersion) {
        statement += QStringLiteral(" AND row_version = ?");
        bound << *edit.seenVersion;
    }
    if (sql.exec(statement, bound).numRowsAffected() > 0)
        return;
    // On a server the update waited for a save of the same row and then found its version
    // changed; either way nothing was written, and the reason is told apart here.
    if (!sql.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(edit.table), {edit.id}).isValid())
        throw StoreError(FailureKind::NotFound, edit.notFound);
    throw StoreError(FailureKind::EditedElsewhere,
                     QStringLiteral("%1 %2 was saved on another workstation since it was read").arg(edit.table).arg(edit.id));
}

std::optional<qint64> takeSeenVersion(Row& values)
{
    const QVariant version = values.take(QLatin1String(kRowVersion));
    if (version.isNull())
        return std::nullopt;
    return version.toLongLong();
}

} // namespace clinic
