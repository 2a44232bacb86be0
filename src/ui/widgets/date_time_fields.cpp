#include "ui/widgets/date_time_fields.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QWheelEvent>

namespace clinic {

namespace {

// Hands a wheel turned over a field that has no focus on to the page under it.
class WheelForScrolling : public QObject {
public:
    explicit WheelForScrolling(QWidget* field) : QObject(field), field_(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        // The window's own focus: it holds the field chosen even while another window is active.
        const QWidget* focused = field_->window()->focusWidget();
        if (focused == field_ || field_->isAncestorOf(focused))
            return false;
        // Ignored and filtered: the field never sees it, its parents do.
        event->ignore();
        return true;
    }

private:
    QWidget* field_;
};

// Before the format: Qt orders the format's parts by the direction the field has then.
void readLeftToRight(QDateTimeEdit* field, const QString& format)
{
    field->setLayoutDirection(Qt::LeftToRight);
    field->setDisplayFormat(format);
}

} // namespace

void keepWheelForScrolling(QWidget* field)
{
    // Not Qt::WheelFocus: a turn of the wheel never chooses the field.
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(new WheelForScrolling(field));
}

QDateEdit* newDateField(const QDate& date, const QString& accessibleName, const QString& objectName, QWidget* parent)
{
    auto* field = new QDateEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    readLeftToRight(field, QStringLiteral("yyyy-MM-dd"));
    field->setCalendarPopup(true);
    field->setDate(date);
    keepWheelForScrolling(field);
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
    keepWheelForScrolling(field);
    return field;
}

} // namespace clinic
