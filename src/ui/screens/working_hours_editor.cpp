/*
 * Edits the opening hours of a week and the length of an appointment slot. The constructor builds
 * one DayRow of widgets per weekday, and setHours and hours() carry a WorkingHours value into
 * those widgets and back out. Validation is separate: hours() returns what the fields hold without
 * judging it, so validationMessage has to be asked before the result is used. showOpen ties the
 * time fields of a day to its switch.
 */
#include "ui/screens/working_hours_editor.h"

#include "ui/screens/appointments/book_layout.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/date_time_fields.h"
#include "ui/widgets/switch_button.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace clinic {

namespace {

constexpr std::array<int, 8> kSlotChoices = {5, 10, 15, 20, 30, 45, 60, 90};

// Latin names: the objects a test or an accessibility tool reaches, one per weekday.
QString dayKey(Qt::DayOfWeek day)
{
    // The C locale keeps the key the same in any interface language: Saturday gives "saturday",
    // and so the object name "saturdayOpenSwitch".
    return QLocale::c().dayName(day).toLower();
}

QTimeEdit* timeEdit(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* edit = newTimeField(accessibleName, objectName, parent);
    edit->setAlignment(Qt::AlignCenter);
    edit->setMinimumWidth(96);
    return edit;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(12, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(colors::muted).name()));
    return label;
}

} // namespace

WorkingHoursEditor::WorkingHoursEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workingHoursEditor"));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(caption(QStringLiteral("اليوم"), this), 0, 0);
    grid->addWidget(caption(QStringLiteral("مفتوح"), this), 0, 1);
    grid->addWidget(caption(QStringLiteral("من"), this), 0, 2, Qt::AlignHCenter);
    grid->addWidget(caption(QStringLiteral("إلى"), this), 0, 3, Qt::AlignHCenter);
    // The clinic's week, Saturday to Friday: the days of this week name the rows.
    const QDate saturday = clinicWeekStart(QDate::currentDate());
    // Row i of the data goes to grid row i + 1, because grid row 0 holds the captions.
    for (int i = 0; i < int(rows_.size()); ++i) {
        const QDate day = saturday.addDays(i);
        // QDate numbers the days from Monday = 1 to Sunday = 7, as Qt::DayOfWeek does, so the cast
        // is exact. The rows run 6, 7, 1 to 5, which is why each one keeps its weekday and is not
        // looked up by position.
        const auto weekday = static_cast<Qt::DayOfWeek>(day.dayOfWeek());
        const QString name = weekdayName(day);
        const QString key = dayKey(weekday);
        auto* open = new SwitchButton(this);
        open->setObjectName(key + QStringLiteral("OpenSwitch"));
        open->setAccessibleName(QStringLiteral("مفتوح يوم ") + name);
        DayRow row{weekday, name, open, timeEdit(key + QStringLiteral("OpensEdit"), QStringLiteral("يفتح يوم ") + name, this),
                   timeEdit(key + QStringLiteral("ClosesEdit"), QStringLiteral("يغلق يوم ") + name, this)};
        rows_.at(i) = row;
        // Captures the index and not the local row, which is gone after this pass of the loop.
        connect(open, &SwitchButton::toggled, this, [this, i] { showOpen(rows_.at(i)); });
        auto* dayName = new QLabel(name, this);
        dayName->setBuddy(open);
        grid->addWidget(dayName, i + 1, 0);
        grid->addWidget(open, i + 1, 1);
        grid->addWidget(row.opens, i + 1, 2);
        grid->addWidget(row.closes, i + 1, 3);
    }
    // The empty fifth column takes the spare width, so the fields stay together beside the day
    // names.
    grid->setColumnStretch(4, 1);

    slot_ = new QComboBox(this);
    slot_->setObjectName(QStringLiteral("slotMinutesCombo"));
    slot_->setAccessibleName(QStringLiteral("مدة الفترة في جدول المواعيد"));
    for (int minutes : kSlotChoices)
        slot_->addItem(QStringLiteral("%1 دقيقة").arg(minutes), minutes);
    auto* slotRow = new QHBoxLayout;
    slotRow->setSpacing(10);
    auto* slotCaption = new QLabel(QStringLiteral("مدة الفترة في جدول المواعيد"), this);
    slotCaption->setBuddy(slot_);
    slotRow->addWidget(slotCaption);
    slotRow->addWidget(slot_);
    slotRow->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(grid);
    column->addLayout(slotRow);
    // Has to come last, as it writes to the day rows and the slot list created above.
    setHours(WorkingHours::defaults());
}

void WorkingHoursEditor::setHours(const WorkingHours& hours)
{
    for (const DayRow& row : rows_) {
        const WorkingHours::Day& day = hours.day(row.weekday);
        row.open->setChecked(day.open);
        // A closed day offers the usual hours once it is opened.
        const WorkingHours::Day shown = day.open ? day : WorkingHours::defaults().day(Qt::Saturday);
        row.opens->setTime(shown.opens);
        row.closes->setTime(shown.closes);
        // Called directly, so that the greying is right even if setChecked changed nothing and no
        // toggle was reported.
        showOpen(row);
    }
    // With 25 minutes, which is not among the eight choices, findData gives -1; the value is
    // appended at index 8 and selected. Without this the list could not show it and hours() would
    // return another length. The added choice stays in the list afterwards.
    int index = slot_->findData(hours.slotMinutes);
    if (index < 0) {
        // A length set elsewhere is kept as a choice of its own.
        slot_->addItem(QStringLiteral("%1 دقيقة").arg(hours.slotMinutes), hours.slotMinutes);
        index = slot_->count() - 1;
    }
    slot_->setCurrentIndex(index);
}

WorkingHours WorkingHoursEditor::hours() const
{
    WorkingHours hours;
    for (const DayRow& row : rows_) {
        WorkingHours::Day& day = hours.day(row.weekday);
        // A closed day is returned as a default Day, so the greyed times still visible in its row
        // are not passed on.
        day = row.open->isChecked() ? WorkingHours::Day{true, row.opens->time(), row.closes->time()} : WorkingHours::Day{};
    }
    hours.slotMinutes = slot_->currentData().toInt();
    return hours;
}

// Returns the message for the first faulty day in the order of the rows, or an empty string when
// all open days are valid. Closed days are skipped, whatever their times.
QString WorkingHoursEditor::validationMessage() const
{
    for (const DayRow& row : rows_) {
        // Equal times are refused as well. Both times belong to the same day, so 22:00 to 02:00
        // fails too: hours cannot run past midnight.
        if (row.open->isChecked() && row.closes->time() <= row.opens->time())
            return QStringLiteral("ساعات العمل يوم %1 غير صحيحة: وقت الإغلاق يجب أن يكون بعد وقت الفتح").arg(row.name);
    }
    return {};
}

void WorkingHoursEditor::setReadOnly(bool readOnly)
{
    // The time fields are made read-only and not disabled, because their enabled state belongs to
    // showOpen. The two settings stay independent, and a closed day remains greyed when editing is
    // allowed again.
    for (const DayRow& row : rows_) {
        row.open->setEnabled(!readOnly);
        row.opens->setReadOnly(readOnly);
        row.closes->setReadOnly(readOnly);
    }
    slot_->setEnabled(!readOnly);
}

void WorkingHoursEditor::showOpen(const DayRow& row)
{
    // A closed day's times stay as they were, greyed, so that opening it again restores them.
    row.opens->setEnabled(row.open->isChecked());
    row.closes->setEnabled(row.open->isChecked());
}

} // namespace clinic
