// The dashboard and the assistant driven offscreen: figures and alerts on known rows, the
// assistant's opening, chips, sending and its failures, and the three ways in.

#include "support/test_clinic.h"
#include "page_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/ai_assistant_screen.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/patient_detail/patient_header.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/navigation_stack.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// One patient owing 300, one outstanding lab order of 100 against payments of 500, one item
// below its minimum.
void fillClinic(test::TestClinic& clinic)
{
    const Sql sql = clinic.sql();
    const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name, created_at) VALUES ('P-0001', 'مريم', ?)"),
                                      {nowIso()});
    sql.exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, total) VALUES ('INV-1', ?, ?, 300)"),
             {nowIso(), patient});
    const qint64 lab = sql.insert(QStringLiteral("INSERT INTO labs (code, name) VALUES ('LAB-0001', 'معمل النور')"));
    sql.exec(QStringLiteral("INSERT INTO lab_orders (order_no, dt, patient_id, lab_id, work_type, status, cost) "
                            "VALUES ('LABO-1', ?, ?, ?, 'تاج', 'مرسل', 100)"),
             {nowIso(), patient, lab});
    sql.exec(QStringLiteral("INSERT INTO lab_payments (voucher_no, dt, lab_id, amount) VALUES ('LABP-1', ?, ?, 500)"),
             {nowIso(), lab});
    clinic.repo().createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}, {QStringLiteral("min_qty"), 5}});
}

} // namespace

