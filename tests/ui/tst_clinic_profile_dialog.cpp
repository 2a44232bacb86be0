// The clinic profile dialog: an administrator saves what is typed, working hours and recall
// months included, and hours that close before they open are refused; anyone else only reads it.

#include "support/test_clinic.h"

#include "widget_driver.h"

#include "app/startup.h"
#include "ui/modal_driver.h"
#include "ui/screens/clinic_profile_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/switch_button.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QApplication>
#include <QTimeEdit>
#include <QWheelEvent>
#include <QtTest>

using namespace clinic;

namespace {

// Looks the field up by object name at any depth below the dialog. The name goes through Latin-1,
// so only plain object names fit here, not Arabic text. A name that matches nothing gives null,
// which the callers use without a check.
QLineEdit* field(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Sets a time field to `hour`:00 as a person does: a click on its hours, then the arrow keys.
void setHour(QWidget* dialog, const QString& name, int hour)
{
    auto* edit = test::child<QTimeEdit>(dialog, name);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 4, edit->height() / 2));
    // The bound of 24 steps ends the loop even if the field refuses to move; the hour reached is
    // not checked here, so callers must compare it themselves.
    for (int step = 0; step < 24 && edit->time().hour() != hour; ++step)
        QTest::keyClick(edit, edit->time().hour() < hour ? Qt::Key_Up : Qt::Key_Down);
}

// Turns the mouse wheel one notch up over the middle of `field`.
void turnWheelOver(QWidget* field)
{
    const QPointF at = field->rect().center();
    QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(field, &wheel);
}

} // namespace

