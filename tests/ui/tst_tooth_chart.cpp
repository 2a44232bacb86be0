// The tooth chart: the group of each status word, the colour each group is drawn in, the count on a
// tooth of several items, the keyboard and a screen reader's view of the teeth; on the plan card, a
// click on a tooth that adds an item for it, the milk teeth and the items that name no tooth; the
// printed plan statement with the chart.

#include "support/test_clinic.h"
#include "modal_driver.h"
#include "poppler_tools.h"
#include "screenshot.h"
#include "widget_driver.h"

#include "app/startup.h"
#include "core/repo/fixed_words.h"
#include "ui/print/document_builders.h"
#include "ui/print/document_renderer.h"
#include "ui/screens/patient_detail/plan_items_table.h"
#include "ui/screens/patient_detail/treatment_plan_card.h"
#include "ui/screens/patient_detail/treatment_plan_tab.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/row_table.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/tooth_chart.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTableView>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QtTest>

using namespace clinic;
using clinic::test::ModalDriver;
using clinic::test::child;
using clinic::test::click;
using clinic::test::screenshot;
using clinic::test::turnWheel;
using clinic::test::type;
using words::PlanItemGroup;

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(clinic::words::PlanItemGroup)

namespace {

Row itemRow(const QString& name, const QString& tooth, const QString& status, double price = 100)
{
    return {{QStringLiteral("procedure_name"), name},
            {QStringLiteral("tooth_no"), tooth},
            {QStringLiteral("status"), status},
            {QStringLiteral("price"), price}};
}

ClinicRepo::PlanItem planItem(const QString& name, const QString& tooth, const QString& status, double price)
{
    ClinicRepo::PlanItem item(name, 1, price, status);
    item.toothNo = tooth;
    return item;
}

// Colours equal but for a rounding of the painter.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

QColor pixel(const QImage& image, const QPoint& point)
{
    return image.pixelColor(point);
}

// A patient with a plan, and the plan tab inside a navigation stack (the file reloads by
// reading the tab again).
struct CardFixture {
    explicit CardFixture(const ClinicRepo::PlanItems& items)
    {
        ClinicRepo& r = clinic.repo();
        const qint64 doctor = r.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي الحداد")},
                                              {QStringLiteral("commission_percent"), 30}});
        patient = r.createPatient({{QStringLiteral("name"), QStringLiteral("منى الشريف")}, {QStringLiteral("doctor_id"), doctor}});
        plan = r.saveTreatmentPlan(patient, std::nullopt, doctor, QStringLiteral("خطة تأهيل شاملة"), QString(),
                                   QStringLiteral("حساسية من البنسلين"), items);
        stack = std::make_unique<NavigationStack>();
        stack->resize(1280, 800);
        tab = new TreatmentPlanTab(PatientFileContext{r, patient, [this] {
                                       ++reloads;
                                       tab->refresh();
                                   }});
        stack->push(tab);
        stack->show();
        loaded();
    }

    ClinicRepo& repo() { return clinic.repo(); }
    bool loaded()
    {
        return QTest::qWaitFor([this] {
            return tab->state() == TreatmentPlanTab::State::Plans && !tab->cards().isEmpty() && tab->cards()[0]->isLoaded();
        });
    }
    TreatmentPlanCard* card() { return tab->cards().value(0); }
    ToothChart* chart() { return card()->toothChart(); }
    // "مخطط الأسنان" on the card, the chart brought into view.
    ToothChart* showChart()
    {
        click(card(), QStringLiteral("planChartViewButton"));
        tab->scrollArea()->ensureWidgetVisible(chart(), 0, 40);
        QTest::qWait(50);
        return chart();
    }

    test::TestClinic clinic;
    qint64 patient = 0;
    qint64 plan = 0;
    int reloads = 0;
    std::unique_ptr<NavigationStack> stack;
    TreatmentPlanTab* tab = nullptr;
};

} // namespace

class TestToothChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void cleanup() { ModalDriver::closeEveryDialog(); }

    // Every word the clinic's items carry falls in one group; a word typed by hand that none
    // names counts as planned, as it counts as work still to carry out.
    void statusGroups_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<PlanItemGroup>("group");
        QTest::newRow("blank") << QString() << PlanItemGroup::Planned;
        QTest::newRow("planned") << words::kItemPlanned << PlanItemGroup::Planned;
        QTest::newRow("in progress") << words::kItemInProgress << PlanItemGroup::InProgress;
        QTest::newRow("done by hand") << words::kItemDone << PlanItemGroup::Performed;
        QTest::newRow("carried out") << QStringLiteral("منفذ") << PlanItemGroup::Performed;
        QTest::newRow("carried out and billed") << QStringLiteral("منفذ ومفوتر") << PlanItemGroup::Billed;
        QTest::newRow("merged") << QStringLiteral("منفذ / مفوتر") << PlanItemGroup::Billed;
        QTest::newRow("billed only") << QStringLiteral("مفوتر") << PlanItemGroup::Billed;
        QTest::newRow("sent to the lab and billed") << QStringLiteral("مرسل للمعمل ومفوتر") << PlanItemGroup::Billed;
        QTest::newRow("cancelled") << QStringLiteral(" ملغى ") << PlanItemGroup::Cancelled;
        QTest::newRow("unknown") << QStringLiteral("بانتظار المريض") << PlanItemGroup::Planned;
    }
    void statusGroups()
    {
        QFETCH(QString, status);
        QFETCH(PlanItemGroup, group);
        QCOMPARE(words::planItemGroup(status), group);
    }

    // Only a text that is exactly one tooth names a tooth.
    void toothNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("fdi");
        QTest::newRow("permanent") << QStringLiteral("16") << std::optional<int>(16);
        QTest::newRow("spaces") << QStringLiteral(" 38 ") << std::optional<int>(38);
        QTest::newRow("arabic digits") << QStringLiteral("١٦") << std::optional<int>(16);
        QTest::newRow("milk") << QStringLiteral("55") << std::optional<int>(55);
        QTest::newRow("range") << QStringLiteral("16-17") << std::optional<int>();
        QTest::newRow("area") << QStringLiteral("علوي") << std::optional<int>();
        QTest::newRow("no ninth tooth") << QStringLiteral("19") << std::optional<int>();
        QTest::newRow("no sixth milk tooth") << QStringLiteral("56") << std::optional<int>();
        QTest::newRow("no quadrant 9") << QStringLiteral("91") << std::optional<int>();
        QTest::newRow("one digit") << QStringLiteral("6") << std::optional<int>();
        QTest::newRow("blank") << QString() << std::optional<int>();
    }
    void toothNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, fdi);
        QCOMPARE(fdiTooth(text), fdi);
    }

    // Each tooth is drawn in its group's colour, a tooth without items in white; several items
    // take the most pressing group (in progress before planned before performed before billed,
    // cancelled only when all are) and show their count.
    void eachGroupDrawnInItsColour()
    {
        ToothChart chart;
        chart.resize(900, chart.heightForWidth(900));
        chart.setItems({itemRow(QStringLiteral("أ"), QStringLiteral("18"), words::kItemPlanned),
                        itemRow(QStringLiteral("ب"), QStringLiteral("17"), words::kItemInProgress),
                        itemRow(QStringLiteral("ج"), QStringLiteral("16"), QStringLiteral("منفذ")),
                        itemRow(QStringLiteral("د"), QStringLiteral("15"), QStringLiteral("منفذ ومفوتر")),
                        itemRow(QStringLiteral("هـ"), QStringLiteral("14"), words::kCancelled),
                        itemRow(QStringLiteral("و"), QStringLiteral("21"), QStringLiteral("منفذ ومفوتر")),
                        itemRow(QStringLiteral("ز"), QStringLiteral("21"), words::kItemInProgress),
                        itemRow(QStringLiteral("ح"), QStringLiteral("21"), words::kCancelled),
                        itemRow(QStringLiteral("ط"), QStringLiteral("22"), words::kItemDone),
                        itemRow(QStringLiteral("ي"), QStringLiteral("22"), QStringLiteral("مفوتر")),
                        itemRow(QStringLiteral("ك"), QStringLiteral("31"), words::kCancelled),
                        itemRow(QStringLiteral("ل"), QStringLiteral("31"), words::kCancelled)});
        const QImage image = chart.grab().toImage();
        const QList<std::pair<int, QColor>> expected{
            {18, AppTheme::planItemGroupColor(PlanItemGroup::Planned)},
            {17, AppTheme::planItemGroupColor(PlanItemGroup::InProgress)},
            {16, AppTheme::planItemGroupColor(PlanItemGroup::Performed)},
            {15, AppTheme::planItemGroupColor(PlanItemGroup::Billed)},
            {14, AppTheme::planItemGroupColor(PlanItemGroup::Cancelled)},
            {13, QColor(colors::surface)},
            {21, AppTheme::planItemGroupColor(PlanItemGroup::InProgress)},
            {22, AppTheme::planItemGroupColor(PlanItemGroup::Performed)},
            {31, AppTheme::planItemGroupColor(PlanItemGroup::Cancelled)}};
        for (const auto& [fdi, color] : expected)
            QVERIFY2(near(pixel(image, chart.toothRect(fdi).center()), color),
                     qPrintable(QStringLiteral("tooth %1: %2").arg(fdi).arg(pixel(image, chart.toothRect(fdi).center()).name())));

        // The count: a dark circle on a tooth of several items, none on a tooth of one.
        const auto belowBadgeCentre = [&chart](int fdi) {
            const QRect badge = chart.countBadgeRect(fdi);
            return badge.center() + QPoint(0, badge.height() * 3 / 10);
        };
        QVERIFY(near(pixel(image, belowBadgeCentre(21)), QColor(colors::onSurface)));
        QVERIFY(near(pixel(image, belowBadgeCentre(22)), QColor(colors::onSurface)));
        QVERIFY(!near(pixel(image, belowBadgeCentre(16)), QColor(colors::onSurface)));
        QCOMPARE(chart.teethItems().countOf(21), 3);
    }

    // Tab brings the focus into the chart, on the first tooth with items; the arrows follow the
    // picture in both directions of the window, Enter and Space activate, and the focused tooth is
    // framed.
    void keyboardWalksTheTeeth_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }
    void keyboardWalksTheTeeth()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window;
        window.setLayoutDirection(direction);
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("قبل"), &window);
        auto* chart = new ToothChart(&window);
        column->addWidget(before);
        column->addWidget(chart);
        chart->setItems({itemRow(QStringLiteral("تاج"), QStringLiteral("14"), words::kItemPlanned)});
        window.resize(960, 420);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QImage unfocused = chart->grab().toImage();

        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(chart->hasFocus());
        QCOMPARE(chart->currentTooth(), 14);
        // The frame: a line just outside the tooth's number, drawn only with the focus.
        const QImage focused = chart->grab().toImage();
        const QRect tooth = chart->toothRect(14);
        const QPoint frame(tooth.left() - 3, tooth.center().y());
        QVERIFY(pixel(unfocused, frame) != pixel(focused, frame));

        // 14 is drawn left of 13, as the patient's right is the chart's left.
        QVERIFY(chart->toothRect(14).center().x() < chart->toothRect(13).center().x());
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->currentTooth(), 13);
        QTest::keyClick(chart, Qt::Key_Left);
        QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->currentTooth(), 15);
        QTest::keyClick(chart, Qt::Key_Down);
        QCOMPARE(chart->currentTooth(), 45);
        QTest::keyClick(chart, Qt::Key_End);
        QCOMPARE(chart->currentTooth(), 38);
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->currentTooth(), 38);   // the arch ends
        QTest::keyClick(chart, Qt::Key_Up);
        QCOMPARE(chart->currentTooth(), 28);

        QSignalSpy activated(chart, &ToothChart::toothActivated);
        QTest::keyClick(chart, Qt::Key_Return);
        QTest::keyClick(chart, Qt::Key_Space);
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated[0][0].toInt(), 28);
    }

    // A screen reader finds a child per tooth drawn, named by the tooth and its items, at the
    // tooth's place; it follows the focus and presses a tooth as a click does.
    void accessibleTeeth()
    {
        ToothChart chart;
        chart.resize(900, chart.heightForWidth(900));
        chart.setItems({itemRow(QStringLiteral("تاج زيركون"), QStringLiteral("16"), QStringLiteral("منفذ ومفوتر")),
                        itemRow(QStringLiteral("حشو"), QStringLiteral("16"), QString()),
                        itemRow(QStringLiteral("خلع"), QStringLiteral("54"), words::kItemDone)});
        chart.show();
        chart.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&chart));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&chart);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("مخطط الأسنان"));
        QCOMPARE(face->childCount(), 32);

        QHash<int, QAccessibleInterface*> byTooth;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* tooth = face->child(i);
            QVERIFY(tooth && tooth->isValid());
            QCOMPARE(tooth->role(), QAccessible::Button);
            QCOMPARE(face->indexOfChild(tooth), i);
            QCOMPARE(tooth->parent(), face);
            byTooth.insert(chart.teeth()[i], tooth);
        }
        QCOMPARE(byTooth[16]->text(QAccessible::Name), QStringLiteral("السن 16 — تاج زيركون، منفذ ومفوتر؛ حشو، مخطط"));
        QCOMPARE(byTooth[11]->text(QAccessible::Name), QStringLiteral("السن 11 — لا بنود"));
        const QRect rect = chart.toothRect(16);
        QCOMPARE(byTooth[16]->rect(), QRect(chart.mapToGlobal(rect.topLeft()), rect.size()));
        QCOMPARE(face->childAt(byTooth[16]->rect().center().x(), byTooth[16]->rect().center().y()), byTooth[16]);

        chart.setFocus();
        QTRY_VERIFY(chart.hasFocus());
        QCOMPARE(face->focusChild(), byTooth[16]);
        QVERIFY(byTooth[16]->state().focused);
        QTest::keyClick(&chart, Qt::Key_Right);
        QCOMPARE(face->focusChild()->text(QAccessible::Name), QStringLiteral("السن 15 — لا بنود"));

        QSignalSpy activated(&chart, &ToothChart::toothActivated);
        QAccessibleActionInterface* press = byTooth[16]->actionInterface();
        QVERIFY(press);
        press->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated[0][0].toInt(), 16);

        // The milk teeth: another set of children, the permanent ones no longer valid.
        chart.setDentition(Dentition::Deciduous);
        QCOMPARE(face->childCount(), 20);
        QVERIFY(!byTooth[16]->isValid());
        QCOMPARE(face->child(0)->text(QAccessible::Name), QStringLiteral("السن 55 — لا بنود"));
        QCOMPARE(face->child(1)->text(QAccessible::Name), QStringLiteral("السن 54 — خلع، منجز"));
    }

    // On the card: the chart holds the items that name a tooth; the others stay in the table
    // and are counted under the chart. A click on tooth 16 lists its item and offers a new one,
    // which the item dialog opens with "16" filled in; saved, the plan keeps every item as it was
    // and the new one, and the card, read again, keeps showing the chart where it was.
    void clickOnToothAddsAnItem()
    {
        CardFixture f({planItem(QStringLiteral("تاج زيركون"), QStringLiteral("16"), QStringLiteral("منفذ ومفوتر"), 2500),
                       planItem(QStringLiteral("تبييض"), QStringLiteral("علوي"), QString(), 900),
                       planItem(QStringLiteral("جسر"), QStringLiteral("16-17"), QString(), 3000)});
        QVERIFY(f.card());
        f.stack->resize(1280, 540);   // the tab's room under the file's header in a laptop's window
        auto* itemsTable = child<PlanItemsTable>(f.card(), QStringLiteral("planItemsTable"));
        QVERIFY(itemsTable->isVisible());
        ToothChart* chart = f.showChart();
        QVERIFY(chart->isVisible());
        QVERIFY(!itemsTable->isVisible());
        QCOMPARE(chart->teethItems().countOf(16), 1);
        QCOMPARE(chart->teethItems().countOf(17), 0);
        QCOMPARE(chart->teethItems().withoutTooth(), 2);
        auto* withoutTooth = child<QLabel>(f.card(), QStringLiteral("planItemsWithoutTooth"));
        QVERIFY(withoutTooth->isVisible());
        QVERIFY(withoutTooth->text().contains(QStringLiteral("2")));
        QCOMPARE(itemsTable->table()->model()->rowCount(), 3);

        ModalDriver toothDialog;
        QStringList listed;
        toothDialog.whenOpens(QStringLiteral("toothItemsDialog"), [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("السن 16"));
            auto* table = child<RowTable>(dialog, QStringLiteral("toothItemsTable"));
            for (int row = 0; row < table->model()->rowCount(); ++row)
                listed << table->rowModel()->cellText(row, 0) + QLatin1Char('|') + table->rowModel()->cellText(row, 1) +
                              QLatin1Char('|') + table->rowModel()->cellText(row, 2);
            screenshot(dialog, QStringLiteral("i25-teeth-tooth-items"));
            click(dialog, QStringLiteral("addToothItemButton"));
        });
        ModalDriver itemDialog;
        QString toothFilled;
        itemDialog.whenOpens(QStringLiteral("planItemDialog"), [&](QDialog* dialog) {
            QTRY_VERIFY(child<QLineEdit>(dialog, QStringLiteral("procedureNameField"))->isVisible());
            toothFilled = child<QLineEdit>(dialog, QStringLiteral("toothField"))->text();
            type(dialog, QStringLiteral("procedureNameField"), QStringLiteral("علاج عصب"));
            type(dialog, QStringLiteral("priceField"), QStringLiteral("1200"));
            click(dialog, QStringLiteral("submitItemButton"));
        });
        // Down the page a little, the tooth still in view.
        QScrollBar* bar = f.tab->scrollArea()->verticalScrollBar();
        turnWheel(f.tab->scrollArea()->viewport(), -1);
        const int place = bar->value();
        QVERIFY2(place > 0, qPrintable(QStringLiteral("%1 of %2").arg(place).arg(bar->maximum())));
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->toothRect(16).center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(toothDialog.dialogSeen() && !toothDialog.timedOut());
        QVERIFY(itemDialog.dialogSeen() && !itemDialog.timedOut());
        QCOMPARE(listed, QStringList{QStringLiteral("تاج زيركون|منفذ ومفوتر|2500.00")});
        QCOMPARE(toothFilled, QStringLiteral("16"));

        const Rows items = f.repo().listTreatmentPlanItems(f.plan);
        QCOMPARE(items.size(), 4);
        QStringList stored;
        for (const Row& item : items)
            stored << text(item, QStringLiteral("procedure_name")) + QLatin1Char('|') + text(item, QStringLiteral("tooth_no")) +
                          QLatin1Char('|') + text(item, QStringLiteral("status"));
        QCOMPARE(stored, (QStringList{QStringLiteral("تاج زيركون|16|منفذ ومفوتر"), QStringLiteral("تبييض|علوي|مخطط"),
                                      QStringLiteral("جسر|16-17|مخطط"), QStringLiteral("علاج عصب|16|مخطط")}));
        QCOMPARE(f.reloads, 1);
        QVERIFY(f.loaded());
        QVERIFY(f.chart()->isVisible());
        QCOMPARE(f.chart()->teethItems().countOf(16), 2);
        QTRY_COMPARE(bar->value(), place);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), place);

        // Closing the tooth's list adds nothing.
        ModalDriver closeOnly;
        closeOnly.whenOpens(QStringLiteral("toothItemsDialog"), [](QDialog* dialog) { click(dialog, QStringLiteral("closeButton")); });
        QTest::mouseClick(f.chart(), Qt::LeftButton, {}, f.chart()->toothRect(11).center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(closeOnly.dialogSeen() && !closeOnly.timedOut());
        QCOMPARE(f.repo().listTreatmentPlanItems(f.plan).size(), 4);

        // Back to the table for the other tests of this run.
        click(f.card(), QStringLiteral("planTableViewButton"));
        QVERIFY(!f.chart()->isVisible());
    }

    // The switch shows the milk teeth; a plan whose teeth are all milk teeth opens on them.
    void deciduousSwitch()
    {
        CardFixture f({planItem(QStringLiteral("حشو"), QStringLiteral("16"), QString(), 300),
                       planItem(QStringLiteral("خلع"), QStringLiteral("54"), QString(), 150)});
        ToothChart* chart = f.showChart();
        QCOMPARE(chart->dentition(), Dentition::Permanent);
        QCOMPARE(chart->teeth().size(), 32);
        QCOMPARE(chart->teeth().mid(0, 16), (QList<int>{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28}));
        QCOMPARE(chart->teeth().mid(16), (QList<int>{48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38}));

        QTest::mouseClick(child<SwitchButton>(f.card(), QStringLiteral("deciduousSwitch")), Qt::LeftButton);
        QCOMPARE(chart->dentition(), Dentition::Deciduous);
        QCOMPARE(chart->teeth(), (QList<int>{55, 54, 53, 52, 51, 61, 62, 63, 64, 65, 85, 84, 83, 82, 81, 71, 72, 73, 74, 75}));
        QVERIFY(chart->toothRect(16).isEmpty());
        const QImage image = chart->grab().toImage();
        QVERIFY(near(pixel(image, chart->toothRect(54).center()), AppTheme::planItemGroupColor(PlanItemGroup::Planned)));
        click(f.card(), QStringLiteral("planTableViewButton"));

        CardFixture milkOnly({planItem(QStringLiteral("خلع"), QStringLiteral("54"), QString(), 150)});
        QCOMPARE(milkOnly.card()->toothChart()->dentition(), Dentition::Deciduous);
    }

    // The plan's statement offers the chart; printed with it, the page carries the chart as an
    // image drawn at the page's resolution, with its colours, under its caption, and the
    // statement's table after it. Without it the page holds no image.
    void printedStatementWithTheChart()
    {
        CardFixture f({planItem(QStringLiteral("تاج زيركون"), QStringLiteral("16"), QStringLiteral("منفذ"), 2500),
                       planItem(QStringLiteral("خلع"), QStringLiteral("54"), QString(), 150),
                       planItem(QStringLiteral("تنظيف"), QString(), QString(), 200)});
        ModalDriver statement;
        bool offered = false;
        bool printable = false;
        statement.whenOpens(QStringLiteral("planStatementDialog"), [&](QDialog* dialog) {
            auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("printToothChartCheck"));
            offered = check && check->isChecked();
            // No movements yet: the chart alone is worth printing.
            printable = child<QPushButton>(dialog, QStringLiteral("printStatementButton"))->isEnabled();
            click(dialog, QStringLiteral("closeButton"));
        });
        click(f.card(), QStringLiteral("planStatementButton"));
        QVERIFY(statement.dialogSeen() && !statement.timedOut());
        QVERIFY(offered);
        QVERIFY(printable);

        const QList<print::PrintedFigure> figures = print::toothChartFigures(f.repo().listTreatmentPlanItems(f.plan));
        QCOMPARE(figures.size(), 2);   // the milk tooth brings its own chart
        std::optional<print::PrintedDocument> document = print::statementDocument(f.repo(), f.patient, f.plan);
        QVERIFY(document);
        QTemporaryDir folder;
        const auto samplePath = [&folder](const QString& name) { return folder.filePath(name); };
        const QString plain = samplePath(QStringLiteral("plan-statement.pdf"));
        print::writeDocumentPdf(*document, plain);
        document->figures = figures;
        const QString withChart = samplePath(QStringLiteral("plan-statement-chart.pdf"));
        print::writeDocumentPdf(*document, withChart);

        if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
            QSKIP("pdfimages is missing: install poppler-utils");
        // "page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio"
        QStringList images = runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), withChart})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                 .mid(2);
        QCOMPARE(images.size(), 2);
        for (const QString& line : images) {
            const QStringList columns = line.simplified().split(QLatin1Char(' '));
            QVERIFY2(qAbs(columns.value(12).toInt() - 300) <= 3, qPrintable(line));   // the writer's 300 dpi
        }
        QCOMPARE(runPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), plain})
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                     .size(),
                 2);

        QString text = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), withChart,
                                                                QStringLiteral("-")})
                           .normalized(QString::NormalizationForm_KC);
        text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        QVERIFY(text.contains(QStringLiteral("مخطط الأسنان")));
        QVERIFY(text.contains(QStringLiteral("لا يوجد حركات")));

        // The page as printed: the performed tooth's green is on it.
        const QString pagePrefix = samplePath(QStringLiteral("plan-statement-chart"));
        runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                                QStringLiteral("-singlefile"), withChart, pagePrefix});
        const QImage page(pagePrefix + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        int green = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                green += near(page.pixelColor(x, y), AppTheme::planItemGroupColor(PlanItemGroup::Performed)) ? 1 : 0;
        QVERIFY(green > 20);

        // The printed page, for a look.
        const QString shots = qEnvironmentVariable("CLINIC_SCREENSHOTS");
        if (!shots.isEmpty())
            runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png"),
                                                    QStringLiteral("-singlefile"), withChart,
                                                    QDir(shots).filePath(QStringLiteral("i25-teeth-printed"))});
    }

    // A plan card with its chart at the window's size, for a look.
    void planCardScreenshot()
    {
        CardFixture f({planItem(QStringLiteral("تاج زيركون"), QStringLiteral("16"), QStringLiteral("منفذ ومفوتر"), 2500),
                       planItem(QStringLiteral("حشو تجميلي"), QStringLiteral("24"), QString(), 450),
                       planItem(QStringLiteral("حشو تجميلي"), QStringLiteral("25"), QString(), 450),
                       planItem(QStringLiteral("علاج عصب"), QStringLiteral("36"), words::kItemInProgress, 1200),
                       planItem(QStringLiteral("تاج خزفي"), QStringLiteral("36"), QString(), 1800),
                       planItem(QStringLiteral("خلع"), QStringLiteral("48"), words::kItemDone, 300),
                       planItem(QStringLiteral("زرعة"), QStringLiteral("46"), words::kCancelled, 6000),
                       planItem(QStringLiteral("حشو"), QStringLiteral("11"), QStringLiteral("منفذ"), 350),
                       planItem(QStringLiteral("تنظيف جير"), QStringLiteral("كامل الفم"), QStringLiteral("منفذ ومفوتر"), 400)});
        ToothChart* chart = f.showChart();
        chart->setFocus();
        f.tab->scrollArea()->ensureWidgetVisible(chart, 0, 60);
        screenshot(f.stack.get(), QStringLiteral("i25-teeth-plan"));
        click(f.card(), QStringLiteral("planTableViewButton"));
    }
};

QTEST_MAIN(TestToothChart)
#include "tst_tooth_chart.moc"
