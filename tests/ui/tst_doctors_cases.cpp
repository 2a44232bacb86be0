// The doctors section driven offscreen: the doctors tab's figures and avatars, adding a doctor
// through "طبيب" (and what the database holds afterwards), the plans tab's order and figures,
// and a plan card opening its patient's file.

#include "support/test_clinic.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/doctors_cases_screen.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace clinic;
using clinic::test::child;

namespace {

// The section on a navigation stack, as the shell shows it.
struct Section {
    // A test creates its clinic before the section, so the section is destroyed first, while the
    // repository is still there.
    explicit Section(ClinicRepo& repo) : screen(new DoctorsCasesScreen(repo))
    {
        stack.resize(1280, 800);
        stack.push(screen);
        stack.show();
    }

    // The tab is found by its object name and then the list inside it, since both tabs hold a list
    // of the same type.
    CardListView* list(const QString& tab) const { return child<QWidget>(screen, tab)->findChild<CardListView*>(); }
    CardText card(const QString& tab, int row) const
    {
        // Reads the card's texts from the model, so a test can check a row without its tab being
        // shown or the row being scrolled into view.
        return list(tab)->model()->index(row).data(CardListModel::CardRole).value<CardText>();
    }
    QDialog* openDoctorDialog() const
    {
        // The click has to return with the dialog still open, so the screen must open it without a
        // nested event loop; with exec() this line would wait until the dialog closed.
        QTest::mouseClick(child<QPushButton>(screen, QStringLiteral("addDoctorButton")), Qt::LeftButton);
        auto* dialog = child<QDialog>(screen, QStringLiteral("doctorDialog"));
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer,
        // so a dialog that does not appear ends the process.
        if (!QTest::qWaitForWindowExposed(dialog))
            qFatal("the doctor dialog did not open");
        return dialog;
    }

    NavigationStack stack;
    DoctorsCasesScreen* screen;
};

Row doctorRow(const QString& name, double percent, const QString& code = QString())
{
    // Without a code the value is a null string, and createDoctor() then assigns the next number,
    // as the tests below show.
    return {{QStringLiteral("name"), name}, {QStringLiteral("commission_percent"), percent}, {QStringLiteral("code"), code}};
}

qint64 addPatient(ClinicRepo& repo, const QString& name, qint64 doctorId)
{
    return repo.createPatient({{QStringLiteral("name"), name}, {QStringLiteral("doctor_id"), doctorId}});
}

qint64 addPlan(ClinicRepo& repo, qint64 patientId, qint64 doctorId, const QString& title, const QString& status)
{
    // No plan id is given, so a new plan is saved. Tests also pass an empty status, which ranks as
    // open, and an empty title, which the card replaces with a general one.
    return repo.saveTreatmentPlan(patientId, std::nullopt, doctorId, title, status, QString(), {});
}

// An invoice of one line billed against the plan, and a receipt paying part of it.
void bill(ClinicRepo& repo, qint64 patientId, qint64 caseId, double billed, double paid)
{
    // The quantity keeps its default, so the invoice's total is the price: billing 1000 shows as
    // 1000.00 on the doctor's card.
    ClinicRepo::LineItem line;
    line.procedureName = QStringLiteral("حشوة");
    line.price = billed;
    const qint64 invoiceId = repo.createInvoice(patientId, caseId, QString(), QString(), {line}, 0, 0);
    // The receipt names both the plan and the invoice. With paid at 0 no receipt is written and
    // the whole amount stays owed.
    if (paid > 0)
        repo.createReceipt(patientId, paid, QString(), QString(), caseId, invoiceId);
}

} // namespace

