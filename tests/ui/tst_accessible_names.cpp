// Every control that shows only an icon says what it does: a screen reader reads its accessible
// name and a pointer shows its tooltip. Walked over every section of the shell in both layouts,
// the patient's file with all its tabs, the login screen and the search fields' clear buttons.

#include "support/billing_fixture.h"
#include "widget_driver.h"

#include "app/app_shell.h"
#include "app/sections.h"
#include "app/startup.h"
#include "ui/screens/login_screen.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/olva_drawer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

bool showsOnlyAnIcon(const QAbstractButton* button)
{
    if (button->icon().isNull())
        return false;
    // A tool button can carry a text and still hide it, so an empty text is not the whole test:
    // one with the text "Print" in the style ToolButtonIconOnly counts as icon-only too.
    const auto* tool = qobject_cast<const QToolButton*>(button);
    return button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
}

// Asks the accessibility interface, as a screen reader does, instead of the widget's own property,
// so a name that Qt derives by itself counts as well. A name of blanks comes back empty.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// The icon-only buttons under `root` that lack a name or a tooltip, described for the failure.
QStringList namelessIconButtons(QWidget* root, const QString& where)
{
    QStringList nameless;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!showsOnlyAnIcon(button))
            continue;
        // Both are required: a button with a tooltip but no name is listed, and so is one with a
        // name but no tooltip.
        if (accessibleName(button).isEmpty() || button->toolTip().trimmed().isEmpty())
            nameless << QStringLiteral("%1: %2 (%3)").arg(where, button->objectName(),
                                                          QString::fromLatin1(button->metaObject()->className()));
    }
    return nameless;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
        connectDrawerToSections();
    }

    void everySectionInBothLayouts_data()
    {
        // One width on each side of AppShell::kWideLayoutWidth, so the walk covers the sidebar's
        // buttons as well as those of the bottom bar.
        QTest::addColumn<int>("width");
        QTest::newRow("sidebar") << 1280;
        QTest::newRow("bottom bar") << 800;
    }

    void everySectionInBothLayouts()
    {
        QFETCH(int, width);
        BillingFixture clinic;
        NavigationStack stack;
        auto* shell = new AppShell(clinic.repo());
        stack.push(shell);
        stack.resize(width, 760);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        // Findings are gathered over the whole walk and checked once at the end, so a single run
        // names the offending buttons of every section instead of stopping at the first.
        QStringList nameless;
        for (int section = 0; section < int(sections().size()); ++section) {
            // The two bars name their buttons differently; the index put in for %1 is the position
            // in sections(), the same number currentIndex() gives back.
            const QString name = width >= AppShell::kWideLayoutWidth ? QStringLiteral("sidebarButton_%1")
                                                                      : QStringLiteral("bottomNavItem_%1");
            click(shell, name.arg(section));
            QCOMPARE(shell->currentIndex(), section);
            QTest::qWait(50);   // lists and their headers are read after the first paint
            // Every tab of a section with tabs.
            if (auto* tabs = shell->currentScreen()->findChild<QTabBar*>(QStringLiteral("appBarTabs"))) {
                // Pages of a tab may be built or shown only when it is chosen, so each tab is
                // clicked before its buttons are looked at.
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
                    QTest::qWait(20);
                    // The place is written as section label, slash, tab text, so a failure tells
                    // which tab to open.
                    nameless << namelessIconButtons(shell, sections().at(section).nav.label + QLatin1Char('/') + tabs->tabText(tab));
                }
            } else {
                nameless << namelessIconButtons(shell, sections().at(section).nav.label);
            }
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral("\n"))));
    }

    void patientFileAndLogin()
    {
        BillingFixture clinic;
        NavigationStack stack;
        stack.resize(1280, 760);
        // A plain widget stands at the bottom as the page the patient's file is opened from;
        // open() takes the stack's top page as its starting point.
        stack.push(new QWidget);
        stack.show();
        PatientDetailScreen::open(stack.top(), clinic.repo(), clinic.patientId);
        auto* screen = qobject_cast<PatientDetailScreen*>(stack.top());
        QVERIFY(screen);
        // The tabs may not exist yet right after opening, so the test waits for them before
        // counting.
        QTRY_VERIFY(screen->tabs());
        QStringList nameless;
        for (int tab = 0; tab < screen->tabs()->count(); ++tab) {
            QTabBar* bar = screen->tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            QTest::qWait(30);
            nameless << namelessIconButtons(screen, screen->tabs()->tabText(tab));
        }
        // The login screen is checked by itself, outside the stack, since nothing on it depends on
        // the page beneath.
        LoginScreen login(clinic.repo());
        login.show();
        nameless << namelessIconButtons(&login, QStringLiteral("login"));
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral("\n"))));
    }

    // The search field's clear button is named after the field it clears, and clears it.
    void clearButtonOfASearchField()
    {
        BillingFixture clinic;
        NavigationStack stack;
        auto* shell = new AppShell(clinic.repo());
        stack.push(shell);
        stack.resize(1280, 760);
        stack.show();
        // The section is found by its label, so the test keeps working when the order of the
        // sections changes.
        click(shell, QStringLiteral("sidebarButton_%1").arg(sectionIndexOf(QStringLiteral("المرضى"))));
        auto* field = child<QLineEdit>(shell, QStringLiteral("searchField"));
        QTest::keyClicks(field, QStringLiteral("P-1"));
        QToolButton* clear = nullptr;
        // The clear button is made inside QLineEdit and has no name of its own; it is recognised
        // by the object name Qt gives its action.
        for (QToolButton* button : field->findChildren<QToolButton*>())
            if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
                clear = button;
        QVERIFY(clear);
        // The name has to begin with the word for "clear", and the tooltip has to say the same as
        // the name.
        QVERIFY(accessibleName(clear).startsWith(QStringLiteral("مسح")));
        QCOMPARE(clear->toolTip(), accessibleName(clear));
        // Qt shows this button only while the field holds text, which is why text is typed first
        // and the click waits until the button is visible.
        QTRY_VERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(field->text(), QString());
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
