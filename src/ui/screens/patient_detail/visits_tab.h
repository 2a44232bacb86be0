#pragma once
// "جلسات": the patient's visits, newest first. A card opens the visit view; "جلسة جديدة" opens
// the visit editor for a plan with the plan's open items.

#include "ui/screens/patient_detail/patient_file_tab.h"

namespace clinic {

class VisitsTab : public CardListTab {
    Q_OBJECT
public:
    explicit VisitsTab(const PatientFileContext& file, QWidget* parent = nullptr);

    static CardText visitCard(const Row& visit);

protected:
    Rows fetch() const override;

private:
    void openVisit(const Row& listed);
    void newVisit();
};

} // namespace clinic
