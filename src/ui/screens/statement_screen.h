#pragma once
// The statement section, "كشف حساب": a patient chosen by search (the newest patient at first)
// and that patient's statement: every invoice and receipt in time order with the running
// balance, under a summary of debits, credits and the balance.

#include "ui/widgets/page_frame.h"

#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace clinic {

class CardListView;
class ClinicRepo;
class PatientChoice;
class ProgressRing;

class StatementScreen : public PageFrame {
    Q_OBJECT
public:
    explicit StatementScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    PatientChoice* patientChoice() const { return choice_; }
    CardListView* rows() const { return rows_; }

private:
    void chooseNewestPatient();
    void showStatementOf(std::optional<qint64> patientId);
    void readStatement(qint64 patientId, int generation);
    // The lower area: a message ("اختر مريضاً", "لا يوجد حركة"), the progress ring or the statement.
    void showMessage(const QString& message);

    ClinicRepo& repo_;
    QStackedWidget* chooserArea_;
    QProgressBar* patientsLoading_;
    PatientChoice* choice_;
    QLabel* noPatients_;
    QStackedWidget* statementArea_;
    QLabel* message_;
    ProgressRing* ring_;
    QWidget* statement_;
    QLabel* debit_;
    QLabel* credit_;
    QLabel* balance_;
    CardListView* rows_;
    int generation_ = 0;
};

} // namespace clinic
