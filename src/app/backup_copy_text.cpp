/*
 * Builds the Arabic wording that describes a copy of the clinic, and two failure sentences shared
 * by the command line and the window's backup and restore actions. A description starts from the
 * copy's kind, then gains the last write, the counts and, when needed, a clock warning. Nothing
 * here keeps state or shows anything: callers place the returned text.
 */
#include "app/backup_copy_text.h"

#include "core/db/backup.h"
#include "ui/widgets/failure_message.h"

#include <QStringList>

namespace clinic {

namespace {

QString kindText(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Daily: return QStringLiteral("نسخة يومية");
    case BackupKind::PreMigration: return QStringLiteral("نسخة قبل تحديث البرنامج");
    case BackupKind::PreRestore: return QStringLiteral("نسخة قبل الاستعادة");
    case BackupKind::Damaged: return QStringLiteral("ملف تالف محفوظ");
    // Manual shares the final return, which also answers for a value outside the enum.
    case BackupKind::Manual: break;
    }
    return QStringLiteral("نسخة يدوية");
}

} // namespace

QString backupCopyText(const BackupCopy& copy)
{
    QStringList parts{kindText(copy.kind)};
    // An unreadable copy stops here, before its marks and counts are used.
    if (!copy.readable)
        return parts.first() + QStringLiteral(" · لا يمكن قراءتها");
    // Digits stay left to right inside the Arabic line.
    parts << (copy.marks.lastWrite.isValid()
                  ? QStringLiteral("آخر تعديل فيها: \u2066%1\u2069").arg(copy.marks.lastWrite.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                  : QStringLiteral("من إصدار سابق لا يسجّل وقت آخر تعديل"));
    parts << QStringLiteral("المرضى: %1").arg(copy.patients) << QStringLiteral("المستندات: %1").arg(copy.documents);
    QString text = parts.join(QStringLiteral(" · "));
    // Added after the join, so the warning gets its own line instead of a dot separator.
    switch (copy.clock) {
    case BackupCopy::Clock::WrittenAhead:
        text += QStringLiteral("\nتنبيه: وقت آخر تعديل فيها لاحق للوقت الحالي؛ قد تكون ساعة الجهاز غير مضبوطة.");
        break;
    case BackupCopy::Clock::TimesDisagree:
        text += QStringLiteral("\nتنبيه: تحمل عملاً أحدث من نسخ يسجّل الجهاز لها وقتاً أحدث؛ يبدو أن ساعة الجهاز رجعت إلى الوراء.");
        break;
    case BackupCopy::Clock::Fine: break;
    }
    return text;
}

QString restoreReplacesSourceText()
{
    return QStringLiteral("هذا الملف من ملفات مجلد البيانات التي تحل الاستعادة محلها؛ انقله إلى مجلد آخر ثم استعده");
}

QString diskFullText(const QString& folder)
{
    // The path is isolated here; callers pass it plain.
    return QStringLiteral("القرص ممتلئ في المجلد %1").arg(isolatedPath(folder));
}

} // namespace clinic
