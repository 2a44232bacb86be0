// Exporting a list from a section: the file written where asked, nothing written on a failure or
// when the save dialog is closed, and the patients section's title-bar action.

#include "support/billing_fixture.h"

#include "app/startup.h"
#include "ui/export/export_list.h"
#include "ui/modal_driver.h"
#include "ui/screens/patients_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"

#include <QFile>
#include <QToolButton>
#include <QtTest>

using namespace clinic;

// The two tests cover the export from both ends: one calls exportListToFile with a ready path, so
// no dialog is involved, the other goes from the button to the save dialog and stops there. Each
// builds its own clinic, so neither depends on the order they run in.
class TestListExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    // Qt Test runs this after each test, also one that a failed check ended early, so a dialog
    // left open cannot hang over into the next.
    void cleanup() { test::ModalDriver::closeEveryDialog(); }

    void writesTheFileOrNothing()
    {
        test::BillingFixture f;
        // One line of 1 × 250 with nothing paid: the patient's row must therefore end in 250.00,
        // 0.00, 250.00.
        f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(), {{QStringLiteral("تنظيف"), 1, 250, {}}}, 0, 0);
        QTemporaryDir dir;
        QWidget window;
        window.show();

        const QString path = dir.filePath(QStringLiteral("المرضى.csv"));
        QVERIFY(exportListToFile(&window, f.repo(), ClinicRepo::ExportList::Patients, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The UTF-8 byte order mark takes three bytes; mid(3) below drops it, or the first heading
        // would not match at the start of its line.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // A line end after the last row would give an empty part, which is skipped, so the two
        // lines are the headings and the one patient.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("رقم الملف,الاسم")));
        QVERIFY(lines[1].startsWith(QStringLiteral("P-1,مريم")));
        QVERIFY(lines[1].endsWith(QStringLiteral(",250.00,0.00,250.00")));
        QVERIFY(Snackbar::currentMessage(&window).startsWith(QStringLiteral("تم التصدير")));

        // A folder that cannot be written: told, nothing left behind.
        const QString nowhere = dir.filePath(QStringLiteral("missing/folder/out.csv"));
        QVERIFY(!exportListToFile(&window, f.repo(), ClinicRepo::ExportList::Patients, nowhere));
        QVERIFY(!QFile::exists(nowhere));
        // The same window still held the success message from the first export, so the exact text
        // shows that the failure replaced it.
        QCOMPARE(Snackbar::currentMessage(&window), QStringLiteral("تعذّر حفظ الملف: تعذّر إنشاء المجلد أو الكتابة فيه"));
    }

    void patientsTitleBarOffersTheExport()
    {
        test::TestClinic clinic;
        PatientsScreen screen(clinic.repo());
        screen.resize(1280, 800);
        screen.show();
        auto* action = screen.findChild<QToolButton*>(QStringLiteral("exportAction"));
        QVERIFY(action);
        // The save dialog opens; closing it exports nothing.
        test::ModalDriver driver;
        // Set before the click: the check after it does not wait, so the dialog has to open and be
        // rejected while the click is being handled.
        driver.whenOpens(QString(), [](QDialog* dialog) { dialog->reject(); });
        QTest::mouseClick(action, Qt::LeftButton);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
    }
};

QTEST_MAIN(TestListExport)
#include "tst_list_export.moc"
