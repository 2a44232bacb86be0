// The administrator's backup and restore in the account menu, driven offscreen: not offered to
// other users, a backup into the chosen folder with its path in the snackbar, a wrong file
// refused with its reason, and an accepted restore that puts the copy in place, ends the session
// and returns to the login.

#include "support/test_clinic.h"

#include "app/account_panel.h"
#include "app/app_shell.h"
#include "app/data_safety_actions.h"
#include "app/doriro_clinic_app.h"
#include "app/sections.h"
#include "app/startup.h"
#include "core/db/backup.h"
#include "menu_driver.h"
#include "modal_driver.h"
#include "ui/screens/login_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/olva_drawer.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QLineEdit>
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
        connectDrawerToSections();
    }

    // Backup and restore are entries of the account menu, opened from the user's name under
    // the sidebar, or from the account icon beside the bottom bar on a narrow window.
    void backupAndRestoreFromTheAccountMenu_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("opener");
        QTest::newRow("sidebar") << 1280 << QStringLiteral("accountButton");
        QTest::newRow("bottom bar") << 800 << QStringLiteral("compactAccountButton");
    }

    void backupAndRestoreFromTheAccountMenu()
    {
        QFETCH(int, width);
        QFETCH(QString, opener);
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
        stack.resize(width, 700);
        stack.show();
        auto* account = shell->findChild<QAbstractButton*>(opener);
        QVERIFY(account);
        QTRY_VERIFY(account->isVisible());

        test::chooseFromMenu(account, QStringLiteral("backupAction"));
        QTRY_COMPARE(BackupFiles::list(chosen.path()).size(), 1);
        QTRY_VERIFY(Snackbar::currentMessage(shell).startsWith(QStringLiteral("حُفظت النسخة الاحتياطية")));

        // A file that is not a clinic's is refused with its reason; nothing changes.
        fileToRestore = chosen.filePath(QStringLiteral("notes.txt"));
        QFile notes(fileToRestore);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(5000, 'n'));
        notes.close();
        test::chooseFromMenu(account, QStringLiteral("restoreAction"));
        QTRY_COMPARE(Snackbar::currentMessage(shell), QStringLiteral("لا يمكن استعادة هذا الملف: الملف ليس قاعدة بيانات للعيادة"));

        // The copy is put back after the confirmation; the session ends without a word in the
        // restored file's log.
        clinic.repo().createProcedure(QStringLiteral("بعد النسخة"), 2);
        fileToRestore = BackupFiles::newest(chosen.path());
        test::ModalDriver driver;
        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        });
        test::chooseFromMenu(account, QStringLiteral("restoreAction"));
        QTRY_VERIFY(driver.dialogSeen());
        QTRY_VERIFY(replaced);
        QVERIFY(!driver.timedOut());
        QVERIFY(!clinic.repo().currentUserId());
        const Sql sql = clinic.sql();
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name = 'بعد النسخة'")).toInt(), 0);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures WHERE name = 'قبل النسخة'")).toInt(), 1);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE action = 'logout'")).toInt(), 0);
        QCOMPARE(BackupFiles::list(clinic.appDb().backupsFolder()).size(), 1);   // the replaced data
    }

    // From the window: after a restore the login screen is back, and the old session's rights
    // are gone until someone signs in to the restored file.
    void restoreSignsOutToTheLogin()
    {
        test::TestClinic clinic(QStringLiteral("admin-pass-1"));
        clinic.signInAsAdmin();
        DataSafetyActions::setAppDb(&clinic.appDb());
        QTemporaryDir chosen;
        const QString copy = BackupFiles::writeInto(clinic.repo().database(), chosen.path());
        DataSafetyActions::setChoosers([&](QWidget*, const QString&) { return chosen.path(); },
                                       [&](QWidget*, const QString&) { return copy; });
        DoriroClinicApp app(clinic.repo());
        app.resize(1280, 800);
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(app.navigation()->top()), 5000);
        auto* login = app.navigation()->top();
        auto* name = login->findChild<QLineEdit*>(QStringLiteral("usernameField"));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("tester"));
        auto* password = login->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("test-admin"));
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<AppShell*>(app.navigation()->top()));
        auto* shell = app.navigation()->top();

        test::ModalDriver driver;
        driver.whenOpens(QStringLiteral("confirmDialog"), [](QDialog* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        });
        test::chooseFromMenu(shell->findChild<QAbstractButton*>(QStringLiteral("accountButton")), QStringLiteral("restoreAction"));
        QTRY_VERIFY(qobject_cast<LoginScreen*>(app.navigation()->top()));
        QCOMPARE(app.navigation()->depth(), 1);
        QVERIFY(!clinic.repo().currentUserId());
        QVERIFY(!clinic.repo().currentUserIsAdmin());
    }

    void otherUsersAreNotOffered()
    {
        test::TestClinic clinic;
        DataSafetyActions::setAppDb(&clinic.appDb());
        NavigationStack stack;
        auto* shell = new AppShell(clinic.repo());   // the system user: no administrator
        stack.push(shell);
        stack.resize(1280, 800);
        stack.show();
        for (QAction* action : shell->accountMenu()->actions())
            QVERIFY2(!action->objectName().contains(QStringLiteral("backup")) && !action->objectName().contains(QStringLiteral("restore")),
                     qPrintable(action->objectName()));
    }

    // An administrator deactivated since signing in is refused by the store's own check.
    void restoreRefusedOnceNoLongerAdministrator()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        DataSafetyActions::setAppDb(&clinic.appDb());
        bool chooserAsked = false;
        DataSafetyActions::setChoosers([&](QWidget*, const QString&) { chooserAsked = true; return QString(); },
                                       [&](QWidget*, const QString&) { chooserAsked = true; return QString(); });
        NavigationStack stack;
        auto* shell = new AppShell(clinic.repo());
        stack.push(shell);
        stack.resize(1280, 800);
        stack.show();
        clinic.sql().exec(QStringLiteral("UPDATE app_users SET is_active = 0 WHERE username = 'tester'"));
        test::chooseFromMenu(shell->findChild<QAbstractButton*>(QStringLiteral("accountButton")), QStringLiteral("restoreAction"));
        QTRY_COMPARE(Snackbar::currentMessage(shell), QStringLiteral("هذه العملية متاحة للمدير فقط"));
        QVERIFY(!chooserAsked);
    }
};

QTEST_MAIN(TestDataSafetyActions)
#include "tst_data_safety_actions.moc"
