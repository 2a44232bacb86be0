#pragma once
// The book itself: a bar to choose the day (previous, "اليوم", next, a date picker) and, in the
// day view, whether every doctor shows, or in the week view whose week it is; under it the grid.
// It reads the day or the week in one statement after it has painted, and again after a change
// of its own or of another workstation, keeping the place the reader scrolled to.

#include "core/db/sql.h"
#include "core/repo/working_hours.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace clinic {

class BlockActions;
class BookGrid;
class ClinicRepo;
class LinearProgress;
class ReadWhenShown;
class SwitchButton;

class BookView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Day, Week };

    explicit BookView(ClinicRepo& repo, QWidget* parent = nullptr);

    BookGrid* grid() const { return grid_; }
    Mode mode() const { return mode_; }
    QDate date() const { return date_; }

    void setMode(Mode mode);
    void setDate(const QDate& date);
    // The doctor whose week shows.
    void setWeekDoctor(qint64 doctorId);

    // Reads the book again where the reader is (the scroll position stays).
    void refresh();
    // How many reads have run.
    int reads() const;

Q_SIGNALS:
    // After each read, for the screen's title and tests.
    void shown();

private:
    void buildBar();
    void showBarOfMode();
    void step(int direction);
    void read();
    // Lays out the rows in hand again (after the change of one appointment, without a read).
    void showRows(bool keepPlace);
    // The appointment read again in place of the one in hand (a change of this workstation).
    void replaceRow(qint64 appointmentId);
    // Whether an appointment belongs on the day or week shown.
    bool onPage(const Row& appointment) const;
    void fillDoctorChoice();
    std::optional<qint64> weekDoctor() const;

    void book(int column, int minute);
    void move(qint64 appointmentId, int column, int minute);
    void openMenu(qint64 appointmentId, const QPoint& globalPos);
    Row rowOf(qint64 appointmentId) const;

    ClinicRepo& repo_;
    Mode mode_ = Mode::Day;
    QDate date_;
    bool firstShowOfPage_ = true;   // a new day or week scrolls to its first appointment
    std::optional<qint64> weekDoctor_;
    WorkingHours hours_;
    Rows doctors_;
    Rows rows_;

    QToolButton* previous_;
    QToolButton* next_;
    QPushButton* today_;
    QDateEdit* picker_;
    QLabel* title_;
    QWidget* allDoctorsRow_;
    SwitchButton* allDoctors_;
    QWidget* doctorRow_;
    QComboBox* doctor_;
    LinearProgress* progress_;
    BookGrid* grid_;
    BlockActions* actions_;
    ReadWhenShown* reader_;
};

} // namespace clinic
