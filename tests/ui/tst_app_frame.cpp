// The application frame driven offscreen: splash, first administrator password, sign-in, the
// shell's two layouts and its sections, and the drawer.

#include "support/test_clinic.h"

#include "widget_driver.h"

#include "app/app_shell.h"
#include "app/doriro_clinic_app.h"
#include "app/sections.h"
#include "app/startup.h"
#include "ui/screens/admin_password_dialog.h"
#include "ui/screens/login_screen.h"
#include "ui/screens/splash_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/olva_drawer.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/snackbar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <QPushButton>
#include <QtTest>

using namespace clinic;

namespace {

const QString kRefusal = QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة");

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
        OlvaDrawer::setScreenFactory(&createSectionScreen);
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
        QTest::qWait(1500);
        QVERIFY(qobject_cast<SplashScreen*>(stack->top()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(stack->top()), 5000);
        QCOMPARE(stack->depth(), 1);

        QTest::keyClicks(child<QLineEdit>(&app, QStringLiteral("passwordField")), QStringLiteral("right-pass"));
        QTest::mouseClick(child<QPushButton>(&app, QStringLiteral("signInButton")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AppShell*>(stack->top()));
        QCOMPARE(stack->depth(), 1);
        QCOMPARE(clinic.repo().currentUsername(), QStringLiteral("admin"));
        QCOMPARE(static_cast<AppShell*>(stack->top())->currentIndex(), int(DashboardSection));
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("trigger");   // field to press Enter in, or the button
        QTest::addColumn<bool>("opensShell");
        QTest::newRow("wrong password, Enter in password") << "admin" << "nope" << "passwordField" << false;
        QTest::newRow("wrong password, Enter in user name") << "admin" << "nope" << "usernameField" << false;
        QTest::newRow("wrong password, button") << "admin" << "nope" << "signInButton" << false;
        QTest::newRow("unknown user") << "someone" << "right-pass" << "signInButton" << false;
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
        QTRY_COMPARE(Snackbar::currentMessage(&stack), kRefusal);
        QCOMPARE(stack.top(), login);
        QVERIFY(!login->isBusy());
        QVERIFY(child<QPushButton>(login, QStringLiteral("signInButton"))->isEnabled());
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
        toggle->trigger();
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        toggle->trigger();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
    }

    // First start without an installation password: asked before the login screen, refused
    // while empty or unconfirmed, then stored so that admin signs in with it.
    void firstAdministratorPassword()
    {
        test::TestClinic clinic;
        QVERIFY(clinic.repo().adminNeedsPassword());
        DoriroClinicApp app(clinic.repo());
        app.show();
        AdminPasswordDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = app.findChild<AdminPasswordDialog*>()) && dialog->isVisible(), 5000);
        QVERIFY(qobject_cast<SplashScreen*>(app.navigation()->top()));

        auto* password = child<QLineEdit>(dialog, QStringLiteral("newPasswordField"));
        auto* confirmation = child<QLineEdit>(dialog, QStringLiteral("confirmPasswordField"));
        auto* save = child<QPushButton>(dialog, QStringLiteral("adminPasswordSave"));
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
            QCOMPARE(Snackbar::currentMessage(dialog), refusal.message);
            QVERIFY(dialog->isVisible());
            QVERIFY(clinic.repo().adminNeedsPassword());
        }

        test::typeInto(confirmation, QStringLiteral("first-secret"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(app.navigation()->top()));
        QVERIFY(!clinic.repo().adminNeedsPassword());
        QVERIFY(!clinic.repo().login(QStringLiteral("admin"), QStringLiteral("first-secret")).isEmpty());
    }

    void shellLayoutFollowsWidth_data()
    {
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
        shell->selectSection(LabsSection);
        const QPointer<QWidget> labs = shell->currentScreen();

        stack.resize(width, 700);
        QTRY_COMPARE(shell->width(), width);
        QCOMPARE(child<QWidget>(shell, QStringLiteral("sidebar"))->isVisible(), sidebar);
        QCOMPARE(child<QWidget>(shell, QStringLiteral("bottomNav"))->isVisible(), !sidebar);
        // The selection, and the section's screen itself, survive the change of layout.
        QCOMPARE(shell->currentIndex(), int(LabsSection));
        QCOMPARE(shell->currentScreen(), labs.data());
    }

    // Every section is reachable from both bars; a section left is discarded, one chosen again
    // while shown stays as it is.
    void shellSections()
    {
        QCOMPARE(sections().size(), 12);
        for (const Section& section : sections())
            QVERIFY2(AppTheme::hasIcon(section.nav.icon), qPrintable(section.nav.icon));

        test::TestClinic clinic;
        clinic.signInAsAdmin();
        NavigationStack stack;
        AppShell* shell = showShell(clinic.repo(), stack);
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QCOMPARE(shell->currentIndex(), 0);

        QPointer<QWidget> dashboard = shell->currentScreen();
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("sidebarButton_0")), Qt::LeftButton);
        QCOMPARE(shell->currentScreen(), dashboard.data());

        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("sidebarButton_9")), Qt::LeftButton);
        QCOMPARE(shell->currentIndex(), 9);
        QVERIFY(shell->currentScreen() && shell->currentScreen()->isVisible());
        QTRY_VERIFY(dashboard.isNull());

        stack.resize(800, 600);
        QTRY_VERIFY(child<QWidget>(shell, QStringLiteral("bottomNav"))->isVisible());
        QPointer<QWidget> doctors = shell->currentScreen();
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("bottomNavItem_11")), Qt::LeftButton);
        QCOMPARE(shell->currentIndex(), 11);
        QTRY_VERIFY(doctors.isNull());

        // Chosen again, a section starts afresh.
        QTest::mouseClick(child<QWidget>(shell, QStringLiteral("bottomNavItem_0")), Qt::LeftButton);
        QCOMPARE(shell->currentIndex(), 0);
        QVERIFY(shell->currentScreen() != dashboard.data());
    }

    // Choosing an entry of a section's drawer leaves the shell: the chosen screen is the only page.
    void drawerReplacesTheShell()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        NavigationStack stack;
        AppShell* shell = showShell(clinic.repo(), stack);
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        shell->selectSection(PurchasesSection);
        auto* drawer = new OlvaDrawer(clinic.repo(), shell->currentScreen());
        drawer->open();
        QVERIFY(drawer->isVisible());

        QTest::mouseClick(child<QWidget>(drawer, QStringLiteral("drawerEntry_1")), Qt::LeftButton);
        QCOMPARE(stack.depth(), 1);
        QVERIFY(!qobject_cast<AppShell*>(stack.top()));
        const std::unique_ptr<QWidget> patients(createSectionScreen(PatientsSection, clinic.repo()));
        QCOMPARE(stack.top()->metaObject()->className(), patients->metaObject()->className());
    }

    // A page that carries a drawer shows the menu button in its app bar, which opens the drawer.
    void appBarOpensTheDrawer()
    {
        test::TestClinic clinic;
        PageFrame page(QStringLiteral("المشتريات"));
        auto* drawer = new OlvaDrawer(clinic.repo(), &page);
        page.appBar()->setDrawer(drawer);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(child<QWidget>(&page, QStringLiteral("drawerButton")), Qt::LeftButton);
        QVERIFY(drawer->isOpen());
        QTest::keyClick(drawer, Qt::Key_Escape);
        QVERIFY(!drawer->isOpen());
    }
};

QTEST_MAIN(TestAppFrame)
#include "tst_app_frame.moc"
