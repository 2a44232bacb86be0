#pragma once
// The clinic's working hours in the clinic data dialog: one row per weekday, Saturday first (the
// clinic's week), each open or closed with its opening and closing times, and the length of a
// slot of the appointment book. Hours whose closing is not after their opening are never handed
// on: validationMessage() names the day in Arabic.

#include "core/repo/working_hours.h"

#include <QWidget>

#include <array>

class QComboBox;
class QTimeEdit;

namespace clinic {

class SwitchButton;

class WorkingHoursEditor : public QWidget {
    Q_OBJECT
public:
    explicit WorkingHoursEditor(QWidget* parent = nullptr);

    void setHours(const WorkingHours& hours);
    // The hours shown; meaningful when validationMessage() is empty.
    WorkingHours hours() const;
    // Why the hours shown cannot be saved ("" when they can).
    QString validationMessage() const;
    void setReadOnly(bool readOnly);

private:
    struct DayRow {
        Qt::DayOfWeek weekday;
        QString name;
        SwitchButton* open;
        QTimeEdit* opens;
        QTimeEdit* closes;
    };
    void showOpen(const DayRow& row);

    std::array<DayRow, 7> rows_{};
    QComboBox* slot_;
};

} // namespace clinic
