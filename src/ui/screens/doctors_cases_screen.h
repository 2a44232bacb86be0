#pragma once
// The doctors section: the clinic's doctors with their commission and figures, and every
// treatment plan of the clinic, in two tabs under one title bar. A plan opens its patient's file;
// the title bar adds doctors.

#include "ui/widgets/page_frame.h"

#include <QtGlobal>

class QStackedWidget;

namespace clinic {

class CardListHost;
class ClinicRepo;

class DoctorsCasesScreen : public PageFrame {
    Q_OBJECT
public:
    explicit DoctorsCasesScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    // Both tabs read their lists again, keeping their place (the visible one now, the other
    // when it is next shown).
    void refresh();

private:
    void addDoctor();
    void openPatientFile(qint64 patientId);

    ClinicRepo& repo_;
    QStackedWidget* pages_;
    CardListHost* doctorsTab_;
    CardListHost* casesTab_;
};

} // namespace clinic