// Each test starts from its own TestClinic and registers a handler with the ModalDriver before it
// calls edit(), because the handler has to work the dialog while edit() is still running. Values
// the handler records are compared after edit() returns: true after a save, false after a reject.
class TestClinicProfileDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        // A failure here makes Qt Test skip the test functions that follow.
        QVERIFY(AppTheme::installFonts());
    }

    // Qt Test runs this after each test function, even a failed one, so a dialog left open by one
    // test cannot reach the next.
    void cleanup() { test::ModalDriver::closeEveryDialog(); }

    void administratorSavesTheProfile()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        QWidget window;
        window.resize(1280, 800);
        window.show();
        test::ModalDriver driver;
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [](QDialog* dialog) {
            test::typeInto(field(dialog, "profileNameField"), QStringLiteral("عيادة النور"));
            test::typeInto(field(dialog, "profilePhoneField"), QStringLiteral("0112345678"));
            test::typeInto(field(dialog, "profileCurrencyField"), QStringLiteral("ريال"));
            test::typeInto(field(dialog, "profileHundredthField"), QStringLiteral("هللة"));
            test::typeInto(field(dialog, "profileFooterField"), QStringLiteral("شكراً لزيارتكم"));
            // The picture is for people to look at; whether it could be written does not affect
            // the result.
            dialog->grab().save(QDir::temp().filePath(QStringLiteral("clinic-profile-dialog.png")));
            test::click(dialog, QStringLiteral("saveButton"));
        });
        QVERIFY(ClinicProfileDialog::edit(&window, clinic.repo()));
        // Reading back through the repository checks what was stored, not what the dialog still
        // shows.
        const ClinicRepo::ClinicProfile saved = clinic.repo().clinicProfile();
        QCOMPARE(saved.name, QStringLiteral("عيادة النور"));
        QCOMPARE(saved.hundredthName, QStringLiteral("هللة"));
        QCOMPARE(saved.footer, QStringLiteral("شكراً لزيارتكم"));

        // Opened again, it shows what is stored.
        QString shownName;
        // The driver needs a new handler for each opening. This one only reads the name and
        // rejects, so edit() must return false.
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [&](QDialog* dialog) {
            shownName = field(dialog, "profileNameField")->text();
            dialog->reject();
        });
        QVERIFY(!ClinicProfileDialog::edit(&window, clinic.repo()));
        QCOMPARE(shownName, QStringLiteral("عيادة النور"));
    }

    // Friday opened in the afternoon and a slot of 30 minutes are saved with the recall months;
    // a Saturday that closes before it opens is refused with the day named, and nothing is saved
    // until it is mended.
    void workingHoursSavedAndBadOnesRefused()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QString refusal;
        WorkingHours storedMeanwhile;
        test::ModalDriver driver;
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [&](QDialog* dialog) {
            auto* friday = test::child<SwitchButton>(dialog, QStringLiteral("fridayOpenSwitch"));
            // The click below toggles the switch, so Friday has to start closed for it to end
            // open.
            QVERIFY(!friday->isChecked());
            QTest::mouseClick(friday, Qt::LeftButton);
            setHour(dialog, QStringLiteral("fridayOpensEdit"), 16);
            setHour(dialog, QStringLiteral("fridayClosesEdit"), 20);
            // Saturday still opens at 9:00, so closing at 8:00 makes the day invalid.
            setHour(dialog, QStringLiteral("saturdayClosesEdit"), 8);
            auto* slot = test::child<QComboBox>(dialog, QStringLiteral("slotMinutesCombo"));
            slot->setFocus();
            // Compares the minutes held as item data, not the label. The loop only moves down, so
            // 30 must be at or below the current choice.
            while (slot->currentData().toInt() != 30)
                QTest::keyClick(slot, Qt::Key_Down);
            test::typeInto(test::child<QSpinBox>(dialog, QStringLiteral("recallMonthsSpin")), QStringLiteral("9"));
            // This save is refused and the dialog stays open, which lets the same handler read the
            // message, look at the stored hours and then mend the day.
            test::click(dialog, QStringLiteral("saveButton"));
            refusal = Snackbar::currentMessage(dialog);
            storedMeanwhile = clinic.repo().clinicProfile().workingHours;
            dialog->grab().save(QDir::temp().filePath(QStringLiteral("clinic-profile-hours.png")));
            // Only Saturday is mended; Friday, the slot and the recall months must have survived
            // the refusal for the later checks to pass.
            setHour(dialog, QStringLiteral("saturdayClosesEdit"), 22);
            test::click(dialog, QStringLiteral("saveButton"));
        });
        QVERIFY(ClinicProfileDialog::edit(&window, clinic.repo()));
        QCOMPARE(refusal, QStringLiteral("ساعات العمل يوم السبت غير صحيحة: وقت الإغلاق يجب أن يكون بعد وقت الفتح"));
        // Friday was already valid at the first save, so equality with the defaults shows that no
        // part of a refused form is stored.
        QCOMPARE(storedMeanwhile, WorkingHours::defaults());

        const ClinicRepo::ClinicProfile saved = clinic.repo().clinicProfile();
        QCOMPARE(saved.recallMonths, 9);
        QCOMPARE(saved.workingHours.slotMinutes, 30);
        QCOMPARE(saved.workingHours.day(Qt::Friday), (WorkingHours::Day{true, QTime(16, 0), QTime(20, 0)}));
        QCOMPARE(saved.workingHours.day(Qt::Saturday), (WorkingHours::Day{true, QTime(9, 0), QTime(22, 0)}));
        // A day nobody touched must come through the save unchanged.
        QCOMPARE(saved.workingHours.day(Qt::Sunday), WorkingHours::defaults().day(Qt::Sunday));

        // Opened again, a day closed there shows closed, and the saved hours are shown.
        bool sundayOpen = true;
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [&](QDialog* dialog) {
            QTest::mouseClick(test::child<SwitchButton>(dialog, QStringLiteral("sundayOpenSwitch")), Qt::LeftButton);
            test::click(dialog, QStringLiteral("saveButton"));
        });
        QVERIFY(ClinicProfileDialog::edit(&window, clinic.repo()));
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [&](QDialog* dialog) {
            sundayOpen = test::child<SwitchButton>(dialog, QStringLiteral("sundayOpenSwitch"))->isChecked();
            QCOMPARE(test::child<QTimeEdit>(dialog, QStringLiteral("fridayOpensEdit"))->time(), QTime(16, 0));
            dialog->reject();
        });
        QVERIFY(!ClinicProfileDialog::edit(&window, clinic.repo()));
        // The flag starts as true, so this passes only if the handler ran and found the switch
        // off.
        QVERIFY(!sundayOpen);
        QVERIFY(!clinic.repo().clinicProfile().workingHours.day(Qt::Sunday).open);
    }

    // Scrolling the form with the wheel over a time leaves the time as it was; once the person
    // has clicked into it, the wheel changes it.
    void wheelScrollsPastTheHours()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QTime passedOver;
        QTime chosen;
        test::ModalDriver driver;
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [&](QDialog* dialog) {
            auto* closes = test::child<QTimeEdit>(dialog, QStringLiteral("sundayClosesEdit"));
            // This turn must come before the click, while the person has not yet chosen the field.
            turnWheelOver(closes);
            passedOver = closes->time();
            QTest::mouseClick(closes, Qt::LeftButton, {}, QPoint(closes->width() / 4, closes->height() / 2));
            turnWheelOver(closes);
            chosen = closes->time();
            dialog->reject();
        });
        QVERIFY(!ClinicProfileDialog::edit(&window, clinic.repo()));
        // 21:00 is Sunday's closing time in a new clinic. The second check asks only that the time
        // moved, not by how much.
        QCOMPARE(passedOver, QTime(21, 0));
        QVERIFY(chosen != QTime(21, 0));
    }

    void othersOnlyReadIt()
    {
        test::TestClinic clinic;   // the system user: no administrator
        QWidget window;
        window.show();
        // These three start opposite to what is expected, so the test fails if the handler never
        // runs.
        bool readOnly = false;
        bool hasSave = true;
        bool toldWhy = false;
        test::ModalDriver driver;
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [&](QDialog* dialog) {
            readOnly = field(dialog, "profileNameField")->isReadOnly();
            // The button must be missing altogether, not just disabled, so a null result is the
            // expected answer here.
            hasSave = dialog->findChild<QPushButton*>(QStringLiteral("saveButton")) != nullptr;
            toldWhy = dialog->findChild<QLabel*>(QStringLiteral("adminOnlyLabel")) != nullptr;
            dialog->reject();
        });
        QVERIFY(!ClinicProfileDialog::edit(&window, clinic.repo()));
        QVERIFY(readOnly);
        QVERIFY(!hasSave);
        QVERIFY(toldWhy);
    }
};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is declared in this source file, not in a header.
QTEST_MAIN(TestClinicProfileDialog)
#include "tst_clinic_profile_dialog.moc"
