// The clinic-wide billing sections driven offscreen: the patient choice, the receipts section
// with its chooser and receipt dialog, the invoices list and the statement section.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/patient_choice.h"
#include "ui/screens/patient_select_dialog.h"
#include "ui/screens/receipts_screen.h"
#include "ui/screens/statement_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/text_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace clinic;
using clinic::test::ModalDriver;
using namespace clinic::test;

namespace {

// Keeps the order of the rows, so one comparison checks both which patients were found and how
// they are sorted. No rows gives an empty list, which is what the search without a match expects.
QStringList names(const Rows& rows, const QString& column = QStringLiteral("name"))
{
    QStringList list;
    for (const Row& row : rows)
        list << text(row, column);
    return list;
}

// Two doctors, a patient of each and a plan for the first.
struct Clinic {
    // The order of creation matters. Sami comes first and gets code P-0001, Laila second with
    // P-0002, and being the newest she is the patient the statement section starts on. Omar's id
    // is not kept: where a test needs it, it is read back from Laila's record.
    Clinic()
    {
        ClinicRepo& repo = clinic.repo();
        hoda = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. هدى")}});
        const qint64 omar = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. عمر")}});
        sami = repo.createPatient({{QStringLiteral("name"), QStringLiteral("سامي")}, {QStringLiteral("phone"), QStringLiteral("0599")},
                                   {QStringLiteral("doctor_id"), hoda}});
        laila = repo.createPatient({{QStringLiteral("name"), QStringLiteral("ليلى")}, {QStringLiteral("doctor_id"), omar}});
        plan = repo.saveTreatmentPlan(sami, std::nullopt, hoda, QStringLiteral("تقويم"), QString(), QString(), {});
    }
    // The invoice goes under Sami's plan whichever patient is passed. It has a single line, so its
    // total is the amount itself: 250 shows as "250.00" on the card.
    void invoice(qint64 patient, double amount)
    {
        clinic.repo().createInvoice(patient, plan, QString(), QString(), {{QStringLiteral("كشف"), 1, amount, std::nullopt}}, 0, 0);
    }

    // The screens work on its repo(), while the tests also use its sql() to insert rows in bulk
    // and to check what was really stored.
    test::TestClinic clinic;
    qint64 hoda = 0;
    qint64 sami = 0;
    qint64 laila = 0;
    // Sami's plan. An invoice without a plan is created with 0 in its place.
    qint64 plan = 0;
};

} // namespace

