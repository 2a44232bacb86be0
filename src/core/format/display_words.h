#pragma once
// What the window shows for the English words the store keeps in role, activity action and
// activity entity columns. The stored words never change; only their display is Arabic. A word
// without an Arabic name (a row written by a newer version) is shown as stored.

#include <QString>

namespace clinic {

// "admin" -> "مدير", "user" -> "مستخدم", "doctor" -> "طبيب", "accountant" -> "محاسب".
QString roleLabel(const QString& role);
// "create" -> "إنشاء", "update" -> "تعديل", "delete" -> "حذف", "login" -> "دخول", ...
QString activityActionLabel(const QString& action);
// A table's Arabic name: "app_users" -> "المستخدمون", "lab_orders" -> "طلبات المعامل", ...
QString tableLabel(const QString& table);

} // namespace clinic
