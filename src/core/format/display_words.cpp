/*
 * Maps stored English words to Arabic labels through one lookup table per kind of word. Each
 * public function owns its table and hands it to labelOf with the word, so they differ only in
 * their entries. Nothing is written back and no call depends on another, so the functions can be
 * used in any order.
 */
#include "core/format/display_words.h"

#include "core/repo/fixed_words.h"

#include <QHash>

namespace clinic {

namespace {

// Matching is exact, including case and spaces: "admin" finds its label, but "Admin" comes back as
// it is.
QString labelOf(const QHash<QString, QString>& labels, const QString& word)
{
    // The word doubles as the default value, so an unknown word is returned unchanged and an empty
    // one stays empty unless a table lists it. A missing entry therefore raises no error; it just
    // shows up as English text on the screen.
    return labels.value(word, word);
}

} // namespace

QString roleLabel(const QString& role)
{
    // Built on the first call and kept for the life of the program, so later calls only do a
    // lookup. The keys are the shared role constants rather than literals, so a change to a
    // constant's text is followed here without an edit.
    static const QHash<QString, QString> labels = {
        {words::kRoleAdmin, QStringLiteral("مدير")},
        {words::kRoleUser, QStringLiteral("مستخدم")},
        {words::kRoleDoctor, QStringLiteral("طبيب")},
        {words::kRoleAccountant, QStringLiteral("محاسب")},
    };
    return labelOf(labels, role);
}

QString activityActionLabel(const QString& action)
{
    // These keys are literals and must match the stored action letter for letter. If an action is
    // renamed where it is written, its entry here has to change too, or the lookup falls back to
    // the raw word.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("create"), QStringLiteral("إنشاء")},
        {QStringLiteral("update"), QStringLiteral("تعديل")},
        {QStringLiteral("delete"), QStringLiteral("حذف")},
        {QStringLiteral("login"), QStringLiteral("دخول")},
        {QStringLiteral("logout"), QStringLiteral("خروج")},
        {QStringLiteral("change_password"), QStringLiteral("تغيير كلمة المرور")},
        {QStringLiteral("reset_password"), QStringLiteral("إعادة تعيين كلمة المرور")},
        {QStringLiteral("activate"), QStringLiteral("تفعيل")},
        {QStringLiteral("deactivate"), QStringLiteral("إيقاف")},
    };
    return labelOf(labels, action);
}

QString tableLabel(const QString& table)
{
    // The keys are table names, and a new table needs an entry here to get an Arabic name. The
    // order of the entries has no effect, because the hash finds them by key; if a name were
    // listed twice, the later label would win.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("activity_log"), QStringLiteral("سجل الحركات")},
        {QStringLiteral("app_users"), QStringLiteral("المستخدمون")},
        {QStringLiteral("appointments"), QStringLiteral("المواعيد")},
        {QStringLiteral("clinic_cases"), QStringLiteral("خطط العلاج")},
        {QStringLiteral("clinic_profile"), QStringLiteral("بيانات العيادة")},
        {QStringLiteral("doctors"), QStringLiteral("الأطباء")},
        {QStringLiteral("invoice_items"), QStringLiteral("بنود الفواتير")},
        {QStringLiteral("invoices"), QStringLiteral("الفواتير")},
        {QStringLiteral("items"), QStringLiteral("الأصناف")},
        {QStringLiteral("lab_orders"), QStringLiteral("طلبات المعامل")},
        {QStringLiteral("lab_payments"), QStringLiteral("مدفوعات المعامل")},
        {QStringLiteral("labs"), QStringLiteral("المعامل")},
        {QStringLiteral("patient_attachments"), QStringLiteral("المرفقات")},
        {QStringLiteral("patients"), QStringLiteral("المرضى")},
        {QStringLiteral("procedures"), QStringLiteral("الإجراءات")},
        {QStringLiteral("purchase_invoice_items"), QStringLiteral("بنود فواتير الشراء")},
        {QStringLiteral("purchase_invoices"), QStringLiteral("فواتير الشراء")},
        {QStringLiteral("receipts"), QStringLiteral("سندات القبض")},
        {QStringLiteral("stock_moves"), QStringLiteral("حركات المخزون")},
        {QStringLiteral("supplier_payments"), QStringLiteral("مدفوعات الموردين")},
        {QStringLiteral("suppliers"), QStringLiteral("الموردون")},
        {QStringLiteral("treatment_plan_items"), QStringLiteral("بنود خطط العلاج")},
        {QStringLiteral("visit_items"), QStringLiteral("بنود الجلسات")},
        {QStringLiteral("visits"), QStringLiteral("الجلسات")},
        {QStringLiteral("warehouses"), QStringLiteral("المستودعات")},
        {QStringLiteral("workstation_sessions"), QStringLiteral("الأجهزة المتصلة")},
        {QStringLiteral("clinic_history"), QStringLiteral("سجل تعديلات العيادة")},
    };
    return labelOf(labels, table);
}

} // namespace clinic
