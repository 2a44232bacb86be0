#pragma once
// "قبض": the patient's receipt vouchers, newest first; "سند قبض" records one under a plan.

#include "ui/screens/patient_detail/patient_file_tab.h"

namespace clinic {

class ReceiptsTab : public CardListTab {
    Q_OBJECT
public:
    explicit ReceiptsTab(const PatientFileContext& file, QWidget* parent = nullptr);

    static CardText receiptCard(const Row& receipt);

protected:
    Rows fetch() const override;

private:
    void newReceipt();
};

} // namespace clinic
