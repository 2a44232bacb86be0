// The appointment book driven offscreen as a person uses it: booking in an empty slot, the
// refusal of a doctor's time already given, the question before a booking out of hours, moving a
// block by dragging it, and a block's menu that marks the patient arrived and opens the visit.

#include "support/test_clinic.h"
#include "menu_driver.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "ui/print/document_builders.h"
#include "ui/screens/appointments/appointments_screen.h"
#include "ui/screens/appointments/book_grid.h"
#include "ui/screens/appointments/book_view.h"
#include "ui/screens/appointments/recalls_tab.h"
#include "ui/screens/patient_choice.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// The object name the drivers wait for. A new booking and an edit both open a dialog of this name,
// so the tests tell the two apart by what the dialog holds at the start, not by its name.
const QString kAppointmentDialog = QStringLiteral("appointmentDialog");

// A Saturday next week: open 09:00-21:00 in the clinic's default hours, and not today.
QDate bookDay()
{
    // Counted from the start of the current clinic week, which falls on a Saturday, so the result
    // lies one to seven days ahead. On a Wednesday the week began four days ago and this gives the
    // Saturday three days on; on a Friday it gives the next day.
    return clinicWeekStart(QDate::currentDate()).addDays(7);
}

// Builds a local time, as no time zone is passed. Tests book with this value and compare the
// stored starts_at with isoOf of the same value, so both sides come from one source.
QDateTime at(const QDate& day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// Two doctors and three patients, no appointment yet.
struct BookClinic {
    // The doctors come before the patients because each patient row stores a doctor's id: sami and
    // mona belong to huda, ali to karim. Tests that need an appointment add it themselves with
    // book().
    BookClinic()
    {
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        huda = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. هدى")}});
        karim = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. كريم")}});
        sami = patient(QStringLiteral("سامي"), QStringLiteral("0551"), huda);
        mona = patient(QStringLiteral("منى"), QStringLiteral("0552"), huda);
        ali = patient(QStringLiteral("علي"), QStringLiteral("0553"), karim);
    }

    // The doctor given here is the patient's own and does not bind later appointments:
    // printedDayList books ali, who is karim's patient, with huda as well.
    qint64 patient(const QString& name, const QString& phone, qint64 doctor)
    {
        return clinic.repo().createPatient(
            {{QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}, {QStringLiteral("doctor_id"), doctor}});
    }

    // Books straight through the repo, without the dialog and its questions, and returns the new
    // id. Tests that show the book call this before building OpenBook, so the first read already
    // holds these appointments.
    qint64 book(qint64 patientId, qint64 doctorId, const QDateTime& start, int minutes = 30, const QString& reason = QString())
    {
        ClinicRepo::AppointmentRequest request;
        request.patientId = patientId;
        request.doctorId = doctorId;
        request.start = start;
        request.durationMinutes = minutes;
        request.reason = reason;
        return clinic.repo().bookAppointment(request);
    }

    // Asks the repo again on each call, so a test compares what was saved and not the copy the
    // grid draws from. A Row taken earlier does not follow later changes; call this again after
    // each action.
    Row stored(qint64 id) { return clinic.repo().getAppointment(id); }

    TestClinic clinic;
    qint64 huda = 0;
    qint64 karim = 0;
    qint64 sami = 0;
    qint64 mona = 0;
    qint64 ali = 0;
};

// The section on a 1280×800 window's navigation stack, showing `day`.
struct OpenBook {
    // The stack gets its size before it is shown, so the rectangles the tests click on come from a
    // 1280×800 layout. The date is set only once the window is exposed, and the constructor then
    // waits for the columns, because columnOf and slotOf read the grid's loaded book.
    OpenBook(ClinicRepo& repo, const QDate& day)
    {
        stack.resize(1280, 800);
        screen = new AppointmentsScreen(repo);
        stack.push(screen);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        view()->setDate(day);
        waitForRead();
    }

    BookView* view() const { return screen->book(); }
    BookGrid* grid() const { return screen->book()->grid(); }
    // A scroll area takes its mouse events on the viewport, and the visual rectangles are used
    // here as viewport coordinates. Clicks sent to the grid itself would miss the blocks.
    QWidget* viewport() const { return grid()->viewport(); }

    void waitForRead()
    {
        // Passes when a further read is counted or when the grid already has columns; the second
        // half covers a read that finished before `before` was taken. With columns on show it
        // therefore holds at once, so a caller that switches the view must also wait for its own
        // condition, as weekOfADoctor does with its seven columns.
        const int before = view()->reads();
        QTRY_VERIFY(view()->reads() > before || !grid()->book().columns.isEmpty());
        QCoreApplication::processEvents();
    }

    // Gives the column's index in the loaded book, or -1 when the doctor has none. Look it up
    // again after the book has been read again instead of keeping the number.
    int columnOf(qint64 doctorId) const
    {
        for (int c = 0; c < grid()->book().columns.size(); ++c)
            if (grid()->book().columns[c].doctorId == doctorId)
                return c;
        return -1;
    }
    // Counts slots from the first minute on show. With a book from 09:00 (minute 540) and
    // 15-minute slots, 10:30 gives (630 - 540) / 15 = 6. The division drops the rest, so 10:40
    // also gives 6. The time must not lie before the first minute.
    int slotOf(int hour, int minute = 0) const
    {
        const BookHours& hours = grid()->book().hours;
        return (hour * 60 + minute - hours.firstMinute) / hours.slotMinutes;
    }

    // Clicks the empty slot as a person does; what it opens runs before this returns.
    void clickSlot(int column, int slot)
    {
        // Scrolls before asking for the rectangle: the rectangle is relative to what is in view,
        // so one read earlier would point to the wrong place after scrolling.
        grid()->scrollToSlot(column, slot);
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, grid()->slotVisualRect(column, slot).center());
        // Queued calls travel as MetaCall events. Delivering them here runs the work that the
        // click queued, including a modal dialog, so the caller can check the outcome on its next
        // line. A ModalDriver must be set up beforehand, or nobody answers the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    // Presses near the top of the block, drags it to the top of the slot and lets go.
    void drag(qint64 appointmentId, int column, int slot)
    {
        // Only the block is scrolled into view, so the target slot has to be close enough to be
        // visible along with it.
        grid()->scrollToBlock(appointmentId);
        // The same offset is used for the press and for the release, so the block's top travels
        // exactly from its old slot to the new one. Four pixels down is inside the block but still
        // in its first slot.
        const QPoint from = grid()->blockVisualRect(appointmentId).topLeft() + QPoint(20, 4);
        const QPoint to = grid()->slotVisualRect(column, slot).topLeft() + QPoint(20, 4);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
        // A short move of 12 pixels, more than Qt's default drag distance of 10, comes first, so
        // that the press counts as a drag before the pointer jumps to the target.
        QTest::mouseMove(viewport(), from + QPoint(0, 12));
        QTest::mouseMove(viewport(), to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    // Opens the block's menu with the right button and clicks the entry `name`.
    void chooseFromBlockMenu(qint64 appointmentId, const QString& name)
    {
        // Works for a menu that opens without blocking: the lines after the right click find it,
        // click the entry and wait for it to close. `name` is an object name such as
        // startVisitAction, not the text on show.
        grid()->scrollToBlock(appointmentId);
        QTest::mouseClick(viewport(), Qt::RightButton, {}, grid()->blockVisualRect(appointmentId).center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QTRY_VERIFY(openMenu());
        QMenu* menu = openMenu();
        QAction* entry = menuEntry(menu, name);
        // Stops here with the missing name in the message, before the entry is used to find its
        // place in the menu.
        QVERIFY2(entry, qPrintable(name));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QTRY_VERIFY(!menu->isVisible());
        // What the chosen entry queued runs here, and that may be a dialog. Tests that expect one,
        // such as the confirmation of a cancellation, register their ModalDriver before calling
        // this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    NavigationStack stack;
    AppointmentsScreen* screen = nullptr;
};

// Chooses the patient in the booking dialog by typing part of the name.
void choosePatient(QDialog* dialog, const QString& typed)
{
    // The typed text must match exactly one patient. The waits allow the search to catch up with
    // the typing, and a single match is what makes row 0 the right one to click.
    auto* choice = child<PatientChoice>(dialog, QStringLiteral("patientChoice"));
    typeInto(choice->field(), typed);
    QTRY_COMPARE(choice->matches().size(), 1);
    QTRY_VERIFY(choice->matchesView()->isVisible());
    clickRow(choice->matchesView(), 0);
}

void typeTime(QDialog* dialog, const QString& time)
{
    // Types into the combo's own line edit, so a time can be given that need not be picked from
    // the list, such as 21:30 after closing.
    typeInto(child<QComboBox>(dialog, QStringLiteral("appointmentTimeField"))->lineEdit(), time);
}

} // namespace

// Each test builds its own clinic and, where it needs the screen, its own window, so no test
// relies on another's rows. Dialogs are answered by steps given to a ModalDriver before the action
// that opens them, because that action returns only after the dialog has closed. The checks after
// it then read the store, the grid or the snackbar.
class TestAppointmentsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; if a check fails here, Qt Test runs none of them. The
    // application and its fonts are set up before any window is built, since text sizes take part
    // in the layout.
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // Runs after every test and every data row, also after a failed one. A check that fails inside
    // a dialog's steps leaves that dialog open, and it would otherwise stand in the way of the
    // next test.
    void cleanup() { ModalDriver::closeEveryDialog(); }

    // A click on an empty slot opens the booking with the slot's doctor and time; the patient is
    // found by typing, Enter moves on without saving, and "حفظ" books it into that slot.
    void bookInAnEmptySlot()
    {
        BookClinic c;
        OpenBook book(c.clinic.repo(), bookDay());
        // This is a column index, while c.karim is the doctor's id; the steps below compare the
        // dialog's doctor with the id.
        const int karim = book.columnOf(c.karim);
        QVERIFY(karim >= 0);   // an empty day shows every doctor

        ModalDriver driver;
        // Given before the click, as clickSlot returns only when the dialog is done. The first two
        // checks come before any typing, so they see what the slot itself filled in.
        driver.whenOpens(kAppointmentDialog, [&](QDialog* dialog) {
            QCOMPARE(child<QComboBox>(dialog, QStringLiteral("appointmentTimeField"))->currentText(), QStringLiteral("10:30"));
            QCOMPARE(child<QComboBox>(dialog, QStringLiteral("doctorCombo"))->currentData().toLongLong(), c.karim);
            auto* save = child<QPushButton>(dialog, QStringLiteral("saveButton"));
            QVERIFY(!save->isEnabled());   // no patient yet
            choosePatient(dialog, QStringLiteral("علي"));
            QVERIFY(save->isEnabled());
            auto* reason = child<QLineEdit>(dialog, QStringLiteral("appointmentReasonField"));
            typeInto(reason, QStringLiteral("حشوة"));
            // Return is the key that would trigger a dialog's default button, so this guards
            // against a booking saved halfway through the form.
            QTest::keyClick(reason, Qt::Key_Return);
            QVERIFY(dialog->isVisible());   // Enter moved on, it did not save
            screenshot(dialog, QStringLiteral("appointments-booking-dialog"));
            QTest::mouseClick(save, Qt::LeftButton);
        });
        book.clickSlot(karim, book.slotOf(10, 30));
        // The checks in the steps above count only if the dialog opened; without this line a click
        // that opened nothing would skip them all unnoticed.
        QVERIFY(driver.dialogSeen());
        QVERIFY(!driver.timedOut());

        // Needs no WHERE, as BookClinic starts without appointments and this test books one.
        const Row stored = c.clinic.sql().row(QStringLiteral("SELECT patient_id, doctor_id, starts_at, duration_min, reason, status "
                                                             "FROM appointments"));
        QCOMPARE(integer(stored, QStringLiteral("patient_id")), c.ali);
        QCOMPARE(integer(stored, QStringLiteral("doctor_id")), c.karim);
        QCOMPARE(text(stored, QStringLiteral("starts_at")), isoOf(at(bookDay(), 10, 30)));
        // The steps never set a length, so 15 minutes is what the dialog offers for a new booking.
        QCOMPARE(integer(stored, QStringLiteral("duration_min")), 15);
        QCOMPARE(text(stored, QStringLiteral("reason")), QStringLiteral("حشوة"));
        QCOMPARE(text(stored, QStringLiteral("status")), words::kAppointmentBooked);
        // The book reads again and shows the block in the slot.
        QTRY_COMPARE(book.grid()->book().blocks.size(), qsizetype(1));
        // The wait just before guarantees one block, so first() has something to return.
        const qint64 id = book.grid()->book().blocks.first().id;
        const int column = book.columnOf(c.karim);
        // A block is drawn one pixel below the top line of its slot, hence the + 1; moveByDrag
        // relies on the same offset.
        QCOMPARE(book.grid()->blockVisualRect(id).top(), book.grid()->slotVisualRect(column, book.slotOf(10, 30)).top() + 1);
    }

    // The doctor's time already given is refused inside the dialog, naming whose it is; what was
    // typed stays, and another time books.
    void refuseAnOverlap()
    {
        BookClinic c;
        // Takes huda's time from 10:00 to 10:30. The end is not part of it: 10:15 must be refused,
        // and 10:30 is the first time free again.
        c.book(c.sami, c.huda, at(bookDay(), 10, 0), 30);
        OpenBook book(c.clinic.repo(), bookDay());
        const int huda = book.columnOf(c.huda);

        ModalDriver driver;
        driver.whenOpens(kAppointmentDialog, [&](QDialog* dialog) {
            choosePatient(dialog, QStringLiteral("منى"));
            typeTime(dialog, QStringLiteral("10:15"));
            typeInto(child<QLineEdit>(dialog, QStringLiteral("appointmentReasonField")), QStringLiteral("تنظيف"));
            click(dialog, QStringLiteral("saveButton"));
            QVERIFY(dialog->isVisible());
            // Read from the dialog's own snackbar, not the window's: the refusal has to be visible
            // where the user is typing.
            const QString message = Snackbar::currentMessage(dialog);
            QVERIFY2(message.startsWith(QStringLiteral("الطبيب لديه موعد في هذا الوقت")), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("سامي")), qPrintable(message));
            QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("appointmentReasonField"))->text(), QStringLiteral("تنظيف"));
            screenshot(dialog, QStringLiteral("appointments-overlap-refused"));
            typeTime(dialog, QStringLiteral("10:30"));   // touching the end is free
            click(dialog, QStringLiteral("saveButton"));
        });
        // Opens on the free 11:00 slot, since a click at 10:00 would land on the block of سامي.
        // The steps then type over the time but keep huda's column, which is what makes 10:15
        // collide.
        book.clickSlot(huda, book.slotOf(11, 0));
        QVERIFY(!driver.timedOut());
        // Counts only the rows of منى, as the appointment of سامي is in the table too. Exactly one
        // row shows that the refused attempt wrote nothing.
        QCOMPARE(c.clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE patient_id = ?"), {c.mona}).toInt(), 1);
        QCOMPARE(c.clinic.sql().scalar(QStringLiteral("SELECT starts_at FROM appointments WHERE patient_id = ?"), {c.mona}).toString(),
                 isoOf(at(bookDay(), 10, 30)));
    }

    // Out of the working hours the booking asks first: "إلغاء" keeps the dialog open with nothing
    // saved, "حجز" books it.
    void outOfHoursAsksFirst()
    {
        BookClinic c;
        OpenBook book(c.clinic.repo(), bookDay());
        ModalDriver driver;
        driver.whenOpens(kAppointmentDialog, [&](QDialog* dialog) {
            choosePatient(dialog, QStringLiteral("سامي"));
            typeTime(dialog, QStringLiteral("21:30"));
            // The order matters: cancelling must leave the booking open with its values, because
            // the second round presses save again in the same dialog without typing anything.
            for (const QString& answer : {QStringLiteral("cancelButton"), QStringLiteral("confirmButton")}) {
                // A driver inside the outer driver's steps, new for each round, since the question
                // opens on top of the booking dialog while that one is still running.
                ModalDriver question;
                question.whenOpens(QStringLiteral("confirmDialog"), [answer](QDialog* confirm) { click(confirm, answer); });
                click(dialog, QStringLiteral("saveButton"));
                QVERIFY(question.dialogSeen());
                if (answer == QStringLiteral("cancelButton")) {
                    QVERIFY(dialog->isVisible());
                    QCOMPARE(c.clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM appointments")).toInt(), 0);
                }
            }
        });
        // 20:45 is the last slot before closing at 21:00: (1245 - 540) / 15 = 47. The click itself
        // is within hours; only the typed 21:30 is not.
        book.clickSlot(book.columnOf(c.huda), book.slotOf(20, 45));
        QVERIFY(!driver.timedOut());
        QCOMPARE(c.clinic.sql().scalar(QStringLiteral("SELECT starts_at FROM appointments")).toString(), isoOf(at(bookDay(), 21, 30)));
        // The book grows past its closing hour to show it.
        QTRY_COMPARE(book.grid()->book().blocks.size(), qsizetype(1));
        // Nothing set a length, so the booking from 21:30 lasts the default 15 minutes and ends at
        // minute 1305. The book must reach at least that far, past the usual closing at minute
        // 1260.
        QVERIFY(book.grid()->book().hours.endMinute >= 21 * 60 + 45);
    }

    // Dragging a block moves it, snapped to the slot, to another doctor's column; onto a time
    // already given it is refused with the reason and goes back where it was.
    void moveByDrag()
    {
        BookClinic c;
        const qint64 samis = c.book(c.sami, c.huda, at(bookDay(), 10, 0), 30);
        const qint64 alis = c.book(c.ali, c.karim, at(bookDay(), 12, 0), 30);
        OpenBook book(c.clinic.repo(), bookDay());
        QCOMPARE(book.grid()->book().columns.size(), qsizetype(2));

        // Changes both things at once, from huda at 10:00 to karim at 11:00, so one drag proves
        // the column and the time.
        book.drag(samis, book.columnOf(c.karim), book.slotOf(11, 0));
        // Read without a retry: drag() has already delivered the queued work, so the move must be
        // in the store by now.
        Row moved = c.stored(samis);
        QCOMPARE(integer(moved, QStringLiteral("doctor_id")), c.karim);
        QCOMPARE(text(moved, QStringLiteral("starts_at")), isoOf(at(bookDay(), 11, 0)));
        // Moving must carry the length along; a drag changes the start and the doctor only.
        QCOMPARE(integer(moved, QStringLiteral("duration_min")), 30);
        QCOMPARE(book.grid()->blockVisualRect(samis).top(),
                 book.grid()->slotVisualRect(book.columnOf(c.karim), book.slotOf(11, 0)).top() + 1);

        // 11:45 would run into علي's 12:00.
        const QRect before = book.grid()->blockVisualRect(samis);
        book.drag(samis, book.columnOf(c.karim), book.slotOf(11, 45));
        const QString message = Snackbar::currentMessage(&book.stack);
        QVERIFY2(message.contains(QStringLiteral("علي")), qPrintable(message));
        // Still 11:00, where the first drag left it, and not the 10:00 it was first booked at.
        QCOMPARE(text(c.stored(samis), QStringLiteral("starts_at")), isoOf(at(bookDay(), 11, 0)));
        // Compares positions on screen, which holds only while the grid has not scrolled between
        // the two readings. A difference means the block stayed where it was dropped.
        QCOMPARE(book.grid()->blockVisualRect(samis), before);
        QCOMPARE(text(c.stored(alis), QStringLiteral("starts_at")), isoOf(at(bookDay(), 12, 0)));
    }

    // "بدء الجلسة" marks the patient arrived and opens the visit editor of the patient's plan. Saved,
    // the visit says its number and its invoice's and the appointment is "تم" in the store and in
    // the book at once; left with "إلغاء", nothing is written and the appointment stays "حضر".
    void startVisitFromTheBlockMenu_data()
    {
        // `clicks` holds object names pressed in order in the visit editor, and `invoiced` says
        // whether an invoice must exist afterwards. The first row saves without touching the
        // switch and expects an invoice, so the switch starts on and the second row's click turns
        // it off.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("invoiced");
        QTest::newRow("saved with its invoice") << QStringList{QStringLiteral("saveButton")} << true;
        QTest::newRow("saved without an invoice")
            << QStringList{QStringLiteral("autoInvoiceSwitch"), QStringLiteral("saveButton")} << false;
        QTest::newRow("left without saving") << QStringList{QStringLiteral("cancelButton")} << false;
    }

    void startVisitFromTheBlockMenu()
    {
        QFETCH(QStringList, clicks);
        QFETCH(bool, invoiced);
        const bool saved = clicks.contains(QStringLiteral("saveButton"));
        BookClinic c;
        // Starting a visit opens the editor on the patient's plan, so there has to be one. Its
        // doctor is huda, the same as the appointment's; with different doctors a question would
        // come first, which startVisitAsksWhoDidTheWork covers.
        c.clinic.repo().saveTreatmentPlan(c.sami, std::nullopt, c.huda, QStringLiteral("تقويم"), words::kCaseOpen, QString(),
                                          {ClinicRepo::PlanItem(QStringLiteral("تنظيف"), 1, 100)});
        const qint64 id = c.book(c.sami, c.huda, at(bookDay(), 9, 30), 30);
        OpenBook book(c.clinic.repo(), bookDay());

        book.chooseFromBlockMenu(id, QStringLiteral("startVisitAction"));
        // The arrival is stored when the menu entry is chosen, before anything is done in the
        // editor. That is why it remains in the row that leaves without saving.
        QCOMPARE(text(c.stored(id), QStringLiteral("status")), words::kAppointmentArrived);
        QTRY_COMPARE(book.stack.top()->objectName(), QStringLiteral("visitCreateScreen"));
        QWidget* editor = book.stack.top();
        for (const QString& name : clicks)
            click(editor, name);
        QTRY_COMPARE(book.stack.top(), book.screen);

        // The LEFT JOIN keeps a visit that has no invoice. A plain join would return an empty row
        // for the second case and make a saved visit look unsaved.
        const Row visit = c.clinic.sql().row(QStringLiteral("SELECT v.visit_no, i.inv_no FROM visits v "
                                                            "LEFT JOIN invoices i ON i.id = v.invoice_id"));
        QCOMPARE(visit.isEmpty(), !saved);
        QCOMPARE(c.clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM invoices")).toInt(), invoiced ? 1 : 0);
        const QString status = saved ? words::kAppointmentDone : words::kAppointmentArrived;
        QCOMPARE(text(c.stored(id), QStringLiteral("status")), status);
        // Checks the grid's own copy, without a retry: by the time the book is on top again it
        // must already show the new status.
        QCOMPARE(text(book.grid()->book().block(id)->row, QStringLiteral("status")), status);
        const QString message = Snackbar::currentMessage(&book.stack);
        if (saved) {
            const QString visitNo = text(visit, QStringLiteral("visit_no"));
            QVERIFY2(message.startsWith(QStringLiteral("تم حفظ الجلسة ")) && message.contains(visitNo), qPrintable(message));
            if (invoiced)
                QVERIFY2(message.contains(QStringLiteral("والفاتورة ") + isolatedLtr(text(visit, QStringLiteral("inv_no")))),
                         qPrintable(message));
            else
                QVERIFY2(message.endsWith(QStringLiteral("دون فاتورة")), qPrintable(message));
            // Said as the editor closed, and in view over the book now on top.
            auto* bar = child<QLabel>(&book.stack, QStringLiteral("snackbar"));
            // childAt gives the topmost visible widget at that point, so this fails if the book
            // returning to the top covers the message, even though its text is set.
            QCOMPARE(book.stack.childAt(bar->geometry().center()), bar);
            screenshot(&book.stack, QStringLiteral("appointments-visit-saved"));
        } else {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        }

        // The statuses are in the same menu; "لم يحضر" frees the time.
        book.chooseFromBlockMenu(id, QStringLiteral("markMissedAction"));
        // Reached by all three rows, so marking as missed is tried both from a finished visit and
        // from one that was left.
        QCOMPARE(text(c.stored(id), QStringLiteral("status")), words::kAppointmentMissed);
    }

    // Booked in another doctor's column than the plan's, "بدء الجلسة" asks who did the work, the
    // appointment's doctor chosen at first; the visit and its invoice are written for the doctor
    // picked with the mouse, or nothing opens when the question is dismissed.
    void startVisitAsksWhoDidTheWork_data()
    {
        // `answer` is the object name of the button to press in the question. An empty
        // `doctorName` marks the row in which no visit may come about.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("doctorName");
        QTest::newRow("the appointment's doctor") << QStringLiteral("appointmentDoctorOption") << QStringLiteral("د. كريم");
        QTest::newRow("the plan's doctor") << QStringLiteral("planDoctorOption") << QStringLiteral("د. هدى");
        QTest::newRow("dismissed") << QStringLiteral("cancelButton") << QString();
    }

    void startVisitAsksWhoDidTheWork()
    {
        QFETCH(QString, answer);
        QFETCH(QString, doctorName);
        BookClinic c;
        // The plan is huda's while the booking below is made in karim's column; that difference is
        // what brings up the question.
        c.clinic.repo().saveTreatmentPlan(c.sami, std::nullopt, c.huda, QStringLiteral("تقويم"), words::kCaseOpen, QString(),
                                          {ClinicRepo::PlanItem(QStringLiteral("تنظيف"), 1, 100)});
        OpenBook book(c.clinic.repo(), bookDay());
        ModalDriver booking;
        booking.whenOpens(kAppointmentDialog, [](QDialog* dialog) {
            choosePatient(dialog, QStringLiteral("سامي"));
            QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("saveButton")), Qt::LeftButton);
        });
        book.clickSlot(book.columnOf(c.karim), book.slotOf(10, 0));
        QVERIFY(booking.dialogSeen() && !booking.timedOut());
        QTRY_COMPARE(book.grid()->book().blocks.size(), qsizetype(1));
        const qint64 id = book.grid()->book().blocks.first().id;

        ModalDriver question;
        question.whenOpens(QStringLiteral("workingDoctorDialog"), [&](QDialog* dialog) {
            auto* appointmentDoctor = child<QRadioButton>(dialog, QStringLiteral("appointmentDoctorOption"));
            QVERIFY(appointmentDoctor->isChecked());
            QVERIFY(appointmentDoctor->text().contains(QStringLiteral("د. كريم")));
            QVERIFY(child<QRadioButton>(dialog, QStringLiteral("planDoctorOption"))->text().contains(QStringLiteral("د. هدى")));
            screenshot(dialog, QStringLiteral("appointments-who-did-the-work"));
            // Looked up as QAbstractButton because the answer may be a radio button or the cancel
            // button. A radio button only selects and leaves the dialog open, so the continue
            // button must follow; cancelling closes it and the next step is skipped.
            QTest::mouseClick(child<QAbstractButton>(dialog, answer), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("continueButton")), Qt::LeftButton);
        });
        book.chooseFromBlockMenu(id, QStringLiteral("startVisitAction"));
        QVERIFY(question.dialogSeen() && !question.timedOut());
        // With the question dismissed there is no editor to go on with, so this row ends after
        // checking that the book is still on top and no visit was written.
        if (doctorName.isEmpty()) {
            QCOMPARE(book.stack.top(), book.screen);
            QCOMPARE(c.clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM visits")).toInt(), 0);
            return;
        }
        QTRY_COMPARE(book.stack.top()->objectName(), QStringLiteral("visitCreateScreen"));
        QWidget* editor = book.stack.top();
        QCOMPARE(child<QLineEdit>(editor, QStringLiteral("doctorField"))->text(), doctorName);
        QTest::mouseClick(child<QPushButton>(editor, QStringLiteral("saveButton")), Qt::LeftButton);
        QTRY_COMPARE(book.stack.top(), book.screen);

        const qint64 doctorId = doctorName == QStringLiteral("د. كريم") ? c.karim : c.huda;
        const Row visit = c.clinic.sql().row(QStringLiteral("SELECT doctor_id, doctor, invoice_id FROM visits"));
        // Found through the visit's own invoice_id, so this also proves that the visit is linked
        // to its invoice.
        const Row invoice = c.clinic.sql().row(QStringLiteral("SELECT doctor_id, doctor, total FROM invoices WHERE id = ?"),
                                               {visit.value(QStringLiteral("invoice_id"))});
        // Both records keep the doctor's id and the name as text, and both must follow the answer,
        // not only one of them.
        for (const Row& written : {visit, invoice}) {
            QCOMPARE(integer(written, QStringLiteral("doctor_id")), doctorId);
            QCOMPARE(text(written, QStringLiteral("doctor")), doctorName);
        }
        // The plan has a single item priced at 100, so the whole total comes from it.
        QCOMPARE(number(invoice, QStringLiteral("total")), 100.0);
    }

    // A double click edits; "إلغاء الموعد" asks, then cancels and leaves the block faint in place.
    void editAndCancel()
    {
        BookClinic c;
        const qint64 id = c.book(c.mona, c.huda, at(bookDay(), 13, 0), 30, QStringLiteral("كشف"));
        OpenBook book(c.clinic.repo(), bookDay());

        ModalDriver driver;
        driver.whenOpens(kAppointmentDialog, [&](QDialog* dialog) {
            QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("appointmentReasonField"))->text(), QStringLiteral("كشف"));
            // An edit may change the details but not whose appointment it is, so the patient field
            // is locked, unlike in a new booking.
            QVERIFY(!child<PatientChoice>(dialog, QStringLiteral("patientChoice"))->isEnabled());
            typeInto(child<QLineEdit>(dialog, QStringLiteral("appointmentReasonField")), QStringLiteral("خلع"));
            click(dialog, QStringLiteral("saveButton"));
        });
        book.grid()->scrollToBlock(id);
        QTest::mouseDClick(book.viewport(), Qt::LeftButton, {}, book.grid()->blockVisualRect(id).center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(driver.dialogSeen());
        QCOMPARE(text(c.stored(id), QStringLiteral("reason")), QStringLiteral("خلع"));

        ModalDriver question;
        question.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* confirm) { click(confirm, QStringLiteral("confirmButton")); });
        book.chooseFromBlockMenu(id, QStringLiteral("cancelAppointmentAction"));
        QVERIFY(question.dialogSeen());
        // Cancelling keeps the row and changes its status, so the appointment can still be looked
        // up by its id.
        QCOMPARE(text(c.stored(id), QStringLiteral("status")), words::kCancelled);
        QVERIFY(book.grid()->book().block(id));
    }

    // The week view: one doctor, the clinic's seven days from Saturday, each appointment in its
    // day's column.
    void weekOfADoctor()
    {
        BookClinic c;
        const qint64 saturday = c.book(c.sami, c.huda, at(bookDay(), 9, 0), 45, QStringLiteral("تقويم"));
        const qint64 monday = c.book(c.mona, c.huda, at(bookDay().addDays(2), 16, 0), 30, QStringLiteral("متابعة"));
        // On the same Saturday but with karim, so it must stay out of huda's week: three
        // appointments are stored and only two blocks are expected.
        c.book(c.ali, c.karim, at(bookDay(), 9, 0), 30);
        // Opened on the Monday on purpose: the week must still begin two days earlier, on the
        // Saturday.
        OpenBook book(c.clinic.repo(), bookDay().addDays(2));
        book.grid()->setFocus();
        book.grid()->scrollToBlock(monday);
        // Selecting the block comes before the change of tab, because the week view takes its
        // doctor from the selected block.
        QTest::mouseClick(book.viewport(), Qt::LeftButton, {}, book.grid()->blockVisualRect(monday).center());
        QCOMPARE(book.grid()->selectedAppointment(), std::optional<qint64>(monday));

        book.screen->appBar()->tabBar()->setCurrentIndex(1);   // the week of the chosen block's doctor
        book.waitForRead();
        QTRY_COMPARE(book.grid()->book().columns.size(), qsizetype(7));
        const BookLayout& week = book.grid()->book();
        QCOMPARE(week.columns.first().day, bookDay());
        QCOMPARE(week.columns.first().title, QStringLiteral("السبت"));
        QCOMPARE(week.blocks.size(), qsizetype(2));
        QCOMPARE(week.block(saturday)->column, 0);
        QCOMPARE(week.block(monday)->column, 2);
        // The first column is at the start edge: on the right.
        QVERIFY(book.grid()->slotVisualRect(0, 0).left() > book.grid()->slotVisualRect(1, 0).left());
        screenshot(&book.stack, QStringLiteral("appointments-week"));

        // The third tab is the recall list.
        book.screen->appBar()->tabBar()->setCurrentIndex(2);
        // The recall list takes the place of the grid, so both are checked: one visible, the other
        // hidden.
        QTRY_VERIFY(book.screen->recalls()->isVisible());
        QVERIFY(!book.grid()->isVisible());
    }

    // A busy day: blocks side by side in right-to-left order, each status in its colour.
    void busyDayScreenshot()
    {
        BookClinic c;
        QList<qint64> doctors{c.huda, c.karim};
        for (const QString& name : {QStringLiteral("د. ليلى"), QStringLiteral("د. مازن"), QStringLiteral("د. نور")})
            doctors << c.clinic.repo().createDoctor({{QStringLiteral("name"), name}});
        const QStringList reasons{QStringLiteral("كشف"), QStringLiteral("حشوة"), QStringLiteral("تنظيف"), QStringLiteral("تقويم"),
                                  QString()};
        int n = 0;
        for (const qint64 doctor : doctors) {
            // Sixteen starts 45 minutes apart fill the day: the first is at 09:00 and the last, 15
            // × 45 = 675 minutes later, at 20:15.
            for (int slot = 0; slot < 16; ++slot) {
                ++n;
                // Each appointment gets a patient of its own, numbered by n from 1 to 80, so no
                // patient is booked with two doctors at the same hour.
                const qint64 patient = c.patient(QStringLiteral("مريض %1").arg(n), QStringLiteral("05%1").arg(n), doctor);
                // Every third one lasts the full 45 minutes and touches the next; the others last
                // 30 and leave a gap of 15, so none overlap. Slot 15 is a long one and ends at
                // 21:00 exactly. The reasons go round by n % 5, which leaves every fifth block
                // without one.
                const qint64 id = c.book(patient, doctor, at(bookDay(), 9).addSecs(qint64(slot) * 45 * 60), slot % 3 ? 30 : 45,
                                         reasons.at(n % reasons.size()));
                const QStringList statuses = words::appointmentStatuses();
                // Set after booking, as a new appointment starts out as booked; the request has no
                // status filled in.
                c.clinic.repo().setAppointmentStatus(id, statuses.at((n + slot) % statuses.size()));
            }
        }
        OpenBook book(c.clinic.repo(), bookDay());
        QCOMPARE(book.grid()->book().columns.size(), qsizetype(5));
        // Five doctors with 16 appointments each; all 80 must have a block, whatever their status.
        QCOMPARE(book.grid()->book().blocks.size(), qsizetype(80));
        QVERIFY(book.grid()->slotVisualRect(0, 0).left() > book.grid()->slotVisualRect(1, 0).left());
        QVERIFY(!book.grid()->accessibleDescription().isEmpty());
        screenshot(&book.stack, QStringLiteral("appointments-busy-day"));
    }

    // The day's list on paper: per doctor, in the order of the day, without cancelled ones.
    void printedDayList()
    {
        BookClinic c;
        // Booked in the wrong order, 11:00 before 09:00, so the list can only come out right if it
        // is sorted by time.
        c.book(c.mona, c.huda, at(bookDay(), 11, 0), 30, QStringLiteral("حشوة"));
        c.book(c.sami, c.huda, at(bookDay(), 9, 0), 30, QStringLiteral("كشف"));
        c.book(c.ali, c.karim, at(bookDay(), 10, 0), 30);
        // Takes the id straight from book() and cancels it; this 15:00 appointment must be missing
        // from both the rows and the count.
        c.clinic.repo().cancelAppointment(c.book(c.ali, c.huda, at(bookDay(), 15, 0), 30));
        c.book(c.ali, c.huda, at(bookDay().addDays(1), 9, 0), 30);   // another day

        const print::PrintedDocument doc = print::appointmentDayDocument(c.clinic.repo(), bookDay());
        // A doctor's heading is a row of one cell, followed by that doctor's appointments as time,
        // patient, phone and reason, with "-" where no reason was given.
        const QList<QStringList> expected{
            {nameWithCode(QStringLiteral("د. كريم"), QStringLiteral("1"))},
            {QStringLiteral("10:00 - 10:30"), QStringLiteral("علي"), QStringLiteral("0553"), QStringLiteral("-")},
            {nameWithCode(QStringLiteral("د. هدى"), QStringLiteral("2"))},
            {QStringLiteral("09:00 - 09:30"), QStringLiteral("سامي"), QStringLiteral("0551"), QStringLiteral("كشف")},
            {QStringLiteral("11:00 - 11:30"), QStringLiteral("منى"), QStringLiteral("0552"), QStringLiteral("حشوة")},
        };
        QCOMPARE(doc.rows, expected);
        // The indexes of the heading rows within doc.rows: karim's at 0 with one appointment after
        // it, so huda's follows at 2.
        QCOMPARE(doc.groupHeadings, (QList<qsizetype>{0, 2}));
        // The count covers what is printed, one for karim and two for huda, and leaves out the
        // headings, the cancelled appointment and the one on the next day.
        QCOMPARE(doc.details.at(1).value, QStringLiteral("3"));
    }
};

QTEST_MAIN(TestAppointmentsScreen)
#include "tst_appointments_screen.moc"
