#pragma once
// The drop-down "المعمل" of every lab-order and lab-payment dialog: every laboratory as
// "name (code)" (kept right to left whatever the code's letters), read when the dialog is built.
// A clinic works with a handful of laboratories, so the whole list is offered; nothing is chosen
// until the user picks one, so no order is charged to a laboratory nobody chose.

#include <QComboBox>

#include <optional>

namespace clinic {

class ClinicRepo;

class LabChoice : public QComboBox {
    Q_OBJECT
public:
    LabChoice(ClinicRepo& repo, QWidget* parent);

    std::optional<qint64> selectedLabId() const;
    // The chosen laboratory's name, "" when none is chosen.
    QString selectedLabName() const;
};

} // namespace clinic
