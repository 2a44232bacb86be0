// The labs section driven offscreen: laboratory balances, the search, the laboratory dialog with
// its refused delete, the status sheet on an order, the order dialog and the payment dialog.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/labs/lab_orders_tab.h"
#include "ui/screens/labs/labs_list_tab.h"
#include "ui/screens/labs/labs_screen.h"
#include "ui/screens/patient_choice.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

using namespace clinic;
using clinic::test::ModalDriver;
using namespace clinic::test;

namespace {

int count(test::TestClinic& clinic, const QString& table)
{
    return clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// A patient and two laboratories: "النور" with one order of 100, "الشفاء" with none.
struct LabsClinic {
    LabsClinic()
    {
        ClinicRepo& repo = clinic.repo();
        const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. هدى")}});
        patient = repo.createPatient({{QStringLiteral("name"), QStringLiteral("سامي")}, {QStringLiteral("doctor_id"), doctor}});
        noor = repo.createLab({{QStringLiteral("name"), QStringLiteral("النور")}, {QStringLiteral("phone"), QStringLiteral("0551")}});
        shifa = repo.createLab({{QStringLiteral("name"), QStringLiteral("الشفاء")}});
        order = repo.createLabOrder(patient, noor, QStringLiteral("تاج"), 100, true, QString(), QString());
    }

    test::TestClinic clinic;
    qint64 patient = 0;
    qint64 noor = 0;
    qint64 shifa = 0;
    qint64 order = 0;
};

struct OpenLabs {
    explicit OpenLabs(ClinicRepo& repo) : screen(repo)
    {
        screen.resize(1000, 700);
        screen.show();
    }
    CardListView* labs() const { return screen.labsTab()->list(); }
    CardListView* orders() const { return screen.ordersTab()->list(); }
    void showTab(int index) { screen.appBar()->tabBar()->setCurrentIndex(index); }

    LabsScreen screen;
};

} // namespace

class TestLabsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // The section lists keep only the columns their cards read: one forgotten shows as this warning.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("does not keep"))); }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // The store's balance on a card: orange only while the clinic owes the laboratory.
    void labBalanceCard_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("orange");
        QTest::newRow("owed") << 70.0 << QStringLiteral("70.00") << true;
        QTest::newRow("all cancelled") << 0.0 << QStringLiteral("0.00") << false;
        QTest::newRow("paid beyond") << -30.0 << QChar(0x200E) + QStringLiteral("-30.00") << false;
    }

    void labBalanceCard()
    {
        QFETCH(double, balance);
        QFETCH(QString, shown);
        QFETCH(bool, orange);
        const CardText card = LabsListTab::labCard({{QStringLiteral("name"), QStringLiteral("النور")}, {QStringLiteral("balance"), balance}});
        QCOMPARE(card.trailing, shown);
        QCOMPARE(card.trailingCaption, QStringLiteral("رصيد"));
        QCOMPARE(card.trailingColor == QColor(colors::orange), orange);
    }

    // The search narrows at each keystroke; saving a laboratory clears it and lists them all. A
    // code typed by hand that another laboratory has is refused; left blank, the next free code
    // is saved and the section says which.
    void searchAndNewLab()
    {
        LabsClinic c;
        OpenLabs labs(c.clinic.repo());
        QTRY_COMPARE(labs.labs()->model()->rowCount(), 2);
        QCOMPARE(cardAt(labs.labs(), 1).trailing, QStringLiteral("100.00"));
        TextField* search = labs.screen.labsTab()->searchField();
        typeInto(search, QStringLiteral("0551"));
        QTRY_COMPARE(labs.labs()->model()->rowCount(), 1);
        QCOMPARE(cardAt(labs.labs(), 0).title, QStringLiteral("النور"));

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("labDialog"), [](QDialog* dialog) {
            QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("deleteButton")));
            click(dialog, QStringLiteral("saveButton"));   // a blank name does nothing
            QVERIFY(dialog->isVisible());
            typeInto(child<QLineEdit>(dialog, QStringLiteral("labNameField")), QStringLiteral(" الأمل "));
            typeInto(child<QLineEdit>(dialog, QStringLiteral("labCodeField")), QStringLiteral("LAB-0001"));
            click(dialog, QStringLiteral("saveButton"));
            QVERIFY(dialog->isVisible());
            QCOMPARE(Snackbar::currentMessage(dialog), QStringLiteral("الرمز موجود من قبل"));
            typeInto(child<QLineEdit>(dialog, QStringLiteral("labCodeField")), QString());
            click(dialog, QStringLiteral("saveButton"));
        });
        click(&labs.screen, QStringLiteral("newLabButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(Snackbar::currentMessage(&labs.screen), QStringLiteral("تم حفظ المعمل بالكود ") + isolatedLtr(QStringLiteral("LAB-0003")));
        QCOMPARE(search->text(), QString());
        QTRY_COMPARE(labs.labs()->model()->rowCount(), 3);
        QCOMPARE(cardAt(labs.labs(), 0).title, QStringLiteral("الأمل"));
    }

    // A laboratory with orders cannot be deleted: the reason shows and the dialog stays open.
    void refusedDeleteKeepsDialogOpen()
    {
        LabsClinic c;
        OpenLabs labs(c.clinic.repo());
        QTRY_COMPARE(labs.labs()->model()->rowCount(), 2);
        ModalDriver driver;
        ModalDriver confirm;
        driver.whenOpens(QStringLiteral("labDialog"), [&](QDialog* dialog) {
            confirm.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* question) { click(question, QStringLiteral("confirmButton")); });
            click(dialog, QStringLiteral("deleteButton"));
            QVERIFY(confirm.dialogSeen());
            QVERIFY(dialog->isVisible());
            QCOMPARE(Snackbar::currentMessage(dialog), QStringLiteral("لا يمكن حذف المعمل لوجود طلبات أو سندات صرف مرتبطة به"));
            dialog->reject();
        });
        clickCard(labs.labs(), 1);
        QVERIFY(driver.dialogSeen());
        QCOMPARE(count(c.clinic, QStringLiteral("labs")), 2);
    }

    // "ملغى" on the status sheet stores the word and the laboratory's balance drops after the reload.
    void cancelOrderFromSheet()
    {
        LabsClinic c;
        OpenLabs labs(c.clinic.repo());
        labs.showTab(1);
        QTRY_COMPARE(labs.orders()->model()->rowCount(), 1);
        QVERIFY(cardAt(labs.orders(), 0).subtitle.endsWith(QStringLiteral("  •  تاج  •  الحالة: مرسل")));
        ModalDriver sheet;
        sheet.whenOpens(QStringLiteral("bottomSheet"), [](QDialog* dialog) { click(dialog, QStringLiteral("sheetChoice2")); });
        clickCard(labs.orders(), 0);
        QVERIFY(sheet.dialogSeen() && !sheet.timedOut());
        QCOMPARE(text(c.clinic.sql().row(QStringLiteral("SELECT status FROM lab_orders")), QStringLiteral("status")), QStringLiteral("ملغى"));
        QTRY_VERIFY(cardAt(labs.orders(), 0).subtitle.endsWith(QStringLiteral("الحالة: ملغى")));
        labs.showTab(0);
        QTRY_COMPARE(labs.labs()->model()->rowCount(), 2);
        QTRY_COMPARE(cardAt(labs.labs(), 1).trailing, QStringLiteral("0.00"));
        QVERIFY(!cardAt(labs.labs(), 1).trailingColor.isValid());
    }

    // "حفظ" stays disabled until a patient and a laboratory are chosen; the order is then placed
    // with the doctor and the note typed, under no plan.
    void orderDialog()
    {
        LabsClinic c;
        OpenLabs labs(c.clinic.repo());
        labs.showTab(1);
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("labOrderDialog"), [&](QDialog* dialog) {
            auto* save = child<QPushButton>(dialog, QStringLiteral("saveButton"));
            QVERIFY(!save->isEnabled());
            child<QComboBox>(dialog, QStringLiteral("labCombo"))->setCurrentIndex(1);   // النور, listed after the newer الشفاء
            QVERIFY(!save->isEnabled());
            auto* choice = child<PatientChoice>(dialog, QStringLiteral("patientChoice"));
            typeInto(choice->field(), QStringLiteral("هدى"));   // found by the doctor's name
            QTRY_COMPARE(choice->matches().size(), 1);
            QTRY_VERIFY(choice->matchesView()->isVisible());
            clickRow(choice->matchesView(), 0);
            QVERIFY(save->isEnabled());
            typeInto(child<QLineEdit>(dialog, QStringLiteral("costField")), QStringLiteral("abc"));
            type(dialog, QStringLiteral("doctorField"), QStringLiteral("د. نور"));   // typed here, with no plan to give one
            typeInto(child<QPlainTextEdit>(dialog, QStringLiteral("noteField")), QStringLiteral("لون A2"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(&labs.screen, QStringLiteral("newOrderButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        const Row order = c.clinic.sql().row(QStringLiteral("SELECT * FROM lab_orders ORDER BY id DESC LIMIT 1"));
        QVERIFY(integer(order, QStringLiteral("id")) != c.order);
        QCOMPARE(integer(order, QStringLiteral("patient_id")), c.patient);
        QCOMPARE(integer(order, QStringLiteral("lab_id")), c.noor);
        QCOMPARE(number(order, QStringLiteral("cost")), 0.0);
        QCOMPARE(integer(order, QStringLiteral("bill_to_patient")), 1);
        QCOMPARE(text(order, QStringLiteral("doctor")), QStringLiteral("د. نور"));
        QCOMPARE(text(order, QStringLiteral("note")), QStringLiteral("لون A2"));
        QVERIFY(order.value(QStringLiteral("case_id")).isNull());
        QTRY_COMPARE(labs.orders()->model()->rowCount(), 2);
    }

    // A payment of 0 or of text that is no number stays open and records nothing.
    void paymentDialogRefusesNonPositive()
    {
        LabsClinic c;
        OpenLabs labs(c.clinic.repo());
        labs.showTab(2);
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("labPaymentDialog"), [&](QDialog* dialog) {
            auto* save = child<QPushButton>(dialog, QStringLiteral("saveButton"));
            QVERIFY(!save->isEnabled());
            child<QComboBox>(dialog, QStringLiteral("labCombo"))->setCurrentIndex(0);
            for (const QString& amount : {QStringLiteral("0"), QStringLiteral("abc")}) {
                typeInto(child<QLineEdit>(dialog, QStringLiteral("amountField")), amount);
                click(dialog, QStringLiteral("saveButton"));
                QVERIFY(dialog->isVisible());
            }
            QCOMPARE(count(c.clinic, QStringLiteral("lab_payments")), 0);
            typeInto(child<QLineEdit>(dialog, QStringLiteral("amountField")), QStringLiteral("25"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(&labs.screen, QStringLiteral("newPaymentButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(count(c.clinic, QStringLiteral("lab_payments")), 1);
        QTRY_COMPARE(labs.screen.findChild<QWidget*>(QStringLiteral("labPaymentsTab"))->findChild<CardListView*>()->model()->rowCount(), 1);
    }
};

QTEST_MAIN(TestLabsScreen)
#include "tst_labs_screen.moc"
