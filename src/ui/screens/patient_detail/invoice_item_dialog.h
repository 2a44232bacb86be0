#pragma once
// "إضافة بند": one procedure from the catalogue with a quantity and a price, as a draft line of
// the visit and invoice editors. Choosing a procedure puts its default price in the price field;
// "إجراء جديد" adds a procedure to the catalogue without leaving the dialog.

#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/dialog_scaffold.h"

#include <optional>

namespace clinic {

class LinearProgress;
class ProcedureChoice;
class TextField;

class InvoiceItemDialog : public DialogScaffold {
    Q_OBJECT
public:
    explicit InvoiceItemDialog(ClinicRepo& repo, QWidget* parent = nullptr);

    // The line made on "إضافة"; nothing when the dialog was cancelled or dismissed.
    static std::optional<ClinicRepo::LineItem> create(QWidget* parent, ClinicRepo& repo);

    std::optional<ClinicRepo::LineItem> item() const { return item_; }

private:
    void add();

    ClinicRepo& repo_;
    LinearProgress* progress_;
    ProcedureChoice* procedure_;
    TextField* qty_;
    TextField* price_;
    QPushButton* addButton_;
    std::optional<ClinicRepo::LineItem> item_;
};

} // namespace clinic
