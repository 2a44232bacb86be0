#include "ui/widgets/date_time_fields.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace clinic {

namespace {

// Before the format: Qt orders the format's parts by the direction the field has then.
void readLeftToRight(QDateTimeEdit* field, const QString& format)
{
    field->setLayoutDirection(Qt::LeftToRight);
    field->setDisplayFormat(format);
}

} // namespace

QDateEdit* newDateField(const QDate& date, const QString& accessibleName, const QString& objectName, QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    readLeftToRight(field, QStringLiteral("yyyy-MM-dd"));
    field->setCalendarPopup(true);
    field->setDate(date);
    // The calendar that drops from it is the clinic's, right to left, its arrows named.
    QCalendarWidget* calendar = field->calendarWidget();
    calendar->setLayoutDirection(Qt::RightToLeft);
    const std::pair<const char*, QString> arrows[] = {{"qt_calendar_prevmonth", QStringLiteral("الشهر السابق")},
                                                      {"qt_calendar_nextmonth", QStringLiteral("الشهر التالي")}};
    for (const auto& [name, label] : arrows) {
        if (auto* arrow = calendar->findChild<QToolButton*>(QLatin1String(name))) {
            arrow->setToolTip(label);
            arrow->setAccessibleName(label);
        }
    }
    return field;
}

QTimeEdit* newTimeField(const QString& accessibleName, const QString& objectName, QWidget* parent)
{
    auto* field = new QTimeEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    readLeftToRight(field, QStringLiteral("HH:mm"));
    return field;
}

} // namespace clinic
