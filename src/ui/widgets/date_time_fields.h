#pragma once
// Date and time fields as the clinic reads them, and fields that a turn of the mouse wheel does
// not change by accident.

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

// A spin box or drop-down changes under the mouse wheel only once the person has chosen it:
// scrolling a form over it scrolls the form and leaves the value alone. Both fields above have it.
void keepWheelForScrolling(QWidget* field);

} // namespace clinic
