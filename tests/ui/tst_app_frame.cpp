// The application frame driven offscreen: splash, first administrator password, sign-in, the
// shell's two layouts and its sections, the account menu, the drawer, keyboard order and where
// the window opens.

#include "support/test_clinic.h"

#include "widget_driver.h"

#include "app/app_shell.h"
#include "app/data_safety_actions.h"
#include "app/doriro_clinic_app.h"
#include "app/sections.h"
#include "app/startup.h"
#include "app/window_placement.h"
#include "menu_driver.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "ui/screens/admin_password_dialog.h"
#include "ui/screens/login_screen.h"
#include "ui/screens/splash_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/failure_message.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/olva_drawer.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace clinic;

namespace {

// The same words are expected for a wrong password and for an unknown user, so the message does
// not tell which of the two was wrong.
const QString kRefusal = QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة");

// Searches the whole tree under the parent and ends the program when nothing fits, so callers use
// the result without a null check. It suits widgets that must exist; where absence is a valid
// outcome the tests call findChild themselves.
template <typename T>
T* child(const QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child named %s", qPrintable(name));
    return found;
}

// The shell as the one page of a 1280×800 navigation stack, shown.
AppShell* showShell(ClinicRepo& repo, NavigationStack& stack)
{
    auto* shell = new AppShell(repo);
    stack.push(shell);
    stack.resize(1280, 800);
    stack.show();
    return shell;
}

} // namespace

class TestAppFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
        // What the application root provides at start-up, for pages built here without it.
        connectDrawerToSections();
    }

    // Splash for the full two seconds, then the login screen in its place; the right password
    // puts the shell in place of the login screen.
    void splashLoginShell()
    {
        test::TestClinic clinic(QStringLiteral("right-pass"));
        DoriroClinicApp app(clinic.repo());
        app.show();
        NavigationStack* stack = app.navigation();
        QVERIFY(qobject_cast<SplashScreen*>(stack->top()));
        QCOMPARE(app.windowTitle(), QStringLiteral("عيادة الأسنان"));
        // At 1.5 seconds the splash must still be up. The wait after it allows up to 5 seconds
        // more, so a slow machine does not fail the test.
        QTest::qWait(1500);
        QVERIFY(qobject_cast<SplashScreen*>(stack->top()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(stack->top()), 5000);
        // A depth of 1 shows that the login screen replaced the splash instead of being pushed
        // over it, so there is no page to go back to. The same holds for the shell below.
        QCOMPARE(stack->depth(), 1);

        QTest::keyClicks(child<QLineEdit>(&app, QStringLiteral("passwordField")), QStringLiteral("right-pass"));
        QTest::mouseClick(child<QPushButton>(&app, QStringLiteral("signInButton")), Qt::LeftButton);
        // The shell may come some time after the click, so it is awaited, not checked at once.
        QTRY_VERIFY(qobject_cast<AppShell*>(stack->top()));
        QCOMPARE(stack->depth(), 1);
        QCOMPARE(clinic.repo().currentUsername(), QStringLiteral("admin"));
        QCOMPARE(static_cast<AppShell*>(stack->top())->currentIndex(), 0);
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        // The value is also the object name of the widget, so the test can look it up directly.
        QTest::addColumn<QString>("trigger");   // field to press Enter in, or the button
        QTest::addColumn<bool>("opensShell");
        QTest::newRow("wrong password, Enter in password") << "admin" << "nope" << "passwordField" << false;
        QTest::newRow("wrong password, Enter in user name") << "admin" << "nope" << "usernameField" << false;
        QTest::newRow("wrong password, button") << "admin" << "nope" << "signInButton" << false;
        QTest::newRow("unknown user") << "someone" << "right-pass" << "signInButton" << false;
        // The blanks around the name are deliberate: " admin " has to sign in as "admin".
        QTest::newRow("right password, Enter in user name") << " admin " << "right-pass" << "usernameField" << true;
    }

    void signIn()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, trigger);
        QFETCH(bool, opensShell);
        test::TestClinic clinic(QStringLiteral("right-pass"));
        NavigationStack stack;
        stack.resize(1000, 700);
        auto* login = new LoginScreen(clinic.repo());
        // The spy is attached before the screen is shown, so no signal can slip past it.
        QSignalSpy signedIn(login, &LoginScreen::signedIn);
        stack.push(login);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));

        auto* userField = child<QLineEdit>(login, QStringLiteral("usernameField"));
        auto* passwordField = child<QLineEdit>(login, QStringLiteral("passwordField"));
        QCOMPARE(userField->text(), QStringLiteral("admin"));
        QCOMPARE(passwordField->echoMode(), QLineEdit::Password);
        test::typeInto(userField, username);
        test::typeInto(passwordField, password);
        // The button gets a click; the two fields get the Return key, which must submit from
        // either of them.
        if (trigger == QLatin1String("signInButton"))
            QTest::mouseClick(child<QPushButton>(login, trigger), Qt::LeftButton);
        else
            QTest::keyClick(child<QLineEdit>(login, trigger), Qt::Key_Return);

        if (opensShell) {
            QTRY_COMPARE(signedIn.count(), 1);
            QCOMPARE(clinic.repo().currentUsername(), QStringLiteral("admin"));
            return;
        }
        QCOMPARE(signedIn.count(), 0);
        // The refusal is awaited before the checks that follow, because it marks the end of the
        // attempt: the busy state and the button are looked at only after that.
        QTRY_COMPARE(Snackbar::currentMessage(&stack), kRefusal);
        QCOMPARE(stack.top(), login);
        QVERIFY(!login->isBusy());
        QVERIFY(child<QPushButton>(login, QStringLiteral("signInButton"))->isEnabled());
        // A refused attempt leaves both fields as typed, blanks included, so the user can correct
        // one letter instead of starting over.
        QCOMPARE(userField->text(), username);
        QCOMPARE(passwordField->text(), password);
    }

    void passwordVisibility()
    {
        test::TestClinic clinic;
        LoginScreen login(clinic.repo());
        auto* field = child<QLineEdit>(&login, QStringLiteral("passwordField"));
        auto* toggle = login.findChild<QAction*>(QStringLiteral("passwordVisibilityAction"));
        QVERIFY(toggle);
        // Triggered twice, because the action has to work both ways: the first shows the password,
        // the second hides it again.
        toggle->trigger();
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        toggle->trigger();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }

    // First start without an installation password: asked before the login screen, refused
    // while empty or unconfirmed, then stored by Enter in the confirmation, so that admin signs
    // in with it.
    void firstAdministratorPassword()
    {
        // Built without a password, so the admin account still waits for its first one.
        test::TestClinic clinic;
        QVERIFY(clinic.repo().adminNeedsPassword());
        DoriroClinicApp app(clinic.repo());
        app.show();
        AdminPasswordDialog* dialog = nullptr;
        // The macro evaluates its expression again at each try, so the assignment inside it looks
        // the dialog up anew until it exists and is visible. After that the pointer is valid for
        // the rest of the test.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = app.findChild<AdminPasswordDialog*>()) && dialog->isVisible(), 5000);
        // The splash is still the page beneath, so the login screen cannot be used before the
        // password is set.
        QVERIFY(qobject_cast<SplashScreen*>(app.navigation()->top()));

        auto* password = child<QLineEdit>(dialog, QStringLiteral("newPasswordField"));
        auto* confirmation = child<QLineEdit>(dialog, QStringLiteral("confirmPasswordField"));
        auto* save = child<QPushButton>(dialog, QStringLiteral("adminPasswordSave"));
        // Three blanks count as no password at all, and get the same message as an empty field.
        // The last pair differs by one letter at the end: "first-secret" against "first-secre".
        const struct {
            const char* password;
            const char* confirmation;
            QString message;
        } refusals[] = {
            {"", "", QStringLiteral("اكتب كلمة المرور")},
            {"   ", "   ", QStringLiteral("اكتب كلمة المرور")},
            {"first-secret", "first-secre", QStringLiteral("كلمتا المرور غير متطابقتين")},
        };
        for (const auto& refusal : refusals) {
            test::typeInto(password, QString::fromUtf8(refusal.password));
            test::typeInto(confirmation, QString::fromUtf8(refusal.confirmation));
            QTest::mouseClick(save, Qt::LeftButton);
            // The message is looked for on the dialog itself, not on the window behind it.
            QCOMPARE(Snackbar::currentMessage(dialog), refusal.message);
            QVERIFY(dialog->isVisible());
            // Each refusal must leave the account as it was; a password stored before the checks
            // would show here.
            QVERIFY(clinic.repo().adminNeedsPassword());
        }

        // Enter in the first field moves on; in the confirmation, the one action saves.
        test::typeInto(password, QStringLiteral("first-secret"));
        // The key goes to whichever widget has the focus, as a real key press does, so this also
        // proves that the focus moved where it should.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), confirmation);
        // The first Enter must not save: the confirmation is still empty at this point.
        QVERIFY(clinic.repo().adminNeedsPassword());
        test::keyClicksInto(confirmation, QStringLiteral("first-secret"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(app.navigation()->top()));
        QVERIFY(!clinic.repo().adminNeedsPassword());
        // login() gives back an empty row when it refuses, so a row with content proves that the
        // stored password is the one typed.
        QVERIFY(!clinic.repo().login(QStringLiteral("admin"), QStringLiteral("first-secret")).isEmpty());
    }

    // A DORIRO_ADMIN_PASSWORD too short to be accepted is not taken in silence: the terminal says
    // so, and the dialog that asks for the password instead says why.
    void shortInstallerPasswordIsRefusedAloud()
    {
        // Seven characters between two blanks, nine in all, must still count as too short.
        qputenv("DORIRO_ADMIN_PASSWORD", " 1234567 ");
        QString said;
        QTextStream terminal(&said);
        QCOMPARE(takeInitialAdminPassword(terminal), QString());
        // The refusal is remembered in a static of the dialog class and outlives this test. The
        // guard clears it even when a check below returns early, so dialogs built by later tests
        // do not show it.
        const auto forget = qScopeGuard([] { AdminPasswordDialog::setInstallerPasswordRefused(false); });
        // The variable is taken out of the environment even when its value is refused.
        QVERIFY(!qEnvironmentVariableIsSet("DORIRO_ADMIN_PASSWORD"));
        QVERIFY2(said.contains(QStringLiteral("DORIRO_ADMIN_PASSWORD")) && said.contains(passwordTooShortMessage()), qPrintable(said));

        test::TestClinic clinic;
        AdminPasswordDialog dialog(clinic.repo());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* refusal = child<QLabel>(&dialog, QStringLiteral("installerPasswordRefusal"));
        QVERIFY(refusal->isVisible());
        QCOMPARE(refusal->text(), AdminPasswordDialog::installerPasswordRefusal());
        test::screenshot(&dialog, QStringLiteral("admin_password_refused"));

        // A long enough one is taken, and the dialog no longer speaks of a refusal.
        qputenv("DORIRO_ADMIN_PASSWORD", "long-enough");
        // The stream keeps writing to the same string, so it is emptied first; what it holds
        // afterwards comes from the second call alone.
        said.clear();
        QCOMPARE(takeInitialAdminPassword(terminal), QStringLiteral("long-enough"));
        QVERIFY(said.isEmpty());
        // A second dialog is needed because the first was built while the refusal stood. In this
        // one the label must be absent, not just hidden.
        AdminPasswordDialog again(clinic.repo());
        QVERIFY(!again.findChild<QLabel*>(QStringLiteral("installerPasswordRefusal")));
    }

    void shellLayoutFollowsWidth_data()
    {
        // 980 is the first width with the sidebar and 979 the last with the bottom bar, so the
        // pair pins the limit to the pixel; the other two are ordinary window sizes.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::newRow("980 shows the sidebar") << 980 << true;
        QTest::newRow("979 shows the bottom bar") << 979 << false;
        QTest::newRow("800") << 800 << false;
        QTest::newRow("1280") << 1280 << true;
    }

    void shellLayoutFollowsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sidebar);
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        NavigationStack stack;
        AppShell* shell = showShell(clinic.repo(), stack);
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        // A section other than the first is chosen before the resize. Had the shell stayed at
        // index 0, a layout change that reset the selection would go unnoticed.
        shell->selectSection(sectionIndexOf(QStringLiteral("المعامل")));
        // The pointer turns null if the screen is deleted, so a screen rebuilt during the change
        // fails the comparison below instead of leaving a dangling address.
        const QPointer<QWidget> labs = shell->currentScreen();

        // showShell starts at 1280, so 979 and 800 cross the limit while 980 and 1280 stay on the
        // wide side.
        stack.resize(width, 700);
        // The new width reaches the shell through the event loop; the bars are checked only once
        // it has arrived.
        QTRY_COMPARE(shell->width(), width);
        QCOMPARE(child<QWidget>(shell, QStringLiteral("sidebar"))->isVisible(), sidebar);
        QCOMPARE(child<QWidget>(shell, QStringLiteral("bottomNav"))->isVisible(), !sidebar);
        // The selection, and the section's screen itself, survive the change of layout.
        QCOMPARE(shell->currentIndex(), sectionIndexOf(QStringLiteral("المعامل")));
        QCOMPARE(shell->currentScreen(), labs.data());
    }

    // Every section is reachable from both bars; a section left is discarded, one chosen again
    // while shown stays as it is.
    void shellSections()
    {
        // A section added or removed has to be reflected here. The loop after it names an icon the
        // theme does not know.
        QCOMPARE(sections().size(), 13);
        for (const Section& section : sections())
            QVERIFY2(AppTheme::hasIcon(section.nav.icon), qPrintable(section.nav.icon));

        test::TestClinic clinic;
        clinic.signInAsAdmin();
        NavigationStack stack;
        AppShell* shell = showShell(clinic.repo(), stack);
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QCOMPARE(shell->currentIndex(), 0);

        QPointer<QWidget> dashboard = shell->currentScreen();
        // A click on the section already shown must keep the same screen object, so whatever the
        // user has typed or scrolled there is not lost.
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("sidebarButton_0")), Qt::LeftButton);
        QCOMPARE(shell->currentScreen(), dashboard.data());

        const int doctorsIndex = sectionIndexOf(QStringLiteral("الأطباء والحالات"));
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("sidebarButton_%1").arg(doctorsIndex)), Qt::LeftButton);
        QCOMPARE(shell->currentIndex(), doctorsIndex);
        QVERIFY(shell->currentScreen() && shell->currentScreen()->isVisible());
        // The old screen may be deleted only when control returns to the event loop, so its
        // pointer is awaited until it turns null.
        QTRY_VERIFY(dashboard.isNull());

        // 800 is under the limit of 980, so the rest of the test goes through the bottom bar.
        stack.resize(800, 600);
        QTRY_VERIFY(child<QWidget>(shell, QStringLiteral("bottomNav"))->isVisible());
        QPointer<QWidget> doctors = shell->currentScreen();
        const int assistantIndex = sectionIndexOf(QStringLiteral("Olva AI"));
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("bottomNavItem_%1").arg(assistantIndex)), Qt::LeftButton);
        QCOMPARE(shell->currentIndex(), assistantIndex);
        QTRY_VERIFY(doctors.isNull());

        // Chosen again, a section starts afresh.
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("bottomNavItem_0")), Qt::LeftButton);
        QCOMPARE(shell->currentIndex(), 0);
        QVERIFY(shell->currentScreen() != dashboard.data());
    }

    // A drawer entry opens its section inside the shell: the sidebar and the account menu (with
    // its sign-out) stay; nothing is left without a way on.
    void drawerOpensTheSectionInsideTheShell()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        NavigationStack stack;
        AppShell* shell = showShell(clinic.repo(), stack);
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        const int purchasesIndex = sectionIndexOf(QStringLiteral("المشتريات"));
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("sidebarButton_%1").arg(purchasesIndex)), Qt::LeftButton);
        QCOMPARE(shell->currentIndex(), purchasesIndex);
        const QPointer<QWidget> purchases = shell->currentScreen();

        // The button and the drawer are looked up inside the purchases page, not the shell,
        // because the drawer belongs to the page that shows it.
        QTest::mouseClick(child<QWidget>(purchases, QStringLiteral("drawerButton")), Qt::LeftButton);
        auto* drawer = child<OlvaDrawer>(purchases, QStringLiteral("olvaDrawer"));
        QVERIFY(drawer->isOpen());
        // The drawer lists the dashboard, the appointment book, then the patients.
        QTest::mouseClick(child<QWidget>(drawer, QStringLiteral("drawerEntry_2")), Qt::LeftButton);
        QTRY_COMPARE(shell->currentIndex(), sectionIndexOf(QStringLiteral("المرضى")));
        // The stack still holds the shell alone: the section was switched within it and nothing
        // was pushed above. A pushed page would give a depth of 2 and cover the sidebar.
        QCOMPARE(stack.depth(), 1);
        QCOMPARE(stack.top(), shell);
        QTRY_VERIFY(purchases.isNull());
        QVERIFY(child<QWidget>(shell, QStringLiteral("sidebarButton_1"))->isVisible());
        QVERIFY(child<QWidget>(shell, QStringLiteral("accountButton"))->isVisible());
        // A second patients screen is built by the same factory just to read its class name, so
        // the test does not have to name the class. It has no parent, hence the owning pointer.
        const std::unique_ptr<QWidget> patients(createSectionScreen(sectionIndexOf(QStringLiteral("المرضى")), clinic.repo()));
        QCOMPARE(shell->currentScreen()->metaObject()->className(), patients->metaObject()->className());
    }

    // A screen with a drawer shown by itself opens the chosen section above it, with a back
    // arrow that returns.
    void drawerOfAPageByItselfKeepsAWayBack()
    {
        test::TestClinic clinic;
        NavigationStack stack;
        // There is no shell in this stack, so the drawer has no place to switch sections in and
        // has to push a page instead.
        stack.push(createSectionScreen(sectionIndexOf(QStringLiteral("المشتريات")), clinic.repo()));
        stack.resize(1000, 700);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QWidget* purchases = stack.top();
        QTest::mouseClick(child<QWidget>(purchases, QStringLiteral("drawerButton")), Qt::LeftButton);
        QTest::mouseClick(child<QWidget>(purchases, QStringLiteral("drawerEntry_8")), Qt::LeftButton);
        // One page is added on top and the purchases page stays alive below, which is why its
        // pointer can be compared after the return.
        QTRY_COMPARE(stack.depth(), 2);
        auto* back = child<QWidget>(stack.top(), QStringLiteral("backButton"));
        QTRY_VERIFY(back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(stack.depth(), 1);
        QCOMPARE(stack.top(), purchases);
    }

    // At the two common laptop sizes all thirteen sections stand in the sidebar without a scroll,
    // with the user's name under them; the account menu holds the rest.
    void allSectionsInSight_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }

    void allSectionsInSight()
    {
        QFETCH(QSize, window);
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        // The actions keep a pointer to this test's AppDb in a static. The guard is declared after
        // the clinic and so runs before it is destroyed, which leaves no pointer to a dead object
        // for later tests.
        DataSafetyActions::setAppDb(&clinic.appDb());
        const auto noDatabaseFile = qScopeGuard([] { DataSafetyActions::setAppDb(nullptr); });
        NavigationStack stack;
        AppShell* shell = showShell(clinic.repo(), stack);
        // showShell has already set 1280×800; this applies the row's size, and the wait below lets
        // the layout follow.
        stack.resize(window);
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QTRY_COMPARE(shell->size(), window);
        auto* scroll = child<QWidget>(shell, QStringLiteral("sidebar"))->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // A maximum of 0 means that the content is no taller than the viewport, so there is
        // nothing to scroll.
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        const QRect inSight = scroll->viewport()->rect();
        for (int i = 0; i < int(sections().size()); ++i) {
            auto* entry = child<QWidget>(shell, QStringLiteral("sidebarButton_%1").arg(i));
            // The entry's rectangle is moved into the viewport's coordinates. isVisible() stays
            // true for a widget scrolled out of sight or cut at the edge, so containment is what
            // proves it can be seen whole.
            const QRect shown(entry->mapTo(scroll->viewport(), QPoint(0, 0)), entry->size());
            QVERIFY2(entry->isVisible() && inSight.contains(shown), qPrintable(entry->accessibleName()));
            // A least height keeps the entries from being squeezed until they fit, which would
            // satisfy the check above and still be hard to click.
            QVERIFY(entry->height() >= 34);
        }
        auto* account = child<QToolButton>(shell, QStringLiteral("accountButton"));
        QVERIFY(account->isVisible());
        // The account button lies outside the scroll area, so it is measured against the shell as
        // a whole.
        QVERIFY(shell->rect().contains(QRect(account->mapTo(shell, QPoint(0, 0)), account->size())));
        QCOMPARE(account->text(), clinic.repo().currentFullName());

        // The menu opens from the name; the screenshot shows it where it opens on a real screen.
        QTest::mouseClick(account, Qt::LeftButton);
        QTRY_VERIFY(test::openMenu());
        QMenu* menu = test::openMenu();
        QStringList entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text();
        // Compares texts and order together, so an extra entry, a missing one or a swap fails.
        // Separators were left out above, so they may move freely.
        QCOMPARE(entries, (QStringList{QStringLiteral("تغيير كلمة المرور"), QStringLiteral("بيانات العيادة"),
                                       QStringLiteral("نسخة احتياطية"), QStringLiteral("استعادة نسخة"),
                                       QStringLiteral("تسجيل الخروج")}));
        const QString folder = qEnvironmentVariable("CLINIC_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QTest::qWait(250);
            // The offscreen screen is smaller than the window: the menu is drawn where it opens
            // on a screen of the window's size, beside the sidebar and level with the name.
            QPixmap picture = stack.grab();
            const QPoint sidebar = child<QWidget>(shell, QStringLiteral("accountPanel"))->mapTo(&stack, QPoint(0, 0));
            const QPoint corner = account->mapTo(&stack, QPoint(0, 0));
            const QPixmap drop = menu->grab();
            QPainter painter(&picture);
            // The menu goes 20 pixels to the left of the panel, with its lower edge level with the
            // button's. With the panel at x 1040 and a menu 200 wide it starts at 1040 - 20 - 200
            // = 820; with the button at y 740, 40 high, and a menu 220 high, at 740 + 40 - 220 =
            // 560.
            painter.drawPixmap(sidebar.x() - 20 - drop.width(), corner.y() + account->height() - drop.height(), drop);
            // The painter has to let go of the picture before it is saved.
            painter.end();
            picture.save(QDir(folder).filePath(QStringLiteral("shell-account-menu-%1x%2.png").arg(window.width()).arg(window.height())));
        }
        // An open pop-up takes the mouse and keyboard input, so it is closed before the shell
        // goes.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!test::openMenu());
    }

    // Someone who is not an administrator finds the password and sign-out, nothing else; on a
    // narrow window the same menu opens from the account icon beside the bottom bar.
    void accountMenuOfAUser()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        clinic.repo().createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
        // This login makes the clerk the current user before the shell is built, so the menu is
        // made for someone who is not an administrator.
        QVERIFY(!clinic.repo().login(QStringLiteral("clerk"), QStringLiteral("clerk-pass")).isEmpty());
        NavigationStack stack;
        AppShell* shell = showShell(clinic.repo(), stack);
        // Narrower than 980, so the sidebar gives way and the compact account button appears.
        stack.resize(800, 600);
        QTRY_VERIFY(child<QWidget>(shell, QStringLiteral("bottomNav"))->isVisible());
        auto* compact = child<QToolButton>(shell, QStringLiteral("compactAccountButton"));
        QVERIFY(compact->isVisible());
        test::screenshot(&stack, QStringLiteral("shell-narrow-800x600"));
        QTest::mouseClick(compact, Qt::LeftButton);
        QTRY_VERIFY(test::openMenu());
        QStringList entries;
        for (QAction* action : test::openMenu()->actions())
            if (!action->isSeparator())
                entries << action->objectName();
        // Object names are compared here, so the wording may change; the exact list also proves
        // that no administrator's entry is there.
        QCOMPARE(entries, (QStringList{QStringLiteral("changePasswordAction"), QStringLiteral("signOutAction")}));
        // The menu is closed first because chooseFromMenu starts with a click on the button and
        // expects that click to open it.
        QTest::keyClick(test::openMenu(), Qt::Key_Escape);

        bool signedOut = false;
        connect(shell, &AppShell::signedOut, shell, [&] { signedOut = true; });
        test::chooseFromMenu(compact, QStringLiteral("signOutAction"));
        QTRY_VERIFY(signedOut);
        // Signing out has to clear the user in the repository as well, not just tell the
        // application to change pages.
        QVERIFY(!clinic.repo().currentUserId());
    }

    // Tab walks the sections, then the account button, then the section's own actions; every
    // action of the title bar is reached.
    void keyboardReachesEveryAction()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        NavigationStack stack;
        AppShell* shell = showShell(clinic.repo(), stack);
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        // The patients: a section with a search field in its title bar.
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("sidebarButton_%1").arg(sectionIndexOf(QStringLiteral("المرضى")))),
                          Qt::LeftButton);
        QWidget* first = child<QWidget>(shell, QStringLiteral("sidebarButton_0"));
        // Focus is given as if by Tab, and the walk ends when it comes back to this button.
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(stack.focusWidget(), first);
        QList<QWidget*> visited{first};
        // The limit of 80 steps ends the loop when the focus gets caught in a smaller circle that
        // never returns to the first button; the checks below then fail on what was not visited.
        for (int step = 0; step < 80; ++step) {
            QTest::keyClick(stack.focusWidget(), Qt::Key_Tab);
            if (stack.focusWidget() == first)
                break;
            visited << stack.focusWidget();
        }
        // visited[0] is section 0, where the walk began, so position i must hold section i. With
        // thirteen sections the account button follows at position 13.
        for (int i = 1; i < int(sections().size()); ++i)
            QCOMPARE(visited.at(i)->objectName(), QStringLiteral("sidebarButton_%1").arg(i));
        QCOMPARE(visited.at(int(sections().size()))->objectName(), QStringLiteral("accountButton"));
        QWidget* bar = child<QWidget>(shell->currentScreen(), QStringLiteral("appBar"));
        for (QToolButton* action : bar->findChildren<QToolButton*>()) {
            // Tab passes over hidden buttons, so they are not expected among those visited.
            if (action->isVisible())
                QVERIFY2(visited.contains(action), qPrintable(action->toolTip()));
        }
        QVERIFY(visited.contains(child<QWidget>(shell->currentScreen(), QStringLiteral("searchField"))));
    }

    // Qt's own dialogs speak Arabic: the labels and buttons of its file dialog are translated.
    void qtFileDialogInArabic()
    {
        // One character between U+0600 and U+06FF is enough, so a text that mixes Arabic with
        // Latin, such as a file type, still passes.
        const auto arabic = [](const QString& text) {
            return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
        };
        QFileDialog dialog(nullptr, QStringLiteral("اختر ملفاً"));
        // The system's own dialog has no Qt widgets to look into, so Qt's version is asked for.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // These are the object names Qt gives the parts of its own dialog. They are not an
        // interface Qt promises to keep, so a missing label fails with its name.
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(label && arabic(label->text()), name);
        }
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        for (QAbstractButton* button : buttons->buttons())
            QVERIFY2(arabic(button->text()), qPrintable(button->text()));
        // The columns of the detailed view and the tooltips of the tool buttons.
        auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(files && files->model());
        // The headings come from the model, so they are read whether or not the detailed view is
        // the one showing.
        for (int column = 0; column < files->model()->columnCount(); ++column) {
            const QString heading = files->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(arabic(heading), qPrintable(heading));
        }
        for (const char* name : {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton",
                                 "detailModeButton"}) {
            auto* button = dialog.findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY2(button && arabic(button->toolTip()), name);
        }
        dialog.reject();
    }

    // The program's file choice lists a folder as "مجلد" with its date written as the program
    // writes dates (the Arabic locale), not in the system's locale.
    void fileChoiceListsInArabic()
    {
        QTemporaryDir place;
        QVERIFY(QDir(place.path()).mkdir(QStringLiteral("scans")));
        // The date is read from the folder itself beforehand, to be compared with what the dialog
        // displays.
        const QDateTime modified = QFileInfo(QDir(place.path()).filePath(QStringLiteral("scans"))).lastModified();
        test::ModalDriver driver;
        QString kind;
        QString date;
        // Armed before the dialog opens, since chooseFileToOpen blocks until it closes. The empty
        // name takes whichever dialog appears first. The captured locals are safe to refer to
        // because the steps run during that blocking call.
        driver.whenOpens(QString(), [&](QDialog* dialog) {
            auto* files = child<QTreeView>(dialog, QStringLiteral("treeView"));
            // The model reads folders in the background, so the row may be missing at first. A
            // lambda repeats the search at each try, and an invalid index means not yet.
            const auto folderRow = [files] {
                const QModelIndexList found = files->model()->match(files->model()->index(0, 0, files->rootIndex()),
                                                                    Qt::DisplayRole, QStringLiteral("scans"));
                return found.isEmpty() ? QModelIndex() : found.first();
            };
            // On failure this leaves the steps, not the test. The dialog then stays open until the
            // driver closes it after its 5 seconds, and the timedOut check below reports it.
            QTRY_VERIFY(folderRow().isValid());
            const QModelIndex folder = folderRow();
            // Qt's file model keeps the kind in column 2 and the date in column 3, after the name
            // and the size.
            kind = folder.siblingAtColumn(2).data().toString();
            date = folder.siblingAtColumn(3).data().toString();
            dialog->resize(900, 500);
            test::screenshot(dialog, QStringLiteral("file-choice"));
            // Closing without a choice lets the blocked call return, and its result must then be
            // empty.
            dialog->reject();
        });
        QWidget window;
        window.show();
        QVERIFY(chooseFileToOpen(&window, QStringLiteral("اختر ملفاً"), place.path()).isEmpty());
        // Checked first, because without a dialog the two texts would be empty and the failure
        // would point at the translation instead.
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(kind, QStringLiteral("مجلد"));
        // The default locale is the program's own, so the expected text is built just as the
        // program writes dates.
        QCOMPARE(date, QLocale().toString(modified, QLocale::ShortFormat));
        // Latin letters would come from a month name or an AM/PM mark of another locale.
        QVERIFY2(!date.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(date));
    }

    // The window opens inside the screen's available area: centred at its default size where
    // that fits with its frame, maximised on a smaller screen.
    void windowFitsTheScreen_data()
    {
        // The areas are already without the task bar: a 768 high laptop screen leaves 728. The
        // second screen begins at x 1920, so a placement reckoned from 0 would land on the first
        // screen and fail.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << false;
        QTest::newRow("1366x768 laptop") << QRect(0, 0, 1366, 728) << true;
        QTest::newRow("1280x800 with a task bar") << QRect(0, 0, 1280, 760) << true;
        QTest::newRow("second screen") << QRect(1920, 0, 1600, 860) << false;
    }

    void windowFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(bool, maximised);
        const WindowPlacement placement = placementWithin(available, DoriroClinicApp::kDefaultSize);
        QCOMPARE(placement.maximised, maximised);
        // Holds for the maximised rows too: the geometry to start from must lie on the right
        // screen even when the window then fills it.
        QVERIFY(available.contains(placement.geometry));
        if (!maximised) {
            QCOMPARE(placement.geometry.size(), DoriroClinicApp::kDefaultSize);
            // The gap is measured from the top of the available area, not from 0, because the
            // frame's title bar is drawn above the geometry.
            QVERIFY(placement.geometry.top() - available.top() >= 30);   // room for the title bar
        }
    }

    // A page that carries a drawer shows the menu button in its app bar, which opens the drawer.
    void appBarOpensTheDrawer()
    {
        test::TestClinic clinic;
        PageFrame page(QStringLiteral("المشتريات"));
        auto* drawer = new OlvaDrawer(clinic.repo(), &page);
        // The page gets its menu button by being handed a drawer; the lookup of drawerButton below
        // would end the program without this step.
        page.appBar()->setDrawer(drawer);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(child<QWidget>(&page, QStringLiteral("drawerButton")), Qt::LeftButton);
        QVERIFY(drawer->isOpen());
        // Escape goes to the drawer itself and must close it without a click on an entry, so the
        // page stays as it was.
        QTest::keyClick(drawer, Qt::Key_Escape);
        QVERIFY(!drawer->isOpen());
    }
};

QTEST_MAIN(TestAppFrame)
#include "tst_app_frame.moc"
