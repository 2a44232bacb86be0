#pragma once
// The drop-down "المعمل" of the order and payment dialogs: every laboratory as "name (code)",
// read when the dialog is built. A clinic works with a handful of laboratories, so the whole
// list is offered; nothing is chosen at first.

#include <QComboBox>

#include <optional>

namespace clinic {

class ClinicRepo;

class LabChoice : public QComboBox {
    Q_OBJECT
public:
    LabChoice(ClinicRepo& repo, QWidget* parent);

    std::optional<qint64> selectedLabId() const;
};

} // namespace clinic