class TestDoctorsCases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        // A failure here stops the run before the first test, so no test works without the fonts.
        QVERIFY(AppTheme::installFonts());
    }

    // The section lists keep only the columns their cards read: one forgotten shows as this warning.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("does not keep"))); }

    // Active doctors first, newest first; the avatar is the code's number ("DR" without a
    // code); the share is what was collected times the commission.
    void doctorsTabFigures()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 sara = repo.createDoctor(doctorRow(QStringLiteral("د. سارة"), 12.5, QStringLiteral("DR-0007")));
        // Inserted by SQL because this row needs a NULL code and is_active 0. It is newer than the
        // first doctor yet expected last, which shows that being active counts before age.
        clinic.sql().exec(QStringLiteral("INSERT INTO doctors (code, name, commission_percent, is_active, created_at) "
                                         "VALUES (NULL, 'د. قديم', 10, 0, ?)"),
                          {nowIso()});
        // The highest code so far is DR-0007, so this doctor gets number 8 and the avatar 0008.
        repo.createDoctor(doctorRow(QStringLiteral("د. جديد"), 0));
        const qint64 patient = addPatient(repo, QStringLiteral("مريض"), sara);
        const qint64 plan = addPlan(repo, patient, sara, QStringLiteral("تقويم"), QString());
        // Billed and paid in full: the share is 1000 × 12.5 / 100 = 125.00.
        bill(repo, patient, plan, 1000, 1000);

        Section section(repo);
        CardListView* list = section.list(QStringLiteral("doctorsTab"));
        // The list is filled after the section is shown, so its rows are read once it has reached
        // the List state.
        QTRY_COMPARE(list->state(), CardListView::State::List);
        QCOMPARE(list->model()->rowCount(), 3);

        const CardText newest = section.card(QStringLiteral("doctorsTab"), 0);
        QCOMPARE(newest.title, QStringLiteral("د. جديد"));
        QCOMPARE(newest.avatar, QStringLiteral("0008"));
        // A commission of 0 still shows a share, as 0.00, and does not leave the line out.
        QCOMPARE(newest.trailingDetail, QStringLiteral("حصة الطبيب: 0.00"));

        const CardText card = section.card(QStringLiteral("doctorsTab"), 1);
        QCOMPARE(card.avatar, QStringLiteral("0007"));
        QCOMPARE(card.title, QStringLiteral("د. سارة"));
        QCOMPARE(card.subtitle, QStringLiteral("نسبة الطبيب: 12.50% • مرضى: 1 • خطط العلاج: 1 • الفواتير: 1000.00"));
        QCOMPARE(card.trailing, QStringLiteral("المحصّل: 1000.00"));
        QCOMPARE(card.trailingDetail, QStringLiteral("حصة الطبيب: 125.00"));
        QVERIFY(!card.chevron);

        const CardText inactive = section.card(QStringLiteral("doctorsTab"), 2);
        QCOMPARE(inactive.title, QStringLiteral("د. قديم"));
        // With no code there is no number to show, so the letters stand in.
        QCOMPARE(inactive.avatar, QStringLiteral("DR"));
        QCOMPARE(inactive.subtitle, QStringLiteral("نسبة الطبيب: 10.00% • مرضى: 0 • خطط العلاج: 0 • الفواتير: 0.00"));
    }

    void addDoctorThroughDialog_data()
    {
        QTest::addColumn<QString>("percentText");
        QTest::addColumn<double>("storedPercent");
        // Spaces around a number are ignored. Text that is no number, or none at all, is stored as
        // 0 and does not block the save.
        QTest::newRow("decimal between spaces") << " 12.5 " << 12.5;
        QTest::newRow("not a number") << "عشرة" << 0.0;
        QTest::newRow("cleared") << "" << 0.0;
    }

    // From an empty clinic: a blank name saves nothing and keeps the dialog; a name saves the
    // doctor with the next code, and both lists are read again.
    void addDoctorThroughDialog()
    {
        QFETCH(QString, percentText);
        QFETCH(double, storedPercent);
        test::TestClinic clinic;
        Section section(clinic.repo());
        CardListView* doctors = section.list(QStringLiteral("doctorsTab"));
        // The first read has to end as empty, so that the List state at the end can come only from
        // the save.
        QTRY_COMPARE(doctors->state(), CardListView::State::Empty);
        auto* empty = child<QLabel>(doctors, QStringLiteral("cardListEmpty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("لا يوجد أطباء بعد"));

        // A QPointer turns null when the dialog is deleted, which is how the test learns further
        // down that the save closed it.
        QPointer<QDialog> dialog = section.openDoctorDialog();
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("doctorPercentField"))->text(), QStringLiteral("0"));
        auto* save = child<QPushButton>(dialog, QStringLiteral("saveButton"));
        // Three spaces, not an empty field: the name must count as blank after trimming.
        test::typeInto(child<QLineEdit>(dialog, QStringLiteral("doctorNameField")), QStringLiteral("   "));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM doctors")).toInt(), 0);

        // The same dialog is used again, so the refused attempt must leave its fields and the save
        // button working. The spaces around this name must not reach the database.
        test::typeInto(child<QLineEdit>(dialog, QStringLiteral("doctorNameField")), QStringLiteral(" د. ليلى "));
        test::typeInto(child<QLineEdit>(dialog, QStringLiteral("doctorPhoneField")), QStringLiteral("0551234567"));
        test::typeInto(child<QLineEdit>(dialog, QStringLiteral("doctorPercentField")), percentText);
        test::typeInto(child<QPlainTextEdit>(dialog, QStringLiteral("doctorNotesField")), QStringLiteral("تقويم"));
        QTest::mouseClick(save, Qt::LeftButton);
        // Waiting for the deletion also keeps the row from being read before the save is done.
        QTRY_VERIFY(dialog.isNull());

        // No WHERE is needed: the clinic began without doctors and the blank name saved none, so
        // this is the one row.
        const Row stored = clinic.sql().row(QStringLiteral("SELECT * FROM doctors"));
        QCOMPARE(text(stored, QStringLiteral("code")), QStringLiteral("DR-0001"));
        QCOMPARE(text(stored, QStringLiteral("name")), QStringLiteral("د. ليلى"));
        QCOMPARE(text(stored, QStringLiteral("phone")), QStringLiteral("0551234567"));
        QCOMPARE(text(stored, QStringLiteral("notes")), QStringLiteral("تقويم"));
        QCOMPARE(number(stored, QStringLiteral("commission_percent")), storedPercent);
        QCOMPARE(integer(stored, QStringLiteral("is_active")), 1);

        // Nobody pressed refresh, so the list must have been read again by the save itself.
        QTRY_COMPARE(doctors->state(), CardListView::State::List);
        QCOMPARE(section.card(QStringLiteral("doctorsTab"), 0).avatar, QStringLiteral("0001"));
    }

    // A refused write keeps the dialog open with everything typed and says why.
    void failedSaveKeepsDialog()
    {
        test::TestClinic clinic;
        // The trigger makes every insert into doctors fail while reading still works, so the
        // section opens normally and the save is what goes wrong.
        clinic.sql().exec(QStringLiteral("CREATE TRIGGER refuse_doctors BEFORE INSERT ON doctors "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Section section(clinic.repo());
        QDialog* dialog = section.openDoctorDialog();
        test::typeInto(child<QLineEdit>(dialog, QStringLiteral("doctorNameField")), QStringLiteral("د. ليلى"));
        auto* save = child<QPushButton>(dialog, QStringLiteral("saveButton"));
        QTest::mouseClick(save, Qt::LeftButton);
        // Checked straight after the click, without a wait, so the save must have failed and
        // enabled its buttons again before the click returns.
        QVERIFY(dialog->isVisible());
        QVERIFY(save->isEnabled());
        QVERIFY(child<QPushButton>(dialog, QStringLiteral("cancelButton"))->isEnabled());
        // The message is looked for in the dialog and not in the screen behind it.
        QVERIFY(!Snackbar::currentMessage(dialog).isEmpty());
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("doctorNameField"))->text(), QStringLiteral("د. ليلى"));

        QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("cancelButton")), Qt::LeftButton);
        // findChild() gives null once the dialog is gone, and each try searches again, so the old
        // pointer is not used after the deletion.
        QTRY_VERIFY(!section.screen->findChild<QDialog*>(QStringLiteral("doctorDialog")));
    }

    // Every patient's plans, by status rank (open, in progress, completed, any other), newest
    // first within a rank, with the patient, doctor, visit count and balance.
    void casesTabOrderAndFigures()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 doctor = repo.createDoctor(doctorRow(QStringLiteral("د. سارة"), 10));
        const qint64 first = addPatient(repo, QStringLiteral("أحمد"), doctor);
        const qint64 second = addPatient(repo, QStringLiteral("منى"), doctor);
        // The plans are saved in an order unlike the expected one, with ids 1 to 5 from here on,
        // so neither the order of saving nor its reverse would pass.
        const qint64 suspended = addPlan(repo, first, doctor, QStringLiteral("زراعة"), QStringLiteral("موقوفة"));
        // An empty status has to rank with the open plans: this one is expected right after the
        // newer open plan.
        const qint64 olderOpen = addPlan(repo, first, doctor, QStringLiteral("حشوات"), QString());
        const qint64 completed = addPlan(repo, second, doctor, QStringLiteral("تبييض"), QStringLiteral("مكتملة"));
        const qint64 inProgress = addPlan(repo, second, doctor, QStringLiteral("تقويم"), QStringLiteral("قيد التنفيذ"));
        const qint64 newerOpen = addPlan(repo, second, doctor, QStringLiteral("خلع"), QStringLiteral("مفتوحة"));
        // 300 - 120.5 leaves the 179.50 checked below.
        bill(repo, first, olderOpen, 300, 120.5);
        // Paying 150 on 100 gives a balance of -50.00, so an overpaid plan must show its credit
        // and not stop at 0.
        bill(repo, second, newerOpen, 100, 150);
        ClinicRepo::LineItem line;
        line.procedureName = QStringLiteral("كشف");
        // Raises the plan's visit count to 1 and leaves its balance at 179.50, because the balance
        // comes from invoices and receipts.
        repo.createVisit(first, olderOpen, QString(), QString(), {line}, false);

        Section section(repo);
        // Index 1 is the plans tab. It has to be in front before a card in it can be clicked.
        child<QTabBar>(section.screen, QStringLiteral("appBarTabs"))->setCurrentIndex(1);
        CardListView* list = section.list(QStringLiteral("casesTab"));
        QTRY_COMPARE(list->state(), CardListView::State::List);
        QList<qint64> order;
        for (const Row& row : list->model()->rows())
            order.append(integer(row, QStringLiteral("id")));
        // Rank decides first: open plans 5 and 2, in progress 4, completed 3, then the suspended
        // 1, the oldest. The extra brackets keep the macro from splitting the list at its commas.
        QCOMPARE(order, (QList<qint64>{newerOpen, olderOpen, inProgress, completed, suspended}));

        const CardText card = section.card(QStringLiteral("casesTab"), 1);
        // The number comes from the plan's id, 2, padded to six digits.
        QCOMPARE(card.title, QStringLiteral("CASE-000002 • حشوات"));
        QCOMPARE(card.subtitle, QStringLiteral("المريض: أحمد • الطبيب: د. سارة • جلسات: 1"));
        QCOMPARE(card.trailing, QStringLiteral("الرصيد: 179.50"));
        QCOMPARE(card.leadingIcon, QStringLiteral("folder_shared"));
        // The name alone proves little: the theme must also have an icon under it.
        QVERIFY(AppTheme::hasIcon(card.leadingIcon));
        // Paid in advance: the minus stays on the number's left in right-to-left text.
        QCOMPARE(section.card(QStringLiteral("casesTab"), 0).trailing, QStringLiteral("الرصيد: \u200E-50.00"));
        // A plan never billed shows 0.00 and not an empty place.
        QCOMPARE(section.card(QStringLiteral("casesTab"), 2).trailing, QStringLiteral("الرصيد: 0.00"));

        // A plan opens its patient's file; closing the file reads the lists again.
        test::clickCard(list, 1);
        auto* file = qobject_cast<PatientDetailScreen*>(section.stack.top());
        // Stops here if another screen is on top, since the next line reads through the pointer.
        QVERIFY(file);
        QCOMPARE(file->patientId(), first);
        // Saved while the file covers the section, so the plan can appear in the list only if
        // closing the file reads it again.
        addPlan(repo, first, doctor, QStringLiteral("تنظيف"), QString());
        QVERIFY(section.stack.pop());
        // Five plans and the new one make 6. It is open and the newest, so it takes row 0 and
        // pushes the others down.
        QTRY_COMPARE(list->model()->rowCount(), 6);
        QCOMPARE(section.card(QStringLiteral("casesTab"), 0).title, QStringLiteral("CASE-000006 • تنظيف"));
    }

    // "تحديث" reads both lists again: a doctor and a plan saved elsewhere appear.
    void refreshReadsBothTabs()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        Section section(repo);
        CardListView* doctors = section.list(QStringLiteral("doctorsTab"));
        // The first read must be over before anything is saved. Otherwise it could pick up the new
        // rows itself, and the refresh would prove nothing.
        QTRY_COMPARE(doctors->state(), CardListView::State::Empty);

        const qint64 doctor = repo.createDoctor(doctorRow(QStringLiteral("د. سارة"), 10));
        // The patient is saved first, as the inner call, and its id goes to the plan. The plan's
        // title is empty, so the card below shows the general title.
        addPlan(repo, addPatient(repo, QStringLiteral("أحمد"), doctor), doctor, QString(), QString());
        QTest::mouseClick(child<QToolButton>(section.screen, QStringLiteral("refreshButton")), Qt::LeftButton);
        QTRY_COMPARE(doctors->state(), CardListView::State::List);

        child<QTabBar>(section.screen, QStringLiteral("appBarTabs"))->setCurrentIndex(1);
        CardListView* cases = section.list(QStringLiteral("casesTab"));
        // The refresh was pressed while the doctors tab was in front, so this also shows that the
        // hidden tab was not left out.
        QTRY_COMPARE(cases->state(), CardListView::State::List);
        QCOMPARE(section.card(QStringLiteral("casesTab"), 0).title, QStringLiteral("CASE-000001 • خطة علاج"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs the private slots as tests; a
// slot ending in _data supplies the rows of the test it is named after.
QTEST_MAIN(TestDoctorsCases)
#include "tst_doctors_cases.moc"
