/*
 * Maps an exception to one Arabic sentence for the screen. failureMessage asks reasonOf for the
 * reason and puts the caller's lead before it; reasonOf switches on the failure's kind and hands
 * foreign keys and double bookings to helpers that look inside the exception for a table or an
 * appointment. Each helper falls back to a general sentence when that detail is absent, so a plain
 * exception still gets an answer. The caller's FailureWording replaces the general text where it
 * has a non-empty field for the case.
 */
#include "ui/widgets/failure_message.h"

#include "core/auth/password_key.h"
#include "core/db/server_link.h"
#include "core/db/sql.h"
#include "core/format/format.h"
#include "core/repo/appointment_clash.h"
#include "ui/widgets/server_link_banner.h"

#include <QDateTime>
#include <QDir>
#include <QHash>

namespace clinic {

namespace {

// The record a table holds, as a refusal names it; feminine nouns take "بها".
struct Noun {
    // A UTF-8 literal, which is why refusedDelete decodes it with QString::fromUtf8.
    const char* word;
    bool feminine = false;
};

// Table names to their nouns, built on the first call and kept for the life of the program, so the
// returned reference and iterators into it stay valid.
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

// A delete refused by a foreign key names the record when the store said which table it was.
QString refusedDelete(const QString& table)
{
    const auto noun = nouns().constFind(table);
    // A table without an entry gets the sentence that names no record, so a new table works before
    // it has a noun here.
    if (noun == nouns().cend())
        return QStringLiteral("لا يمكن الحذف لوجود سجلات مرتبطة به");
    // The multi-argument arg() fills both places in one pass. For "invoices" the noun is feminine,
    // so the result is "لا يمكن حذف الفاتورة لوجود فواتير أو حركات مرتبطة بها"; for "patients" the
    // sentence ends in "به".
    return QStringLiteral("لا يمكن حذف %1 لوجود فواتير أو حركات مرتبطة %2")
        .arg(QString::fromUtf8(noun->word), noun->feminine ? QStringLiteral("بها") : QStringLiteral("به"));
}

// Tells apart the two ways a foreign key can fail: a row that others still point to cannot be
// deleted, or a row being saved points to one that is not there. The table name from
// refusedDeleteOf() is the sign of the first; an empty name, or an exception that is not a
// DbError, is taken as the second.
QString foreignKeyMessage(const std::exception& error, const FailureWording& wording)
{
    const auto* db = dynamic_cast<const DbError*>(&error);
    const QString table = db ? db->refusedDeleteOf() : QString();
    if (table.isEmpty())
        return QStringLiteral("السجل المرتبط غير موجود؛ ربما حُذف");
    // The caller's wording applies to refused deletes only; the missing-record sentence above
    // ignores it.
    return wording.refusedDelete.isEmpty() ? refusedDelete(table) : wording.refusedDelete;
}

// A booking refused for the doctor's time names whose appointment is in the way and when.
QString doubleBookedMessage(const std::exception& error)
{
    const QString message = QStringLiteral("الطبيب لديه موعد في هذا الوقت");
    const auto* clash = dynamic_cast<const AppointmentClash*>(&error);
    // Without the other appointment's row there is no name or time to give, so the general
    // sentence stands alone.
    if (!clash || clash->other().isEmpty())
        return message;
    // The stored ISO start is parsed in order to show only its hour and minute: a start at 14:30
    // reads "14:30", without the date.
    const QDateTime start = dateTimeOfIso(text(clash->other(), QStringLiteral("starts_at")));
    return QStringLiteral("%1: %2 الساعة %3")
        .arg(message, text(clash->other(), QStringLiteral("patient_name")), start.time().toString(QStringLiteral("HH:mm")));
}

// Whether the database's own error came from the server: its locks and refusals are the
// server's, not a file's.
bool onServer(const std::exception& error)
{
    const auto* db = dynamic_cast<const DbError*>(&error);
    // An exception that is not a DbError counts as not from the server, so it gets the wording
    // about a local file.
    return db && db->engine() == Engine::Server;
}

} // namespace

// Used both by screens before saving and by reasonOf after a refusal; the number comes from
// kMinPasswordLength, so the two cannot disagree.
QString passwordTooShortMessage()
{
    return QStringLiteral("كلمة المرور %1 أحرف على الأقل").arg(kMinPasswordLength);
}

namespace {

// Chooses the sentence for the failure's kind. The switch has no default: a kind that gets no case
// of its own leaves it and ends at the general sentence below.
QString reasonOf(const std::exception& error, const FailureWording& wording)
{
    switch (failureKindOf(error)) {
    case FailureKind::ForeignKey: return foreignKeyMessage(error, wording);
    case FailureKind::Unique:
        return wording.duplicate.isEmpty() ? QStringLiteral("الرقم أو الرمز أو الاسم مستخدم في سجل آخر") : wording.duplicate;
    case FailureKind::NotNull:
    case FailureKind::Required: return QStringLiteral("بيانات مطلوبة ناقصة");
    case FailureKind::Constraint: return QStringLiteral("قيمة غير مقبولة");
    case FailureKind::Busy:
        // The same kind needs two sentences, because what the person can do differs: a lock on the
        // server comes from another workstation, a lock on a file from another program. ReadOnly
        // and Corrupt are split in the same way.
        return onServer(error) ? QStringLiteral("الخادم مشغول أو البيانات مقفلة بعملية من جهاز آخر؛ أعد المحاولة بعد قليل")
                               : QStringLiteral("ملف قاعدة البيانات مشغول أو مقفل من برنامج آخر؛ أعد المحاولة بعد قليل");
    case FailureKind::ReadOnly:
        return onServer(error) ? QStringLiteral("الخادم لا يسمح بالكتابة في قاعدة البيانات؛ لم يُحفظ شيء")
                               : QStringLiteral("لا يمكن الكتابة في ملف قاعدة البيانات أو في مجلده؛ لم يُحفظ شيء");
    case FailureKind::DiskFull: return QStringLiteral("القرص ممتلئ؛ لم يُحفظ شيء");
    case FailureKind::Corrupt:
        return onServer(error) ? QStringLiteral("قاعدة البيانات على الخادم تالفة") : QStringLiteral("ملف قاعدة البيانات تالف");
    case FailureKind::NotADatabase: return QStringLiteral("الملف ليس قاعدة بيانات للعيادة");
    case FailureKind::Io: return QStringLiteral("تعذّرت القراءة أو الكتابة على القرص");
    case FailureKind::CannotOpen: return QStringLiteral("تعذّر فتح ملف قاعدة البيانات");
    case FailureKind::ServerUnreachable:
        // While the link is watched the workstation is already trying again by itself.
        if (ServerLink::instance().isWatched())
            return ServerLinkBanner::text();
        return QStringLiteral("تعذّر الاتصال بخادم قاعدة البيانات؛ تحقّق من الشبكة ومن تشغيل الخادم ثم أعد المحاولة. لم يُحفظ شيء");
    case FailureKind::NotFound: return QStringLiteral("السجل غير موجود؛ ربما حُذف");
    case FailureKind::AdminOnly: return QStringLiteral("هذه العملية متاحة للمدير فقط");
    case FailureKind::AlreadySet: return QStringLiteral("كلمة المرور معيّنة من قبل");
    case FailureKind::UnknownColumn: return QStringLiteral("بيانات غير معروفة؛ لم يُحفظ شيء");
    case FailureKind::EmptyDocument: return QStringLiteral("لا يوجد سطر بصنف وكمية أكبر من صفر");
    case FailureKind::PasswordTooShort: return passwordTooShortMessage();
    case FailureKind::WrongPassword: return QStringLiteral("كلمة المرور الحالية غير صحيحة");
    case FailureKind::LastAdministrator: return QStringLiteral("لا يمكن إيقاف آخر مدير فعّال في النظام");
    case FailureKind::EditedElsewhere: return QStringLiteral("تم تعديل هذا السجل من جهاز آخر");
    case FailureKind::DoubleBooked: return doubleBookedMessage(error);
    case FailureKind::InvoiceHeld:
        return QStringLiteral("الفاتورة مدفوعة جزئياً أو مطبوعة؛ اختر الإضافة إليها أو فاتورة جديدة. لم يُحفظ شيء");
    case FailureKind::FolderUnwritable: return QStringLiteral("تعذّر إنشاء المجلد أو الكتابة فيه");
    case FailureKind::SeedUnreadable: return QStringLiteral("تعذّرت قراءة قاعدة البيانات الأولية المرفقة بالبرنامج");
    case FailureKind::MissingTables: return QStringLiteral("الملف لا يحوي جداول العيادة");
    case FailureKind::NewerVersion:
        return QStringLiteral("قاعدة البيانات من إصدار أحدث من هذا البرنامج؛ حدّث البرنامج ولن يُغيَّر الملف");
    case FailureKind::FileMissing: return QStringLiteral("الملف غير موجود");
    case FailureKind::InstanceRunning: return QStringLiteral("البرنامج يعمل الآن على مجلد البيانات هذا؛ أغلقه أولاً");
    case FailureKind::RestoreOnServer:
        return QStringLiteral("العيادة على خادم مشترك؛ لا تُستعاد نسخة فوقها، بل تُنقل إلى قاعدة بيانات جديدة على الخادم بالأمر --copy-to-server");
    case FailureKind::ServerTargetInvalid:
        return QStringLiteral("عنوان الخادم غير صالح؛ اكتبه بصيغة postgresql://المستخدم@الخادم/القاعدة أو اسم خدمة من pg_service.conf (بلا \":\" ولا \"@\")، دون كلمة مرور: مكانها ملف ‎.pgpass");
    // These kinds carry nothing more precise to say, so they share the closing sentence.
    case FailureKind::Refused:
    case FailureKind::Other: break;
    }
    return QStringLiteral("تعذّر تنفيذ العملية");
}

} // namespace

QString failureMessage(const std::exception& error, const FailureWording& wording)
{
    const QString reason = reasonOf(error, wording);
    // With the lead "فشل الحفظ" and a full disk the result is "فشل الحفظ: القرص ممتلئ؛ لم يُحفظ
    // شيء"; with no lead the reason stands alone, without a stray colon.
    return wording.lead.isEmpty() ? reason : wording.lead + QStringLiteral(": ") + reason;
}

FailureWording fileNotSavedWording()
{
    // Only the lead is set; the empty fields leave the reason itself to the general wording.
    FailureWording wording;
    wording.lead = QStringLiteral("تعذّر حفظ الملف");
    return wording;
}

QString isolatedPath(const QString& path)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so both must stay. The result
    // carries these invisible characters and is for display only: it would not open as a path.
    return QChar(0x2066) + QDir::toNativeSeparators(path) + QChar(0x2069);
}

} // namespace clinic
