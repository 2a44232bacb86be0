// The patients section, the new-patient and new-doctor dialogs, a patient's file with its header,
// edit dialog and delete, and the plan chooser, driven offscreen and checked in the database.

#include "support/second_workstation.h"
#include "support/test_clinic.h"
#include "modal_driver.h"
#include "reading_order.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/doctor_choice.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_detail/patient_header.h"
#include "ui/screens/patient_detail/treatment_plan_chooser.h"
#include "ui/screens/patient_dialog.h"
#include "ui/screens/patient_form.h"
#include "ui/screens/patients_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/snackbar.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace clinic;
using clinic::test::ModalDriver;
using clinic::test::child;
using clinic::test::click;
using clinic::test::clickCard;
using clinic::test::type;

namespace {

// The code is left out, so the store draws it: the first doctor of a test gets DR-0001 and the
// second DR-0002, which the tests rely on when they compare drop-down texts. Pass active as 0 for
// a doctor who is marked inactive.
qint64 addDoctor(ClinicRepo& repo, const QString& name, int active = 1)
{
    return repo.createDoctor({{QStringLiteral("name"), name}, {QStringLiteral("is_active"), active}});
}

// Returns the new row's id. The doctor id is passed on unchecked, and one test uses 999 on purpose
// to get a patient whose doctor does not exist. Patient codes follow creation order, P-0001 first,
// so adding a patient in the middle of a test shifts the codes expected after it.
qint64 addPatient(ClinicRepo& repo, const QString& name, qint64 doctorId, const QString& phone = QString())
{
    return repo.createPatient({{QStringLiteral("name"), name},
                               {QStringLiteral("phone"), phone},
                               {QStringLiteral("doctor_id"), doctorId}});
}

// Saves a new plan without an id of its own and returns the id it got. That id is what invoices
// and receipts take as their case, which is how a balance lands on one plan. Tests that depend on
// the status pass it explicitly.
qint64 addPlan(ClinicRepo& repo, qint64 patientId, qint64 doctorId, const QString& title, const QString& status = QString())
{
    return repo.saveTreatmentPlan(patientId, std::nullopt, doctorId, title, status, QString(), {});
}

void addInvoice(ClinicRepo& repo, qint64 patientId, qint64 caseId, double amount)
{
    repo.createInvoice(patientId, caseId, QString(), QString(), {{QStringLiteral("كشف"), 1, amount, std::nullopt}}, 0, 0);
}

// Reads with plain SQL instead of through the repository, so a test sees what was stored and not
// what a screen or the repository reports. An id that is gone gives an empty row, which the delete
// test uses as its proof.
Row patientRow(test::TestClinic& clinic, qint64 id)
{
    return clinic.sql().row(QStringLiteral("SELECT * FROM patients WHERE id=?"), {id});
}

// The file of one patient as the top page of a stack over a placeholder opener.
struct OpenFile {
    // The placeholder goes in first because the file is opened from the page on top, and because
    // it is what remains, at depth 1, once the file closes. The patient is read later, so wait for
    // ready() before touching the tabs or the header.
    explicit OpenFile(ClinicRepo& repo, qint64 patientId)
    {
        stack.resize(1000, 700);
        stack.push(new QWidget);
        // The callback holds this, so the object has to stay where it was built while the file is
        // open. The count tells a refused delete (0) from a completed one (1).
        PatientDetailScreen::open(stack.top(), repo, patientId, [this] { ++closed; });
        // Works only because open() has pushed the page by the time it returns; if the top were
        // still the placeholder, the cast would give null and ready() would stay false.
        screen = qobject_cast<PatientDetailScreen*>(stack.top());
        stack.show();
    }
    // The body of the current generation, once its patient has been read.
    bool ready() const { return screen && screen->tabs(); }

    // Holds the pages, so the whole file goes away with this object at the end of the test.
    NavigationStack stack;
    // A guarded pointer, because a successful delete closes the page while the test still holds
    // this object. It turns null when the page is destroyed, and ready() checks for that first.
    QPointer<PatientDetailScreen> screen;
    int closed = 0;
};

} // namespace

