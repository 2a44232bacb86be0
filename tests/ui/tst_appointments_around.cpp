// The appointment book seen from the rest of the program, driven as a person does: the recall
// list ("المتابعة") books a due patient who then leaves it and opens a patient's file; the file's
// header shows the next appointment once one is booked from its tab "المواعيد"; the dashboard's
// card counts the day's appointments by status.

#include "support/billing_fixture.h"
#include "page_driver.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "ui/screens/appointments/book_layout.h"
#include "ui/screens/appointments/recalls_tab.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_detail/patient_header.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

QDateTime at(const QDate& day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// An appointment of the fixture's patient with its doctor, 15 minutes from `start`.
qint64 book(BillingFixture& clinic, const QDateTime& start, const QString& reason = QString())
{
    ClinicRepo::AppointmentRequest request;
    request.patientId = clinic.patientId;
    request.doctorId = clinic.doctorId;
    request.start = start;
    request.reason = reason;
    return clinic.repo().bookAppointment(request);
}

// Every day open 09:00–21:00, so that a booking a year ahead never falls on a closed Friday.
void openEveryDay(ClinicRepo& repo)
{
    ClinicRepo::ClinicProfile profile = repo.clinicProfile();
    profile.workingHours.day(Qt::Friday) = profile.workingHours.day(Qt::Saturday);
    repo.saveClinicProfile(profile);
}

// Books in the open booking dialog as a person does: End to the date's year and the arrow key up
// (a year from today), 10:00 typed as the time, the reason typed, then "حفظ".
void bookAYearAhead(QDialog* dialog, const QString& reason)
{
    auto* date = child<QDateEdit>(dialog, QStringLiteral("appointmentDateField"));
    // To the year, at one end of the field or the other as the direction lays the date out.
    for (Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(date, key);
        if (date->currentSection() == QDateTimeEdit::YearSection)
            break;
    }
    QTest::keyClick(date, Qt::Key_Up);
    QCOMPARE(date->date(), QDate::currentDate().addYears(1));
    typeInto(child<QComboBox>(dialog, QStringLiteral("appointmentTimeField"))->lineEdit(), QStringLiteral("10:00"));
    type(dialog, QStringLiteral("appointmentReasonField"), reason);
    click(dialog, QStringLiteral("saveButton"));
}

// A patient of the fixture's doctor, with a phone.
qint64 addPatientWithPhone(BillingFixture& clinic, const QString& code, const QString& name, const QString& phone)
{
    return clinic.sql().insert(QStringLiteral("INSERT INTO patients (code, name, phone, doctor_id, created_at) "
                                              "VALUES (?, ?, ?, ?, '2025-01-01 08:00:00')"),
                               {code, name, phone, clinic.doctorId});
}

void addVisit(BillingFixture& clinic, qint64 patientId, const QDateTime& when)
{
    static int visits = 0;
    clinic.sql().exec(QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id, doctor_id, created_at) VALUES (?, ?, ?, ?, ?)"),
                      {QStringLiteral("V-T%1").arg(++visits), isoOf(when), patientId, clinic.doctorId, isoOf(when)});
}

// A plan of the patient with one item still to carry out.
void addOpenPlan(BillingFixture& clinic, qint64 patientId, const QString& title)
{
    clinic.addPlanItem(clinic.addCase(patientId, clinic.doctorId, title), QStringLiteral("حشوة"), 1, 150);
}

// The fixture's patient last seen eight months ago, one with an open plan and no visit, one seen
// yesterday (not due).
struct RecallClinic : BillingFixture {
    RecallClinic()
    {
        openEveryDay(repo());
        sql().exec(QStringLiteral("UPDATE patients SET phone = '0551234567' WHERE id = ?"), {patientId});
        addVisit(*this, patientId, QDateTime::currentDateTime().addMonths(-8));
        planPatientId = addPatientWithPhone(*this, QStringLiteral("P-20"), QStringLiteral("سلمى"), QStringLiteral("0569876543"));
        addOpenPlan(*this, planPatientId, QStringLiteral("حشوات"));
        recentPatientId = addPatientWithPhone(*this, QStringLiteral("P-21"), QStringLiteral("خالد"), QString());
        addVisit(*this, recentPatientId, QDateTime::currentDateTime().addDays(-1));
    }
    qint64 planPatientId = 0;
    qint64 recentPatientId = 0;
};

// The list once read.
CardListView* readList(QWidget* screen, const QString& name)
{
    auto* list = child<CardListView>(screen, name);
    return QTest::qWaitFor([&] { return list->state() != CardListView::State::Loading; }) ? list : nullptr;
}

