#pragma once
// "فواتير": the patient's invoices, newest first. A card opens the invoice view; "فاتورة جديدة"
// opens the invoice editor for a plan with the plan's open items.

#include "ui/screens/patient_detail/patient_file_tab.h"

namespace clinic {

class InvoicesTab : public CardListTab {
    Q_OBJECT
public:
    explicit InvoicesTab(const PatientFileContext& file, QWidget* parent = nullptr);

    static CardText invoiceCard(const Row& invoice);

protected:
    Rows fetch() const override;

private:
    void openInvoice(const Row& invoice);
    void newInvoice();
};

} // namespace clinic
