// Every list whose card opens something that saves, driven as a person does: a real click (or
// Enter) on the card, a save inside what it opened, then closing it. The database holds the save,
// the section is still there and its list shows the new figures. Also the pages that follow the
// scroll and Enter on the patient choice's first match.

#include "support/billing_fixture.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/doctors_cases_screen.h"
#include "ui/screens/labs/labs_list_tab.h"
#include "ui/screens/labs/labs_screen.h"
#include "ui/screens/patient_choice.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_select_dialog.h"
#include "ui/screens/patients_screen.h"
#include "ui/screens/receipts_screen.h"
#include "ui/screens/suppliers_screen.h"
#include "ui/screens/users/users_screen.h"
#include "ui/screens/users/users_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/text_field.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

// A section as the shell shows it: the one page of a 1280×800 navigation stack.
template <typename Screen>
struct Section {
    explicit Section(ClinicRepo& repo) : screen(new Screen(repo))
    {
        stack.resize(1280, 800);
        stack.push(screen);
        stack.show();
    }
    // The section's card list named `name` (its first list without a name), once it shows cards.
    CardListView* list(const QString& name = QString()) const
    {
        const QList<CardListView*> lists = screen->template findChildren<CardListView*>(name);
        return lists.isEmpty() ? nullptr : shown(lists.first());
    }
    static CardListView* shown(CardListView* list)
    {
        return QTest::qWaitFor([&] { return list->state() == CardListView::State::List; }) ? list : nullptr;
    }
    // The patient's file pushed over the section by a card.
    PatientDetailScreen* file() const
    {
        auto* file = qobject_cast<PatientDetailScreen*>(stack.top());
        return file && QTest::qWaitFor([&] { return file->tabs() != nullptr; }) ? file : nullptr;
    }
    // The title bar's back arrow.
    void back() { click(stack.top(), QStringLiteral("backButton")); }

    NavigationStack stack;
    QPointer<Screen> screen;
};

// Clicks the tab labelled `label` in the file's tab bar.
void clickTab(PatientDetailScreen* file, const QString& label)
{
    QTabBar* bar = file->tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == label)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    }
    QCOMPARE(bar->tabText(bar->currentIndex()), label);
}

// "سند قبض" from the file's receipts tab for `amount`.
void recordReceipt(PatientDetailScreen* file, const QString& amount)
{
    clickTab(file, QStringLiteral("قبض"));
    ModalDriver driver;
    driver.whenOpens(QStringLiteral("receiptDialog"), [amount](QDialog* dialog) {
        type(dialog, QStringLiteral("receiptAmountField"), amount);
        click(dialog, QStringLiteral("saveButton"));
    });
    click(file->tabs()->currentWidget(), QStringLiteral("newReceiptButton"));
    QVERIFY(driver.dialogSeen() && !driver.timedOut());
}

} // namespace