void clickTab(QTabWidget* tabs, const QString& label)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == label)
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    }
    QCOMPARE(tabs->tabText(tabs->currentIndex()), label);
}

} // namespace

class TestAppointmentsAround : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // The due patients, longest waiting first, each with phone, doctor, last visit and reason;
    // "حجز موعد" books the first, who leaves the list; a click on a card opens the patient's file.
    void recallListBooksAndOpensTheFile()
    {
        RecallClinic clinic;
        auto* tab = new RecallsTab(clinic.repo());
        Pages pages(tab);
        CardListView* list = readList(tab, QStringLiteral("recallsList"));
        QVERIFY(list);
        QAbstractItemModelTester tester(list->model());
        QCOMPARE(list->model()->rowCount(), 2);
        const CardText first = cardAt(list, 0);
        QCOMPARE(first.title, nameWithCode(QStringLiteral("مريم"), QStringLiteral("P-1")));
        QVERIFY2(first.subtitle.contains(QStringLiteral("الهاتف: 0551234567")) && first.subtitle.contains(QStringLiteral("د. سامي")) &&
                     first.subtitle.contains(QStringLiteral("آخر زيارة: ") + isolatedLtr(QDate::currentDate().addMonths(-8).toString(Qt::ISODate))) &&
                     first.subtitle.endsWith(QStringLiteral("\nآخر زيارة منذ أكثر من 6 أشهر")),
                 qPrintable(first.subtitle));
        QCOMPARE(cardAt(list, 1).title, nameWithCode(QStringLiteral("سلمى"), QStringLiteral("P-20")));
        QVERIFY(cardAt(list, 1).subtitle.endsWith(QStringLiteral("آخر زيارة: ") + isolatedLtr(QStringLiteral("-")) +
                                                  QStringLiteral("\nخطة علاج غير مكتملة")));
        screenshot(&pages.stack, QStringLiteral("recall-list"));

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("appointmentDialog"), [](QDialog* dialog) { bookAYearAhead(dialog, QStringLiteral("متابعة")); });
        clickCardAction(list, 0, 0, 1);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        const Row booked = clinic.repo().nextAppointment(clinic.patientId);
        QCOMPARE(text(booked, QStringLiteral("starts_at")), isoOf(at(QDate::currentDate().addYears(1), 10)));
        QCOMPARE(text(booked, QStringLiteral("reason")), QStringLiteral("متابعة"));
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(cardAt(list, 0).title, nameWithCode(QStringLiteral("سلمى"), QStringLiteral("P-20")));

        clickCard(list, 0);
        auto* file = qobject_cast<PatientDetailScreen*>(pages.stack.top());
        QVERIFY(file);
        QCOMPARE(file->patientId(), clinic.planPatientId);
    }

    // A file without appointments shows none in its header; one booked from the tab "المواعيد"
    // shows there (day, time, doctor) and in the tab, whose card opens it again for editing.
    void fileShowsTheNextAppointment()
    {
        BillingFixture clinic;
        openEveryDay(clinic.repo());
        NavigationStack stack;
        stack.resize(1280, 800);
        stack.push(new QWidget);
        stack.show();
        QVERIFY(PatientDetailScreen::open(stack.top(), clinic.repo(), clinic.patientId));
        QPointer<PatientDetailScreen> file = qobject_cast<PatientDetailScreen*>(stack.top());
        QTRY_VERIFY(file->tabs());
        auto* next = child<QLabel>(file, QStringLiteral("patientNextAppointment"));
        QTest::qWait(50);   // the header's own read
        QVERIFY(next->isHidden());

        clickTab(file->tabs(), QStringLiteral("المواعيد"));
        CardListView* list = readList(file->tabs()->currentWidget(), QStringLiteral("appointmentsList"));
        QVERIFY(list);
        QCOMPARE(list->state(), CardListView::State::Empty);

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("appointmentDialog"), [](QDialog* dialog) { bookAYearAhead(dialog, QStringLiteral("كشف")); });
        click(file->tabs()->currentWidget(), QStringLiteral("bookAppointmentButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());

        const QDate day = QDate::currentDate().addYears(1);
        // The file reads again: a new header, drawn from what the store now holds.
        QTRY_VERIFY(file->findChild<QLabel*>(QStringLiteral("patientNextAppointment")) &&
                    !file->findChild<QLabel*>(QStringLiteral("patientNextAppointment"))->isHidden());
        next = child<QLabel>(file, QStringLiteral("patientNextAppointment"));
        QCOMPARE(next->text(), QStringLiteral("الموعد القادم: ") + weekdayName(day) + QLatin1Char(' ') +
                                   isolatedLtr(day.toString(Qt::ISODate)) + QStringLiteral(" • ") +
                                   isolatedLtr(QStringLiteral("10:00–10:15")) + QStringLiteral(" • الطبيب: د. سامي"));
        screenshot(&stack, QStringLiteral("patient-file-appointments"));
        list = readList(file->tabs()->currentWidget(), QStringLiteral("appointmentsList"));
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(cardAt(list, 0).trailing, words::kAppointmentBooked);
        QVERIFY(cardAt(list, 0).subtitle.contains(QStringLiteral("السبب: كشف")));

        driver.whenOpens(QStringLiteral("appointmentDialog"), [](QDialog* dialog) {
            type(dialog, QStringLiteral("appointmentReasonField"), QStringLiteral("تنظيف"));
            click(dialog, QStringLiteral("saveButton"));
        });
        clickCard(list, 0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QTRY_VERIFY(cardAt(list, 0).subtitle.contains(QStringLiteral("السبب: تنظيف")));
        QCOMPARE(clinic.count(QStringLiteral("appointments")), 1);
    }

    // Five appointments today, one of each status: four count (the cancelled one does not), each
    // status counts one, and the card follows a booking made since at the next read.
    void dashboardCountsTodaysAppointments()
    {
        BillingFixture clinic;
        const QDate today = QDate::currentDate();
        const QStringList statuses = words::appointmentStatuses();
        for (int i = 0; i < statuses.size(); ++i) {
            const qint64 id = book(clinic, at(today, 0).addSecs(15 * 60 * i));
            if (statuses.at(i) != words::kAppointmentBooked)
                clinic.repo().setAppointmentStatus(id, statuses.at(i));
        }
        auto* screen = new DashboardScreen(clinic.repo());
        Pages pages(screen);
        QTRY_VERIFY(!screen->isLoading());
        auto* card = child<QLabel>(screen, QStringLiteral("appointmentsText"));
        QCOMPARE(shownText(card).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("المواعيد عدا الملغاة: 4 (محجوز: 1، حضر: 1، تم: 1، لم يحضر: 1)   |   ملغى: 1"));
        // The one still booked began at midnight: nothing is to come.
        QCOMPARE(shownText(card).section(QLatin1Char('\n'), 1), QStringLiteral("لا مواعيد قادمة اليوم"));

        // Booked later today (when the day still has room), it is counted and listed as next.
        const QTime later = QTime::currentTime().addSecs(3600);
        const bool roomToday = later > QTime::currentTime() && later < QTime(23, 0);
        if (roomToday)
            book(clinic, at(today, later.hour(), 30), QStringLiteral("تنظيف"));
        else
            book(clinic, at(today, 2));
        click(screen, QStringLiteral("refreshAction"));
        QTRY_COMPARE(shownText(card).section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("المواعيد عدا الملغاة: 5 (محجوز: 2، حضر: 1، تم: 1، لم يحضر: 1)   |   ملغى: 1"));
        screenshot(&pages.stack, QStringLiteral("dashboard-appointments"));
        if (roomToday) {
            const QString next = shownText(card).section(QLatin1Char('\n'), 1);
            QVERIFY2(next.startsWith(QStringLiteral("• ")) && next.contains(QStringLiteral("مريم")) &&
                         next.contains(QStringLiteral("د. سامي")) && next.contains(QStringLiteral("تنظيف")),
                     qPrintable(next));
        }
    }

    // Up to three appointments to come, each as "time  patient (code) • doctor • reason".
    void dashboardCardText()
    {
        ClinicRepo::AppointmentDay day;
        day.total = 2;
        day.byStatus = {{words::kAppointmentBooked, 2}};
        day.next = {Row{{QStringLiteral("starts_at"), QStringLiteral("2026-12-20 10:30:00")},
                        {QStringLiteral("ends_at"), QStringLiteral("2026-12-20 10:45:00")},
                        {QStringLiteral("patient_name"), QStringLiteral("مريم")},
                        {QStringLiteral("patient_code"), QStringLiteral("P-1")},
                        {QStringLiteral("doctor_name"), QStringLiteral("د. سامي")},
                        {QStringLiteral("reason"), QString()}}};
        const QStringList lines = DashboardScreen::appointmentsText(day).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("المواعيد عدا الملغاة: 2 (محجوز: 2، حضر: 0، تم: 0، لم يحضر: 0)   |   ملغى: 0"));
        QCOMPARE(lines.at(1), QStringLiteral("• ") + isolatedLtr(QStringLiteral("10:30–10:45")) + QStringLiteral("  ") +
                                  nameWithCode(QStringLiteral("مريم"), QStringLiteral("P-1")) + QStringLiteral(" • د. سامي • -"));
    }
};

QTEST_MAIN(TestAppointmentsAround)
#include "tst_appointments_around.moc"
