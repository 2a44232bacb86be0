// Traps a new user met in the editors and dialogs, each driven as a person meets it: Enter that
// posted a purchase, a refusal drawn under its dialog, a laboratory chosen for the user, a plan
// emptied by a failed read, a posted purchase missing from its list, a supplier deleted without a
// question, a visit showing its old invoice value, and dialogs taller than a laptop's screen.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/screens/labs/lab_choice.h"
#include "ui/screens/labs/lab_order_dialog.h"
#include "ui/screens/patient_detail/document_lines.h"
#include "ui/screens/patient_detail/invoice_create_screen.h"
#include "ui/screens/patient_detail/lab_order_request_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_dialog.h"
#include "ui/screens/patient_detail/treatment_plan_item_dialog.h"
#include "ui/screens/patient_detail/visit_view_dialog.h"
#include "ui/screens/patient_dialog.h"
#include "ui/screens/purchases/purchase_dialog.h"
#include "ui/screens/purchases/purchase_line_card.h"
#include "ui/screens/supplier_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/form_keys.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/searchable_combo.h"
#include "ui/widgets/snackbar.h"
#include "ui/widgets/text_field.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

int count(TestClinic& clinic, const QString& table)
{
    return clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window did not become active");
}

// Replaces a line edit's text with `text`, typed key by key (Arabic letters too, which have no
// key code of their own).
void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// A doctor, a patient and one plan of theirs.
struct PatientWithPlan {
    explicit PatientWithPlan(TestClinic& clinic)
    {
        ClinicRepo& repo = clinic.repo();
        doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
        patient = repo.createPatient({{QStringLiteral("name"), QStringLiteral("هالة")}, {QStringLiteral("doctor_id"), doctor}});
        plan = repo.saveTreatmentPlan(patient, std::nullopt, doctor, QStringLiteral("تركيبات"), QString(), QString(),
                                      {{QStringLiteral("حشو"), 1, 100}, {QStringLiteral("تنظيف"), 1, 50}});
    }
    qint64 doctor = 0;
    qint64 patient = 0;
    qint64 plan = 0;
};

bool insideScreen(const QWidget* widget)
{
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return widget->screen()->availableGeometry().contains(global);
}

} // namespace