class TestCardRoundTrips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // A supplier card, clicked and then reached with Enter, opens its dialog; the renamed
    // supplier is stored and listed under its new name.
    void supplierCard()
    {
        BillingFixture clinic;
        const qint64 supplier = clinic.repo().createSupplier({{QStringLiteral("name"), QStringLiteral("مؤسسة النور")}});
        Section<SuppliersScreen> section(clinic.repo());
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("supplierDialog"), [](QDialog* dialog) {
            type(dialog, QStringLiteral("nameField"), QStringLiteral("مؤسسة الأمل"));
            click(dialog, QStringLiteral("saveButton"));
        });
        clickCard(section.list(), 0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(text(clinic.rowOf(QStringLiteral("suppliers"), supplier), QStringLiteral("name")), QStringLiteral("مؤسسة الأمل"));
        QVERIFY(section.screen);
        QTRY_VERIFY(cardAt(section.list(), 0).title.endsWith(QStringLiteral("مؤسسة الأمل")));

        // Enter on the current card opens it as a click does.
        driver.whenOpens(QStringLiteral("supplierDialog"), [](QDialog* dialog) { click(dialog, QStringLiteral("cancelButton")); });
        pressEnterOn(section.list(), 0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY(section.screen);
    }

    // A laboratory card opens its dialog; the new name is stored and listed.
    void labCard()
    {
        BillingFixture clinic;
        Section<LabsScreen> section(clinic.repo());
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("labDialog"), [](QDialog* dialog) {
            type(dialog, QStringLiteral("labNameField"), QStringLiteral("معمل الشفاء"));
            click(dialog, QStringLiteral("saveButton"));
        });
        CardListView* labs = section.shown(section.screen->labsTab()->list());
        QVERIFY(labs);
        clickCard(labs, 0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(text(clinic.rowOf(QStringLiteral("labs"), clinic.labId), QStringLiteral("name")), QStringLiteral("معمل الشفاء"));
        QVERIFY(section.screen);
        QTRY_COMPARE(cardAt(labs, 0).title, QStringLiteral("معمل الشفاء"));
    }

    // A user's card opens its menu; "إيقاف الحساب" stores the account as stopped and the card
    // says so.
    void userCard()
    {
        BillingFixture clinic;
        const qint64 clerk = clinic.repo().createUser(QStringLiteral("clerk"), QStringLiteral("secret-1234"), QStringLiteral("موظف"));
        Section<UsersScreen> section(clinic.repo());
        CardListView* list = section.list(QStringLiteral("usersList"));
        QVERIFY(list);
        int row = 0;
        while (integer(list->model()->rowAt(row), QStringLiteral("id")) != clerk)
            ++row;
        clickCard(list, row);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QAction* stop = child<QAction>(menu, QStringLiteral("toggleActiveAction"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(stop).center());
        QTRY_COMPARE(integer(clinic.rowOf(QStringLiteral("app_users"), clerk), QStringLiteral("is_active")), 0);
        QVERIFY(section.screen);
        QTRY_COMPARE(cardAt(section.screen->usersTab()->findChild<CardListView*>(), row).trailing, QStringLiteral("موقوف"));
    }

    // A patient card opens the file; the patient renamed there is stored and, back in the list,
    // shown under the new name.
    void patientCard()
    {
        BillingFixture clinic;
        Section<PatientsScreen> section(clinic.repo());
        clickCard(section.list(QStringLiteral("patientsList")), 0);
        PatientDetailScreen* file = section.file();
        QVERIFY(file);
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("patientEditDialog"), [](QDialog* dialog) {
            type(dialog, QStringLiteral("nameField"), QStringLiteral("مريم علي"));
            click(dialog, QStringLiteral("saveButton"));
        });
        click(file, QStringLiteral("editPatientAction"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QCOMPARE(text(clinic.rowOf(QStringLiteral("patients"), clinic.patientId), QStringLiteral("name")), QStringLiteral("مريم علي"));
        QTRY_COMPARE(child<QLabel>(file, QStringLiteral("patientName"))->text(), QStringLiteral("مريم علي"));
        section.back();
        QVERIFY(section.screen);
        QTRY_VERIFY(cardAt(section.list(QStringLiteral("patientsList")), 0).title.endsWith(QStringLiteral("مريم علي")));
    }

    // A receipt card of the receipts section opens its patient's file; a receipt recorded there
    // is stored and listed in the section once the file is closed.
    void receiptCard()
    {
        BillingFixture clinic;
        clinic.repo().createReceipt(clinic.patientId, 40, QStringLiteral("كاش"), QString());
        Section<ReceiptsScreen> section(clinic.repo());
        clickCard(section.list(), 0);
        PatientDetailScreen* file = section.file();
        QVERIFY(file);
        recordReceipt(file, QStringLiteral("75"));
        QCOMPARE(clinic.count(QStringLiteral("receipts"), QStringLiteral("amount = 75")), 1);
        QTRY_COMPARE(child<QLabel>(file, QStringLiteral("patientBalance"))->text(), moneyInRtlText(-115));
        section.back();
        QVERIFY(section.screen);
        QTRY_COMPARE(section.list()->model()->rowCount(), 2);
        QCOMPARE(cardAt(section.list(), 0).trailing, moneyInRtlText(75));
    }

    // A plan card of the doctors and plans section opens its patient's file; a payment recorded
    // there shows in the plan's balance once the file is closed.
    void planCard()
    {
        BillingFixture clinic;
        clinic.repo().createInvoice(clinic.patientId, clinic.caseId, QString(), QString(), {line(QStringLiteral("كشف"), 1, 100)}, 0, 0);
        Section<DoctorsCasesScreen> section(clinic.repo());
        QTabBar* tabs = section.screen->appBar()->findChild<QTabBar*>();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        CardListView* plans = child<QWidget>(section.screen, QStringLiteral("casesTab"))->findChild<CardListView*>();
        QTRY_COMPARE(plans->model()->rowCount(), 1);
        QCOMPARE(cardAt(plans, 0).trailing, QStringLiteral("الرصيد: 100.00"));
        clickCard(plans, 0);
        PatientDetailScreen* file = section.file();
        QVERIFY(file);
        recordReceipt(file, QStringLiteral("30"));
        QCOMPARE(clinic.count(QStringLiteral("receipts"), QStringLiteral("case_id = ? AND amount = 30"), {clinic.caseId}), 1);
        section.back();
        QVERIFY(section.screen);
        QTRY_COMPARE(cardAt(plans, 0).trailing, QStringLiteral("الرصيد: 70.00"));
    }

    // The list reads its first page; End in the focused list reaches its last card, and the
    // view asks for the next page, whose cards open their own patient. Coming back from the
    // file keeps the pages read and the current card.
    void pagesFollowTheScroll()
    {
        BillingFixture clinic;
        const int total = CardListModel::kPageRows + 60;
        for (int i = 1; i < total; ++i)
            clinic.addPatient(QStringLiteral("مريض %1").arg(i));
        Section<PatientsScreen> section(clinic.repo());
        CardListView* list = section.list(QStringLiteral("patientsList"));
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), CardListModel::kPageRows);
        QTest::qWait(50);
        QCOMPARE(list->model()->rowCount(), CardListModel::kPageRows);   // nothing more until asked

        QListView* view = list->view();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End);
        QTRY_COMPARE(list->model()->rowCount(), total);
        screenshot(&section.stack, QStringLiteral("patients-later-page"));
        QTest::keyClick(view, Qt::Key_End);
        const int row = total - 5;   // on the second page
        const qint64 wanted = integer(list->model()->rowAt(row), QStringLiteral("id"));
        clickCard(list, row);
        PatientDetailScreen* file = section.file();
        QVERIFY(file);
        QCOMPARE(file->patientId(), wanted);
        section.back();
        QTRY_COMPARE(list->model()->rowCount(), total);
        QCOMPARE(view->currentIndex().row(), row);
    }

    // Enter in the patient choice takes the first match once the matches of the text are shown.
    void enterChoosesFirstMatch()
    {
        BillingFixture clinic;
        clinic.addPatient(QStringLiteral("سامي"));
        const qint64 wanted = clinic.addPatient(QStringLiteral("سامية"));
        PatientSelectDialog dialog(clinic.repo(), nullptr);
        dialog.show();
        auto* choice = child<PatientChoice>(&dialog, QStringLiteral("patientChoice"));
        typeInto(choice->field(), QStringLiteral("سامية"));
        QTRY_VERIFY(choice->matches().size() == 1 && integer(choice->matches().first(), QStringLiteral("id")) == wanted);
        QTest::keyClick(choice->field(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenPatientId(), std::optional<qint64>(wanted));
    }
};

QTEST_MAIN(TestCardRoundTrips)
#include "tst_card_round_trips.moc"
