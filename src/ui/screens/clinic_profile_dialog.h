#pragma once
// "بيانات العيادة": the name, address, phone, tax number, currency names and page foot that the
// clinic prints on its documents, its working hours and the months after which the recall list
// names a patient. Administrators edit it; anyone else sees it read-only.

#include "core/repo/clinic_repo.h"
#include "ui/widgets/dialog_scaffold.h"

class QSpinBox;

namespace clinic {

class TextField;
class WorkingHoursEditor;

class ClinicProfileDialog : public DialogScaffold {
    Q_OBJECT
public:
    ClinicProfileDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    // Opens the dialog over `parent` and waits; true when the profile was saved.
    static bool edit(QWidget* parent, ClinicRepo& repo);

private:
    TextField* addField(const QString& label, const QString& objectName);
    void fill(const ClinicRepo::ClinicProfile& profile);
    void save();

    ClinicRepo& repo_;
    std::optional<qint64> version_;   // of the profile shown
    TextField* name_;
    TextField* address_;
    TextField* phone_;
    TextField* taxNo_;
    TextField* currency_;
    TextField* hundredth_;
    TextField* footer_;
    WorkingHoursEditor* hours_;
    QSpinBox* recallMonths_;
    QPushButton* saveButton_ = nullptr;
};

} // namespace clinic
