// The users section, the new-user dialog, the password dialogs and the account panel of the
// shell, driven offscreen and checked in the database.

#include "support/test_clinic.h"
#include "widget_driver.h"
#include "menu_driver.h"
#include "modal_driver.h"
#include "screenshot.h"

#include "app/app_shell.h"
#include "app/doriro_clinic_app.h"
#include "app/sections.h"
#include "app/session_heartbeat.h"
#include "app/startup.h"
#include "core/format/display_words.h"
#include "core/format/format.h"
#include "ui/screens/login_screen.h"
#include "ui/screens/users/activity_tab.h"
#include "ui/screens/users/signed_in_tab.h"
#include "ui/screens/users/user_dialog.h"
#include "ui/screens/users/users_screen.h"
#include "ui/screens/users/users_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/olva_drawer.h"
#include "ui/widgets/snackbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// The table name is spliced into the SQL text because a bound parameter can stand for a value but
// never for an identifier, so pass only names fixed in the test. Tests take this count before an
// action and again after it, to show that a refusal wrote no row.
int count(test::TestClinic& clinic, const QString& table)
{
    return clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// Reads the stored account with SQL of its own instead of through the repository. The name is
// matched exactly, so finding "reem" after "  reem " was typed also shows that the spaces were
// removed before storing.
Row userRow(test::TestClinic& clinic, const QString& username)
{
    return clinic.sql().row(QStringLiteral("SELECT * FROM app_users WHERE username = ?"), {username});
}

// The users section as the one page of a 1280×800 stack.
struct UsersPage {
    // The stack is declared before the screen, so it exists by the time the screen is created and
    // pushed. The screen pointer is kept only to reach the page; nothing here deletes it. The
    // repository is held by reference, so each test declares its clinic before this page and the
    // clinic is destroyed after it.
    explicit UsersPage(ClinicRepo& repo) : screen(new UsersScreen(repo))
    {
        stack.resize(1280, 800);
        stack.push(screen);
        stack.show();
    }
    // The rows may arrive after the page is shown, so tests wait for the expected row count with
    // QTRY_COMPARE before they read a row from this model.
    CardListModel* users() const { return screen->usersTab()->list()->model(); }

    NavigationStack stack;
    UsersScreen* screen;
};

} // namespace