class TestDashboardAssistant : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // The exact summary of an empty clinic, and the one alert "الوضع مستقر".
    void dashboardOfAnEmptyClinic()
    {
        test::TestClinic clinic;
        auto* screen = new DashboardScreen(clinic.repo());
        Pages pages(screen);
        QVERIFY(screen->isLoading());   // the frame paints before the figures are read
        QCOMPARE(screen->appBar()->title(), QStringLiteral("الرئيسية"));
        auto* alerts = child<QLabel>(screen, QStringLiteral("alertsText"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(shownText(child<QLabel>(screen, QStringLiteral("summaryText"))),
                 QStringLiteral("👥 المرضى: 0   |   🧾 فواتير اليوم: 0.00   |   💵 قبض اليوم: 0.00\n"
                                "💳 رصيد المرضى: 0.00   |   🧪 مستحقات المعامل: 0.00   |   ⏳ أوامر معلّقة: 0   |   "
                                "⚠️ أصناف منخفضة: 0"));
        QTRY_VERIFY(shownText(alerts).startsWith(QStringLiteral("• الوضع مستقر: ")));
        QCOMPARE(shownText(alerts).count(QStringLiteral("•")), 1);
    }

    // A negative amount owed to laboratories keeps its minus sign in front; low stock, an
    // outstanding lab order and a patient owing money give three alerts in that order.
    void dashboardFiguresAndAlerts()
    {
        test::TestClinic clinic;
        fillClinic(clinic);
        auto* screen = new DashboardScreen(clinic.repo());
        Pages pages(screen);
        QTRY_VERIFY(!screen->isLoading());
        const QString summary = shownText(child<QLabel>(screen, QStringLiteral("summaryText")));
        QVERIFY2(summary.contains(QStringLiteral("🧪 مستحقات المعامل: \u200E-400.00")), qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("👥 المرضى: 1   |   🧾 فواتير اليوم: 300.00")));
        QVERIFY(summary.contains(QStringLiteral("⏳ أوامر معلّقة: 1   |   ⚠️ أصناف منخفضة: 1")));

        auto* alerts = child<QLabel>(screen, QStringLiteral("alertsText"));
        QTRY_COMPARE(shownText(alerts).split(QLatin1Char('\n')).size(), 3);
        const QStringList lines = shownText(alerts).split(QLatin1Char('\n'));
        QVERIFY(lines[0].startsWith(QStringLiteral("• تنبيه مخزون: ")));
        QVERIFY(lines[1].startsWith(QStringLiteral("• أوامر معامل معلّقة: ")));
        QCOMPARE(lines[2], QStringLiteral("• أعلى رصيد على مريض: مريم عليه 300.00، ويُنصح بمتابعة تحصيله."));
    }

    // Only the first four alerts are listed; none gives the placeholder.
    void alertsText()
    {
        QList<AiInsight> five;
        for (int i = 1; i <= 5; ++i)
            five.append({QStringLiteral("t%1").arg(i), QStringLiteral("d%1").arg(i), AiSeverity::info});
        QCOMPARE(DashboardScreen::alertsText(five), QStringLiteral("• t1: d1\n• t2: d2\n• t3: d3\n• t4: d4"));
        QCOMPARE(DashboardScreen::alertsText({}), QStringLiteral("لا توجد تنبيهات حالياً"));
    }

    // A failed read shows every figure at 0 and no alerts, and the page still works.
    void dashboardReadFailure()
    {
        test::TestClinic clinic;
        clinic.sql().exec(QStringLiteral("DROP TABLE stock_moves"));
        auto* screen = new DashboardScreen(clinic.repo());
        Pages pages(screen);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(shownText(child<QLabel>(screen, QStringLiteral("summaryText"))).contains(QStringLiteral("💳 رصيد المرضى: 0.00")));
        QTest::qWait(50);
        QCOMPARE(shownText(child<QLabel>(screen, QStringLiteral("alertsText"))), QStringLiteral("لا توجد تنبيهات حالياً"));
    }

    // Both the title bar's sparkles and "فتح المساعد الذكي" open the general assistant on top.
    void dashboardOpensAssistant()
    {
        test::TestClinic clinic;
        auto* screen = new DashboardScreen(clinic.repo());
        Pages pages(screen);
        QTRY_VERIFY(!screen->isLoading());
        for (const QString& button : {QStringLiteral("openAssistantButton"), QStringLiteral("assistantAction")}) {
            click(screen, button);
            auto* assistant = pages.top<AiAssistantScreen>();
            QVERIFY(assistant);
            QCOMPARE(assistant->appBar()->title(), QStringLiteral("Olva AI Assistant"));
            QVERIFY(pages.stack.pop());
            QCOMPARE(pages.stack.top(), screen);
        }
    }

    // The general assistant on an empty clinic: one alert card, the welcome; a chip fills the
    // field without sending; sending adds the question and its answer; a blank send adds nothing.
    void generalAssistantConversation()
    {
        test::TestClinic clinic;
        auto* screen = new AiAssistantScreen(clinic.repo());
        Pages pages(screen);
        QTRY_COMPARE(screen->messages().size(), 1);
        QCOMPARE(screen->messages().first().text,
                 QStringLiteral("مرحبًا بك في Olva AI Assistant. أستطيع تلخيص المرضى، إبراز التنبيهات، ومساعدتك في قراءة بيانات النظام الحالية."));
        QCOMPARE(screen->messages().first().lines.size(), 3);
        QCOMPARE(screen->alerts().size(), 1);
        QVERIFY(child<QScrollArea>(screen, QStringLiteral("alertStrip"))->isVisible());
        QCOMPARE(screen->findChildren<QLabel*>(QStringLiteral("alertTitle")).size(), 1);
        QCOMPARE(child<QLabel>(screen, QStringLiteral("alertTitle"))->text(), QStringLiteral("الوضع مستقر"));

        auto* field = child<QPlainTextEdit>(screen, QStringLiteral("questionField"));
        field->setPlainText(QStringLiteral("سؤال سابق"));
        click(screen, QStringLiteral("quickChip2"));
        QCOMPARE(field->toPlainText(), QStringLiteral("حلل المخزون"));
        QCOMPARE(screen->messages().size(), 1);

        click(screen, QStringLiteral("sendButton"));
        QCOMPARE(field->toPlainText(), QString());
        QTRY_COMPARE(screen->messages().size(), 3);
        QCOMPARE(screen->messages()[1], AiMessage::fromUser(QStringLiteral("حلل المخزون")));
        QCOMPARE(screen->messages()[2].text, QStringLiteral("تحليل سريع للمخزون:"));
        QVERIFY(!screen->isBusy());
        QCOMPARE(screen->findChildren<QFrame*>(QStringLiteral("userBubble")).size(), 1);
        QCOMPARE(screen->findChildren<QFrame*>(QStringLiteral("assistantBubble")).size(), 2);

        // Blank, then Enter in the field: only the question typed is sent.
        field->setPlainText(QStringLiteral("   "));
        click(screen, QStringLiteral("sendButton"));
        QTest::qWait(30);
        QCOMPARE(screen->messages().size(), 3);
        field->setPlainText(QStringLiteral("لخص المرضى"));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(screen->messages().size(), 5);
        QCOMPARE(screen->messages()[4].text, QStringLiteral("لا يوجد مرضى مسجلون بعد في قاعدة البيانات."));
    }

    // A failed answer says why and frees the page for the next question; a failed opening too.
    void assistantFailures()
    {
        test::TestClinic clinic;
        auto* screen = new AiAssistantScreen(clinic.repo());
        Pages pages(screen);
        QTRY_COMPARE(screen->messages().size(), 1);
        clinic.sql().exec(QStringLiteral("DROP TABLE stock_moves"));
        click(screen, QStringLiteral("quickChip2"));
        click(screen, QStringLiteral("sendButton"));
        QTRY_COMPARE(screen->messages().size(), 3);
        QVERIFY(screen->messages()[2].text.startsWith(QStringLiteral("تعذّر الحصول على إجابة: ")));
        QVERIFY(!screen->isBusy());
        QVERIFY(child<QPushButton>(screen, QStringLiteral("sendButton"))->isEnabled());

        auto* broken = new AiAssistantScreen(clinic.repo());
        pages.stack.push(broken);
        QTRY_COMPARE(broken->messages().size(), 1);
        QVERIFY(broken->messages()[0].text.startsWith(QStringLiteral("تعذّر تحميل بيانات المساعد: ")));
        QVERIFY(broken->alerts().isEmpty());
        QVERIFY(!child<QScrollArea>(broken, QStringLiteral("alertStrip"))->isVisible());
    }

    // The patient's "AI" button opens the patient assistant with the summary first; a patient
    // who no longer exists gets the engine's sentence.
    void patientAssistant()
    {
        test::TestClinic clinic;
        const qint64 patient = clinic.sql().insert(
            QStringLiteral("INSERT INTO patients (code, name, created_at) VALUES ('P-0001', 'مريم', ?)"), {nowIso()});
        auto* header = new PatientHeader(clinic.repo(), patient, clinic.repo().getPatient(patient));
        Pages pages(header);
        click(header, QStringLiteral("assistantButton"));
        auto* assistant = pages.top<AiAssistantScreen>();
        QVERIFY(assistant);
        QCOMPARE(assistant->appBar()->title(), QStringLiteral("المساعد الذكي للمريض"));
        QTRY_COMPARE(assistant->messages().size(), 1);
        QCOMPARE(assistant->messages()[0].text, QStringLiteral("هذا ملخص ذكي لملف مريم:"));

        auto* missing = new AiAssistantScreen(clinic.repo(), patient + 100);
        pages.stack.push(missing);
        QTRY_COMPARE(missing->messages().size(), 1);
        QCOMPARE(missing->messages()[0], AiMessage::fromAssistant(QStringLiteral("لم أتمكن من العثور على ملف المريض.")));
    }
};

QTEST_MAIN(TestDashboardAssistant)
#include "tst_dashboard_assistant.moc"
