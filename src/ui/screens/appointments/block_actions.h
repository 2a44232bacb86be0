#pragma once
// What a person does to one appointment of the book: its menu (the statuses, "تعديل",
// "إلغاء الموعد", "فتح الملف", "بدء الجلسة") and the move of a dropped block. Each action writes
// over the version the book read and tells the book what changed: `changed(id)` when only that
// appointment did, `bookStale()` when the book should read again (after a dialog or a page, or a
// refusal because another workstation saved first).

#include "core/db/sql.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

class QMenu;
class QWidget;

namespace clinic {

class ClinicRepo;

class BlockActions : public QObject {
    Q_OBJECT
public:
    // `context` is the widget the actions' dialogs and messages belong to.
    BlockActions(ClinicRepo& repo, QWidget* context);

    // Builds the menu of `appointment` (a row of the book); its entries act after the menu has
    // closed. The caller pops it up.
    QMenu* menuFor(const Row& appointment);

    // Moves `appointment` to `start` with `doctorId` (the out-of-hours question first). False,
    // with the reason shown, when it stays where it was.
    bool move(const Row& appointment, const QDateTime& start, qint64 doctorId);

    void setStatus(const Row& appointment, const QString& status);
    void edit(qint64 appointmentId);
    void cancel(const Row& appointment);
    void openFile(const Row& appointment);
    // Marks the appointment "حضر" and opens a new visit of the patient's plan (the plan chooser
    // first, as the patient's visits tab does). When the appointment is with another doctor than
    // the plan's, asks first which of the two did the work, and writes the visit for that one.
    // Once the visit is saved the appointment is "تم"; an editor left without saving writes
    // nothing more.
    void startVisit(const Row& appointment);

Q_SIGNALS:
    void changed(qint64 appointmentId);
    void bookStale();

private:
    void markDone(qint64 appointmentId);
    // Runs a write; a failure is told in the snackbar (a refusal because another workstation
    // saved first also reads the book again). True when it wrote.
    bool write(const std::function<void()>& action);

    ClinicRepo& repo_;
    QPointer<QWidget> context_;
};

} // namespace clinic
