#pragma once
// The appointment book, "المواعيد": the day of every doctor, a doctor's week, and the patients
// to call back ("المتابعة"), in three tabs. The day's list prints per doctor; "موعد جديد" books
// from the next slot.

#include "ui/widgets/page_frame.h"

class QStackedWidget;
class QToolButton;

namespace clinic {

class BookView;
class ClinicRepo;
class RecallsTab;

class AppointmentsScreen : public PageFrame {
    Q_OBJECT
public:
    explicit AppointmentsScreen(ClinicRepo& repo, QWidget* parent = nullptr);

    BookView* book() const { return book_; }
    RecallsTab* recalls() const { return recalls_; }

    // The tab shown: 0 the day, 1 the week, 2 the recalls.
    void showTab(int index);

public Q_SLOTS:
    // Reads what is shown again in place (another workstation's change), keeping the scroll.
    void refreshInPlace();

private:
    void bookFromNextSlot();
    void printDay();

    ClinicRepo& repo_;
    QStackedWidget* pages_;
    BookView* book_;
    RecallsTab* recalls_;
    QToolButton* printDay_;
};

} // namespace clinic