// Each test builds its own TestClinic, so accounts, log entries and the signed-in user do not
// carry over from one test to the next. Only the application set-up is shared. Qt Test runs a slot
// once for each row of the slot with the same name plus "_data".
class TestUsersScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. A failed check here keeps the tests from running, so
    // missing fonts show up as one failure instead of many.
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
        connectDrawerToSections();
    }

    // Runs after each test and after each data row, also when a check failed halfway and left a
    // dialog open, so that the dialog cannot block or mislead the next test.
    void cleanup() { ModalDriver::closeEveryDialog(); }

    // "مستخدم" opens the dialog: blank fields save nothing; a full name of spaces stores the user
    // name; the new card shows "-" as its last login and the account signs in at once.
    void administratorAddsUser()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        UsersPage page(clinic.repo());
        QCOMPARE(page.screen->appBar()->title(), QStringLiteral("المستخدمون • مدير الاختبار"));
        QTRY_COMPARE(page.users()->rowCount(), 2);   // the tester and the seed's admin
        // Taken before the dialog opens: the handler compares against it after the refused save.
        const int users = count(clinic, QStringLiteral("app_users"));

        ModalDriver driver;
        // Registered before the click that opens the dialog, since the checks after that click do
        // not wait for the dialog. The handler uses the test's locals by reference, so they must
        // be declared before it and still be alive when it runs.
        driver.whenOpens(QStringLiteral("userDialog"), [&](QDialog* dialog) {
            auto* password = child<QLineEdit>(dialog, QStringLiteral("passwordField"));
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            child<QAction>(password, QStringLiteral("passwordVisibilityAction"))->trigger();
            QCOMPARE(password->echoMode(), QLineEdit::Normal);
            QCOMPARE(child<QComboBox>(dialog, QStringLiteral("roleField"))->currentText(), QStringLiteral("مستخدم"));

            // The password is filled in first, so the missing user name is the one thing that can
            // stop this save.
            type(dialog, QStringLiteral("passwordField"), QStringLiteral("temp-pass-1"));
            click(dialog, QStringLiteral("saveButton"));   // no user name: nothing happens
            // A save that does nothing gives no signal to wait for. The short pause lets the event
            // loop run, so a wrongly started save has a chance to close the dialog or add a row
            // before the two checks.
            QTest::qWait(30);
            QVERIFY(dialog->isVisible());
            QCOMPARE(count(clinic, QStringLiteral("app_users")), users);

            type(dialog, QStringLiteral("usernameField"), QStringLiteral("  reem "));
            type(dialog, QStringLiteral("fullNameField"), QStringLiteral("   "));
            // The role is chosen by its Arabic word, while the account below must hold
            // "accountant": the dialog translates the choice before it is stored.
            child<QComboBox>(dialog, QStringLiteral("roleField"))->setCurrentText(QStringLiteral("محاسب"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(page.screen, QStringLiteral("newUserButton"));
        QVERIFY(driver.dialogSeen());
        // A failed check inside the handler returns from the handler only, not from this test, so
        // the test itself asks whether the dialog was driven to its end.
        QVERIFY(!driver.timedOut());

        const Row reem = userRow(clinic, QStringLiteral("reem"));
        QCOMPARE(text(reem, QStringLiteral("full_name")), QStringLiteral("reem"));
        QCOMPARE(text(reem, QStringLiteral("role")), QStringLiteral("accountant"));
        QTRY_COMPARE(page.users()->rowCount(), 3);
        // The card text is built from the model's row by a static function, so it can be checked
        // without painting. Row 0 is the account just added. Its last login reads "-" because
        // nobody has signed in with it yet, which is why the login is tried only after the card.
        const CardText card = UsersTab::userCard(page.users()->rowAt(0));
        QCOMPARE(card.subtitle, QStringLiteral("reem • محاسب • آخر دخول: -"));   // the stored word stays "accountant"
        QCOMPARE(card.trailing, QStringLiteral("فعال"));
        QVERIFY(!clinic.repo().login(QStringLiteral("reem"), QStringLiteral("temp-pass-1")).isEmpty());
    }

    // Refusals keep the dialog open with everything typed and say why; nothing is written.
    void userDialogRefusals_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // The name is taken only once its spaces are removed: " clerk " has to match the existing
        // "clerk". The password is long enough, so the name is the only reason for refusal.
        QTest::newRow("user name taken") << " clerk " << "other-pass-1" << "اسم المستخدم موجود من قبل";
        // The length is counted without the outer spaces: " 1234567 " has 9 characters as typed
        // but 7 after trimming, one short of the 8 required.
        QTest::newRow("password too short") << "reem" << " 1234567 " << "كلمة المرور 8 أحرف على الأقل";
    }

    void userDialogRefusals()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, message);
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        clinic.repo().createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
        const int users = count(clinic, QStringLiteral("app_users"));
        // Shown with show(), which returns at once, so the test can drive the dialog in line and
        // needs no ModalDriver.
        UserDialog dialog(clinic.repo());
        dialog.show();
        type(&dialog, QStringLiteral("usernameField"), username);
        type(&dialog, QStringLiteral("passwordField"), password);
        click(&dialog, QStringLiteral("saveButton"));
        QTRY_COMPARE(Snackbar::currentMessage(&dialog), message);
        // The button is waited for separately, because the message need not appear in the same
        // turn of the event loop as the end of the busy state.
        QTRY_VERIFY(child<QPushButton>(&dialog, QStringLiteral("saveButton"))->isEnabled());
        QVERIFY(dialog.isVisible());
        // Compared with the text exactly as typed, outer spaces included: trimming applies to what
        // is checked and stored, not to what the field shows.
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("usernameField"))->text(), username);
        QCOMPARE(count(clinic, QStringLiteral("app_users")), users);
    }

    // Anyone but an administrator sees "مستخدم" disabled with the reason, and cards that open
    // nothing.
    void otherRolesCannotManageAccounts()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        clinic.repo().createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"), QStringLiteral("موظف"));
        // This login replaces the administrator as the repository's current user. It has to come
        // after the account is created and before the page is built, so that the page is made for
        // the clerk.
        QVERIFY(!clinic.repo().login(QStringLiteral("clerk"), QStringLiteral("clerk-pass")).isEmpty());
        UsersPage page(clinic.repo());
        auto* add = child<QPushButton>(page.screen, QStringLiteral("newUserButton"));
        QVERIFY(!add->isEnabled());
        QCOMPARE(add->toolTip(), QStringLiteral("إضافة المستخدمين متاحة لمدير النظام فقط"));
        // The list itself is not withheld from other roles: the clerk still sees all three
        // accounts, the tester, the seeded admin and the clerk.
        QTRY_COMPARE(page.users()->rowCount(), 3);
        QVERIFY(!page.users()->data(page.users()->index(0), CardListModel::CardRole).value<CardText>().chevron);
    }

    // An administrator deactivates, reactivates and resets an account from its card; the last
    // active administrator stays active and the reason is shown.
    void administratorActionsOnCards()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        const qint64 clerk = repo.createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
        // Stops the seeded administrator directly in the database, which leaves the tester as the
        // last active one. Without this step the refusal further down would not occur, as another
        // administrator would remain.
        clinic.sql().exec(QStringLiteral("UPDATE app_users SET is_active = 0 WHERE username = 'admin'"));
        UsersPage page(repo);
        QTRY_COMPARE(page.users()->rowCount(), 3);
        const Row clerkRow = page.users()->rowAt(0);
        QCOMPARE(integer(clerkRow, QStringLiteral("id")), clerk);

        // The count is read before the action so that the wait below ends only once the page has
        // refreshed because of it. Otherwise row 0 could still be the clerk's row from before the
        // change.
        const int refreshes = page.screen->refreshCount();
        page.screen->usersTab()->setActive(clerkRow, false);
        QTRY_COMPARE(page.screen->refreshCount(), refreshes + 1);
        QTRY_COMPARE(page.users()->rowCount(), 3);
        const CardText stopped = UsersTab::userCard(page.users()->rowAt(0));
        QCOMPARE(stopped.trailing, QStringLiteral("موقوف"));
        QCOMPARE(stopped.leadingIcon, QStringLiteral("block"));
        // A refused login returns an empty row instead of throwing, so emptiness is what tells the
        // two outcomes apart here and below.
        QVERIFY(repo.login(QStringLiteral("clerk"), QStringLiteral("clerk-pass")).isEmpty());

        const Row tester = userRow(clinic, QStringLiteral("tester"));
        // The refusal is checked without waiting: the reason must already be shown when setActive
        // returns. The stored flag is then read as well, since a message alone would not prove
        // that the account was left active.
        page.screen->usersTab()->setActive(tester, false);
        QCOMPARE(Snackbar::currentMessage(page.screen), QStringLiteral("لا يمكن إيقاف آخر مدير فعّال في النظام"));
        QCOMPARE(integer(userRow(clinic, QStringLiteral("tester")), QStringLiteral("is_active")), 1);

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("passwordDialog"), [&](QDialog* dialog) {
            // An administrator resetting another account is not asked for its current password.
            // The signed-in user's own change, in the shell test, opens a dialog with the same
            // object name that does have this field.
            QVERIFY(!dialog->findChild<QLineEdit*>(QStringLiteral("currentPasswordField")));
            type(dialog, QStringLiteral("newPasswordField"), QStringLiteral("new-temp-1"));
            type(dialog, QStringLiteral("confirmPasswordField"), QStringLiteral("new-temp-2"));
            click(dialog, QStringLiteral("saveButton"));
            // The mismatch is reported by the time the click returns, so there is no wait. Only
            // the confirmation is then typed again, which shows that the dialog stayed open with
            // the new password kept.
            QCOMPARE(Snackbar::currentMessage(dialog), QStringLiteral("كلمتا المرور غير متطابقتين"));
            type(dialog, QStringLiteral("confirmPasswordField"), QStringLiteral("new-temp-1"));
            click(dialog, QStringLiteral("saveButton"));
        });
        page.screen->usersTab()->resetPassword(page.users()->rowAt(0));   // the card as it reads now
        QVERIFY(!driver.timedOut());
        // The clerk was still stopped while the password was reset. The account must be active
        // again before the two logins, or both would be refused whatever the password and the
        // first check would prove nothing.
        repo.setUserActive(clerk, true);
        QVERIFY(repo.login(QStringLiteral("clerk"), QStringLiteral("clerk-pass")).isEmpty());
        QVERIFY(!repo.login(QStringLiteral("clerk"), QStringLiteral("new-temp-1")).isEmpty());
    }

    // The log tab: at most 300 entries, newest first, "system" for an entry written before any
    // login, the workstation beside the user when the entry names one; an empty log says so.
    void activityTab()
    {
        test::TestClinic clinic;
        clinic.repo().setWorkstationHost(QStringLiteral("reception-1"));
        {
            // The block destroys this page before any entry is written. The empty state can be
            // seen only while nothing has been logged, so this part has to stay ahead of the
            // doctor's creation.
            UsersPage empty(clinic.repo());
            empty.screen->appBar()->tabBar()->setCurrentIndex(1);
            QTRY_COMPARE(empty.screen->activityTab()->list()->state(), CardListView::State::Empty);
        }
        // Created with nobody signed in, and before the 300 entries below, so it is both the
        // "system" entry and the oldest one. With 300 + 1 entries in the table and 300 shown, it
        // is the one left out.
        const qint64 doctor = clinic.repo().createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
        Sql sql = clinic.sql();
        Transaction tx(sql.database());
        // Each entry carries its own number as the entity id, so the newest can be recognised on
        // its card as #300. The insert names no workstation, and therefore the card's subtitle
        // goes from the user straight to the details.
        for (int i = 1; i <= 300; ++i)
            sql.exec(QStringLiteral("INSERT INTO activity_log (dt, user_id, username, action, entity, entity_id, details) "
                                    "VALUES (?, 7, 'reem', 'update', 'items', ?, 'صنف')"),
                     {nowIso(), i});
        tx.commit();

        UsersPage page(clinic.repo());
        page.screen->appBar()->tabBar()->setCurrentIndex(1);
        CardListModel* log = page.screen->activityTab()->list()->model();
        QTRY_COMPARE(log->rowCount(), 300);
        const CardText newest = ActivityTab::entryCard(log->rowAt(0));
        QCOMPARE(newest.title, QStringLiteral("تعديل • الأصناف #300"));
        QVERIFY(newest.subtitle.endsWith(QStringLiteral(" • المستخدم: reem\nصنف")));

        // The doctor's entry, written by the system user, is the 301st: out of the tab.
        const Row first = sql.row(QStringLiteral("SELECT * FROM activity_log WHERE entity = 'doctors'"));
        QCOMPARE(integer(first, QStringLiteral("entity_id")), doctor);
        const CardText system = ActivityTab::entryCard(first);
        QVERIFY(system.subtitle.contains(QStringLiteral(" • المستخدم: system • الجهاز: reception-1\n")));
        // An entry without an entity id or user still gets a title: a null id leaves nothing after
        // the "#", not a zero.
        QCOMPARE(ActivityTab::entryCard({{QStringLiteral("action"), QStringLiteral("login")},
                                         {QStringLiteral("entity"), QStringLiteral("app_users")},
                                         {QStringLiteral("entity_id"), QVariant()},
                                         {QStringLiteral("username"), QVariant()}})
                     .title,
                 QStringLiteral("دخول • المستخدمون #"));
    }

    // "المتصلون الآن": who is signed in and where, this workstation's card marked; another
    // workstation shows when the clinic is on a server (one workstation works on the file, which
    // writes no heartbeat).
    void signedInTabListsWorkstations()
    {
        test::TestClinic clinic;
        clinic.repo().setWorkstationHost(QStringLiteral("reception-1"));
        clinic.signInAsAdmin();
        clinic.repo().createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"), QStringLiteral("سارة الموظفة"));
        // A second repository on the same database plays the other workstation. It has its own
        // host name and its own signed-in user, so the clerk's login here leaves the administrator
        // signed in on the first one.
        ClinicRepo room(clinic.sql().database());
        room.setWorkstationHost(QStringLiteral("treatment-room-2"));
        QVERIFY(!room.login(QStringLiteral("clerk"), QStringLiteral("clerk-pass")).isEmpty());
        SessionHeartbeat heartbeat(clinic.repo());
        QCOMPARE(heartbeat.isBeating(), clinic.onServer());

        UsersPage page(clinic.repo());
        QTabBar* tabs = page.screen->appBar()->tabBar();
        QCOMPARE(tabs->tabText(2), QStringLiteral("المتصلون الآن"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        CardListView* list = page.screen->signedInTab()->list();
        QTRY_VERIFY(list->isVisible());
        QTRY_COMPARE(list->model()->rowCount(), clinic.onServer() ? 2 : 1);
        QCOMPARE(list->accessibleName(), QStringLiteral("المتصلون الآن"));

        // The administrator signed in first and the clerk second. On a server the clerk's card is
        // therefore at 0 and this workstation's at 1; on the file this workstation's card is the
        // only one, at 0.
        const int own = clinic.onServer() ? 1 : 0;   // the newest sign-in first
        const CardText mine = cardAt(list, own);
        QCOMPARE(mine.title, QStringLiteral("مدير الاختبار"));
        QVERIFY(mine.subtitle.startsWith(QStringLiteral("الجهاز: reception-1 • منذ: ")));
        QCOMPARE(mine.trailing, QStringLiteral("هذا الجهاز"));
        if (clinic.onServer()) {
            const CardText other = cardAt(list, 0);
            QCOMPARE(other.title, QStringLiteral("سارة الموظفة"));
            QVERIFY(other.subtitle.startsWith(QStringLiteral("الجهاز: treatment-room-2 • منذ: ")));
            QVERIFY(other.trailing.isEmpty());
        }
        test::screenshot(&page.stack, QStringLiteral("users-signed-in"));

        // Signing out takes the workstation off the list at the next read.
        room.signOut();
        // On a server the count falls from 2 to 1 after this refresh. On the file it stays at 1,
        // and the remaining card must be this workstation's in both cases.
        click(page.screen, QStringLiteral("refreshAction"));
        QTRY_COMPARE(page.screen->signedInTab()->list()->model()->rowCount(), 1);
        QCOMPARE(cardAt(page.screen->signedInTab()->list(), 0).trailing, QStringLiteral("هذا الجهاز"));
    }

    // Every role, action and table the store writes is shown in Arabic; a word it does not know
    // is shown as stored.
    void storedWordsShowInArabic()
    {
        // A label equal to the stored word means that no translation was found. The word is passed
        // as the failure text, so a failing run names the one that lacks a label.
        for (const QString& role : words::roles())
            QVERIFY2(roleLabel(role) != role, qPrintable(role));
        // The loop only shows that a label differs from its word; these comparisons pin the actual
        // text for two roles.
        QCOMPARE(roleLabel(QStringLiteral("admin")), QStringLiteral("مدير"));
        QCOMPARE(roleLabel(QStringLiteral("doctor")), QStringLiteral("طبيب"));
        for (const char* action : {"create", "update", "delete", "login", "logout", "change_password", "reset_password",
                                   "activate", "deactivate"})
            QVERIFY2(activityActionLabel(QString::fromLatin1(action)) != QString::fromLatin1(action), action);
        QCOMPARE(activityActionLabel(QStringLiteral("create")), QStringLiteral("إنشاء"));
        QCOMPARE(activityActionLabel(QStringLiteral("archive")), QStringLiteral("archive"));

        test::TestClinic clinic;
        // The names come from the schema itself, so a table added later fails here until it has a
        // label. SQLite's own tables and schema_version are left out.
        for (const Row& table : clinic.sql().rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                                 "AND name NOT LIKE 'sqlite_%' AND name <> 'schema_version'")))
            QVERIFY2(tableLabel(text(table, QStringLiteral("name"))) != text(table, QStringLiteral("name")),
                     qPrintable(text(table, QStringLiteral("name"))));
    }

    // From the shell: the signed-in user changes the password (the wrong current one is refused),
    // signs out, and the next user's work is logged under that user.
    void changePasswordSignOutAndSwitchUser()
    {
        test::TestClinic clinic(QStringLiteral("admin-pass-1"));
        ClinicRepo& repo = clinic.repo();
        QVERIFY(!repo.login(QStringLiteral("admin"), QStringLiteral("admin-pass-1")).isEmpty());
        const qint64 clerk = repo.createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"));

        // The app works on the same repository, so the current user can be checked through it. The
        // administrator's login above does not let the app skip its login page.
        DoriroClinicApp app(repo);
        app.show();
        NavigationStack* stack = app.navigation();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(stack->top()), 5000);
        // Looks up the top page on every call instead of keeping a pointer, so it also works on
        // the login page that appears after signing out. Call it only while a login page is on
        // top.
        const auto signIn = [&](const QString& username, const QString& password) {
            type(stack->top(), QStringLiteral("usernameField"), username);
            type(stack->top(), QStringLiteral("passwordField"), password);
            click(stack->top(), QStringLiteral("signInButton"));
        };
        signIn(QStringLiteral("admin"), QStringLiteral("admin-pass-1"));
        QTRY_VERIFY(qobject_cast<AppShell*>(stack->top()));
        // The cast relies on the check above, which leaves the test if the top page is not the
        // shell. The shell and its account button are not used after signing out, when the login
        // page is the only page left on the stack.
        auto* shell = static_cast<AppShell*>(stack->top());
        auto* account = child<QToolButton>(shell, QStringLiteral("accountButton"));
        QTRY_VERIFY(account->isVisible() && account->height() > 0);   // laid out

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("passwordDialog"), [&](QDialog* dialog) {
            type(dialog, QStringLiteral("currentPasswordField"), QStringLiteral("not-my-pass"));
            type(dialog, QStringLiteral("newPasswordField"), QStringLiteral("admin-pass-2"));
            type(dialog, QStringLiteral("confirmPasswordField"), QStringLiteral("admin-pass-2"));
            click(dialog, QStringLiteral("saveButton"));
            QTRY_COMPARE(Snackbar::currentMessage(dialog), QStringLiteral("كلمة المرور الحالية غير صحيحة"));
            // The second attempt must wait until the dialog accepts input again. Only the current
            // password is retyped; both new password fields keep "admin-pass-2" from the refused
            // attempt.
            QTRY_VERIFY(child<QPushButton>(dialog, QStringLiteral("saveButton"))->isEnabled());
            // Enter moves from field to field and, in the confirmation, saves.
            type(dialog, QStringLiteral("currentPasswordField"), QStringLiteral("admin-pass-1"));
            // The keys go to whichever widget has the focus, so each comparison that follows
            // proves where Enter moved it, and the last key reaches the confirmation field.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, QStringLiteral("newPasswordField")));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), child<QLineEdit>(dialog, QStringLiteral("confirmPasswordField")));
            test::screenshot(dialog, QStringLiteral("change_password"));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        chooseFromMenu(account, QStringLiteral("changePasswordAction"));
        // Waited for, unlike in the users section: the dialog need not have opened by the time the
        // menu helper returns.
        QTRY_VERIFY(driver.dialogSeen());
        QVERIFY(!driver.timedOut());

        chooseFromMenu(account, QStringLiteral("signOutAction"));
        QTRY_VERIFY(qobject_cast<LoginScreen*>(stack->top()));
        // The login page takes the shell's place instead of lying on top of it, so no back action
        // can return to the signed-out user's shell.
        QCOMPARE(stack->depth(), 1);
        QVERIFY(!repo.currentUserId());
        // Sorted by id, descending, so the row read is the latest entry: signing out must be the
        // last thing logged.
        QCOMPARE(text(clinic.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC")),
                      QStringLiteral("action")),
                 QStringLiteral("logout"));

        signIn(QStringLiteral("admin"), QStringLiteral("admin-pass-1"));
        // A refused login leaves the same page on top, so there is no change to wait for. The
        // pause gives a wrongly accepted login time to bring up the shell before the check.
        QTest::qWait(200);
        QVERIFY(qobject_cast<LoginScreen*>(stack->top()));   // the old password no longer works
        signIn(QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
        QTRY_VERIFY(qobject_cast<AppShell*>(stack->top()));
        QCOMPARE(repo.currentUserId(), std::optional<qint64>(clerk));
        // Written through the repository the app signed the clerk into, so the latest log entry
        // must carry the clerk's name and not the administrator's.
        repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. هدى")}});
        QCOMPARE(text(clinic.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC")),
                      QStringLiteral("username")),
                 QStringLiteral("clerk"));
    }
};

// Supplies main() and the QApplication that initTestCase prepares. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUsersScreens)
#include "tst_users_screens.moc"
