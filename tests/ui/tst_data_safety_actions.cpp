// The administrator's backup and restore in the sidebar, driven offscreen: hidden from other
// users, a backup into the chosen folder with its path in the snackbar, a wrong file refused with
// its reason, and an accepted restore that puts the copy in place and returns to the login.

#include "support/test_clinic.h"

#include "app/app_shell.h"
#include "app/data_safety_actions.h"
#include "app/doriro_clinic_app.h"
#include "app/sections.h"
#include "app/startup.h"
#include "core/db/backup.h"
#include "modal_driver.h"
#include "ui/screens/login_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/olva_drawer.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace clinic;

class TestDataSafetyActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
        OlvaDrawer::setScreenFactory(&createSectionScreen);
    }

    void backupAndRestoreFromTheSidebar()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        DataSafetyActions::setAppDb(&clinic.appDb());
        QTemporaryDir chosen;
        QString fileToRestore;
        DataSafetyActions::setChoosers([&](QWidget*, const QString&) { return chosen.path(); },
                                       [&](QWidget*, const QString&) { return fileToRestore; });
        clinic.repo().createProcedure(QStringLiteral("قبل النسخة"), 1);

        NavigationStack stack;
        auto* shell = new AppShell(clinic.repo());
        bool replaced = false;
        connect(shell, &AppShell::databaseReplaced, &stack, [&] { replaced = true; });
        stack.push(shell);
        stack.resize(1280, 800);
        stack.show();
        auto* backup = shell->findChild<QPushButton*>(QStringLiteral("backupButton"));
        auto* restore = shell->findChild<QPushButton*>(QStringLiteral("restoreButton"));
        QVERIFY(backup && restore);
        QVERIFY(backup->isVisible());

        QTest::mouseClick(backup, Qt::LeftButton);
        QTRY_COMPARE(BackupFiles::list(chosen.path()).size(), 1);
        QTRY_VERIFY(Snackbar::currentMessage(shell).startsWith(QStringLiteral("حُفظت النسخة الاحتياطية")));
        QVERIFY(backup->isEnabled());

        // A file that is not a clinic's is refused with its reason; nothing changes.
        fileToRestore = chosen.filePath(QStringLiteral("notes.txt"));
        QFile notes(fileToRestore);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(5000, 'n'));
        notes.close();
        QTest::mouseClick(restore, Qt::LeftButton);
        QCOMPARE(Snackbar::currentMessage(shell), QStringLiteral("لا يمكن استعادة هذا الملف: الملف ليس قاعدة بيانات للعيادة"));

        // The copy is put back after the confirmation; the window returns to the login.
        clinic.repo().createProcedure(QStringLiteral("بعد النسخة"), 2);
        fileToRestore = BackupFiles::newest(chosen.path());
        test::ModalDriver driver;
        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        });
        QTest::mouseClick(restore, Qt::LeftButton);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QTRY_VERIFY(replaced);
        const Sql sql = clinic.sql();
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name = 'بعد النسخة'")).toInt(), 0);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name = 'قبل النسخة'")).toInt(), 1);
        QCOMPARE(BackupFiles::list(clinic.appDb().backupsFolder()).size(), 1);   // the replaced data
    }

    void otherUsersDoNotSeeTheActions()
    {
        test::TestClinic clinic;
        DataSafetyActions::setAppDb(&clinic.appDb());
        NavigationStack stack;
        auto* shell = new AppShell(clinic.repo());   // the system user: no administrator
        stack.push(shell);
        stack.resize(1280, 800);
        stack.show();
        QVERIFY(!shell->findChild<QPushButton*>(QStringLiteral("backupButton"))->isVisible());
    }
};

QTEST_MAIN(TestDataSafetyActions)
#include "tst_data_safety_actions.moc"
