#pragma once
// "كشف حساب": every invoice and receipt of the patient in time order with the running balance,
// as a table.

#include "ui/screens/patient_detail/patient_file_tab.h"

class QStackedLayout;
class QLabel;

namespace clinic {

class ProgressRing;
class RowTable;

class StatementTab : public PatientFileTab {
    Q_OBJECT
public:
    explicit StatementTab(const PatientFileContext& file, QWidget* parent = nullptr);

    RowTable* table() const { return table_; }

protected:
    void showLoading() override;
    void read() override;

private:
    QStackedLayout* pages_;
    RowTable* table_;
};

} // namespace clinic
