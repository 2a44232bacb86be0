#pragma once
// "معمل": the patient's lab orders, newest first. A card opens the status sheet; "طلب معمل"
// places an order under a plan.

#include "ui/screens/patient_detail/patient_file_tab.h"

namespace clinic {

class LabsTab : public CardListTab {
    Q_OBJECT
public:
    explicit LabsTab(const PatientFileContext& file, QWidget* parent = nullptr);

    static CardText orderCard(const Row& order);

protected:
    Rows fetch() const override;

private:
    void changeStatus(const Row& order);
    void newOrder();
};

} // namespace clinic
