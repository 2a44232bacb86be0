// The plan tab of a patient's file with its cards, figures, items table and linked movements, the
// plan dialog, the plan item dialog and the plan statement, driven offscreen.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "ui/screens/doctor_choice.h"
#include "ui/screens/patient_detail/draft_lines.h"
#include "ui/screens/patient_detail/invoice_create_screen.h"
#include "ui/screens/patient_detail/plan_items_table.h"
#include "ui/screens/patient_detail/plan_linked_movements.h"
#include "ui/screens/patient_detail/plan_statement_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_card.h"
#include "ui/screens/patient_detail/treatment_plan_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_item_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_tab.h"
#include "ui/screens/patient_detail/visit_create_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_delegate.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/row_table.h"
#include "ui/widgets/snackbar.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace clinic;
using clinic::test::ModalDriver;
using clinic::test::child;
using clinic::test::click;
using clinic::test::clickCardAction;
using clinic::test::screenshot;
using clinic::test::type;

namespace {

// The note is set after construction because the constructor call takes only the name, quantity,
// price and status. A status left out is passed on as an empty string, not replaced here by a
// default word.
ClinicRepo::PlanItem item(const QString& name, double qty, double price, const QString& status = QString(),
                          const QString& note = QString())
{
    ClinicRepo::PlanItem planned(name, qty, price, status);
    planned.note = note;
    return planned;
}

// The quantity is fixed at 1 and the last field is left unset. Tests that want a movement to match
// a plan item must therefore plan that item with quantity 1: {"حشو", 150} matches an item of 1 ×
// 150 but not one of 2 × 150.
ClinicRepo::LineItems lines(const QList<std::pair<QString, double>>& namesAndPrices)
{
    ClinicRepo::LineItems out;
    for (const auto& [name, price] : namesAndPrices)
        out.append({name, 1, price, std::nullopt});
    return out;
}

// Two doctors (the plan's one is the older), a patient whose treating doctor is the older one.
struct PlanFixture {
    PlanFixture()
    {
        // The order matters. The first doctor saved is the older one and gets the code DR-0001
        // that the plan dialog test expects, and the patient row needs that doctor's id, so it
        // comes last. The commission of 12.5 is what the cards show as "12.50%".
        ClinicRepo& r = clinic.repo();
        planDoctor = r.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")},
                                     {QStringLiteral("commission_percent"), 12.5}});
        newestDoctor = r.createDoctor({{QStringLiteral("name"), QStringLiteral("د. ريم")}});
        patient = r.createPatient({{QStringLiteral("name"), QStringLiteral("هالة")}, {QStringLiteral("doctor_id"), planDoctor}});
    }

    ClinicRepo& repo() { return clinic.repo(); }
    // Passing no case id makes a new plan, whose id is returned. The doctor is always planDoctor,
    // so a test that wants another one must go through the dialog.
    qint64 addPlan(const QString& title, const ClinicRepo::PlanItems& items, const QString& status = QString(),
                   const QString& notes = QString())
    {
        return repo().saveTreatmentPlan(patient, std::nullopt, planDoctor, title, status, notes, items);
    }
    // Gives the plan as listCases returns it, which is the form the plan and statement dialogs are
    // handed in these tests. An unknown id gives an empty row, not a failure.
    Row planRow(qint64 caseId)
    {
        for (const Row& plan : repo().listCases(patient))
            if (integer(plan, QStringLiteral("id")) == caseId)
                return plan;
        return {};
    }

    // The plan tab on screen inside a navigation stack (the editors push pages on it).
    TreatmentPlanTab* showTab()
    {
        // Calling this again replaces the stack, so pointers to the earlier tab or its cards must
        // not be kept across calls.
        stack = std::make_unique<NavigationStack>();
        stack->resize(1280, 800);
        // A reload of the file builds its tabs anew: here the tab reads again.
        tab = new TreatmentPlanTab(PatientFileContext{repo(), patient, [this] {
                                       // The callback captures the fixture and reads its tab
                                       // member, which is set only once the constructor below has
                                       // returned. It relies on the tab not asking for a reload
                                       // while it is being built, and on the fixture staying where
                                       // it is. The counter lets a test tell that a save was
                                       // reported exactly once.
                                       ++reloads;
                                       tab->refresh();
                                   }});
        stack->push(tab);
        stack->show();
        // QVERIFY cannot be used here, as it returns without a value and this function returns the
        // tab. A slow read is therefore only logged, and the test's own checks decide.
        if (!allLoaded())
            qWarning("the plan tab did not finish reading");
        return tab;
    }
    // True once the plans and the items of every card have been read.
    bool allLoaded()
    {
        // qWaitFor keeps the event loop running while it asks again, so pending reads can finish;
        // it gives up after its default timeout and returns false. The tab's state is asked first
        // because the cards matter only once the plans are read. With no plans the loop has
        // nothing to check and the empty tab counts as loaded.
        return QTest::qWaitFor([this] {
            if (tab->state() == TreatmentPlanTab::State::Loading)
                return false;
            for (TreatmentPlanCard* card : tab->cards())
                if (!card->isLoaded())
                    return false;
            return true;
        });
    }

    // Members are destroyed in reverse order, so the stack declared further down goes before the
    // clinic. Keep it that way: the tab holds a reference to the clinic's repository.
    test::TestClinic clinic;
    qint64 planDoctor = 0;
    qint64 newestDoctor = 0;
    qint64 patient = 0;
    // Number of times the tab has asked for the file to be reloaded; cancelling a dialog must
    // leave it as it is.
    int reloads = 0;
    std::unique_ptr<NavigationStack> stack;
    TreatmentPlanTab* tab = nullptr;
};

