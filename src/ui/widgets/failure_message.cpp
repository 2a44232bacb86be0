#include "ui/widgets/failure_message.h"

#include "core/auth/password_key.h"
#include "core/db/sql.h"

#include <QHash>
#include <QRegularExpression>

namespace clinic {

namespace {

// SQLite's primary result codes that a user can act on.
enum SqliteCode { Busy = 5, Locked = 6, ReadOnly = 8, IoError = 10, Corrupt = 11, Full = 13, CantOpen = 14, NotADb = 26 };

// The record a table holds, as a refusal names it; feminine nouns take "بها".
struct Noun {
    const char* word;
    bool feminine = false;
};

const QHash<QString, Noun>& nouns()
{
    static const QHash<QString, Noun> map = {
        {QStringLiteral("patients"), {"المريض"}},
        {QStringLiteral("doctors"), {"الطبيب"}},
        {QStringLiteral("clinic_cases"), {"خطة العلاج", true}},
        {QStringLiteral("treatment_plan_items"), {"بند الخطة"}},
        {QStringLiteral("procedures"), {"الإجراء"}},
        {QStringLiteral("visits"), {"الزيارة", true}},
        {QStringLiteral("invoices"), {"الفاتورة", true}},
        {QStringLiteral("receipts"), {"سند القبض"}},
        {QStringLiteral("labs"), {"المعمل"}},
        {QStringLiteral("lab_orders"), {"طلب المعمل"}},
        {QStringLiteral("suppliers"), {"المورد"}},
        {QStringLiteral("items"), {"الصنف"}},
        {QStringLiteral("warehouses"), {"المخزن"}},
        {QStringLiteral("purchase_invoices"), {"فاتورة الشراء", true}},
        {QStringLiteral("app_users"), {"المستخدم"}},
    };
    return map;
}

// "code" -> "الرمز", "inv_no" -> "الرقم", ...: what a duplicate refers to.
QString fieldWord(const QString& column)
{
    if (column == QLatin1String("username"))
        return QStringLiteral("اسم المستخدم");
    if (column == QLatin1String("name"))
        return QStringLiteral("الاسم");
    if (column == QLatin1String("code") || column == QLatin1String("sku"))
        return QStringLiteral("الرمز");
    return QStringLiteral("الرقم");
}

QString refusedDelete(const DbError& error)
{
    static const QRegularExpression deleteFrom(QStringLiteral("^\\s*DELETE\\s+FROM\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = deleteFrom.match(error.statement());
    if (!match.hasMatch())
        return QString();
    const auto noun = nouns().constFind(match.captured(1));
    if (noun == nouns().cend())
        return QStringLiteral("لا يمكن الحذف لوجود سجلات مرتبطة به");
    return QStringLiteral("لا يمكن حذف %1 لوجود فواتير أو حركات مرتبطة %2")
        .arg(QString::fromUtf8(noun->word), noun->feminine ? QStringLiteral("بها") : QStringLiteral("به"));
}

QString constraintMessage(const DbError& error, const FailureWording& wording)
{
    if (error.isForeignKey()) {
        const QString deleteText = refusedDelete(error);
        if (!deleteText.isEmpty())
            return wording.refusedDelete.isEmpty() ? deleteText : wording.refusedDelete;
        return QStringLiteral("السجل المرتبط غير موجود؛ ربما حُذف");
    }
    if (error.isUnique()) {
        if (!wording.duplicate.isEmpty())
            return wording.duplicate;
        // "UNIQUE constraint failed: patients.code"
        static const QRegularExpression column(QStringLiteral("\\.(\\w+)\\s*$"));
        return QStringLiteral("%1 موجود من قبل").arg(fieldWord(column.match(error.message()).captured(1)));
    }
    if (error.message().contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive))
        return QStringLiteral("بيانات مطلوبة ناقصة");
    return QStringLiteral("قيمة غير مقبولة");
}

QString databaseMessage(const DbError& error, const FailureWording& wording)
{
    if (error.isConstraint())
        return constraintMessage(error, wording);
    switch (error.primaryCode()) {
    case Busy:
    case Locked: return QStringLiteral("قاعدة البيانات مشغولة الآن، أعد المحاولة");
    case ReadOnly: return QStringLiteral("لا يمكن الكتابة في ملف قاعدة البيانات");
    case IoError: return QStringLiteral("تعذّرت القراءة أو الكتابة على القرص");
    case Corrupt:
    case NotADb: return QStringLiteral("ملف قاعدة البيانات تالف");
    case Full: return QStringLiteral("القرص ممتلئ؛ لم يُحفظ شيء");
    case CantOpen: return QStringLiteral("تعذّر فتح ملف قاعدة البيانات");
    default: return QStringLiteral("تعذّر تنفيذ العملية على قاعدة البيانات");
    }
}

// The store's own refusals carry short English messages ("visit not found").
QString storeMessage(const StoreError& error)
{
    const QString text = error.message();
    if (text == QLatin1String("No purchase lines"))
        return QStringLiteral("لا يوجد سطر بصنف وكمية أكبر من صفر");
    if (text.contains(QLatin1String("not found"), Qt::CaseInsensitive))
        return QStringLiteral("السجل غير موجود؛ ربما حُذف");
    if (text.contains(QLatin1String("required"), Qt::CaseInsensitive))
        return QStringLiteral("بيانات مطلوبة ناقصة");
    if (text.contains(QLatin1String("password is too short"), Qt::CaseInsensitive))
        return passwordTooShortMessage();
    if (text.contains(QLatin1String("current password is wrong"), Qt::CaseInsensitive))
        return QStringLiteral("كلمة المرور الحالية غير صحيحة");
    if (text.contains(QLatin1String("last active administrator"), Qt::CaseInsensitive))
        return QStringLiteral("لا يمكن إيقاف آخر مدير فعّال في النظام");
    if (text.startsWith(QLatin1String("only an administrator"), Qt::CaseInsensitive))
        return QStringLiteral("هذه العملية متاحة للمدير فقط");
    if (text.contains(QLatin1String("already set"), Qt::CaseInsensitive))
        return QStringLiteral("كلمة المرور معيّنة من قبل");
    if (text.contains(QLatin1String("file"), Qt::CaseInsensitive))
        return QStringLiteral("تعذّرت قراءة الملف أو نسخه");
    return QStringLiteral("تعذّر تنفيذ العملية");
}

} // namespace

QString passwordTooShortMessage()
{
    return QStringLiteral("كلمة المرور %1 أحرف على الأقل").arg(kMinPasswordLength);
}

QString failureMessage(const std::exception& error, const FailureWording& wording)
{
    QString reason = QStringLiteral("تعذّر تنفيذ العملية");
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        reason = databaseMessage(*db, wording);
    else if (const auto* store = dynamic_cast<const StoreError*>(&error))
        reason = storeMessage(*store);
    return wording.lead.isEmpty() ? reason : wording.lead + QStringLiteral(": ") + reason;
}

} // namespace clinic
