#pragma once
// The patients section, "المرضى": a search over name, phone, file number and doctor, the list of
// patients (newest first) with treating doctor and balance, the new-patient dialog, and each
// patient's file as a page of its own.

#include "ui/widgets/page_frame.h"

class QPushButton;
class QToolButton;

namespace clinic {

class CardListView;
class ClinicRepo;
class TextField;

class PatientsScreen : public PageFrame {
    Q_OBJECT
public:
    explicit PatientsScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    CardListView* list() const { return list_; }

public Q_SLOTS:
    // Reads the list again with the search field's text; the position in the list is kept when
    // `keepPosition` (coming back from a patient's file).
    void refresh(bool keepPosition = false);

private:
    // The list is read in pages, newest first: the first page as soon as the frame has painted,
    // the rest one page per turn of the event loop, so the cards show at once on a clinic of any
    // size. A new refresh raises the generation and the pages of an older one stop.
    void readFirstPage(int generation, const QString& search, int rows, int scroll, int current);
    void readNextPage(int generation, const QString& search);
    void addPatient();
    void openPatient(qint64 patientId);

    ClinicRepo& repo_;
    TextField* search_;
    CardListView* list_;
    int readGeneration_ = 0;
};

} // namespace clinic