// Works for the visit editor and the invoice editor alike, since both hold a DraftLines under the
// same object name. Order and repeated names are kept, so two lines of the same procedure show up
// twice.
QStringList draftNames(QWidget* editor)
{
    QStringList names;
    for (const ClinicRepo::LineItem& line : child<DraftLines>(editor, QStringLiteral("draftLines"))->items())
        names << line.procedureName;
    return names;
}

// The index follows the order in which findChildren meets the card's figures, so adding or moving
// a figure shifts the numbers used in the tests. It must be within range, as at() does not check
// it in a release build.
QString statText(TreatmentPlanCard* card, int index)
{
    return card->findChildren<PlanStat*>().at(index)->amountText();
}

} // namespace

// Each test that needs a clinic builds its own PlanFixture, so no plan, doctor or reload count
// passes from one test to the next and they can run alone or in any order.
class TestTreatmentPlans : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, and a failure here stops Qt Test from running them. The fonts
    // come first because row heights and screenshots depend on the text being laid out with them.
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // Qt Test calls this after each test function, also when a check has failed and returned
    // early, so a dialog left open by one test cannot get in the way of the next.
    void cleanup() { ModalDriver::closeEveryDialog(); }

    // No plan: the invitation card, whose button and the floating button open the new-plan dialog.
    void noPlanShowsTheInvitation()
    {
        PlanFixture f;
        TreatmentPlanTab* tab = f.showTab();
        QCOMPARE(tab->state(), TreatmentPlanTab::State::Empty);
        screenshot(f.stack.get(), QStringLiteral("plan-tab-empty"));
        for (const QString& button : {QStringLiteral("addFirstPlanButton"), QStringLiteral("newPlanButton")}) {
            // The handler is set before the click, because a click that opens a modal dialog may
            // not return until that dialog is closed. The handler itself has to close it. A failed
            // check inside the lambda leaves only the lambda, not the test.
            ModalDriver driver;
            driver.whenOpens(QStringLiteral("treatmentPlanDialog"), [](QDialog* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("إضافة خطة علاج وطبيب معالج"));
                click(dialog, QStringLiteral("cancelButton"));
            });
            click(tab, button);
            // Without this a button that opened nothing would pass unnoticed, since the checks
            // inside the handler would simply not have run.
            QVERIFY(driver.dialogSeen() && !driver.timedOut());
        }
        // Both dialogs were cancelled, so nothing was saved and the file had no reason to be read
        // again.
        QCOMPARE(f.reloads, 0);
    }

    // Cards in list order with their heading, five figures and items. A cancelled item counts in
    // "قيمة الخطة" but is not offered to a new invoice; a plan without items shows its
    // planned_total, the empty box and a disabled "فاتورة من الخطة". An invoice saved from the
    // card reloads the file.
    void cardsFiguresAndInvoiceFromPlan()
    {
        PlanFixture f;
        // The completed plan is saved first, so the open one takes the second number, CASE-000002,
        // and is still expected at the head of the list.
        const qint64 done = f.addPlan(QStringLiteral("خطة قديمة"), {}, words::kCaseCompleted);
        const qint64 open = f.addPlan(QStringLiteral("تقويم"),
                                      {item(QStringLiteral("حشو"), 2, 150), item(QStringLiteral("خلع"), 1, 80, words::kCancelled),
                                       item(QStringLiteral("تنظيف"), 1, 100, QString(), QStringLiteral("سطر أول\nسطر ثان"))},
                                      QString(), QStringLiteral("حساسية من البنسلين"));
        // The invoice and the receipt both carry the plan's id, which is what makes them count in
        // this card's figures and not in the other's.
        f.repo().createInvoice(f.patient, open, QString(), QString(), lines({{QStringLiteral("حشو"), 150}}), 0, 0);
        f.repo().createReceipt(f.patient, 100, QString(), QString(), open);

        TreatmentPlanTab* tab = f.showTab();
        // The count is checked before the cards are indexed, so a wrong number ends the test with
        // a message instead of reading past the list.
        QCOMPARE(tab->cards().size(), 2);
        TreatmentPlanCard* openCard = tab->cards()[0];
        TreatmentPlanCard* doneCard = tab->cards()[1];
        QCOMPARE(openCard->caseId(), open);
        QCOMPARE(doneCard->caseId(), done);
        QCOMPARE(child<QLabel>(openCard, QStringLiteral("planTitle"))->text(), QStringLiteral("تقويم"));
        QCOMPARE(child<QLabel>(openCard, QStringLiteral("planDoctorLine"))->text(),
                 QStringLiteral("الطبيب المعالج: د. سامي • نسبة الطبيب: 12.50%"));
        QCOMPARE(child<QLabel>(openCard, QStringLiteral("planNumberLine"))->text(),
                 QStringLiteral("رقم الخطة: CASE-000002 • الحالة: مفتوحة"));
        QCOMPARE(child<QLabel>(openCard, QStringLiteral("planNotes"))->text(), QStringLiteral("ملاحظات الخطة: حساسية من البنسلين"));

        // 300 + 80 (cancelled) + 100, and the invoice's "حشو" 1 × 150, which matches no item (the
        // plan's has quantity 2), comes in as a fourth item.
        QCOMPARE(openCard->items().size(), 4);
        // The five figures, traced: 2 × 150 + 80 + 100 + 150 = 630 is the plan's value; 150 is
        // billed by the invoice; 100 is paid by the receipt; 150 − 100 = 50 is still owed; and
        // 12.50 is the doctor's 12.5% of the 100 received, not of the 150 billed, which would give
        // 18.75.
        QCOMPARE(statText(openCard, 0), QStringLiteral("630.00"));
        QCOMPARE(statText(openCard, 1), QStringLiteral("150.00"));
        QCOMPARE(statText(openCard, 2), QStringLiteral("100.00"));
        QCOMPARE(statText(openCard, 3), QStringLiteral("50.00"));
        QCOMPARE(statText(openCard, 4), QStringLiteral("12.50"));

        RowTable* table = child<PlanItemsTable>(openCard, QStringLiteral("planItemsTable"))->table();
        // The tester checks the model against the general rules for Qt item models and reports a
        // breach as a failure of this test.
        QAbstractItemModelTester tester(table->model());
        QCOMPARE(table->rowModel()->rowCount(), 4);
        // Column 2 is the quantity, 5 the status and 6 the note. The rows keep the order in which
        // the items were saved, so the cancelled one is row 1 and the one with the note row 2.
        QCOMPARE(table->rowModel()->cellText(0, 2), QStringLiteral("2.00"));
        QCOMPARE(table->rowModel()->cellText(1, 5), words::kCancelled);
        QCOMPARE(table->rowModel()->cellText(2, 6), QStringLiteral("سطر أول\nسطر ثان"));
        // The two-line note gets a row taller than a one-line one, and the table shows every row.
        QVERIFY(table->rowHeight(2) > table->rowHeight(0));
        // The header plus the length of all rows must fit in the table's height, or some rows
        // could be reached only by scrolling inside the card.
        QVERIFY(table->height() >= table->horizontalHeader()->height() + table->verticalHeader()->length());

        QCOMPARE(statText(doneCard, 0), QStringLiteral("0.00"));
        // isHidden asks only about the label's own flag, so the answer does not depend on whether
        // the widgets around it are on screen.
        QVERIFY(!child<QLabel>(doneCard, QStringLiteral("planItemsEmpty"))->isHidden());
        QVERIFY(!child<QPushButton>(doneCard, QStringLiteral("planInvoiceButton"))->isEnabled());
        // A receipt needs no items, so its button stays enabled on the plan where the invoice
        // button is not.
        QVERIFY(child<QPushButton>(doneCard, QStringLiteral("planReceiptButton"))->isEnabled());
        QVERIFY(child<QPushButton>(openCard, QStringLiteral("planInvoiceButton"))->isEnabled());
        screenshot(f.stack.get(), QStringLiteral("plan-tab-two-plans"));

        // The visit editor is offered the items not performed yet, the invoice editor those not
        // billed yet (the invoiced "حشو" 1 × 150 is not billed again); neither a cancelled one.
        click(openCard, QStringLiteral("planVisitButton"));
        auto* visit = qobject_cast<VisitCreateScreen*>(f.stack->top());
        QVERIFY(visit);
        // The second "حشو" is the fourth item, the one that came from the invoice: it is billed
        // but not yet performed, so a visit still offers it. "خلع" is left out as cancelled.
        QCOMPARE(draftNames(visit), (QStringList{QStringLiteral("حشو"), QStringLiteral("تنظيف"), QStringLiteral("حشو")}));
        // Leaves the visit editor without saving, so the single reload counted below can come only
        // from the invoice.
        f.stack->pop();
        click(openCard, QStringLiteral("planInvoiceButton"));
        auto* editor = qobject_cast<InvoiceCreateScreen*>(f.stack->top());
        QVERIFY(editor);
        // Here the billed "حشو" of 1 × 150 drops out, while the planned one of 2 × 150 stays
        // because no invoice line matched it.
        QCOMPARE(draftNames(editor), (QStringList{QStringLiteral("حشو"), QStringLiteral("تنظيف")}));
        click(editor, QStringLiteral("saveInvoiceAction"));
        // The wait covers a save that reports back through the event loop. Afterwards the editor
        // must be gone and the same tab on top again.
        QTRY_COMPARE(f.reloads, 1);
        QCOMPARE(f.stack->top(), tab);
    }

    // A plan's item reads alike in the invoice and visit editors, the quantity in its plain form
    // and the price as an amount; the visit saved as offered keeps the stored price.
    void planItemReadsAlikeInEditors()
    {
        PlanFixture f;
        f.addPlan(QStringLiteral("حشو"), {item(QStringLiteral("حشو تجميلي"), 2, 350)});
        TreatmentPlanTab* tab = f.showTab();
        // One string is compared with both editors, so a change of format in one of them alone
        // fails the test.
        const QString figures = QStringLiteral("الكمية: 2.0  •  السعر: 350.00");
        click(tab->cards()[0], QStringLiteral("planInvoiceButton"));
        auto* invoice = qobject_cast<InvoiceCreateScreen*>(f.stack->top());
        QVERIFY(invoice);
        QCOMPARE(child<DraftLines>(invoice, QStringLiteral("draftLines"))->lines().at(0).subtitle, figures);
        // Going back saves nothing, so the item is still not billed when the visit editor opens.
        click(invoice, QStringLiteral("backButton"));

        click(tab->cards()[0], QStringLiteral("planVisitButton"));
        auto* visit = qobject_cast<VisitCreateScreen*>(f.stack->top());
        QVERIFY(visit);
        QCOMPARE(child<DraftLines>(visit, QStringLiteral("draftLines"))->lines().at(0).subtitle, figures);
        click(visit, QStringLiteral("saveButton"));
        QTRY_COMPARE(f.reloads, 1);
        // The fresh clinic holds just this one visit with one line, so the query needs no
        // condition. The stored price is that of a single unit, 350, and not 2 × 350 = 700.
        const Row saved = f.clinic.sql().row(QStringLiteral("SELECT qty, price FROM visit_items"));
        QCOMPARE(number(saved, QStringLiteral("qty")), 2.0);
        QCOMPARE(number(saved, QStringLiteral("price")), 350.0);
    }

    // "فاتورة من الخطة" saved, then "جلسة علاج": the visit editor offers the billed items marked
    // as billed before, its automatic-invoice switch off and saying why; saved as offered, the
    // visit bills nothing more and the plan's items are carried out and billed once.
    void invoiceFromPlanThenVisit()
    {
        PlanFixture f;
        const qint64 plan = f.addPlan(QStringLiteral("تقويم"), {item(QStringLiteral("جهاز تقويم"), 1, 200000),
                                                                  item(QStringLiteral("تنظيف"), 1, 100)});
        TreatmentPlanTab* tab = f.showTab();
        click(tab->cards()[0], QStringLiteral("planInvoiceButton"));
        auto* invoice = qobject_cast<InvoiceCreateScreen*>(f.stack->top());
        QVERIFY(invoice);
        click(invoice, QStringLiteral("saveInvoiceAction"));
        QTRY_COMPARE(f.reloads, 1);
        // The reload replaces the cards, so the next step must wait for the new ones and fetch
        // cards()[0] again instead of keeping a pointer from before the save.
        QVERIFY(f.allLoaded());
        // 200000 + 100, the whole plan billed and nothing paid yet.
        QCOMPARE(f.repo().patientBalance(f.patient), 200100.0);

        click(tab->cards()[0], QStringLiteral("planVisitButton"));
        auto* visit = qobject_cast<VisitCreateScreen*>(f.stack->top());
        QVERIFY(visit);
        // Being billed does not take an item off the visit's offer; only being performed or
        // cancelled does.
        QCOMPARE(draftNames(visit), (QStringList{QStringLiteral("جهاز تقويم"), QStringLiteral("تنظيف")}));
        for (const DocumentLine& line : child<DraftLines>(visit, QStringLiteral("draftLines"))->lines())
            QVERIFY2(line.subtitle.contains(QStringLiteral("مفوتر من قبل")), qPrintable(line.subtitle));
        auto* autoInvoice = child<QAbstractButton>(visit, QStringLiteral("autoInvoiceSwitch"));
        // The switch must be both off and locked: if it could be turned on, the same items could
        // be billed a second time.
        QVERIFY(!autoInvoice->isChecked() && !autoInvoice->isEnabled());
        QVERIFY(child<QLabel>(visit, QStringLiteral("autoInvoiceHint"))->text().startsWith(QStringLiteral("كل بنود الجلسة مفوترة من قبل")));

        click(visit, QStringLiteral("saveButton"));
        QTRY_COMPARE(f.reloads, 2);
        // The same balance as before the visit, with one invoice and one visit, shows that the
        // visit was stored without adding a charge. The second reload is the visit's own.
        QCOMPARE(f.repo().patientBalance(f.patient), 200100.0);
        QCOMPARE(f.repo().listInvoices(f.patient).size(), 1);
        QCOMPARE(f.repo().listVisits(f.patient).size(), 1);
        // Each item now carries the joint status, performed and billed, drawn from two separate
        // documents.
        for (const Row& planned : f.repo().listTreatmentPlanItems(plan))
            QCOMPARE(text(planned, QStringLiteral("status")), QStringLiteral("منفذ ومفوتر"));
    }

    // A section shows at most four lines and says how many more there are; an empty one its text.
    void movementSectionLines_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("shown");
        // The first string of each list is the heading, whose number is the full count and not the
        // number of lines shown.
        QTest::newRow("none") << 0 << QStringList{QStringLiteral("الفواتير (0)"), QStringLiteral("لا يوجد")};
        QTest::newRow("four") << 4 << QStringList{QStringLiteral("الفواتير (4)"), QStringLiteral("1"), QStringLiteral("2"),
                                                 QStringLiteral("3"), QStringLiteral("4")};
        QTest::newRow("six") << 6 << QStringList{QStringLiteral("الفواتير (6)"), QStringLiteral("1"), QStringLiteral("2"),
                                                QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("و 2 حركة أخرى...")};
    }
    void movementSectionLines()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, shown);
        Rows list;
        for (int i = 1; i <= rows; ++i)
            list.append({{QStringLiteral("n"), i}});
        // The section is built without a parent and never shown. It takes ready rows and a
        // function that turns a row into text, so it can be tested without a clinic.
        PlanMovementSection section(QStringLiteral("الفواتير"), QStringLiteral("receipt_long"), list, QStringLiteral("لا يوجد"),
                                    [](const Row& row) { return text(row, QStringLiteral("n")); });
        QCOMPARE(section.shownLines(), shown);
    }

    // The four sections of a plan read its own movements only, each line as written.
    void linkedMovementsOfOnePlan()
    {
        PlanFixture f;
        const qint64 plan = f.addPlan(QStringLiteral("أ"), {});
        const qint64 other = f.addPlan(QStringLiteral("ب"), {});
        // The last argument makes the visit bill itself, which is where the plan's one invoice of
        // 40.00 in the first section comes from. The 70 on the other plan must not turn up in any
        // section.
        f.repo().createVisit(f.patient, plan, QString(), QString(), lines({{QStringLiteral("كشف"), 40}}), true);
        f.repo().createReceipt(f.patient, 25.5, QString(), QString(), plan);
        f.repo().createInvoice(f.patient, other, QString(), QString(), lines({{QStringLiteral("أشعة"), 70}}), 0, 0);

        TreatmentPlanLinkedMovements movements(f.repo(), f.patient, plan);
        movements.load();
        const QList<PlanMovementSection*> sections = movements.findChildren<PlanMovementSection*>();
        QCOMPARE(sections.size(), 4);
        // Numbers and dates are read back from the repository and not written out in the expected
        // text, so the test does not depend on the day it runs.
        const Row visit = f.repo().listVisits(f.patient, plan).first();
        const Row invoice = f.repo().listInvoices(f.patient, plan).first();
        const Row receipt = f.repo().listReceipts(f.patient, plan).first();
        // The sections are found in the order invoices, visits, receipts, laboratory, and the
        // indexes below rely on it.
        QCOMPARE(sections[0]->shownLines(),
                 (QStringList{QStringLiteral("الفواتير (1)"),
                              text(invoice, QStringLiteral("inv_no")) + QStringLiteral(" • ") + text(invoice, QStringLiteral("dt")) +
                                  QStringLiteral(" • 40.00")}));
        // The doctor named here is both the plan's and the patient's, so this line does not tell
        // which of the two it is taken from.
        QCOMPARE(sections[1]->shownLines(),
                 (QStringList{QStringLiteral("الجلسات (1)"),
                              text(visit, QStringLiteral("visit_no")) + QStringLiteral(" • ") + text(visit, QStringLiteral("dt")) +
                                  QStringLiteral(" • الطبيب: د. سامي")}));
        QCOMPARE(sections[2]->shownLines(),
                 (QStringList{QStringLiteral("القبض (1)"), text(receipt, QStringLiteral("receipt_no")) + QStringLiteral(" • ") +
                                                              text(receipt, QStringLiteral("dt")) + QStringLiteral(" • 25.50")}));
        QCOMPARE(sections[3]->shownLines(),
                 (QStringList{QStringLiteral("المعمل (0)"), QStringLiteral("لا يوجد طلبات معمل على هذه الخطة")}));
    }

    // A new plan starts with the patient's doctor (not the newest one); saving without a doctor is
    // refused; items added through the item dialog are counted in the chip and saved in order.
    void newPlanWithItems()
    {
        PlanFixture f;
        TreatmentPlanDialog dialog(f.repo(), f.patient, std::nullopt);
        dialog.show();
        QComboBox* doctors = child<QComboBox>(&dialog, QStringLiteral("doctorCombo"));
        // The doctors arrive after the dialog is shown, so the choice can be checked only once
        // both are in the list.
        QTRY_COMPARE(doctors->count(), 2);
        QCOMPARE(dialog.doctorChoice()->selectedDoctorId(), std::optional<qint64>(f.planDoctor));
        QCOMPARE(doctors->currentText(), QStringLiteral("DR-0001 • د. سامي • 12.50%"));
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("planTitleField"))->text(), QStringLiteral("خطة علاج"));
        QCOMPARE(child<QComboBox>(&dialog, QStringLiteral("planStatusCombo"))->currentText(), words::kCaseOpen);
        QVERIFY(child<QLabel>(&dialog, QStringLiteral("planItemsEmpty"))->isVisible());

        // The second item tests the rounding of amounts: 3 × 0.1 is slightly more than 0.3 in
        // floating point, yet the total must read 1500 + 0.30 = 1500.30.
        for (const auto& [name, qty, price] : {std::tuple{"زرعة", "1", "1500"}, std::tuple{"تلبيس", "3", "0.1"}}) {
            ModalDriver driver;
            driver.whenOpens(QStringLiteral("planItemDialog"), [&](QDialog* itemDialog) {
                // The item dialog does not show its fields at once, so typing has to wait until
                // the name field is visible.
                QTRY_VERIFY(child<QLineEdit>(itemDialog, QStringLiteral("procedureNameField"))->isVisible());
                type(itemDialog, QStringLiteral("procedureNameField"), QString::fromUtf8(name));
                type(itemDialog, QStringLiteral("qtyField"), QString::fromUtf8(qty));
                type(itemDialog, QStringLiteral("priceField"), QString::fromUtf8(price));
                click(itemDialog, QStringLiteral("submitItemButton"));
            });
            click(&dialog, QStringLiteral("addPlanItemButton"));
            QVERIFY(driver.dialogSeen() && !driver.timedOut());
        }
        QCOMPARE(dialog.items().size(), 2);
        QCOMPARE(child<QLabel>(&dialog, QStringLiteral("planItemsTotal"))->text(), QStringLiteral("الإجمالي: 1500.30"));
        screenshot(&dialog, QStringLiteral("plan-dialog-items"));

        // Taking the doctor away is the one thing wrong with the form at this point, so the
        // refusal can only be about that. The message must appear and the dialog stay open with
        // its items.
        dialog.doctorChoice()->setSelectedDoctorId(std::nullopt);
        click(&dialog, QStringLiteral("saveButton"));
        QCOMPARE(Snackbar::currentMessage(&dialog), QStringLiteral("اختر الطبيب المعالج أولاً"));
        QVERIFY(dialog.isVisible());

        dialog.doctorChoice()->setSelectedDoctorId(f.newestDoctor);
        // The spaces around the title are there to be trimmed: the stored title checked below has
        // none.
        type(&dialog, QStringLiteral("planTitleField"), QStringLiteral("  زراعة  "));
        click(&dialog, QStringLiteral("saveButton"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const Rows plans = f.repo().listCases(f.patient);
        QCOMPARE(plans.size(), 1);
        QCOMPARE(text(plans[0], QStringLiteral("title")), QStringLiteral("زراعة"));
        QCOMPARE(integer(plans[0], QStringLiteral("doctor_id")), f.newestDoctor);
        const Rows items = f.repo().listTreatmentPlanItems(integer(plans[0], QStringLiteral("id")));
        QCOMPARE(items.size(), 2);
        QCOMPARE(text(items[1], QStringLiteral("procedure_name")), QStringLiteral("تلبيس"));
        // QCOMPARE allows a small relative difference between doubles, so this does not depend on
        // the last bits of 3 × 0.1.
        QCOMPARE(number(items[1], QStringLiteral("line_total")), 0.3);
        QCOMPARE(text(items[1], QStringLiteral("status")), words::kItemPlanned);
    }

    // Editing a plan whose doctor is not the newest keeps that doctor and makes it the patient's;
    // its items are loaded whole, edited in place and removed without asking. A store failure
    // shows its reason and leaves the dialog open with the working list as it was.
    void editPlanKeepsDoctorAndItems()
    {
        PlanFixture f;
        const qint64 plan = f.addPlan(QStringLiteral("تقويم"), {item(QStringLiteral("حشو"), 1, 100, QStringLiteral("منفذ / مفوتر")),
                                                                 item(QStringLiteral("خلع"), 1, 50)});
        // The patient is moved to the other doctor on purpose. If the dialog took the patient's
        // doctor, as it does for a new plan, it would now select the wrong one and the check below
        // would fail.
        f.repo().updatePatient(f.patient, {{QStringLiteral("name"), QStringLiteral("هالة")},
                                           {QStringLiteral("doctor_id"), f.newestDoctor}});
        TreatmentPlanDialog dialog(f.repo(), f.patient, f.planRow(plan));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("تعديل خطة العلاج والطبيب المعالج"));
        dialog.show();
        QTRY_COMPARE(dialog.items().size(), 2);
        QCOMPARE(dialog.doctorChoice()->selectedDoctorId(), std::optional<qint64>(f.planDoctor));

        // "تعديل" on the first item, untouched: its synchronisation status survives.
        auto* list = child<CardListView>(&dialog, QStringLiteral("planItemsList"));
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("planItemDialog"), [](QDialog* itemDialog) {
            QTRY_VERIFY(child<QLineEdit>(itemDialog, QStringLiteral("procedureNameField"))->isVisible());
            // The stored status "منفذ / مفوتر" is not among the choices of the combo box, so
            // nothing is selected. Submitting with nothing selected must keep the old status and
            // not overwrite it.
            QCOMPARE(child<QComboBox>(itemDialog, QStringLiteral("itemStatusCombo"))->currentIndex(), -1);
            QCOMPARE(child<QLineEdit>(itemDialog, QStringLiteral("qtyField"))->text(), QStringLiteral("1.0"));
            QCOMPARE(child<QLineEdit>(itemDialog, QStringLiteral("priceField"))->text(), QStringLiteral("100.00"));
            // A tooth number is entered so that the checks below can tell that the edit reached
            // the item, while its status stayed the same.
            type(itemDialog, QStringLiteral("toothField"), QStringLiteral("14"));
            click(itemDialog, QStringLiteral("submitItemButton"));
        });
        // The two numbers after the list are the card's row and the action on it: 0 edits, 1
        // removes.
        clickCardAction(list, 0, 0, 2);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(dialog.items()[0].status, QStringLiteral("منفذ / مفوتر"));
        QCOMPARE(dialog.items()[0].toothNo, QStringLiteral("14"));
        clickCardAction(list, 1, 1, 2);
        // Only the dialog's working list has changed so far; the store still has both items until
        // a save succeeds.
        QCOMPARE(dialog.items().size(), 1);

        // The trigger makes SQLite refuse any insert into the items table, so the save fails at
        // the point where it writes the items.
        f.clinic.sql().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON treatment_plan_items "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        click(&dialog, QStringLiteral("saveButton"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!Snackbar::currentMessage(&dialog).isEmpty());
        QCOMPARE(dialog.items().size(), 1);
        // The button has to be enabled again after the failure, or the user could not retry. The
        // two items still stored show that the failed save left the plan's old items in place.
        QVERIFY(child<QPushButton>(&dialog, QStringLiteral("saveButton"))->isEnabled());
        QCOMPARE(f.repo().listTreatmentPlanItems(plan).size(), 2);

        // With the trigger gone, the same dialog saves on the second attempt, from the working
        // list it kept.
        f.clinic.sql().exec(QStringLiteral("DROP TRIGGER refuse"));
        click(&dialog, QStringLiteral("saveButton"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(integer(f.repo().getCase(plan), QStringLiteral("doctor_id")), f.planDoctor);
        QCOMPARE(integer(f.repo().getPatient(f.patient), QStringLiteral("doctor_id")), f.planDoctor);
        const Rows items = f.repo().listTreatmentPlanItems(plan);
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items[0], QStringLiteral("status")), QStringLiteral("منفذ / مفوتر"));
    }

    // Every item deleted and saved: the items that the plan's invoices and visits match come back
    // at once when the tab shows the plan again; the others are gone.
    void deletedItemsComeBackFromMovements()
    {
        PlanFixture f;
        const qint64 plan = f.addPlan(QStringLiteral("أ"), {item(QStringLiteral("حشو"), 1, 150), item(QStringLiteral("تبييض"), 1, 900)});
        // This invoice matches the planned "حشو" of 1 × 150. The visit below brings in "كشف",
        // which was never planned, and its last argument keeps it from billing itself. Nothing
        // refers to "تبييض".
        f.repo().createInvoice(f.patient, plan, QString(), QString(), lines({{QStringLiteral("حشو"), 150}}), 0, 0);
        f.repo().createVisit(f.patient, plan, QString(), QString(), lines({{QStringLiteral("كشف"), 40}}), false);

        TreatmentPlanTab* tab = f.showTab();
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("treatmentPlanDialog"), [](QDialog* dialog) {
            auto* plans = static_cast<TreatmentPlanDialog*>(dialog);
            // Three and not two: the "كشف" of the visit has already been added to the plan by the
            // time the dialog opens.
            QTRY_COMPARE(plans->items().size(), 3);
            auto* list = child<CardListView>(dialog, QStringLiteral("planItemsList"));
            // The list closes up after each removal, so the first row is removed three times
            // instead of rows 0, 1 and 2.
            for (int i = 0; i < 3; ++i)
                clickCardAction(list, 0, 1, 2);
            QVERIFY(child<QLabel>(dialog, QStringLiteral("planItemsEmpty"))->isVisible());
            click(dialog, QStringLiteral("saveButton"));
        });
        // A QPointer turns null when its object is deleted, which is how the test can tell that
        // the card was really replaced and not just updated.
        QPointer<TreatmentPlanCard> before = tab->cards().first();
        click(before, QStringLiteral("editPlanButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(f.reloads, 1);
        QTRY_VERIFY(!before);   // the tab was drawn again
        QVERIFY(f.allLoaded());
        QStringList names;
        for (const Row& row : tab->cards().first()->items())
            names << text(row, QStringLiteral("procedure_name")) + QLatin1Char(':') + text(row, QStringLiteral("status"));
        // "حشو" returns as billed only, since it has an invoice and no visit; "كشف" returns as
        // performed only, since its visit was not billed. "تبييض" had no movement to bring it
        // back.
        QCOMPARE(names, (QStringList{QStringLiteral("حشو:مفوتر"), QStringLiteral("كشف:منفذ")}));
    }

    // The item dialog: a saved procedure fills the name and its default price and stays linked
    // when the name is edited; numbers that are not numbers count as 1 and 0; an empty name
    // refuses silently.
    void itemDialogValues()
    {
        PlanFixture f;
        const qint64 procedure = f.repo().createProcedure(QStringLiteral("تقويم"), 2500);
        TreatmentPlanItemDialog dialog(f.repo(), std::nullopt);
        dialog.show();
        QTRY_VERIFY(child<QLineEdit>(&dialog, QStringLiteral("procedureNameField"))->isVisible());
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("qtyField"))->text(), QStringLiteral("1.0"));
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("priceField"))->text(), QStringLiteral("0.00"));
        QCOMPARE(child<QComboBox>(&dialog, QStringLiteral("itemStatusCombo"))->currentText(), words::kItemPlanned);
        screenshot(&dialog, QStringLiteral("plan-item-dialog"));

        click(&dialog, QStringLiteral("submitItemButton"));
        // With no name there is neither a message nor an item, and the dialog stays open for the
        // user to go on.
        QVERIFY(dialog.isVisible() && !dialog.madeItem());

        QComboBox* procedures = child<QComboBox>(&dialog, QStringLiteral("procedureCombo"));
        // Each entry of the combo box carries the procedure's id as its data, so the row is found
        // without relying on the order of the list.
        const int index = procedures->findData(procedure);
        procedures->setFocus();
        // QComboBox emits activated only for a choice made by the user, so setting the index from
        // code would not go through the same path as a real choice.
        while (procedures->currentIndex() < index)
            QTest::keyClick(procedures, Qt::Key_Down);   // chosen with the keys as a person does
        QCOMPARE(procedures->currentIndex(), index);
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("priceField"))->text(), QStringLiteral("2500.00"));
        // The trailing space must be trimmed, and changing the name must not drop the link to the
        // procedure chosen above.
        type(&dialog, QStringLiteral("procedureNameField"), QStringLiteral("تقويم علوي "));
        type(&dialog, QStringLiteral("qtyField"), QStringLiteral("كمية"));
        type(&dialog, QStringLiteral("priceField"), QStringLiteral("سعر"));
        test::typeInto(child<QPlainTextEdit>(&dialog, QStringLiteral("noteField")), QStringLiteral(" ملاحظة "));
        click(&dialog, QStringLiteral("submitItemButton"));
        // value() throws if the dialog made no item, so a refused submit ends the test here and
        // not in the checks that follow.
        const ClinicRepo::PlanItem result = dialog.madeItem().value();
        QCOMPARE(result.procedureId, std::optional<qint64>(procedure));
        QCOMPARE(result.procedureName, QStringLiteral("تقويم علوي"));
        QCOMPARE(result.qty, 1.0);
        QCOMPARE(result.price, 0.0);
        // The unreadable quantity became 1 and the unreadable price 0, replacing the 2500.00
        // filled in from the procedure, hence 1 × 0 = 0.
        QCOMPARE(result.lineTotal(), 0.0);
        QCOMPARE(result.note, QStringLiteral("ملاحظة"));
    }

    // "كشف الخطة" shows the plan's statement as a table; a plan without movements says so.
    void planStatement()
    {
        PlanFixture f;
        const qint64 plan = f.addPlan(QStringLiteral("تقويم"), {});
        const qint64 other = f.addPlan(QStringLiteral("أخرى"), {});
        f.repo().createInvoice(f.patient, plan, QString(), QString(), lines({{QStringLiteral("حشو"), 150}}), 0, 0);
        f.repo().createReceipt(f.patient, 200, QString(), QString(), plan);

        // The dialog is handed the finished statement rows, already narrowed to this plan, and
        // does not fetch them here.
        TreatmentPlanStatementDialog dialog(f.repo(), f.planRow(plan), f.repo().patientStatement(f.patient, plan));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("كشف خطة العلاج • تقويم"));
        RowTableModel* model = child<RowTable>(&dialog, QStringLiteral("planStatementTable"))->rowModel();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("رصيد"));
        QCOMPARE(model->cellText(0, 3), QStringLiteral("150.00"));
        // The running balance is 150 − 200 = −50. The left-to-right mark U+200E in front keeps the
        // minus sign on the left of the number inside right-to-left text, so it is part of the
        // expected string.
        QCOMPARE(model->cellText(1, 5), QString(QChar(0x200E)) + QStringLiteral("-50.00"));
        dialog.show();
        screenshot(&dialog, QStringLiteral("plan-statement-dialog"));
        dialog.close();

        TreatmentPlanTab* tab = f.showTab();
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("planStatementDialog"), [](QDialog* empty) {
            QVERIFY(child<QLabel>(empty, QStringLiteral("planStatementEmpty"))->isVisible());
            click(empty, QStringLiteral("closeButton"));
        });
        // The card is picked by its plan id, as this test does not rely on the order in which the
        // two plans are listed.
        TreatmentPlanCard* otherCard = tab->cards()[0]->caseId() == other ? tab->cards()[0] : tab->cards()[1];
        click(otherCard, QStringLiteral("planStatementButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
    }
};

// Provides main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestTreatmentPlans)
#include "tst_treatment_plans.moc"
