// The clinic profile dialog: an administrator saves what is typed; anyone else only reads it.

#include "support/test_clinic.h"

#include "widget_driver.h"

#include "app/startup.h"
#include "ui/modal_driver.h"
#include "ui/screens/clinic_profile_dialog.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace clinic;

namespace {

QLineEdit* field(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}

} // namespace

class TestClinicProfileDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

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
            dialog->grab().save(QDir::temp().filePath(QStringLiteral("clinic-profile-dialog.png")));
            dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
        });
        QVERIFY(ClinicProfileDialog::edit(&window, clinic.repo()));
        const ClinicRepo::ClinicProfile saved = clinic.repo().clinicProfile();
        QCOMPARE(saved.name, QStringLiteral("عيادة النور"));
        QCOMPARE(saved.hundredthName, QStringLiteral("هللة"));
        QCOMPARE(saved.footer, QStringLiteral("شكراً لزيارتكم"));

        // Opened again, it shows what is stored.
        QString shownName;
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [&](QDialog* dialog) {
            shownName = field(dialog, "profileNameField")->text();
            dialog->reject();
        });
        QVERIFY(!ClinicProfileDialog::edit(&window, clinic.repo()));
        QCOMPARE(shownName, QStringLiteral("عيادة النور"));
    }

    void othersOnlyReadIt()
    {
        test::TestClinic clinic;   // the system user: no administrator
        QWidget window;
        window.show();
        bool readOnly = false;
        bool hasSave = true;
        bool toldWhy = false;
        test::ModalDriver driver;
        driver.whenOpens(QStringLiteral("clinicProfileDialog"), [&](QDialog* dialog) {
            readOnly = field(dialog, "profileNameField")->isReadOnly();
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

QTEST_MAIN(TestClinicProfileDialog)
#include "tst_clinic_profile_dialog.moc"