// Tests that touch the store build their own clinic, so codes start again at 1 and no test depends
// on another's rows. Screens read after they are shown, hence the QTRY waits before their contents
// are used. For a modal dialog the driver's handler is registered before the click or call that
// opens it, since that call returns only once the dialog is closed; the dialogSeen and timedOut
// check after it proves that the handler ran.
class TestPatientsScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, and a failure here skips them all. Without the
    // fonts, checks that depend on how text is laid out would measure something other than the
    // application's own look.
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // The section lists keep only the columns their cards read: one forgotten shows as this warning.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("does not keep"))); }

    // Runs after each test and each data row, also when a failed check has returned early from the
    // test with a dialog still open. Left open, that dialog could be taken for the one the next
    // test waits for.
    void cleanup() { ModalDriver::closeEveryDialog(); }

    // With no doctors the choice is empty and saving is refused with the two messages in turn;
    // a doctor added through "طبيب" is selected at once and the patient is saved with it.
    void newPatientWithoutDoctors()
    {
        test::TestClinic clinic;
        PatientDialog dialog(clinic.repo());
        dialog.show();
        auto* code = child<QLineEdit>(&dialog, QStringLiteral("codeField"));
        // The number arrives after the dialog is shown, so it is waited for. The clinic is empty,
        // which makes it the first one.
        QTRY_COMPARE(code->text(), QStringLiteral("P-0001"));
        QVERIFY(code->isReadOnly());
        auto* doctors = child<QComboBox>(&dialog, QStringLiteral("doctorCombo"));
        QCOMPARE(doctors->count(), 0);

        // Name and doctor are both missing here and the name is reported, so the name is checked
        // first. The next attempt has a name and gets as far as the doctor.
        click(&dialog, QStringLiteral("saveButton"));
        QCOMPARE(Snackbar::currentMessage(&dialog), QStringLiteral("اسم المريض مطلوب"));
        // The outer spaces are deliberate: the stored name is compared without them at the end, as
        // are the phone and the notes.
        type(&dialog, QStringLiteral("nameField"), QStringLiteral("  سارة أحمد  "));
        click(&dialog, QStringLiteral("saveButton"));
        QCOMPARE(Snackbar::currentMessage(&dialog), QStringLiteral("اختيار الطبيب المعالج إجباري"));
        QVERIFY(dialog.isVisible());
        // A refused save must leave no half-made patient behind, so the table is counted and not
        // just the message read.
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM patients")).toInt(), 0);

        ModalDriver driver;
        // A failed check inside the handler marks the test as failed but leaves only the handler,
        // not the test function around it.
        driver.whenOpens(QStringLiteral("newDoctorDialog"), [](QDialog* doctor) {
            QCOMPARE(child<QLineEdit>(doctor, QStringLiteral("doctorPercentField"))->text(), QStringLiteral("0"));
            type(doctor, QStringLiteral("doctorNameField"), QStringLiteral(" د. سامي "));
            type(doctor, QStringLiteral("doctorPercentField"), QStringLiteral("12.5"));
            click(doctor, QStringLiteral("saveButton"));
        });
        click(&dialog, QStringLiteral("addDoctorButton"));
        // Without this check a dialog that did not open would go unnoticed, because the
        // comparisons inside the handler would simply not have run.
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // No WHERE is needed: the clinic began without doctors, so the row read is the one just
        // created.
        const Row doctor = clinic.sql().row(QStringLiteral("SELECT * FROM doctors"));
        QCOMPARE(text(doctor, QStringLiteral("name")), QStringLiteral("د. سامي"));
        QCOMPARE(text(doctor, QStringLiteral("code")), QStringLiteral("DR-0001"));
        QCOMPARE(number(doctor, QStringLiteral("commission_percent")), 12.5);
        QCOMPARE(integer(doctor, QStringLiteral("is_active")), 1);
        // The combo was empty before, so this text shows both that the list was read again and
        // that the new doctor became the current entry without being picked.
        QCOMPARE(doctors->currentText(), QStringLiteral("DR-0001 • د. سامي"));

        // Index 2 is the entry stored as "أنثى", compared below; a change in the order of the
        // entries breaks that comparison.
        child<QComboBox>(&dialog, QStringLiteral("genderCombo"))->setCurrentIndex(2);
        type(&dialog, QStringLiteral("phoneField"), QStringLiteral(" 0551 "));
        test::typeInto(child<QPlainTextEdit>(&dialog, QStringLiteral("notesField")), QStringLiteral(" حساسية \n"));
        click(&dialog, QStringLiteral("saveButton"));
        // The dialog was shown and not executed, so its outcome is read from result(). The check
        // also guards the next line, which takes the saved id out of an optional that is filled by
        // a successful save.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const Row patient = patientRow(clinic, *dialog.savedPatientId());
        QCOMPARE(text(patient, QStringLiteral("code")), QStringLiteral("P-0001"));
        QCOMPARE(text(patient, QStringLiteral("name")), QStringLiteral("سارة أحمد"));
        QCOMPARE(text(patient, QStringLiteral("phone")), QStringLiteral("0551"));
        QCOMPARE(text(patient, QStringLiteral("gender")), QStringLiteral("أنثى"));
        QCOMPARE(text(patient, QStringLiteral("notes")), QStringLiteral("حساسية"));
        QCOMPARE(integer(patient, QStringLiteral("doctor_id")), integer(doctor, QStringLiteral("id")));
    }

    // The new-doctor dialog creates nothing when cancelled or saved without a name, and the
    // carrying dialog keeps its selection.
    void newDoctorDialogCreatesNothing_data()
    {
        // The cancel row carries a valid name, so the button alone explains why nothing is
        // created. The other row presses save with three spaces, which have to count as no name.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("cancel") << QStringLiteral("cancelButton") << QStringLiteral("د. منى");
        QTest::newRow("blank name") << QStringLiteral("saveButton") << QStringLiteral("   ");
    }

    // The choice widget is tested on its own here, without the patient dialog around it. Nobody
    // picks a doctor by hand; the one expected to be selected at the end is the only one there is.
    void newDoctorDialogCreatesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        test::TestClinic clinic;
        const qint64 existing = addDoctor(clinic.repo(), QStringLiteral("د. علي"));
        DoctorChoice choice(clinic.repo());
        choice.reload();
        choice.show();
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("newDoctorDialog"), [&](QDialog* doctor) {
            type(doctor, QStringLiteral("doctorNameField"), name);
            click(doctor, button);
        });
        click(&choice, QStringLiteral("addDoctorButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // One is the doctor added before the dialog opened, so a second row would mean that the
        // dialog had saved.
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM doctors")).toInt(), 1);
        QCOMPARE(choice.selectedDoctorId(), std::optional<qint64>(existing));
    }

    // A store failure keeps each dialog open with what was typed, its buttons enabled again and
    // the reason shown; the carrying dialog keeps its selection.
    void failuresKeepDialogsOpen()
    {
        test::TestClinic clinic;
        // Has to come before the triggers, which refuse any later insert into the table, this
        // helper's included.
        const qint64 doctor = addDoctor(clinic.repo(), QStringLiteral("د. علي"));
        // SQLite triggers that abort inserts, named refuse_doctors and refuse_patients; arg() puts
        // the table name in both places of the statement. Reads still work, so the dialogs fill
        // normally and fail only at the moment of saving.
        for (const char* table : {"doctors", "patients"})
            clinic.sql().exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                  .arg(QLatin1String(table)));
        PatientDialog dialog(clinic.repo());
        dialog.show();
        // The doctors are read after the dialog is shown, and choosing entry 0 needs one to be
        // there. The chosen doctor is the selection that has to survive the failure below.
        QTRY_COMPARE(child<QComboBox>(&dialog, QStringLiteral("doctorCombo"))->count(), 1);
        test::chooseFromDropDown(child<QComboBox>(&dialog, QStringLiteral("doctorCombo")), 0);

        ModalDriver driver;
        // The state after the failure is checked from inside the handler, because that is the only
        // time the dialog is open. The final cancel is needed: the dialog stays up after a refused
        // save, and the click that opened it would not return.
        driver.whenOpens(QStringLiteral("newDoctorDialog"), [](QDialog* newDoctor) {
            type(newDoctor, QStringLiteral("doctorNameField"), QStringLiteral("د. منى"));
            click(newDoctor, QStringLiteral("saveButton"));
            QVERIFY(newDoctor->isVisible());
            QVERIFY(!Snackbar::currentMessage(newDoctor).isEmpty());
            QCOMPARE(child<QLineEdit>(newDoctor, QStringLiteral("doctorNameField"))->text(), QStringLiteral("د. منى"));
            QVERIFY(child<QPushButton>(newDoctor, QStringLiteral("saveButton"))->isEnabled());
            click(newDoctor, QStringLiteral("cancelButton"));
        });
        click(&dialog, QStringLiteral("addDoctorButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // The refused doctor must neither become the selection nor clear the one made before.
        QCOMPARE(dialog.form()->doctorChoice()->selectedDoctorId(), std::optional<qint64>(doctor));

        type(&dialog, QStringLiteral("nameField"), QStringLiteral("سامي"));
        click(&dialog, QStringLiteral("saveButton"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!Snackbar::currentMessage(&dialog).isEmpty());
        // The buttons have to come back after the refusal, otherwise the person could neither try
        // again nor leave.
        QVERIFY(child<QPushButton>(&dialog, QStringLiteral("saveButton"))->isEnabled());
        QVERIFY(child<QPushButton>(&dialog, QStringLiteral("cancelButton"))->isEnabled());
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("nameField"))->text(), QStringLiteral("سامي"));
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM doctors")).toInt(), 1);
    }

    // A fresh dialog chooses no doctor: saved with a name alone it is refused and stores nothing.
    // The doctor chosen from the drop-down is saved; the age is stored only when it is a whole
    // number, and the window under the dialog is told the code saved.
    void newPatientDoctorIsChosenByThePerson_data()
    {
        // A null variant in the second column means that the age is stored as NULL. Text that is
        // not a whole number does not block the save: "4.5" is not cut down to 4, it is dropped,
        // while " 42 " loses its spaces and is stored as 42.
        QTest::addColumn<QString>("age");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("between spaces") << QStringLiteral(" 42 ") << QVariant(42);
        QTest::newRow("letters") << QStringLiteral("abc") << QVariant();
        QTest::newRow("decimal") << QStringLiteral("4.5") << QVariant();
        QTest::newRow("empty") << QString() << QVariant();
    }

    // Three doctors are added, the last one inactive. The drop-down lists all three, but its first
    // entry is the newest active one, DR-0002, even though DR-0003 was created later.
    void newPatientDoctorIsChosenByThePerson()
    {
        QFETCH(QString, age);
        QFETCH(QVariant, stored);
        test::TestClinic clinic;
        addDoctor(clinic.repo(), QStringLiteral("الأقدم"));
        const qint64 newestActive = addDoctor(clinic.repo(), QStringLiteral("الأحدث"));
        addDoctor(clinic.repo(), QStringLiteral("غير نشط"), 0);

        // The success message appears after the dialog has gone, so it needs a window underneath
        // to be shown on; that window is the dialog's parent.
        QWidget window;
        window.resize(1000, 700);
        window.show();
        PatientDialog dialog(clinic.repo(), &window);
        dialog.show();
        auto* doctors = child<QComboBox>(&dialog, QStringLiteral("doctorCombo"));
        QTRY_COMPARE(doctors->count(), 3);
        // Checked after the three doctors have arrived, so an empty selection here is the dialog's
        // choice and not a list still being read.
        QCOMPARE(doctors->currentIndex(), -1);
        QVERIFY(!dialog.form()->doctorChoice()->selectedDoctorId());
        type(&dialog, QStringLiteral("nameField"), QStringLiteral("خالد"));
        type(&dialog, QStringLiteral("ageField"), age);
        click(&dialog, QStringLiteral("saveButton"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(Snackbar::currentMessage(&dialog), QStringLiteral("اختيار الطبيب المعالج إجباري"));
        // The refused attempt had a name and an age, so a count of 0 shows that the missing doctor
        // alone stops the insert.
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM patients")).toInt(), 0);

        test::chooseFromDropDown(doctors, 0);
        QCOMPARE(doctors->currentText(), QStringLiteral("DR-0002 • الأحدث"));
        click(&dialog, QStringLiteral("saveButton"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const Row patient = patientRow(clinic, *dialog.savedPatientId());
        QCOMPARE(integer(patient, QStringLiteral("doctor_id")), newestActive);
        // Compares whether both are null before any value is read. For "abc" both sides are true
        // and the number below is skipped; for " 42 " both are false and 42 is compared.
        QCOMPARE(patient.value(QStringLiteral("age")).isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(integer(patient, QStringLiteral("age")), stored.toLongLong());
        QCOMPARE(text(patient, QStringLiteral("gender")), QString());
        // The expected text goes through the same isolating helper as the message, since the code
        // is left-to-right text inside an Arabic sentence and the string holds more than its
        // visible characters.
        QCOMPARE(Snackbar::currentMessage(&window), QStringLiteral("تم حفظ المريض بالكود ") + isolatedLtr(QStringLiteral("P-0001")));
    }

    // The number shown is read when the dialog opens; another workstation saving a patient
    // meanwhile takes it, and the save takes the next free number and says which.
    void newPatientNumberTakenMeanwhile()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        // Gives the test a second repository on the same clinic, so a patient can be saved behind
        // the open dialog's back.
        test::SecondWorkstation second(clinic);
        const qint64 doctor = addDoctor(clinic.repo(), QStringLiteral("د. علي"));
        QWidget window;
        window.resize(1000, 700);
        window.show();
        PatientDialog dialog(clinic.repo(), &window);
        dialog.show();
        // This wait fixes the order that the test is about. If the other workstation saved before
        // the number was read, the dialog would show P-0002 from the start and there would be no
        // clash.
        QTRY_COMPARE(child<QLineEdit>(&dialog, QStringLiteral("codeField"))->text(), QStringLiteral("P-0001"));
        addPatient(second.repo(), QStringLiteral("من الجهاز الآخر"), doctor);

        test::chooseFromDropDown(child<QComboBox>(&dialog, QStringLiteral("doctorCombo")), 0);
        type(&dialog, QStringLiteral("nameField"), QStringLiteral("سارة"));
        click(&dialog, QStringLiteral("saveButton"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // P-0001 went to the other workstation's patient, so the save moves on to P-0002 although
        // the dialog still held the old number. The message has to name the number stored, not the
        // one shown.
        QCOMPARE(text(patientRow(clinic, *dialog.savedPatientId()), QStringLiteral("code")), QStringLiteral("P-0002"));
        QCOMPARE(Snackbar::currentMessage(&window), QStringLiteral("تم حفظ المريض بالكود ") + isolatedLtr(QStringLiteral("P-0002")));
    }

    // Saved while the number was still being read: the store draws it.
    void newPatientWithoutCode()
    {
        test::TestClinic clinic;
        // An earlier patient holds P-0001, so the number drawn by the store has to be P-0002; a
        // fixed first number would not pass.
        addPatient(clinic.repo(), QStringLiteral("الأول"), addDoctor(clinic.repo(), QStringLiteral("د. علي")));
        PatientDialog dialog(clinic.repo());
        dialog.show();
        QTRY_COMPARE(child<QComboBox>(&dialog, QStringLiteral("doctorCombo"))->count(), 1);
        test::chooseFromDropDown(child<QComboBox>(&dialog, QStringLiteral("doctorCombo")), 0);
        // Emptying the field by hand stands for the number not having arrived yet. The field is
        // read-only for the person typing, but clear() still works from code.
        child<QLineEdit>(&dialog, QStringLiteral("codeField"))->clear();
        type(&dialog, QStringLiteral("nameField"), QStringLiteral("الثاني"));
        click(&dialog, QStringLiteral("saveButton"));
        QCOMPARE(text(patientRow(clinic, *dialog.savedPatientId()), QStringLiteral("code")), QStringLiteral("P-0002"));
    }

    // The list: newest first with its card text; a search matches the doctor's name (Latin
    // letters in any case) and "مريض جديد" adds a patient and reads the list again.
    void patientsList()
    {
        test::TestClinic clinic;
        const qint64 omar = addDoctor(clinic.repo(), QStringLiteral("Dr. Omar"));
        const qint64 huda = addDoctor(clinic.repo(), QStringLiteral("د. هدى"));
        // The first patient is the oldest and so the last card: row 2 of three at first, and row 3
        // once a new patient has been added on top.
        const qint64 first = addPatient(clinic.repo(), QStringLiteral("سامي"), omar, QStringLiteral("0599"));
        addPatient(clinic.repo(), QStringLiteral("ليلى"), huda);
        const qint64 plan = addPlan(clinic.repo(), first, omar, QStringLiteral("تقويم"));
        // Gives the first patient a debt of 150, the balance its card has to show.
        addInvoice(clinic.repo(), first, plan, 150);
        // The treating doctor's row is gone: the card says so.
        const qint64 orphan = addPatient(clinic.repo(), QStringLiteral("بدون طبيب"), 999);

        NavigationStack stack;
        stack.resize(1000, 700);
        auto* screen = new PatientsScreen(clinic.repo());
        stack.push(screen);
        stack.show();
        CardListView* list = screen->list();
        // Checked before the event loop has run again: showing the page starts the reading but
        // does not wait for it.
        QCOMPARE(list->state(), CardListView::State::Loading);
        QTRY_COMPARE(list->state(), CardListView::State::List);
        QCOMPARE(list->model()->rowCount(), 3);
        // Asks the model anew on each call, so it can be used after the list has been read again
        // and inside a QTRY wait.
        auto card = [&](int row) { return list->model()->index(row).data(CardListModel::CardRole).value<CardText>(); };
        QCOMPARE(integer(list->model()->rowAt(0), QStringLiteral("id")), orphan);
        QCOMPARE(card(0).subtitle, QStringLiteral("  •  الطبيب: غير محدد  •  رصيد: 0.00"));   // no phone: the separator stays
        QCOMPARE(card(2).title, QStringLiteral("P-0001 • سامي"));
        QCOMPARE(card(2).subtitle, QStringLiteral("0599  •  الطبيب: Dr. Omar  •  رصيد: 150.00"));
        QVERIFY(card(2).chevron);

        // Lower case and outer spaces have to find "Dr. Omar". The match is on the doctor, as the
        // patient's own name is Arabic. Return starts this search; the next one uses the button.
        type(screen, QStringLiteral("searchField"), QStringLiteral("  omar "));
        QTest::keyClick(child<QLineEdit>(screen, QStringLiteral("searchField")), Qt::Key_Return);
        // The search has to have left the List state by now, or this wait would pass at once on
        // the old cards and the count below would see 3.
        QTRY_COMPARE(list->state(), CardListView::State::List);
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(integer(list->model()->rowAt(0), QStringLiteral("id")), first);

        type(screen, QStringLiteral("searchField"), QStringLiteral("لا أحد"));
        click(screen, QStringLiteral("searchButton"));
        QTRY_COMPARE(list->state(), CardListView::State::Empty);
        QCOMPARE(child<QLabel>(list, QStringLiteral("cardListEmpty"))->text(), QStringLiteral("لا يوجد مرضى"));

        // Emptied without searching again. The reading that follows the new patient has to use the
        // empty text and show all four; the previous search would match nobody.
        child<QLineEdit>(screen, QStringLiteral("searchField"))->clear();
        ModalDriver driver;
        // The dialog is opened by the screen itself, so its doctors are waited for inside the
        // handler.
        driver.whenOpens(QStringLiteral("patientDialog"), [](QDialog* dialog) {
            QTRY_COMPARE(child<QComboBox>(dialog, QStringLiteral("doctorCombo"))->count(), 2);
            test::chooseFromDropDown(child<QComboBox>(dialog, QStringLiteral("doctorCombo")), 0);
            type(dialog, QStringLiteral("nameField"), QStringLiteral("جديد"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(screen, QStringLiteral("newPatientAction"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QTRY_COMPARE(list->state(), CardListView::State::List);
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(card(0).title, QStringLiteral("P-0004 • جديد"));

        // A card opens the patient's file as a page of its own.
        clickCard(list, 3);
        // The card of the first patient was clicked, now at row 3 below the three newer ones. The
        // cast gives null if anything other than a patient's file is on top.
        auto* file = qobject_cast<PatientDetailScreen*>(stack.top());
        QVERIFY(file);
        QCOMPARE(file->patientId(), first);

        // Back from the file the list is read again: the new balance shows.
        addInvoice(clinic.repo(), first, plan, 50);
        // The invoice was added while the file covered the list, and nothing told the list. Coming
        // back is what makes it read again: 150 + 50 = 200.
        QVERIFY(stack.pop());
        QTRY_COMPARE(card(3).subtitle, QStringLiteral("0599  •  الطبيب: Dr. Omar  •  رصيد: 200.00"));
    }

    // A long list shows its first page at once and reads the next one each time the focused
    // list is taken to its last card (End), in the store's order without gaps or repeats; a
    // search reads again from its own first page.
    void longListReadInPages()
    {
        test::TestClinic clinic;
        const qint64 doctor = addDoctor(clinic.repo(), QStringLiteral("د. علي"));
        // One statement makes 4500 rows, far quicker than as many calls to the repository. Each
        // third number gets the name "سامي", so 3 is "سامي 3" and 4 is "ليلى 4": 1500 patients
        // match the later search and 3000 do not.
        clinic.sql().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4500) "
                                         "INSERT INTO patients (code, name, doctor_id) "
                                         "SELECT printf('P-%04d', i), CASE WHEN i % 3 = 0 THEN 'سامي ' || i ELSE 'ليلى ' || i END, ? FROM n"),
                          {doctor});
        // Keeps the order of the rows, so comparing two of these lists catches a gap, a repeat and
        // a wrong order at once.
        auto ids = [](const Rows& rows) {
            QList<qint64> list;
            for (const Row& row : rows)
                list << integer(row, QStringLiteral("id"));
            return list;
        };

        PatientsScreen screen(clinic.repo());
        CardListView* list = screen.list();
        // Watches the model through every change below and reports a broken row count, index or
        // insert signal as a test failure. It is declared after the screen, so it is destroyed
        // before the model that it watches.
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        screen.resize(1000, 700);
        screen.show();
        QTRY_COMPARE(list->state(), CardListView::State::List);
        // The first page alone, although 4500 patients are stored.
        QCOMPARE(list->model()->rowCount(), CardListModel::kPageRows);
        // Every End reaches the last card, and the view asks for the page after it.
        const auto scrollToTheEnd = [&](int rows) {
            // The End key goes to the list view, which is given the focus first, as it would have
            // under a person's hands. The limit of 100 presses ends the loop if paging stops short
            // of the wanted rows.
            list->view()->setFocus();
            for (int presses = 0; presses < 100 && list->model()->rowCount() < rows; ++presses) {
                const int before = list->model()->rowCount();
                QTest::keyClick(list->view(), Qt::Key_End);
                // Each press has to bring at least one more row. Waiting for it keeps the next End
                // from being sent before the new last card exists.
                QTRY_VERIFY(list->model()->rowCount() > before);
            }
        };
        scrollToTheEnd(4500);
        // The reference is the whole list read in one go, so pages put together one by one must
        // give exactly the same sequence.
        QCOMPARE(ids(list->model()->rows()), ids(clinic.repo().listPatients()));

        type(&screen, QStringLiteral("searchField"), QStringLiteral("سامي"));
        click(&screen, QStringLiteral("searchButton"));
        QTRY_COMPARE(list->state(), CardListView::State::List);
        const Rows matches = clinic.repo().listPatients(QStringLiteral("سامي"));
        // The list held 4500 rows before the search. Only the first page of the matches may be
        // there now, so neither old rows nor the old number of pages carry over.
        QCOMPARE(ids(list->model()->rows()), ids(matches).mid(0, CardListModel::kPageRows));
        // 4500 / 3 = 1500 matches.
        scrollToTheEnd(1500);
        QCOMPARE(ids(list->model()->rows()), ids(matches));
    }

    // The header: the patient's doctor, else the current plan's, else "غير محدد"; the current
    // plan is the open one even when a completed plan is newer.
    void headerDoctorAndPlan()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 doctor = addDoctor(repo, QStringLiteral("د. هدى"));
        const qint64 withPlan = addPatient(repo, QStringLiteral("سامي"), doctor, QStringLiteral("0599"));
        // The open plan is saved first and the completed one after it, so taking simply the newest
        // plan would show "تنظيف" and fail.
        addPlan(repo, withPlan, doctor, QStringLiteral("تقويم"), QStringLiteral("مفتوحة"));
        addPlan(repo, withPlan, doctor, QStringLiteral("تنظيف"), QStringLiteral("مكتملة"));
        const qint64 alone = addPatient(repo, QStringLiteral("ليلى"), doctor);
        // Treating doctors whose rows are gone.
        clinic.sql().exec(QStringLiteral("UPDATE patients SET doctor_id=999"));

        // Built directly from a patient row, without the file around it. The patients now point to
        // doctor 999, but the plans still name "د. هدى", which is where the fallback has to find
        // her.
        PatientHeader header(repo, withPlan, repo.getPatient(withPlan));
        auto* doctorLine = child<QLabel>(&header, QStringLiteral("patientDoctor"));
        auto* planLine = child<QLabel>(&header, QStringLiteral("patientPlan"));
        QCOMPARE(child<QLabel>(&header, QStringLiteral("patientCodePhone"))->text(), QStringLiteral("\u200FP-0001  •  \u200F0599"));
        QCOMPARE(doctorLine->text(), QStringLiteral("الطبيب المعالج: غير محدد"));   // drawn before the reads
        QVERIFY(planLine->isHidden());
        QTRY_COMPARE(doctorLine->text(), QStringLiteral("الطبيب المعالج: د. هدى"));
        // Needs no wait of its own: once the doctor's line has changed, the plan's line has to be
        // filled as well.
        QCOMPARE(planLine->text(), QStringLiteral("خطة العلاج: تقويم"));
        QVERIFY(!planLine->isHidden());
        QVERIFY(child<QPushButton>(&header, QStringLiteral("assistantButton"))->isEnabled());

        PatientHeader noPlan(repo, alone, repo.getPatient(alone));
        // The text expected here is also the one drawn before the reads, so a QTRY wait would pass
        // at once and prove nothing. The fixed pause gives the reads time to put something wrong
        // there.
        QTest::qWait(20);
        // Without a phone the separator and the second mark stay, with nothing behind them.
        QCOMPARE(child<QLabel>(&noPlan, QStringLiteral("patientCodePhone"))->text(), QStringLiteral("\u200FP-0002  •  \u200F"));
        QCOMPARE(child<QLabel>(&noPlan, QStringLiteral("patientDoctor"))->text(), QStringLiteral("الطبيب المعالج: غير محدد"));
        QVERIFY(child<QLabel>(&noPlan, QStringLiteral("patientPlan"))->isHidden());
    }

    void headerAvatar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatar");
        // Leading spaces are skipped, so the avatar shows the first real letter. A name with no
        // letter to show gets the Arabic question mark instead of an empty circle.
        QTest::newRow("name") << QStringLiteral("  سارة") << QStringLiteral("س");
        QTest::newRow("empty") << QString() << QStringLiteral("؟");
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("؟");
    }

    void headerAvatar()
    {
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        QCOMPARE(PatientHeader::avatarText(name), avatar);
    }

    // Orange only when the patient owes something: not at 0, not when paid in advance.
    void headerBalanceColour_data()
    {
        QTest::addColumn<double>("invoiced");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("owed");
        // 100.1 is not exact in binary, so the row checks that a paid bill reads 0.00 and does not
        // count as owed. The next row is the other side of the border: a single hundredth already
        // counts.
        QTest::newRow("settled") << 100.1 << 100.1 << QStringLiteral("0.00") << false;
        QTest::newRow("one hundredth") << 0.01 << 0.0 << QStringLiteral("0.01") << true;
        QTest::newRow("in advance") << 0.0 << 5.0 << moneyInRtlText(-5) << false;
    }

    void headerBalanceColour()
    {
        QFETCH(double, invoiced);
        QFETCH(double, paid);
        QFETCH(QString, shown);
        QFETCH(bool, owed);
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 doctor = addDoctor(repo, QStringLiteral("د. هدى"));
        // The patient has no name, which lets the last check of this test see the avatar's
        // question mark in a real header.
        const qint64 patient = addPatient(repo, QString(), doctor);
        const qint64 plan = addPlan(repo, patient, doctor, QStringLiteral("تقويم"));
        // A zero in the data means that there is no such document at all, not an invoice or a
        // receipt over 0. For the "in advance" row only the receipt of 5 is made, which gives -5.
        if (invoiced > 0)
            addInvoice(repo, patient, plan, invoiced);
        if (paid > 0)
            repo.createReceipt(patient, paid, QString(), QString(), plan);

        OpenFile file(repo, patient);
        QTRY_VERIFY(file.ready());
        auto* header = child<PatientHeader>(file.screen, QStringLiteral("patientHeader"));
        auto* balance = child<QLabel>(header, QStringLiteral("patientBalance"));
        // The balance is read separately from the patient, so the file being ready does not mean
        // that it is shown yet.
        QTRY_COMPARE(balance->text(), shown);
        QCOMPARE(header->balanceOwed(), owed);
        // The flag and the colour are checked separately: the label's style has to contain the
        // orange's hex name exactly when something is owed.
        QCOMPARE(balance->styleSheet().contains(QColor(colors::orange).name()), owed);
        QCOMPARE(child<QLabel>(header, QStringLiteral("patientAvatar"))->text(), QStringLiteral("؟"));
    }

    // A patient in credit reads "-700.00" wherever the balance shows: the patients list, the
    // header of the file and the plan chooser, as the statement does.
    void creditReadsMinusFirst()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 doctor = addDoctor(repo, QStringLiteral("د. هدى"));
        const qint64 patient = addPatient(repo, QStringLiteral("سامي"), doctor, QStringLiteral("0599"));
        const qint64 plan = addPlan(repo, patient, doctor, QStringLiteral("تقويم"));
        // The second plan is there so that the chooser opens at all; a single plan would be taken
        // without asking.
        addPlan(repo, patient, doctor, QStringLiteral("تنظيف"));
        // 700 paid and nothing invoiced gives -700 for the patient and for this plan, so the same
        // text can be looked for in all three places.
        repo.createReceipt(patient, 700, QString(), QString(), plan);
        const QString credit = moneyInRtlText(-700);

        NavigationStack stack;
        stack.resize(1366, 768);
        auto* screen = new PatientsScreen(repo);
        stack.push(screen);
        stack.show();
        CardListView* list = screen->list();
        QTRY_COMPARE(list->state(), CardListView::State::List);
        const CardText card = list->model()->index(0).data(CardListModel::CardRole).value<CardText>();
        QVERIFY2(card.subtitle.endsWith(QStringLiteral("رصيد: ") + credit), qPrintable(card.subtitle));
        // Comparing strings cannot tell where the minus ends up on the screen, because
        // right-to-left text may move it behind the digits. This checks the visible order in the
        // font the list uses.
        QVERIFY2(test::minusReadsBeforeDigits(card.subtitle, list->font()), qPrintable(card.subtitle));
        test::screenshot(&stack, QStringLiteral("patients-in-credit"));

        OpenFile file(repo, patient);
        file.stack.resize(1366, 768);
        QTRY_VERIFY(file.ready());
        auto* balance = child<QLabel>(child<PatientHeader>(file.screen, QStringLiteral("patientHeader")),
                                      QStringLiteral("patientBalance"));
        QTRY_COMPARE(balance->text(), credit);
        QVERIFY(test::minusReadsBeforeDigits(balance->text(), balance->font()));
        test::screenshot(&file.stack, QStringLiteral("patient-header-in-credit"));

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("treatmentPlanChooser"), [&](QDialog* dialog) {
            auto* options = child<CardListView>(dialog, QStringLiteral("planOptions"));
            QStringList trailing;
            // Collects the amount at the end of each option, since only one of the two plans
            // carries the credit and its row does not matter here. The joined texts appear in the
            // failure message.
            for (int row = 0; row < options->model()->rowCount(); ++row)
                trailing << options->model()->index(row).data(CardListModel::CardRole).value<CardText>().trailing;
            QVERIFY2(trailing.contains(credit), qPrintable(trailing.join(QLatin1Char('|'))));
            QVERIFY(test::minusReadsBeforeDigits(credit, options->font()));
            // Closes the chooser without a choice, so the call that opened it returns nothing, as
            // the check below expects.
            dialog->reject();
        });
        QVERIFY(!chooseTreatmentPlan(file.screen, repo, patient));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
    }

    // The file: eight tabs in order; a missing patient reads "غير موجود"; a reload reads the
    // header and tabs again in place and keeps the tab that was showing.
    void fileFrameAndReload()
    {
        test::TestClinic clinic;
        const qint64 patient = addPatient(clinic.repo(), QStringLiteral("سامي"), addDoctor(clinic.repo(), QStringLiteral("د. علي")));
        OpenFile file(clinic.repo(), patient);
        // The title does not wait for the patient, so it is checked before the file is ready.
        QCOMPARE(file.screen->appBar()->title(), QStringLiteral("ملف المريض"));
        QTRY_VERIFY(file.ready());
        QTabWidget* tabs = file.screen->tabs();
        QStringList labels;
        for (int i = 0; i < tabs->count(); ++i)
            labels << tabs->tabText(i);
        // The order is part of what is checked, because tabs are addressed by index: 3, chosen
        // below, is "جلسات".
        QCOMPARE(labels, (QStringList{QStringLiteral("خطة العلاج"), QStringLiteral("فواتير"), QStringLiteral("قبض"),
                                      QStringLiteral("جلسات"), QStringLiteral("المواعيد"), QStringLiteral("مرفقات"),
                                      QStringLiteral("معمل"), QStringLiteral("كشف حساب")}));
        QCOMPARE(tabs->currentIndex(), 0);
        tabs->setCurrentIndex(3);
        // Guarded, so that a body thrown away by the reload would leave null here and fail the
        // comparison instead of pointing to freed memory.
        QPointer<QWidget> oldBody = file.screen->body();
        const int generation = file.screen->generation();

        // Changed straight in the database, so the file cannot know of it and only a real reading
        // can bring the new name to the header.
        clinic.sql().exec(QStringLiteral("UPDATE patients SET name='سامي علي' WHERE id=?"), {patient});
        file.screen->reload();
        // The generation goes up as soon as reload() is called; the rows follow later, hence the
        // wait after it.
        QCOMPARE(file.screen->generation(), generation + 1);
        QTRY_VERIFY(file.ready());
        QCOMPARE(file.screen->body(), oldBody.data());   // read again in place, never rebuilt
        QCOMPARE(file.screen->tabs(), tabs);
        QCOMPARE(file.screen->tabs()->currentIndex(), 3);
        QCOMPARE(child<QLabel>(file.screen, QStringLiteral("patientName"))->text(), QStringLiteral("سامي علي"));

        // No patient has this id. There are no tabs to wait for, so the wait is for the label
        // itself, which findChild gives as null until it has been made.
        OpenFile missing(clinic.repo(), 4242);
        QTRY_VERIFY(missing.screen->findChild<QLabel*>(QStringLiteral("patientMissing")));
        QCOMPARE(child<QLabel>(missing.screen, QStringLiteral("patientMissing"))->text(), QStringLiteral("غير موجود"));
    }

    // A delete the database refuses leaves the file open with the reason; a patient with plans
    // only is deleted with them and the file closes.
    void deletePatient()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 doctor = addDoctor(repo, QStringLiteral("د. علي"));
        const qint64 billed = addPatient(repo, QStringLiteral("سامي"), doctor);
        // The invoice is what makes this patient impossible to delete. The second patient below
        // has a plan and no invoice, and that difference decides the outcome.
        addInvoice(repo, billed, addPlan(repo, billed, doctor, QStringLiteral("تقويم")), 50);

        OpenFile refused(repo, billed);
        QTRY_VERIFY(refused.ready());
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* confirm) {
            QCOMPARE(child<QLabel>(confirm, QStringLiteral("dialogTitle"))->text(), QStringLiteral("حذف المريض"));
            QCOMPARE(child<QLabel>(confirm, QStringLiteral("confirmText"))->text(),
                     QStringLiteral("هل أنت متأكد؟ قد يفشل الحذف إذا كان للمريض فواتير/حركات مرتبطة."));
            click(confirm, QStringLiteral("confirmButton"));
        });
        click(refused.screen, QStringLiteral("deletePatientAction"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // The same page has to be on top and the callback not called, so the person stays in the
        // file and reads the reason there.
        QCOMPARE(refused.stack.top(), refused.screen.data());
        QCOMPARE(refused.closed, 0);
        QCOMPARE(Snackbar::currentMessage(refused.screen), QStringLiteral("لا يمكن حذف المريض لوجود فواتير أو حركات مرتبطة به"));
        QVERIFY(!patientRow(clinic, billed).isEmpty());

        // Cancelling deletes nothing.
        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* confirm) { click(confirm, QStringLiteral("cancelButton")); });
        const qint64 planned = addPatient(repo, QStringLiteral("ليلى"), doctor);
        addPlan(repo, planned, doctor, QStringLiteral("تنظيف"));
        // This file is used for both the cancelled and the confirmed delete, so the second attempt
        // also shows that cancelling left the page in working order.
        OpenFile deleted(repo, planned);
        QTRY_VERIFY(deleted.ready());
        click(deleted.screen, QStringLiteral("deletePatientAction"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY(!patientRow(clinic, planned).isEmpty());

        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* confirm) { click(confirm, QStringLiteral("confirmButton")); });
        click(deleted.screen, QStringLiteral("deletePatientAction"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // The callback has run once and only the placeholder is left on the stack. The page itself
        // is not touched after this point, since it has been closed.
        QCOMPARE(deleted.closed, 1);
        QCOMPARE(deleted.stack.depth(), 1);
        QVERIFY(patientRow(clinic, planned).isEmpty());
        // Plans are rows of clinic_cases; any left over would belong to a patient who no longer
        // exists.
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM clinic_cases WHERE patient_id=?"), {planned}).toInt(), 0);
    }

    // The edit dialog opens on the patient's own doctor (not the newest one) and keeps it; the
    // file number never changes and the file reloads after the save.
    void editKeepsOwnDoctor()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        // Created first, so the other doctor is the newer one. An edit dialog that started on the
        // newest would show DR-0002 and, once saved, move the patient to that doctor.
        const qint64 own = addDoctor(repo, QStringLiteral("د. علي"));
        addDoctor(repo, QStringLiteral("د. هدى"));
        // Written out instead of using the helper, because age and gender are needed to check that
        // the dialog starts from the stored values.
        const qint64 patient = repo.createPatient({{QStringLiteral("name"), QStringLiteral("سامي")},
                                                   {QStringLiteral("doctor_id"), own},
                                                   {QStringLiteral("age"), 30},
                                                   {QStringLiteral("gender"), QStringLiteral("ذكر")}});
        OpenFile file(repo, patient);
        QTRY_VERIFY(file.ready());
        // Noted before the dialog opens, to count afterwards how often the file was reloaded.
        const int generation = file.screen->generation();

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("patientEditDialog"), [](QDialog* dialog) {
            auto* doctors = child<QComboBox>(dialog, QStringLiteral("doctorCombo"));
            QTRY_COMPARE(doctors->count(), 2);
            QCOMPARE(doctors->currentText(), QStringLiteral("DR-0001 • د. علي"));
            QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("codeField"))->text(), QStringLiteral("P-0001"));
            QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("ageField"))->text(), QStringLiteral("30"));
            QCOMPARE(child<QComboBox>(dialog, QStringLiteral("genderCombo"))->currentText(), QStringLiteral("ذكر"));
            // An empty name is refused as for a new patient. The dialog stays open, so the same
            // handler can go on to correct it.
            type(dialog, QStringLiteral("nameField"), QString());
            click(dialog, QStringLiteral("saveButton"));
            QCOMPARE(Snackbar::currentMessage(dialog), QStringLiteral("اسم المريض مطلوب"));
            type(dialog, QStringLiteral("nameField"), QStringLiteral(" سامي علي "));
            // Typing a word over the stored 30 clears the age to NULL; neither the old number is
            // kept nor the save refused.
            type(dialog, QStringLiteral("ageField"), QStringLiteral("سنة"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(file.screen, QStringLiteral("editPatientAction"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        const Row stored = patientRow(clinic, patient);
        QCOMPARE(integer(stored, QStringLiteral("doctor_id")), own);
        QCOMPARE(text(stored, QStringLiteral("name")), QStringLiteral("سامي علي"));
        QCOMPARE(text(stored, QStringLiteral("code")), QStringLiteral("P-0001"));
        QVERIFY(stored.value(QStringLiteral("age")).isNull());
        // Exactly one more: the refused attempt must not reload the file, and the successful one
        // must do so once.
        QCOMPARE(file.screen->generation(), generation + 1);
        QTRY_VERIFY(file.ready());
        QCOMPARE(child<QLabel>(file.screen, QStringLiteral("patientName"))->text(), QStringLiteral("سامي علي"));
    }

    // No plan: the message and nothing; one plan (even a completed one): taken without asking;
    // several: chosen in the dialog, in list order, or nothing when dismissed.
    void planChooser()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 doctor = addDoctor(repo, QStringLiteral("د. هدى"));
        const qint64 patient = addPatient(repo, QStringLiteral("سامي"), doctor);
        QWidget screen;
        screen.resize(800, 600);
        screen.show();

        ModalDriver unexpected;
        // Watches for 300 ms while the two calls that should not ask anything are made; a dialog
        // opening in that time fails the test.
        unexpected.whenOpens(QString(), [](QDialog*) { QFAIL("no dialog expected"); }, 300);
        QVERIFY(!chooseTreatmentPlan(&screen, repo, patient));
        QCOMPARE(Snackbar::currentMessage(&screen), QStringLiteral("أضف أولاً خطة علاج وحدِّد الطبيب المعالج"));

        // A completed plan on its own still counts as a choice, so it is returned directly and the
        // status plays no part.
        const qint64 completed = addPlan(repo, patient, doctor, QStringLiteral("تنظيف"), QStringLiteral("مكتملة"));
        const std::optional<Row> only = chooseTreatmentPlan(&screen, repo, patient);
        QVERIFY(only);
        QCOMPARE(integer(*only, QStringLiteral("id")), completed);
        // Longer than the 300 ms of the watcher, so its time is over before the result is read and
        // before a dialog is really expected further down.
        QTest::qWait(350);
        QVERIFY(!unexpected.dialogSeen());

        // With a second plan the chooser has to ask. The newer plan comes first, which puts the
        // completed one at row 1.
        const qint64 open = addPlan(repo, patient, doctor, QStringLiteral("تقويم"));
        // Billed to the completed plan only, so the 80.00 on its card shows that an option carries
        // its own plan's balance.
        addInvoice(repo, patient, completed, 80);
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("treatmentPlanChooser"), [](QDialog* dialog) {
            QCOMPARE(child<QLabel>(dialog, QStringLiteral("dialogTitle"))->text(), QStringLiteral("اختر خطة العلاج"));
            auto* list = child<CardListView>(dialog, QStringLiteral("planOptions"));
            QCOMPARE(list->model()->rowCount(), 2);
            const CardText second = list->model()->index(1).data(CardListModel::CardRole).value<CardText>();
            QCOMPARE(second.title, QStringLiteral("تنظيف"));
            QCOMPARE(second.subtitle, QStringLiteral("الطبيب: د. هدى • الحالة: مكتملة"));
            QCOMPARE(second.trailing, QStringLiteral("80.00"));
            // A click on the card both chooses and closes the dialog. Row 1 is taken because
            // returning the first plan without looking at the click would go unnoticed with row 0.
            clickCard(list, 1);
        });
        const std::optional<Row> chosen = chooseTreatmentPlan(&screen, repo, patient);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY(chosen);
        QCOMPARE(integer(*chosen, QStringLiteral("id")), completed);

        // The dialog is dismissed although plans exist, so the empty result here comes from the
        // person and not from a lack of plans.
        driver.whenOpens(QStringLiteral("treatmentPlanChooser"), [](QDialog* dialog) { dialog->reject(); });
        QVERIFY(!chooseTreatmentPlan(&screen, repo, patient));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        // The id is not compared anywhere; the plan only has to exist so that there are two. This
        // keeps the compiler from warning about the variable.
        Q_UNUSED(open);
    }
};

// Makes the application object that initTestCase prepares and runs the private slots as tests. The
// .moc include below it is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestPatientsScreens)
#include "tst_patients_screens.moc"
