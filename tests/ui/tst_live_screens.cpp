// Screens of two workstations on one server clinic: the patient's file open on one follows a
// receipt saved on the other, in place; an appointment booked on the other reaches the file's
// header, the dashboard and the recall list; and the window of a workstation that loses the server
// says so, in its lists too, refuses a save with the same words while keeping what was typed, and
// works again by itself once the server is back. Runs only against a server (DORIRO_TEST_SERVER), stopping and
// starting it through its script (DORIRO_TEST_SERVER_SCRIPT).

#include "support/billing_fixture.h"
#include "support/server_script.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/doriro_clinic_app.h"
#include "app/startup.h"
#include "core/db/change_listener.h"
#include "core/db/server_link.h"
#include "core/format/format.h"
#include "ui/screens/appointments/recalls_tab.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/live_screens.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_detail/patient_file_tab.h"
#include "ui/screens/patient_select_dialog.h"
#include "ui/screens/patients_screen.h"
#include "ui/screens/receipt_dialog.h"
#include "ui/screens/statement_screen.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/server_link_banner.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

using namespace clinic;
using test::child;
using test::click;
using test::ModalDriver;

namespace {

// Turns the mouse wheel over `view` by `notches` towards the end of the list.
void scrollDown(QAbstractScrollArea* view, int notches)
{
    QWidget* viewport = view->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

void clickTab(QTabWidget* tabs, const QString& label)
{
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == label)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    }
}

// Another workstation's window: its screens read again as the listener hears the clinic's writes.
struct FollowingWindow {
    FollowingWindow(const ServerTarget& server, QSize size) : changes(server), listening(&changes, &ChangeListener::listening)
    {
        window.resize(size);
        QObject::connect(&changes, &ChangeListener::changed, &window,
                         [this](const ChangeBatch& batch) { refreshScreensConcerned(&window, batch); });
    }
    // Shows the window once the listener hears the server.
    bool show()
    {
        window.show();
        // The listener may have been heard while the window was being shown.
        return QTest::qWaitForWindowExposed(&window) && (!listening.isEmpty() || listening.wait(10000));
    }

    QWidget window;
    ChangeListener changes;
    QSignalSpy listening;
};

} // namespace

class TestLiveScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (test::ServerDatabase::serverUnderTest().isEmpty())
            QSKIP("needs a PostgreSQL server (DORIRO_TEST_SERVER)");
        prepareApplication(*qApp);
    }

    // The doctor's workstation shows the patient's receipts, scrolled down; the reception saves a
    // receipt: the header's balance follows and the new receipt is listed, with the same tab open
    // and the list where the doctor left it.
    void patientFileFollowsAReceiptSavedElsewhere()
    {
        test::BillingFixture reception;
        for (int i = 0; i < 40; ++i)
            reception.repo().createReceipt(reception.patientId, 1, QStringLiteral("كاش"), QString());
        const QString connection = QStringLiteral("doctor-workstation");
        {
            ClinicRepo doctor(reception.clinic.appDb().server().open(connection));
            FollowingWindow following(reception.clinic.appDb().server(), QSize(1100, 720));
            auto* layout = new QVBoxLayout(&following.window);
            auto* file = new PatientDetailScreen(doctor, reception.patientId);
            layout->addWidget(file);
            QVERIFY(following.show());
            QTRY_VERIFY(file->tabs());

            clickTab(file->tabs(), QStringLiteral("قبض"));
            const int receiptsTab = file->tabs()->currentIndex();
            auto* tab = qobject_cast<PatientListTab*>(file->tabs()->currentWidget());
            QVERIFY(tab);
            CardListView* list = tab->list();
            QTRY_COMPARE(list->model()->rowCount(), 40);
            QListView* view = list->view();
            scrollDown(view, 3);
            const int scrolled = view->verticalScrollBar()->value();
            QVERIFY(scrolled > 0);
            const auto balance = [file] { return child<QLabel>(file, QStringLiteral("patientBalance"))->text(); };
            QVERIFY(balance().contains(QStringLiteral("40.00")));

            reception.repo().createReceipt(reception.patientId, 75, QStringLiteral("كاش"), QString());
            QTRY_VERIFY_WITH_TIMEOUT(balance().contains(QStringLiteral("115.00")), 5000);
            QTRY_COMPARE(list->model()->rowCount(), 41);
            QCOMPARE(file->tabs()->currentIndex(), receiptsTab);
            QCOMPARE(view->verticalScrollBar()->value(), scrolled);
            test::screenshot(&following.window, QStringLiteral("patient_file_followed"));
        }
        closeConnection(connection);
    }

    // The patient, last seen eight months ago, is on the doctor's recall list; the reception books
    // one appointment this morning and one a year ahead: the file's header names the next, the
    // dashboard counts today's, and the patient leaves the recall list.
    void appointmentBookedElsewhereReachesTheScreens()
    {
        test::BillingFixture reception;
        reception.sql().exec(QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id, doctor_id) VALUES ('V-1', ?, ?, ?)"),
                             {isoOf(QDateTime::currentDateTime().addMonths(-8)), reception.patientId, reception.doctorId});
        const QString connection = QStringLiteral("doctor-workstation");
        {
            ClinicRepo doctor(reception.clinic.appDb().server().open(connection));
            FollowingWindow following(reception.clinic.appDb().server(), QSize(1280, 800));
            auto* layout = new QHBoxLayout(&following.window);
            auto* file = new PatientDetailScreen(doctor, reception.patientId);
            auto* dashboard = new DashboardScreen(doctor);
            auto* recalls = new RecallsTab(doctor);
            layout->addWidget(file);
            layout->addWidget(dashboard);
            layout->addWidget(recalls);
            QVERIFY(following.show());
            QTRY_VERIFY(file->tabs());
            QTRY_COMPARE(recalls->list()->model()->rowCount(), 1);
            QTRY_VERIFY(!dashboard->isLoading());
            const auto counts = [dashboard] { return child<QLabel>(dashboard, QStringLiteral("appointmentsText"))->text(); };
            QVERIFY(counts().contains(QStringLiteral("المواعيد عدا الملغاة: 0 ")));

            ClinicRepo::AppointmentRequest request;
            request.patientId = reception.patientId;
            request.doctorId = reception.doctorId;
            request.start = QDateTime(QDate::currentDate(), QTime(0, 0));
            reception.repo().bookAppointment(request);
            request.start = QDateTime(QDate::currentDate().addYears(1), QTime(10, 0));
            reception.repo().bookAppointment(request);

            QTRY_VERIFY_WITH_TIMEOUT(counts().contains(QStringLiteral("المواعيد عدا الملغاة: 1 ")), 5000);
            QTRY_COMPARE(recalls->list()->model()->rowCount(), 0);
            QTRY_VERIFY(file->findChild<QLabel*>(QStringLiteral("patientNextAppointment")) &&
                        file->findChild<QLabel*>(QStringLiteral("patientNextAppointment"))
                            ->text()
                            .contains(isolatedLtr(QDate::currentDate().addYears(1).toString(Qt::ISODate))));
        }
        closeConnection(connection);
    }

    // The patients list searched while the server is away says it could not reach the server,
    // not that the clinic has no patients; once the server is back the same search lists them.
    void listReadWhileTheServerIsAwaySaysSo()
    {
        test::BillingFixture clinic;
        ChangeListener changes(clinic.clinic.appDb().server());
        QSignalSpy listening(&changes, &ChangeListener::listening);
        QVERIFY(listening.wait(10000));
        PatientsScreen screen(clinic.repo());
        screen.resize(1366, 768);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        CardListView* list = screen.list();
        QTRY_COMPARE(list->state(), CardListView::State::List);

        QVERIFY(test::runServerScript(QStringLiteral("halt")));
        bool halted = true;
        const auto resumeAfterAFailure = qScopeGuard([&halted] {
            if (halted)
                test::runServerScript(QStringLiteral("resume"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(ServerLink::instance().isDown(), ChangeListener::kProbeMs * 5);
        click(&screen, QStringLiteral("searchButton"));
        QTRY_COMPARE(list->state(), CardListView::State::Empty);
        QCOMPARE(child<QLabel>(list, QStringLiteral("cardListEmpty"))->text(), QStringLiteral("تعذّر الاتصال بالخادم"));
        // The patient choosers that read for themselves say the same: the statement's and the
        // patient-choice dialog's list.
        StatementScreen statement(clinic.repo());
        statement.show();
        QLabel* noPatients = child<QLabel>(&statement, QStringLiteral("noPatients"));
        QTRY_VERIFY(noPatients->isVisible());
        QCOMPARE(noPatients->text(), QStringLiteral("تعذّر الاتصال بالخادم"));
        PatientSelectDialog chooser(clinic.repo(), nullptr);
        chooser.show();
        auto* matches = chooser.findChild<CardListView*>();
        QVERIFY(matches);
        QTRY_COMPARE(child<QLabel>(matches, QStringLiteral("cardListEmpty"))->text(), QStringLiteral("تعذّر الاتصال بالخادم"));
        QVERIFY(matches->state() == CardListView::State::Empty);

        QVERIFY(test::runServerScript(QStringLiteral("resume")));
        halted = false;
        QTRY_VERIFY_WITH_TIMEOUT(!ServerLink::instance().isDown(), ChangeListener::kProbeMs * 10);
        click(&screen, QStringLiteral("searchButton"));
        QTRY_COMPARE(list->state(), CardListView::State::List);
        QCOMPARE(list->model()->rowCount(), 1);
    }

    // The server stops while a receipt is being typed: the banner shows, the save is refused with
    // the banner's words and the dialog keeps the amount; the server comes back: the banner goes
    // by itself and the same dialog saves.
    void lostServerShowsTheBannerAndKeepsTheDialog()
    {
        test::BillingFixture clinic;
        ChangeListener changes(clinic.clinic.appDb().server());
        QSignalSpy listening(&changes, &ChangeListener::listening);
        QVERIFY(listening.wait(10000));
        DoriroClinicApp window(clinic.repo());
        // The window's frame is under test: a blank page in place of the splash and its sign-in.
        window.navigation()->replace(new QWidget);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* banner = child<QLabel>(&window, QStringLiteral("serverLinkBanner"));
        QVERIFY(!banner->isVisible());
        QCOMPARE(banner->accessibleName(), ServerLinkBanner::text());

        bool bannerWhileDown = false;
        bool stayedOpen = false;
        QString refusal;
        QString typed;
        bool bannerGone = false;
        ModalDriver driver;
        driver.whenOpens(
            QStringLiteral("receiptDialog"),
            [&](QDialog* dialog) {
                QVERIFY(test::runServerScript(QStringLiteral("halt")));
                QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), ChangeListener::kProbeMs * 5);
                bannerWhileDown = true;
                test::screenshot(&window, QStringLiteral("server_link_lost"));
                test::typeInto(child<QLineEdit>(dialog, QStringLiteral("receiptAmountField")), QStringLiteral("60"));
                QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("saveButton")), Qt::LeftButton);
                stayedOpen = dialog->isVisible();
                refusal = Snackbar::currentMessage(dialog);
                typed = child<QLineEdit>(dialog, QStringLiteral("receiptAmountField"))->text();

                QVERIFY(test::runServerScript(QStringLiteral("resume")));
                QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisible(), ChangeListener::kProbeMs * 10);
                bannerGone = true;
                QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("saveButton")), Qt::LeftButton);
            },
            60000);
        const bool saved = ReceiptDialog::createForPatient(&window, clinic.repo(), clinic.patientId, clinic.caseId);
        if (!bannerGone)
            test::runServerScript(QStringLiteral("resume"));
        QVERIFY(bannerWhileDown);
        QVERIFY(stayedOpen);
        QCOMPARE(refusal, ServerLinkBanner::text());
        QCOMPARE(typed, QStringLiteral("60"));
        QVERIFY(bannerGone);
        QVERIFY(saved);
        QCOMPARE(clinic.count(QStringLiteral("receipts")), 1);
    }
};

QTEST_MAIN(TestLiveScreens)
#include "tst_live_screens.moc"
