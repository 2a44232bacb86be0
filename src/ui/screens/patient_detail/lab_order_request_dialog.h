#pragma once
// "طلب معمل" asked for as a request, not placed: a laboratory, the kind of work, its cost and a
// note become a line "طلب معمل: <work> - <lab>" of quantity 1 priced at the cost, carrying the
// lab-order request. The dialog writes nothing: the visit and invoice editors place the order
// when they save, and the visit view hands the request to the store at once. Asked from a
// recorded visit whose invoice is paid in part or printed, it says so and asks where the work is
// billed: on that invoice or, unless told otherwise, on a new one.

#include "core/db/sql.h"
#include "core/repo/clinic_repo.h"
#include "ui/widgets/dialog_scaffold.h"

#include <optional>

class QPlainTextEdit;
class QRadioButton;

namespace clinic {

class LabChoice;
class TextField;

class LabOrderRequestDialog : public DialogScaffold {
    Q_OBJECT
public:
    // `visitInvoice`: how the invoice of the visit the order comes from stands (none from an
    // editor, or for a visit without an invoice).
    explicit LabOrderRequestDialog(ClinicRepo& repo, QWidget* parent = nullptr,
                                   const std::optional<ClinicRepo::InvoiceStanding>& visitInvoice = std::nullopt);

    // The line made on "إضافة"; nothing when the dialog was cancelled or dismissed.
    static std::optional<ClinicRepo::LineItem> create(QWidget* parent, ClinicRepo& repo);

    // What "طلب معمل من الجلسة" places: the request and where it is billed.
    struct VisitOrder {
        ClinicRepo::LabOrderRequest request;
        ClinicRepo::LabCharge charge = ClinicRepo::LabCharge::Unchosen;
    };
    static std::optional<VisitOrder> createForVisit(QWidget* parent, ClinicRepo& repo,
                                                    const std::optional<ClinicRepo::InvoiceStanding>& visitInvoice);

    std::optional<ClinicRepo::LineItem> item() const { return item_; }
    // The user's choice when the visit's invoice is held; Unchosen otherwise.
    ClinicRepo::LabCharge charge() const;

private:
    void add();
    void askWhereToBill(const ClinicRepo::InvoiceStanding& invoice);

    ClinicRepo& repo_;
    LabChoice* lab_;
    TextField* workType_;
    TextField* cost_;
    QPlainTextEdit* note_;
    QPushButton* addButton_;
    QRadioButton* onVisitInvoice_ = nullptr;
    QRadioButton* onNewInvoice_ = nullptr;
    std::optional<ClinicRepo::LineItem> item_;
};

} // namespace clinic