class TestEditorTraps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // The dialog frame: with one field Enter saves; with two Enter moves on, stays in the last
    // field and never saves; Ctrl+Enter saves, and the button's tooltip says so.
    void enterInTheDialogFrame_data()
    {
        QTest::addColumn<int>("fields");
        QTest::newRow("one field") << 1;
        QTest::newRow("two fields") << 2;
    }
    void enterInTheDialogFrame()
    {
        QFETCH(int, fields);
        DialogScaffold dialog(QStringLiteral("نافذة"), 320);
        QList<TextField*> edits;
        for (int i = 0; i < fields; ++i) {
            edits << new TextField(QStringLiteral("حقل"), &dialog);
            dialog.contentLayout()->addWidget(edits.last());
        }
        QPushButton* save = dialog.addButton(QStringLiteral("حفظ"), DialogScaffold::ActionKind::Primary, QStringLiteral("saveButton"));
        int saves = 0;
        connect(save, &QPushButton::clicked, &dialog, [&] { ++saves; });
        QVERIFY(save->toolTip().contains(QStringLiteral("Ctrl+Enter")));
        showActive(&dialog);
        edits.first()->setFocus();

        QTest::keyClick(edits.first(), Qt::Key_Return);
        if (fields == 1) {
            QCOMPARE(saves, 1);
            return;
        }
        QCOMPARE(saves, 0);
        QCOMPARE(QApplication::focusWidget(), edits.last());
        QTest::keyClick(edits.last(), Qt::Key_Enter);
        QCOMPARE(saves, 0);
        QCOMPARE(QApplication::focusWidget(), edits.last());
        QTest::keyClick(edits.last(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(saves, 1);
    }

    // Enter in every field of the purchase editor, a line's item, quantity and cost included,
    // posts nothing and leaves the editor open; Ctrl+Enter posts the purchase and closes it.
    void enterNeverPostsAPurchase()
    {
        TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        repo.createSupplier({{QStringLiteral("name"), QStringLiteral("المورد")}});
        repo.createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}});
        PurchaseDialog dialog(repo);
        showActive(&dialog);
        PurchaseLineCard* line = dialog.lines().first();
        QTRY_VERIFY(line->itemId().has_value());
        retype(child<QLineEdit>(line, QStringLiteral("lineQtyField")), QStringLiteral("3"));
        retype(child<QLineEdit>(line, QStringLiteral("lineCostField")), QStringLiteral("2"));

        const QList<QWidget*> fields = FormKeys::fieldsOf(&dialog);
        QVERIFY(fields.size() >= 6);
        for (QWidget* field : fields) {
            if (qobject_cast<QPlainTextEdit*>(field))
                continue;   // Enter there starts a new line of the note
            field->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY2(dialog.isVisible(), qPrintable(field->objectName()));
            QCOMPARE(count(clinic, QStringLiteral("purchase_invoices")), 0);
        }
        QCOMPARE(count(clinic, QStringLiteral("stock_moves")), 0);

        child<QLineEdit>(line, QStringLiteral("lineCostField"))->setFocus();
        QVERIFY(child<QPushButton>(&dialog, QStringLiteral("saveExitButton"))->toolTip().contains(QStringLiteral("Ctrl+Enter")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(count(clinic, QStringLiteral("purchase_invoices")), 1);
        QCOMPARE(repo.listItems().first().value(QStringLiteral("qty")).toDouble(), 3.0);
    }

    // The full-page invoice editor: Enter in the discount moves to the tax rate and saves nothing;
    // Ctrl+Enter saves, as the save action's tooltip says.
    void enterInTheInvoiceEditor()
    {
        TestClinic clinic;
        const PatientWithPlan p(clinic);
        NavigationStack stack;
        auto* opener = new QWidget;
        stack.push(opener);
        stack.resize(1000, 700);
        showActive(&stack);
        bool saved = false;
        QVERIFY(InvoiceCreateScreen::open(opener, clinic.repo(), p.patient, p.plan, QString(),
                                          {{QStringLiteral("حشو"), 1, 100, std::nullopt}}, [&](bool s) { saved = s; }));
        QWidget* page = stack.top();
        auto* discount = child<QLineEdit>(page, QStringLiteral("discountField"));
        retype(discount, QStringLiteral("10"));
        QTest::keyClick(discount, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(page, QStringLiteral("taxRateField")));
        QCOMPARE(count(clinic, QStringLiteral("invoices")), 0);
        QVERIFY(child<QToolButton>(page, QStringLiteral("saveInvoiceAction"))->toolTip().contains(QStringLiteral("Ctrl+Enter")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::ControlModifier);
        QVERIFY(saved);
        QCOMPARE(count(clinic, QStringLiteral("invoices")), 1);
    }

    // Without a supplier, and then without a warehouse, "حفظ" names the missing choice.
    void purchaseSaysWhichChoiceIsMissing()
    {
        TestClinic clinic;
        clinic.repo().createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}});
        {
            PurchaseDialog dialog(clinic.repo());
            dialog.show();
            QTRY_VERIFY(dialog.lines().first()->itemId().has_value());
            click(&dialog, QStringLiteral("saveButton"));
            QCOMPARE(Snackbar::currentMessage(&dialog), QStringLiteral("اختر المورد أولاً"));
        }
        clinic.repo().createSupplier({{QStringLiteral("name"), QStringLiteral("المورد")}});
        clinic.sql().exec(QStringLiteral("DELETE FROM warehouses"));
        PurchaseDialog dialog(clinic.repo());
        dialog.show();
        QTRY_VERIFY(dialog.lines().first()->itemId().has_value());
        click(&dialog, QStringLiteral("saveExitButton"));
        QCOMPARE(Snackbar::currentMessage(&dialog), QStringLiteral("اختر المستودع أولاً"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(count(clinic, QStringLiteral("purchase_invoices")), 0);
    }

    // A dialog's refusal is drawn inside the dialog, above its buttons, even over a short window.
    void refusalShowsInTheDialog()
    {
        TestClinic clinic;
        QWidget window;
        window.resize(1000, 700);
        window.show();
        PatientDialog dialog(clinic.repo(), &window);
        showActive(&dialog);
        click(&dialog, QStringLiteral("saveButton"));
        auto* bar = dialog.findChild<Snackbar*>();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("اسم المريض مطلوب"));
        QVERIFY(dialog.rect().contains(bar->geometry()));
        const QWidget* actions = child<QWidget>(&dialog, QStringLiteral("dialogActions"));
        QVERIFY(bar->geometry().bottom() < actions->geometry().top());
        QVERIFY(!window.findChild<Snackbar*>(QString(), Qt::FindDirectChildrenOnly));
        screenshot(&dialog, QStringLiteral("refusal-in-dialog"));
    }

    // Every lab-order dialog offers the one laboratory choice, "name (code)" kept right to left,
    // with nothing chosen and "حفظ" (or "إضافة") disabled until a laboratory is picked.
    void noLaboratoryChosenForTheUser()
    {
        TestClinic clinic;
        const PatientWithPlan p(clinic);
        clinic.repo().createLab({{QStringLiteral("name"), QStringLiteral("معمل النور")}, {QStringLiteral("code"), QStringLiteral("LAB-0004")}});
        clinic.repo().createLab({{QStringLiteral("name"), QStringLiteral("معمل الأمل")}});
        const QString shown = nameWithCode(QStringLiteral("معمل النور"), QStringLiteral("LAB-0004"));

        LabOrderDialog fromFile(clinic.repo(), LabOrderDialog::Plan{p.patient, p.plan, QStringLiteral("د. سامي")});
        LabOrderRequestDialog fromEditor(clinic.repo());
        LabOrderDialog fromSection(clinic.repo(), std::nullopt);
        const QList<std::pair<DialogScaffold*, QString>> dialogs{
            {&fromFile, QStringLiteral("saveButton")}, {&fromEditor, QStringLiteral("addButton")}, {&fromSection, QStringLiteral("saveButton")}};
        for (const auto& [dialog, saveName] : dialogs) {
            showActive(dialog);
            auto* labs = qobject_cast<LabChoice*>(child<QComboBox>(dialog, QStringLiteral("labCombo")));
            QVERIFY2(labs, qPrintable(dialog->objectName()));
            QCOMPARE(labs->count(), 2);
            QCOMPARE(labs->currentIndex(), -1);
            QCOMPARE(labs->itemText(1), shown);
            auto* save = child<QPushButton>(dialog, saveName);
            QVERIFY(!save->isEnabled());
            labs->setFocus();
            QTest::keyClick(labs, Qt::Key_Down);
            QCOMPARE(labs->currentIndex(), 0);
            if (dialog != &fromSection)
                QVERIFY(save->isEnabled());   // the section's dialog also waits for a patient
            screenshot(dialog, dialog->objectName());
            dialog->hide();
        }
        QVERIFY(fromFile.findChild<QComboBox*>(QStringLiteral("labCombo"))->itemText(1).endsWith(QChar(0x200F)));
    }

    // When the plan's items cannot be read, the plan dialog says why and will not save the plan
    // over its items.
    void failedItemReadBlocksThePlanSave()
    {
        TestClinic clinic;
        const PatientWithPlan p(clinic);
        const Row plan = clinic.repo().listCases(p.patient).first();
        clinic.sql().exec(QStringLiteral("ALTER TABLE treatment_plan_items RENAME TO hidden_items"));
        TreatmentPlanDialog dialog(clinic.repo(), p.patient, plan);
        showActive(&dialog);
        auto* failed = child<QLabel>(&dialog, QStringLiteral("planItemsReadFailed"));
        QTRY_VERIFY(failed->isVisible());
        QVERIFY(failed->text().startsWith(QStringLiteral("تعذرت قراءة بنود الخطة: ")));
        QVERIFY(child<QLabel>(&dialog, QStringLiteral("planItemsEmpty"))->isHidden());
        auto* save = child<QPushButton>(&dialog, QStringLiteral("saveButton"));
        QVERIFY(!save->isEnabled());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return, Qt::ControlModifier);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        screenshot(&dialog, QStringLiteral("plan-items-unread"));
        clinic.sql().exec(QStringLiteral("ALTER TABLE hidden_items RENAME TO treatment_plan_items"));
        QCOMPARE(clinic.repo().listTreatmentPlanItems(p.plan).size(), 2);
    }

    // "حذف" in the supplier dialog asks first: cancelling keeps the supplier, confirming deletes it.
    void supplierDeleteAsksFirst()
    {
        TestClinic clinic;
        const qint64 id = clinic.repo().createSupplier({{QStringLiteral("name"), QStringLiteral("المورد")}});
        const Row supplier = clinic.repo().listSuppliers().first();
        SupplierDialog dialog(clinic.repo(), supplier);
        showActive(&dialog);
        for (const QString& answer : {QStringLiteral("cancelButton"), QStringLiteral("confirmButton")}) {
            ModalDriver driver;
            driver.whenOpens(QStringLiteral("confirmDialog"), [&](QDialog* question) { click(question, answer); });
            click(&dialog, QStringLiteral("deleteButton"));
            QVERIFY(driver.dialogSeen() && !driver.timedOut());
            const bool kept = answer == QStringLiteral("cancelButton");
            QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE id=?"), {id}).toInt(), kept ? 1 : 0);
            QCOMPARE(dialog.isVisible(), kept);
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // "طلب معمل من الجلسة" raises the visit's invoice: the view shows the new "قيمة الفاتورة" at
    // once. "استلام" then brings the plan's line of that order up to date without a second line.
    void visitViewFollowsItsChanges()
    {
        TestClinic clinic;
        const PatientWithPlan p(clinic);
        ClinicRepo& repo = clinic.repo();
        repo.createLab({{QStringLiteral("name"), QStringLiteral("معمل النور")}});
        const qint64 visitId = repo.createVisit(p.patient, p.plan, QString(), QString(),
                                                {{QStringLiteral("حشو"), 1, 100, std::nullopt}}, true);
        int fileReloads = 0;
        VisitViewDialog view(repo, repo.getVisit(visitId), repo.visitItems(visitId), [&] { ++fileReloads; });
        showActive(&view);
        auto* facts = child<QLabel>(&view, QStringLiteral("visitFacts"));
        QVERIFY(facts->text().contains(QStringLiteral("قيمة الفاتورة: 100.00")));

        ModalDriver driver;
        driver.whenOpens(QStringLiteral("labOrderItemDialog"), [](QDialog* order) {
            auto* labs = child<QComboBox>(order, QStringLiteral("labCombo"));
            labs->setFocus();
            QTest::keyClick(labs, Qt::Key_Down);
            retype(child<QLineEdit>(order, QStringLiteral("workTypeField")), QStringLiteral("تاج زيركون سن 16"));
            retype(child<QLineEdit>(order, QStringLiteral("costField")), QStringLiteral("400"));
            click(order, QStringLiteral("addButton"));
        });
        click(&view, QStringLiteral("orderFromVisitButton"));
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QTRY_VERIFY2(facts->text().contains(QStringLiteral("قيمة الفاتورة: 500.00")), qPrintable(facts->text()));
        QCOMPARE(fileReloads, 1);

        const int planLines = repo.listTreatmentPlanItems(p.plan).size();
        QAbstractButton* receive = nullptr;
        QTRY_VERIFY((receive = view.findChild<QAbstractButton*>(QStringLiteral("lineAction0"))) && receive->isEnabled());
        QTest::mouseClick(receive, Qt::LeftButton);
        QTRY_COMPARE(fileReloads, 2);
        const Rows items = repo.listTreatmentPlanItems(p.plan);
        QCOMPARE(items.size(), planLines);
        QCOMPARE(text(items.last(), QStringLiteral("status")), QStringLiteral("مرسل للمعمل ومفوتر / مستلم من المعمل"));
    }

    // Opened over a window taller than the screen, a dialog whose content is taller than the
    // screen stays on it with its buttons in view; one whose content fits shows it all.
    void dialogsFitTheScreen()
    {
        TestClinic clinic;
        clinic.repo().createLab({{QStringLiteral("name"), QStringLiteral("معمل النور")}});
        QWidget window;
        const QRect room = window.screen()->availableGeometry();
        window.setGeometry(room.left(), room.top(), room.width(), 2 * room.height());   // taller than the screen
        window.show();

        TreatmentPlanItemDialog item(clinic.repo(), std::nullopt, &window);
        item.show();
        QTRY_VERIFY(child<QLineEdit>(&item, QStringLiteral("procedureNameField"))->isVisible());
        QTRY_VERIFY(room.contains(item.frameGeometry()));
        QVERIFY(insideScreen(child<QPushButton>(&item, QStringLiteral("submitItemButton"))));
        QVERIFY(insideScreen(child<QPushButton>(&item, QStringLiteral("cancelButton"))));
        item.hide();

        LabOrderRequestDialog order(clinic.repo(), &window);
        order.show();
        QVERIFY(room.contains(order.frameGeometry()));
        QTRY_COMPARE(child<QScrollArea>(&order, QStringLiteral("dialogContent"))->verticalScrollBar()->maximum(), 0);
        QVERIFY(insideScreen(child<QPushButton>(&order, QStringLiteral("addButton"))));
        screenshot(&order, QStringLiteral("lab-order-item-dialog"));
    }
};

QTEST_MAIN(TestEditorTraps)
#include "tst_editor_traps.moc"
