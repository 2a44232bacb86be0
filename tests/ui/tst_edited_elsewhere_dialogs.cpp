// A save refused because another workstation saved the record first: the dialog stays open with
// what was typed, offers "عرض البيانات الحالية", and shows the stored record when asked. The
// offer itself is proved once on the laboratory dialog; each other kind of dialog is one caller.

#include "support/second_workstation.h"
#include "menu_driver.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "ui/screens/clinic_profile_dialog.h"
#include "ui/screens/labs/lab_dialog.h"
#include "ui/screens/patient_detail/patient_edit_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_dialog.h"
#include "ui/screens/supplier_dialog.h"
#include "ui/screens/users/users_screen.h"
#include "ui/screens/users/users_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/edited_elsewhere_bar.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/snackbar.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

const QString kEditedElsewhere = QStringLiteral("تم تعديل هذا السجل من جهاز آخر");

// A signed-in clinic, a second workstation on it and a window to open dialogs over.
struct Clinic {
    Clinic()
    {
        clinic.signInAsAdmin();
        doctorId = clinic.sql().insert(QStringLiteral("INSERT INTO doctors (code, name, created_at) "
                                                      "VALUES ('DR-1', 'د. سامي', '2025-01-01 08:00:00')"));
        patientId = repo().createPatient({{QStringLiteral("name"), QStringLiteral("مريم")},
                                          {QStringLiteral("doctor_id"), doctorId}});
        second = std::make_unique<SecondWorkstation>(clinic);
        window.resize(1280, 800);
        window.show();
    }
    ClinicRepo& repo() { return clinic.repo(); }
    ClinicRepo& elsewhere() { return second->repo(); }

    TestClinic clinic;
    qint64 doctorId = 0;
    qint64 patientId = 0;
    std::unique_ptr<SecondWorkstation> second;
    QWidget window;
};

EditedElsewhereBar* offer(QDialog* dialog)
{
    auto* scaffold = qobject_cast<DialogScaffold*>(dialog);
    return scaffold ? scaffold->editedElsewhereBar() : nullptr;
}

// The one conversation every editing dialog holds. While `dialogName` is open, the record is
// saved elsewhere; the person types `typed` into `fieldName` and saves: refused, the dialog stays
// with the text typed and the offer. Taking it shows `current` in the field; saving again works.
// `open` runs the dialog and says whether it saved.
void refusedThenShownCurrent(const QString& dialogName, const std::function<bool()>& open,
                             const std::function<void()>& saveElsewhere, const QString& fieldName,
                             const QString& typed, const QString& current,
                             const std::function<void(QDialog*)>& ready = {})
{
    bool refusedWithOffer = false;
    QString keptAfterRefusal;
    QString shownCurrent;
    ModalDriver driver;
    driver.whenOpens(dialogName, [&](QDialog* dialog) {
        if (ready)
            ready(dialog);
        saveElsewhere();
        type(dialog, fieldName, typed);
        click(dialog, QStringLiteral("saveButton"));
        refusedWithOffer = dialog->isVisible() && offer(dialog) && offer(dialog)->message() == kEditedElsewhere;
        keptAfterRefusal = child<QLineEdit>(dialog, fieldName)->text();
        if (!refusedWithOffer)
            return;
        click(offer(dialog), QStringLiteral("showCurrentDataButton"));
        shownCurrent = child<QLineEdit>(dialog, fieldName)->text();
        if (!offer(dialog))
            click(dialog, QStringLiteral("saveButton"));
    });
    QVERIFY(open());
    QVERIFY(!driver.timedOut());
    QVERIFY(refusedWithOffer);
    QCOMPARE(keptAfterRefusal, typed);
    QCOMPARE(shownCurrent, current);
}

// Clicks the card at `row`, then the entry `action` of the menu it opens.
void chooseOnCard(const CardListView* list, int row, const QString& action)
{
    clickCard(list, row);
    QTRY_VERIFY(openMenu());
    QPointer<QMenu> menu = openMenu();
    QAction* entry = menuEntry(menu, action);
    QVERIFY2(entry, qPrintable(action));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QTRY_VERIFY(!menu || !menu->isVisible());
}

// The users section as the one page of a 1280×800 stack, its cards read.
struct UsersPage {
    explicit UsersPage(ClinicRepo& repo) : screen(new UsersScreen(repo))
    {
        stack.resize(1280, 800);
        stack.push(screen);
        stack.show();
    }
    CardListView* users() const { return screen->usersTab()->list(); }

    NavigationStack stack;
    UsersScreen* screen;
};

} // namespace

class TestEditedElsewhereDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
        QVERIFY(AppTheme::hasIcon(QStringLiteral("sync_problem")));
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // The offer, in full: what was typed stays while the person does not take it (a second save
    // is refused again and writes nothing); taken, the stored record replaces it and the next
    // save, over the version now shown, is written.
    void offerKeepsTypedTextUntilTaken()
    {
        Clinic c;
        const qint64 lab = c.repo().createLab({{QStringLiteral("name"), QStringLiteral("معمل النور")}});
        const Row opened = c.repo().getLab(lab);
        bool refusedTwice = false;
        QString typedKept;
        QString shown;
        bool offerGone = false;
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("labDialog"), [&](QDialog* dialog) {
            c.elsewhere().updateLab(lab, {{QStringLiteral("name"), QStringLiteral("معمل الأمل")},
                                          {QStringLiteral("phone"), QStringLiteral("0500000000")},
                                          {QStringLiteral("row_version"), opened.value(QStringLiteral("row_version"))}});
            type(dialog, QStringLiteral("labNameField"), QStringLiteral("معمل النور الجديد"));
            click(dialog, QStringLiteral("saveButton"));
            screenshot(dialog, QStringLiteral("edited-elsewhere-offer"));
            click(dialog, QStringLiteral("saveButton"));
            refusedTwice = dialog->isVisible() && offer(dialog) && offer(dialog)->message() == kEditedElsewhere;
            typedKept = child<QLineEdit>(dialog, QStringLiteral("labNameField"))->text();
            click(offer(dialog), QStringLiteral("showCurrentDataButton"));
            shown = child<QLineEdit>(dialog, QStringLiteral("labNameField"))->text() + QLatin1Char('|')
                    + child<QLineEdit>(dialog, QStringLiteral("labPhoneField"))->text();
            offerGone = offer(dialog) == nullptr;
            type(dialog, QStringLiteral("labNameField"), QStringLiteral("معمل النور والأمل"));
            click(dialog, QStringLiteral("saveButton"));
        });
        QVERIFY(LabDialog::edit(&c.window, c.repo(), opened));
        QVERIFY(!driver.timedOut());
        QVERIFY(refusedTwice);
        QCOMPARE(typedKept, QStringLiteral("معمل النور الجديد"));
        QCOMPARE(shown, QStringLiteral("معمل الأمل|0500000000"));
        QVERIFY(offerGone);
        const Row stored = c.repo().getLab(lab);
        QCOMPARE(text(stored, QStringLiteral("name")), QStringLiteral("معمل النور والأمل"));
        QCOMPARE(text(stored, QStringLiteral("phone")), QStringLiteral("0500000000"));
    }

    void patientDialog()
    {
        Clinic c;
        const Row patient = c.repo().getPatient(c.patientId);
        refusedThenShownCurrent(
            QStringLiteral("patientEditDialog"),
            [&] { return runModal(new PatientEditDialog(c.repo(), c.patientId, patient, &c.window)); },
            [&] {
                c.elsewhere().updatePatient(c.patientId, {{QStringLiteral("name"), QStringLiteral("مريم أحمد")},
                                                          {QStringLiteral("doctor_id"), c.doctorId},
                                                          {QStringLiteral("row_version"), patient.value(QStringLiteral("row_version"))}});
            },
            QStringLiteral("nameField"), QStringLiteral("مريم علي"), QStringLiteral("مريم أحمد"));
        QCOMPARE(text(c.repo().getPatient(c.patientId), QStringLiteral("name")), QStringLiteral("مريم أحمد"));
    }

    // The plan's items count too: a visit recorded elsewhere changes them.
    void planDialog()
    {
        Clinic c;
        const qint64 plan = c.repo().saveTreatmentPlan(c.patientId, std::nullopt, c.doctorId, QStringLiteral("خطة"),
                                                       QString(), QString(), {ClinicRepo::PlanItem(QStringLiteral("حشوة"), 1, 100)});
        const Row opened = c.repo().listCases(c.patientId).first();
        TreatmentPlanDialog* shownDialog = nullptr;
        refusedThenShownCurrent(
            QStringLiteral("treatmentPlanDialog"),
            [&] { return TreatmentPlanDialog::edit(&c.window, c.repo(), c.patientId, opened); },
            [&] {
                c.elsewhere().createVisit(c.patientId, plan, QString(), QString(), {{QStringLiteral("خلع"), 1, 50, {}}}, false);
            },
            QStringLiteral("planTitleField"), QStringLiteral("خطة جديدة"), QStringLiteral("خطة"),
            [&](QDialog* dialog) {
                shownDialog = qobject_cast<TreatmentPlanDialog*>(dialog);
                QTRY_COMPARE(shownDialog->items().size(), 1);
            });
        const Rows items = c.repo().listTreatmentPlanItems(plan);
        QCOMPARE(items.size(), 2);   // the visit's item was shown, and saved with the plan
        QCOMPARE(text(c.repo().getCase(plan), QStringLiteral("title")), QStringLiteral("خطة"));
    }

    void supplierDialog()
    {
        Clinic c;
        const qint64 supplier = c.repo().createSupplier({{QStringLiteral("name"), QStringLiteral("مورد")}});
        const Row opened = c.repo().getSupplier(supplier);
        refusedThenShownCurrent(
            QStringLiteral("supplierDialog"), [&] { return SupplierDialog::edit(&c.window, c.repo(), opened); },
            [&] { c.elsewhere().updateSupplier(supplier, {{QStringLiteral("name"), QStringLiteral("مورد الشرق")}}); },
            QStringLiteral("nameField"), QStringLiteral("مورد الغرب"), QStringLiteral("مورد الشرق"));
    }

    void clinicProfileDialog()
    {
        Clinic c;
        refusedThenShownCurrent(
            QStringLiteral("clinicProfileDialog"), [&] { return ClinicProfileDialog::edit(&c.window, c.repo()); },
            [&] {
                ClinicRepo::ClinicProfile profile;
                profile.name = QStringLiteral("عيادة النور");
                c.elsewhere().saveClinicProfile(profile);
            },
            QStringLiteral("profileNameField"), QStringLiteral("عيادة الأمل"), QStringLiteral("عيادة النور"));
    }

    // An administrator resets a password while the account's owner changes it: the reset is
    // refused; shown the account again, the administrator's new password is kept and saved.
    void passwordReset()
    {
        Clinic c;
        const qint64 clerk = c.repo().createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
        UsersPage page(c.repo());
        QTRY_COMPARE(page.users()->model()->rowCount(), 3);
        QCOMPARE(integer(page.users()->model()->rowAt(0), QStringLiteral("id")), clerk);

        bool refusedWithOffer = false;
        ModalDriver driver;
        driver.whenOpens(QStringLiteral("passwordDialog"), [&](QDialog* dialog) {
            SecondWorkstation owner(c.clinic, QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
            owner.repo().changePassword(QStringLiteral("clerk-pass"), QStringLiteral("clerk-own-pass"));
            type(dialog, QStringLiteral("newPasswordField"), QStringLiteral("temporary-1"));
            type(dialog, QStringLiteral("confirmPasswordField"), QStringLiteral("temporary-1"));
            click(dialog, QStringLiteral("saveButton"));
            refusedWithOffer = dialog->isVisible() && offer(dialog) && offer(dialog)->message() == kEditedElsewhere;
            if (!refusedWithOffer)
                return;
            click(offer(dialog), QStringLiteral("showCurrentDataButton"));
            click(dialog, QStringLiteral("saveButton"));
        });
        chooseOnCard(page.users(), 0, QStringLiteral("resetPasswordAction"));
        QVERIFY(!driver.timedOut());
        QVERIFY(refusedWithOffer);
        QVERIFY(!c.repo().login(QStringLiteral("clerk"), QStringLiteral("temporary-1")).isEmpty());
    }

    // The users tab's switch on a card read before another workstation changed the account: the
    // message shows, the list is read again, and the switch then works.
    void accountSwitch()
    {
        Clinic c;
        const qint64 clerk = c.repo().createUser(QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
        UsersPage page(c.repo());
        QTRY_COMPARE(page.users()->model()->rowCount(), 3);
        QCOMPARE(integer(page.users()->model()->rowAt(0), QStringLiteral("id")), clerk);

        c.elsewhere().resetUserPassword(clerk, QStringLiteral("temporary-2"));
        chooseOnCard(page.users(), 0, QStringLiteral("toggleActiveAction"));
        QCOMPARE(Snackbar::currentMessage(page.screen), kEditedElsewhere);
        QCOMPARE(integer(c.repo().getUser(clerk), QStringLiteral("is_active")), 1);
        QTRY_COMPARE(integer(page.users()->model()->rowAt(0), QStringLiteral("row_version")),
                     integer(c.repo().getUser(clerk), QStringLiteral("row_version")));

        chooseOnCard(page.users(), 0, QStringLiteral("toggleActiveAction"));
        QCOMPARE(integer(c.repo().getUser(clerk), QStringLiteral("is_active")), 0);
    }
};

QTEST_MAIN(TestEditedElsewhereDialogs)
#include "tst_edited_elsewhere_dialogs.moc"
