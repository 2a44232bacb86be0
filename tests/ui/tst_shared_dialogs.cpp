// The pieces several screens share: the receipt voucher dialog in its three uses, the notes of
// every form (right to left), the bottom sheet with the lab-order status change, and the table
// of store rows.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "screenshot.h"

#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/lab_order_status.h"
#include "ui/screens/receipt_dialog.h"
#include "ui/screens/supplier_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/row_table.h"
#include "ui/widgets/snackbar.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace clinic;
using clinic::test::ModalDriver;

namespace {

template <typename T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child named %s", qPrintable(name));
    return found;
}

// A patient with a plan and one invoice of `total` under it.
struct Billed {
    explicit Billed(ClinicRepo& repo, double total = 150)
    {
        const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
        patient = repo.createPatient({{QStringLiteral("name"), QStringLiteral("ليلى")}, {QStringLiteral("doctor_id"), doctor}});
        plan = repo.saveTreatmentPlan(patient, std::nullopt, doctor, QStringLiteral("تقويم"), QString(), QString(), {});
        invoice = repo.createInvoice(patient, plan, QString(), QString(), {{QStringLiteral("حشو"), 1, total, std::nullopt}}, 0, 0);
    }
    qint64 patient = 0;
    qint64 plan = 0;
    qint64 invoice = 0;
};

// Whether the note in `field` reads right to left: its paragraphs are laid out so, whatever their
// first letter, and its first line stands against the field's right edge.
bool readsRightToLeft(QPlainTextEdit* field)
{
    QTextDocument* note = field->document();
    if (note->defaultTextOption().textDirection() != Qt::RightToLeft)
        return false;
    const QTextBlock first = note->firstBlock();
    if (first.layout()->lineCount() == 0)
        return false;
    const QRectF line = first.layout()->lineAt(0).naturalTextRect();
    return line.left() > field->viewport()->width() / 2.0;
}

// Fills the open receipt dialog and presses "حفظ" `presses` times in a row.
ModalDriver::Steps fillReceipt(const QString& amount, const QString& method = QString(), int presses = 1)
{
    return [=](QDialog* dialog) {
        if (!amount.isNull())
            test::typeInto(child<QLineEdit>(dialog, QStringLiteral("receiptAmountField")), amount);
        if (!method.isEmpty())
            child<QComboBox>(dialog, QStringLiteral("receiptMethodField"))->setCurrentText(method);
        test::typeInto(child<QPlainTextEdit>(dialog, QStringLiteral("receiptNoteField")), QStringLiteral("  دفعة  "));
        auto* save = child<QPushButton>(dialog, QStringLiteral("saveButton"));
        for (int i = 0; i < presses; ++i)
            QTest::mouseClick(save, Qt::LeftButton);
    };
}

} // namespace

class TestSharedDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // Against an invoice: the amount starts at what remains, a larger amount is taken, the
    // receipt carries the invoice, its patient and plan; a double press records one receipt.
    void receiptForInvoice()
    {
        test::TestClinic clinic;
        const Billed billed(clinic.repo());
        ModalDriver driver;
        QString prefilled;
        driver.whenOpens(QStringLiteral("receiptDialog"), [&](QDialog* dialog) {
            prefilled = child<QLineEdit>(dialog, QStringLiteral("receiptAmountField"))->text();
            fillReceipt(QStringLiteral("200"), QStringLiteral("بنك"), 2)(dialog);
        });
        QWidget window;
        window.show();
        QVERIFY(ReceiptDialog::createForInvoice(&window, clinic.repo(), billed.invoice, 150));
        QVERIFY(!driver.timedOut());
        QCOMPARE(prefilled, QStringLiteral("150.00"));
        const Rows receipts = clinic.sql().rows(QStringLiteral("SELECT * FROM receipts"));
        QCOMPARE(receipts.size(), 1);
        const Row& receipt = receipts.first();
        QCOMPARE(number(receipt, QStringLiteral("amount")), 200.0);
        QCOMPARE(text(receipt, QStringLiteral("method")), QStringLiteral("بنك"));
        QCOMPARE(text(receipt, QStringLiteral("note")), QStringLiteral("دفعة"));
        QCOMPARE(integer(receipt, QStringLiteral("invoice_id")), billed.invoice);
        QCOMPARE(integer(receipt, QStringLiteral("patient_id")), billed.patient);
        QCOMPARE(integer(receipt, QStringLiteral("case_id")), billed.plan);
    }

    // For a patient: under the plan from the file, with neither plan nor invoice from the
    // receipts section; the method starts at "كاش".
    void receiptForPatient_data()
    {
        QTest::addColumn<bool>("underPlan");
        QTest::newRow("patient's file") << true;
        QTest::newRow("receipts section") << false;
    }
    void receiptForPatient()
    {
        QFETCH(bool, underPlan);
        test::TestClinic clinic;
        const Billed billed(clinic.repo());
        ModalDriver driver;
        QString method;
        driver.whenOpens(QStringLiteral("receiptDialog"), [&](QDialog* dialog) {
            method = child<QComboBox>(dialog, QStringLiteral("receiptMethodField"))->currentText();
            fillReceipt(QStringLiteral("٤٠"))(dialog);
        });
        QWidget window;
        window.show();
        const std::optional<qint64> plan = underPlan ? std::optional<qint64>(billed.plan) : std::nullopt;
        QVERIFY(ReceiptDialog::createForPatient(&window, clinic.repo(), billed.patient, plan));
        QCOMPARE(method, QStringLiteral("كاش"));
        const Row receipt = clinic.sql().row(QStringLiteral("SELECT * FROM receipts"));
        QCOMPARE(number(receipt, QStringLiteral("amount")), 40.0);
        QVERIFY(receipt.value(QStringLiteral("invoice_id")).isNull());
        QCOMPARE(receipt.value(QStringLiteral("case_id")).isNull(), !underPlan);
    }

    // Every note of the program reads right to left, loaded or typed, whatever its first letter:
    // the supplier's notes (the form's note field) and the receipt's note (a text box of its own).
    void notesReadRightToLeft()
    {
        test::TestClinic clinic;
        const QString latinFirst = QStringLiteral("Floor 2, room 7\nالدفع نهاية الشهر");
        const qint64 supplier = clinic.repo().createSupplier(
            {{QStringLiteral("name"), QStringLiteral("مورد")}, {QStringLiteral("notes"), latinFirst}});
        SupplierDialog dialog(clinic.repo(), clinic.sql().row(QStringLiteral("SELECT * FROM suppliers WHERE id=?"), {supplier}));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* notes = child<QPlainTextEdit>(&dialog, QStringLiteral("notesField"));
        QCOMPARE(notes->toPlainText(), latinFirst);
        QTRY_VERIFY(readsRightToLeft(notes));
        test::screenshot(&dialog, QStringLiteral("supplier-notes"));
        test::typeInto(notes, QStringLiteral("Call before 5"));
        QTRY_VERIFY(readsRightToLeft(notes));

        const Billed billed(clinic.repo());
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("receiptDialog"), [](QDialog* receipt) {
            auto* note = child<QPlainTextEdit>(receipt, QStringLiteral("receiptNoteField"));
            test::typeInto(note, QStringLiteral("Visa 1234"));
            QTRY_VERIFY(readsRightToLeft(note));
            receipt->reject();
        });
        QWidget window;
        window.show();
        QVERIFY(!ReceiptDialog::createForPatient(&window, clinic.repo(), billed.patient, billed.plan));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
    }

    // Amounts that are not above zero record nothing and leave the dialog open as typed.
    void receiptRefusesAmounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-5");
        QTest::newRow("text") << QStringLiteral("abc");
        QTest::newRow("empty") << QStringLiteral("");
    }
    void receiptRefusesAmounts()
    {
        QFETCH(QString, amount);
        test::TestClinic clinic;
        const Billed billed(clinic.repo());
        ModalDriver driver;
        bool stayedOpen = false;
        QString typed;
        driver.whenOpens(QStringLiteral("receiptDialog"), [&](QDialog* dialog) {
            fillReceipt(amount)(dialog);
            stayedOpen = dialog->isVisible();
            typed = child<QLineEdit>(dialog, QStringLiteral("receiptAmountField"))->text();
            dialog->reject();
        });
        QWidget window;
        window.show();
        QVERIFY(!ReceiptDialog::createForPatient(&window, clinic.repo(), billed.patient, billed.plan));
        QVERIFY(stayedOpen);
        QCOMPARE(typed, amount);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM receipts")).toInt(), 0);
    }

    // A failed write shows its reason and keeps the dialog open with what was typed.
    void receiptFailureKeepsDialog()
    {
        test::TestClinic clinic;
        const Billed billed(clinic.repo());
        clinic.sql().exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON receipts BEGIN SELECT RAISE(ABORT, 'disk'); END"));
        ModalDriver driver;
        bool stayedOpen = false;
        QString message;
        driver.whenOpens(QStringLiteral("receiptDialog"), [&](QDialog* dialog) {
            fillReceipt(QStringLiteral("40"))(dialog);
            stayedOpen = dialog->isVisible();
            message = Snackbar::currentMessage(dialog);
            QVERIFY(child<QPushButton>(dialog, QStringLiteral("saveButton"))->isEnabled());
            dialog->reject();
        });
        QWidget window;
        window.show();
        QVERIFY(!ReceiptDialog::createForPatient(&window, clinic.repo(), billed.patient, billed.plan));
        QVERIFY(stayedOpen);
        QVERIFY(!message.isEmpty());
    }

    // The sheet closes with the chosen row, or with none when dismissed.
    void bottomSheetChoice()
    {
        QWidget window;
        window.resize(900, 600);
        window.show();
        const QList<BottomSheet::Choice> choices = {{QStringLiteral("send"), QStringLiteral("أ")},
                                                    {QStringLiteral("block"), QStringLiteral("ب")}};
        ModalDriver driver;
        QString heading;
        driver.whenOpens(QStringLiteral("bottomSheet"), [&](QDialog* sheet) {
            heading = child<QLabel>(sheet, QStringLiteral("sheetHeading"))->text();
            QVERIFY(sheet->geometry().bottom() <= window.geometry().bottom() + 1);
            QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("sheetChoice1")), Qt::LeftButton);
        });
        QCOMPARE(BottomSheet::choose(&window, QStringLiteral("عنوان"), choices), std::optional<int>(1));
        QCOMPARE(heading, QStringLiteral("عنوان"));

        driver.whenOpens(QStringLiteral("bottomSheet"), [](QDialog* sheet) { sheet->reject(); });
        QCOMPARE(BottomSheet::choose(&window, QStringLiteral("عنوان"), choices), std::nullopt);
    }

    // Choosing the order's own status writes nothing; another word is stored, and "مستلم"
    // stamps the receipt time.
    void labOrderStatusChange()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const Billed billed(repo);
        const qint64 lab = repo.createLab({{QStringLiteral("name"), QStringLiteral("معمل النور")}});
        const qint64 order = repo.createLabOrder(billed.patient, lab, QStringLiteral("زركونيوم"), 300, true,
                                                 QString(), QString(), billed.plan);
        const auto orderRow = [&] { return clinic.sql().row(QStringLiteral("SELECT * FROM lab_orders WHERE id=?"), {order}); };
        const int logBefore = clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log")).toInt();
        QWidget window;
        window.show();

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("bottomSheet"), [](QDialog* sheet) {
            QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("sheetChoice0")), Qt::LeftButton);   // "مرسل"
        });
        QVERIFY(!changeLabOrderStatus(&window, repo, orderRow(), QStringLiteral("تغيير حالة ")));
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log")).toInt(), logBefore);

        driver.whenOpens(QStringLiteral("bottomSheet"), [](QDialog* sheet) {
            QTest::mouseClick(child<QPushButton>(sheet, QStringLiteral("sheetChoice1")), Qt::LeftButton);   // "مستلم"
        });
        QVERIFY(changeLabOrderStatus(&window, repo, orderRow(), QStringLiteral("تغيير حالة ")));
        QCOMPARE(text(orderRow(), QStringLiteral("status")), QStringLiteral("مستلم"));
        QVERIFY(!text(orderRow(), QStringLiteral("received_dt")).isEmpty());
    }

    // Amounts with two decimals (0.00 for nothing, the minus sign kept in front), text as stored.
    void rowTable()
    {
        RowTable table({{QStringLiteral("مرجع"), QStringLiteral("ref")},
                        {QStringLiteral("رصيد"), QStringLiteral("balance"), RowColumn::Kind::Money}});
        QAbstractItemModelTester tester(table.rowModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.setRows({{{QStringLiteral("ref"), QStringLiteral("INV-1")}, {QStringLiteral("balance"), -20}},
                       {{QStringLiteral("ref"), QStringLiteral("سطر\nثان")}}});
        const RowTableModel* model = table.rowModel();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("رصيد"));
        QCOMPARE(model->cellText(0, 1), QString(QChar(0x200E)) + QStringLiteral("-20.00"));
        QCOMPARE(model->cellText(1, 1), QStringLiteral("0.00"));
        QCOMPARE(model->cellText(1, 0), QStringLiteral("سطر\nثان"));
    }
};

QTEST_MAIN(TestSharedDialogs)
#include "tst_shared_dialogs.moc"
