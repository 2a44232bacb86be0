#pragma once
// Date and time fields as the clinic reads them (the wheel over them: WheelGuard).

#include <QDate>
#include <QString>

class QDateEdit;
class QTimeEdit;
class QWidget;

namespace clinic {

// A date field with its calendar: the date reads left to right, "2026-12-19", as every date of
// the clinic does (in a right-to-left field Qt would turn its parts round).
QDateEdit* newDateField(const QDate& date, const QString& accessibleName, const QString& objectName, QWidget* parent);
// A time field "HH:mm", hours first, left to right in a right-to-left window too.
QTimeEdit* newTimeField(const QString& accessibleName, const QString& objectName, QWidget* parent);

} // namespace clinic
