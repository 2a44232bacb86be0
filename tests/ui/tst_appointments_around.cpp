// The appointment book seen from the rest of the program, driven as a person does: the recall
// list ("المتابعة") books a due patient who then leaves it and opens a patient's file; the file's
// header shows the next appointment once one is booked from its tab "المواعيد"; the dashboard's
// card counts the day's appointments by status.

#include "support/billing_fixture.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "core/repo/fixed_words.h"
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
#include <QTabWidget>
#include <QTextDocument>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// What a rich-text label shows, as plain text.
QString shownText(const QLabel* label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// A page shown as the top of a 1280×800 navigation stack over a placeholder opener.
struct Pages {
    explicit Pages(QWidget* page)
    {
        stack.resize(1280, 800);
        stack.push(new QWidget);
        stack.push(page);
        stack.show();
    }
    NavigationStack stack;
};

QDateTime at(const QDate& day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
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

    // Five appointments today, one of each status: four count (the cancelled one does not), each
    // status counts one, and the card follows a booking made since at the next read.
    void dashboardCountsTodaysAppointments()
    {
        BillingFixture clinic;
        const QDate today = QDate::currentDate();
        const QStringList statuses = words::appointmentStatuses();
        for (int i = 0; i < statuses.size(); ++i) {
            const qint64 id = clinic.repo().bookAppointment({clinic.patientId, clinic.doctorId, at(today, 0, 15 * i), 15});
            if (statuses.at(i) != words::kAppointmentBooked)
                clinic.repo().setAppointmentStatus(id, statuses.at(i));
        }
        auto* screen = new DashboardScreen(clinic.repo());
        Pages pages(screen);
        QTRY_VERIFY(!screen->isLoading());
        auto* card = child<QLabel>(screen, QStringLiteral("appointmentsText"));
        QCOMPARE(shownText(card).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("المجموع: 4   |   محجوز: 1   |   حضر: 1   |   تم: 1   |   لم يحضر: 1   |   ملغى: 1"));
        // The one still booked began at midnight: nothing is to come.
        QCOMPARE(shownText(card).section(QLatin1Char('\n'), 1), QStringLiteral("لا مواعيد قادمة اليوم"));

        // Booked later today (when the day still has room), it is counted and listed as next.
        const QTime later = QTime::currentTime().addSecs(3600);
        const bool roomToday = later > QTime::currentTime() && later < QTime(23, 0);
        if (roomToday)
            clinic.repo().bookAppointment({clinic.patientId, clinic.doctorId, at(today, later.hour(), 30), 15, std::nullopt,
                                           QStringLiteral("تنظيف")});
        else
            clinic.repo().bookAppointment({clinic.patientId, clinic.doctorId, at(today, 2), 15});
        click(screen, QStringLiteral("refreshAction"));
        QTRY_COMPARE(shownText(card).section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("المجموع: 5   |   محجوز: 2   |   حضر: 1   |   تم: 1   |   لم يحضر: 1   |   ملغى: 1"));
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
        QCOMPARE(lines.at(0), QStringLiteral("المجموع: 2   |   محجوز: 2   |   حضر: 0   |   تم: 0   |   لم يحضر: 0   |   ملغى: 0"));
        QCOMPARE(lines.at(1), QStringLiteral("• ") + isolatedLtr(QStringLiteral("10:30–10:45")) + QStringLiteral("  ") +
                                  nameWithCode(QStringLiteral("مريم"), QStringLiteral("P-1")) + QStringLiteral(" • د. سامي • -"));
    }
};

QTEST_MAIN(TestAppointmentsAround)
#include "tst_appointments_around.moc"