// Every test builds its own Clinic, so patient codes, receipt counts and statement sizes start
// afresh and no test depends on what another one stored.
class TestBillingSections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the tests, and a failure here keeps them from running.
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // The section lists keep only the columns their cards read: one forgotten shows as this warning.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("does not keep"))); }

    // Runs after a failed test as well, so a dialog it left open cannot get in the way of the next
    // one.
    void cleanup() { ModalDriver::closeEveryDialog(); }

    // The choice matches name, phone, code and the doctor's name, newest first, one page at most;
    // typing clears a choice that was made.
    void patientChoiceSearch()
    {
        // The sixty patients inserted below get the codes Q-001 to Q-060 and Laila's doctor.
        // Neither the search for "P-0002" nor the one for Sami's doctor can therefore match them,
        // and each still has exactly one answer.
        Clinic c;
        // More patients than one page of matches holds, all under Dr. Omar.
        c.clinic.sql().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                                           "INSERT INTO patients (code, name, doctor_id) "
                                           "SELECT printf('Q-%03d', i), 'مراجع ' || i, (SELECT doctor_id FROM patients WHERE id = ?) FROM n"),
                            {c.laila});
        PatientChoice choice(c.clinic.repo(), PatientChoice::Matches::List);
        // Counts over the whole test, so the check at the end also proves that the searches made
        // before any choice announce nothing.
        QSignalSpy chosen(&choice, &PatientChoice::selectionChanged);
        choice.resize(560, 500);
        choice.show();
        // The clinic holds 62 patients here, so this shows a cut only while the limit is below 62.
        // The matches arrive after show(), hence the wait.
        QTRY_COMPARE(choice.matches().size(), PatientChoice::kMatchLimit);   // the newest page only
        QCOMPARE(text(choice.matches().first(), QStringLiteral("name")), QStringLiteral("مراجع 60"));

        const struct {
            QString typed;
            QStringList found;
        } searches[] = {
            {QStringLiteral("هدى"), {QStringLiteral("سامي")}},   // the doctor's name
            {QStringLiteral("0599"), {QStringLiteral("سامي")}},
            {QStringLiteral("P-0002"), {QStringLiteral("ليلى")}},
            {QStringLiteral("لا أحد"), {}},
        };
        for (const auto& search : searches) {
            // Waits for the signal and not for the expected names: the first two searches both
            // find Sami, so the second would pass on the old matches before its own had arrived.
            // The spy has to exist before the typing starts.
            QSignalSpy shown(&choice, &PatientChoice::matchesShown);
            typeInto(choice.field(), search.typed);
            QTRY_VERIFY(shown.count() > 0);
            QCOMPARE(names(choice.matches()), search.found);
        }

        typeInto(choice.field(), QStringLiteral("سامي"));
        // The last search left the list empty, so row 0 can be clicked only once the new match is
        // there.
        QTRY_COMPARE(names(choice.matches()), QStringList{QStringLiteral("سامي")});
        clickRow(choice.matchesView(), 0);
        QCOMPARE(choice.selectedPatientId(), std::optional<qint64>(c.sami));
        QCOMPARE(choice.field()->text(), nameWithCode(QStringLiteral("سامي"), QStringLiteral("P-0001")));
        // One deleted character is enough: the field no longer reads as the chosen patient, and
        // the choice is gone at once, without waiting for new matches.
        QTest::keyClick(choice.field(), Qt::Key_Backspace);
        QCOMPARE(choice.selectedPatientId(), std::nullopt);
        // One for the click on the row and one for the Backspace. Writing the name and code into
        // the field on a choice does not count as typing.
        QCOMPARE(chosen.count(), 2);
    }

    // "سند قبض جديد": a patient from the chooser, then a receipt with no plan and no invoice;
    // "0" and "-5" record nothing and keep the dialog open.
    void receiptFromReceiptsSection()
    {
        Clinic c;
        // Gives Sami an open invoice under a plan, so the empty case_id and invoice_id checked
        // below mean that the receipt was not tied to either by itself.
        c.invoice(c.sami, 100);
        ReceiptsScreen screen(c.clinic.repo());
        screen.resize(1000, 700);
        screen.show();
        QTRY_COMPARE(screen.list()->state(), CardListView::State::Empty);
        QCOMPARE(child<QLabel>(&screen, QStringLiteral("cardListEmpty"))->text(), QStringLiteral("لا يوجد سندات قبض"));

        // Both drivers are set up before the click that starts the action, because the two dialogs
        // open one after the other while that click is still being handled.
        ModalDriver chooser;
        chooser.whenOpens(QStringLiteral("patientSelectDialog"), [&](QDialog* dialog) {
            auto* choice = child<PatientChoice>(dialog, QStringLiteral("patientChoice"));
            typeInto(choice->field(), QStringLiteral("سامي"));
            QTRY_COMPARE(names(choice->matches()), QStringList{QStringLiteral("سامي")});
            // Clicking the match is the last step: the chooser needs no further button before the
            // receipt dialog follows.
            clickRow(choice->matchesView(), 0);
        });
        ModalDriver receipt;
        receipt.whenOpens(QStringLiteral("receiptDialog"), [&](QDialog* dialog) {
            for (const QString& refused : {QStringLiteral("0"), QStringLiteral("-5")}) {
                test::typeInto(child<QLineEdit>(dialog, QStringLiteral("receiptAmountField")), refused);
                click(dialog, QStringLiteral("saveButton"));
                QVERIFY(dialog->isVisible());
            }
            // Checked before the valid amount is saved, since afterwards a stored refusal could be
            // mistaken for the real receipt.
            QCOMPARE(c.clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM receipts")).toInt(), 0);
            test::typeInto(child<QLineEdit>(dialog, QStringLiteral("receiptAmountField")), QStringLiteral("40"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(&screen, QStringLiteral("newReceiptAction"));
        QVERIFY(chooser.dialogSeen() && !chooser.timedOut());
        QVERIFY(receipt.dialogSeen() && !receipt.timedOut());

        const Row stored = c.clinic.sql().row(QStringLiteral("SELECT * FROM receipts"));
        QCOMPARE(integer(stored, QStringLiteral("patient_id")), c.sami);
        QCOMPARE(number(stored, QStringLiteral("amount")), 40.0);
        QVERIFY(stored.value(QStringLiteral("case_id")).isNull());
        QVERIFY(stored.value(QStringLiteral("invoice_id")).isNull());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        const CardText card = screen.list()->model()->index(0).data(CardListModel::CardRole).value<CardText>();
        QCOMPARE(card.title, text(stored, QStringLiteral("receipt_no")) + QStringLiteral("  •  سامي"));
        QCOMPARE(card.subtitle, text(stored, QStringLiteral("dt")) + QStringLiteral("  •  كاش"));
        QCOMPARE(card.trailing, QStringLiteral("40.00"));
        // Counted in the patient's statement, not in the plan's.
        QCOMPARE(c.clinic.repo().patientStatement(c.sami).size(), 2);
        // The patient's statement has the invoice of 100 and the receipt of 40. Narrowed to the
        // plan it keeps only the invoice, because the receipt carries no case_id.
        QCOMPARE(c.clinic.repo().patientStatement(c.sami, c.plan).size(), 1);
    }

    // Closing the chooser ends the action with nothing recorded.
    void closingTheChooserRecordsNothing()
    {
        Clinic c;
        ReceiptsScreen screen(c.clinic.repo());
        screen.show();
        ModalDriver chooser;
        chooser.whenOpens(QStringLiteral("patientSelectDialog"), [](QDialog* dialog) { click(dialog, QStringLiteral("closeButton")); });
        click(&screen, QStringLiteral("newReceiptAction"));
        QVERIFY(chooser.dialogSeen() && !chooser.timedOut());
        // The click returns after the chooser has closed, so a receipt dialog that followed it
        // would be visible by now.
        QVERIFY(!ModalDriver::visibleDialog(QStringLiteral("receiptDialog")));
        QCOMPARE(c.clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM receipts")).toInt(), 0);
    }

    // An invoice card: number, patient, date, plan ("-" without one), the doctor, the total.
    void invoiceCards()
    {
        Clinic c;
        c.invoice(c.sami, 250);
        // No plan and a doctor given as plain text, which the card shows as written. Sami's
        // invoice leaves that text empty, and its card names Dr. Huda, who is the doctor of both
        // the patient and the plan.
        c.clinic.repo().createInvoice(c.laila, 0, QStringLiteral("د. خارجي"), QString(), {{QStringLiteral("كشف"), 1, 80, std::nullopt}}, 0, 0);
        InvoicesScreen screen(c.clinic.repo());
        screen.resize(1000, 700);
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        const Rows invoices = c.clinic.repo().listInvoices();
        // The cards follow the order of listInvoices(), newest first: row 0 is Laila's invoice and
        // row 1 is Sami's.
        auto card = [&](int row) { return screen.list()->model()->index(row).data(CardListModel::CardRole).value<CardText>(); };
        QCOMPARE(card(0).subtitle, text(invoices[0], QStringLiteral("dt")) + QStringLiteral("  •  خطة العلاج: -  •  الطبيب: د. خارجي"));
        QCOMPARE(card(1).title, text(invoices[1], QStringLiteral("inv_no")) + QStringLiteral("  •  سامي"));
        QCOMPARE(card(1).subtitle, text(invoices[1], QStringLiteral("dt")) + QStringLiteral("  •  خطة العلاج: تقويم  •  الطبيب: د. هدى"));
        QCOMPARE(card(1).trailing, QStringLiteral("250.00"));
    }

    // The statement section starts on the newest patient; a credit balance shows negative; a
    // patient without documents reads "لا يوجد حركة"; a clinic without patients "لا يوجد مرضى".
    void statementSection()
    {
        Clinic c;
        c.invoice(c.laila, 100);   // Laila has no plan of her own: the invoice's plan is Sami's
        c.clinic.repo().createReceipt(c.laila, 40, QString(), QString());
        // The receipts add up to 120 against an invoice of 100, which leaves the balance at 100 -
        // 120 = -20.
        c.clinic.repo().createReceipt(c.laila, 80, QString(), QString());

        StatementScreen screen(c.clinic.repo());
        screen.resize(1000, 700);
        screen.show();
        QTRY_COMPARE(screen.rows()->model()->rowCount(), 3);
        QCOMPARE(screen.patientChoice()->selectedPatientId(), std::optional<qint64>(c.laila));
        QCOMPARE(screen.patientChoice()->field()->text(), QStringLiteral("P-0002 • ليلى"));
        QCOMPARE(child<QLabel>(&screen, QStringLiteral("summaryDebit"))->text(), QStringLiteral("مدين: 100.00"));
        QCOMPARE(child<QLabel>(&screen, QStringLiteral("summaryCredit"))->text(), QStringLiteral("دائن: 120.00"));
        // U+200E is the left-to-right mark. It keeps the minus sign in front of the digits inside
        // right-to-left text, and it is part of the string, so a comparison without it fails.
        QCOMPARE(child<QLabel>(&screen, QStringLiteral("summaryBalance"))->text(),
                 QStringLiteral("الرصيد: ") + QChar(0x200E) + QStringLiteral("-20.00"));
        // The third and last row, after the invoice and both receipts, so its running balance has
        // to equal the summary's.
        const CardText last = screen.rows()->model()->index(2).data(CardListModel::CardRole).value<CardText>();
        QVERIFY(last.subtitle.endsWith(QStringLiteral("رصيد: ") + QChar(0x200E) + QStringLiteral("-20.00")));

        // Another patient through the search: no documents.
        PatientChoice* choice = screen.patientChoice();
        typeInto(choice->field(), QStringLiteral("سامي"));
        // Read without waiting: typing drops Laila at once, and the section asks for a patient
        // until a match is clicked.
        QCOMPARE(child<QLabel>(&screen, QStringLiteral("statementMessage"))->text(), QStringLiteral("اختر مريضاً"));
        QTRY_COMPARE(names(choice->matches()), QStringList{QStringLiteral("سامي")});
        // The matches can be filled in before their view is on screen, and the click needs a
        // visible row.
        QTRY_VERIFY(choice->matchesView()->isVisible());
        clickRow(choice->matchesView(), 0);
        QCOMPARE(choice->selectedPatientId(), std::optional<qint64>(c.sami));
        QTRY_COMPARE(child<QLabel>(&screen, QStringLiteral("statementMessage"))->text(), QStringLiteral("لا يوجد حركة"));
        QTRY_VERIFY(child<QLabel>(&screen, QStringLiteral("statementMessage"))->isVisible());

        // A second, separate clinic with nothing added, because the first one already has
        // patients.
        test::TestClinic empty;
        StatementScreen none(empty.repo());
        none.show();
        QTRY_VERIFY(child<QLabel>(&none, QStringLiteral("noPatients"))->isVisible());
        QCOMPARE(child<QLabel>(&none, QStringLiteral("statementMessage"))->text(), QStringLiteral("اختر مريضاً"));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include below it is required
// because a Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestBillingSections)
#include "tst_billing_sections.moc"
