#pragma once
// The patients section, "المرضى": a search over name, phone, file number and doctor, the list of
// patients (newest first) with treating doctor and balance, the new-patient dialog, and each
// patient's file as a page of its own.

#include "ui/widgets/page_frame.h"

class QPushButton;
class QToolButton;

namespace clinic {

class CardListHost;
class CardListView;
class ClinicRepo;

class PatientsScreen : public PageFrame {
    Q_OBJECT
public:
    explicit PatientsScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    CardListView* list() const;

public Q_SLOTS:
    // Reads the list again with the search field's text; the position in the list is kept when
    // `keepPosition` (coming back from a patient's file).
    void refresh(bool keepPosition = false);

private:
    void addPatient();
    void openPatient(qint64 patientId);

    ClinicRepo& repo_;
    CardListHost* host_;
};

} // namespace clinic
