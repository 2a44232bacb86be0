#pragma once
// "طلب معمل" asked for as a request, not placed: a laboratory, the kind of work, its cost and a
// note become a line "طلب معمل: <work> - <lab>" of quantity 1 priced at the cost, carrying the
// lab-order request. The dialog writes nothing: the visit and invoice editors place the order
// when they save, and the visit view hands the request to the store at once.

#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/dialog_scaffold.h"

#include <optional>

class QPlainTextEdit;

namespace clinic {

class LabChoice;
class TextField;

class LabOrderRequestDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit LabOrderRequestDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    // The line made on "إضافة"; nothing when the dialog was cancelled or dismissed.
    static std::optional<ClinicRepo::LineItem> create(QWidget* parent, ClinicRepo& repo);

    std::optional<ClinicRepo::LineItem> item() const { return item_; }

private:
    void add();

    ClinicRepo& repo_;
    LabChoice* lab_;
    TextField* workType_;
    TextField* cost_;
    QPlainTextEdit* note_;
    QPushButton* addButton_;
    std::optional<ClinicRepo::LineItem> item_;
};

} // namespace clinic
