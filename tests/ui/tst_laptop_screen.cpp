// The program on a 1366×768 laptop: the shell of the window at that size on a generated demo
// clinic, looked at as a person sees it. Every list ends with room for the floating button, so its
// last card scrolls clear of it; the patient's header is compact in the low window; an invoice's
// and a visit's views show every line and amount whole, with the dialog's own scrolling alone.
// Screens are grabbed into CLINIC_SCREENSHOTS when it names a folder.

#include "clinic_generator.h"
#include "modal_driver.h"
#include "screenshot.h"
#include "support/billing_fixture.h"
#include "widget_driver.h"

#include "app/app_shell.h"
#include "app/sections.h"
#include "app/startup.h"
#include "ui/screens/patient_detail/patient_detail_screen.h"
#include "ui/screens/patient_detail/patient_header.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/floating_action.h"
#include "ui/widgets/navigation_stack.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace clinic;
using namespace clinic::test;

namespace {

const QSize kLaptop(1366, 768);

QRect rectIn(const QWidget* widget, const QWidget* root)
{
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

QString nameOf(const QWidget* widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
}

QString describe(const QLabel* label)
{
    return QLatin1Char('"') + label->text().left(40) + QLatin1Char('"');
}

// What a person could not read among the labels of `root` in view: a label squeezed below its
// text's height or width, one cut by a box around it once `scroll` (the page's or dialog's one
// scrolling area) has brought it into view, and two labels over each other.
QStringList unreadableLabels(QWidget* root, QScrollArea* scroll = nullptr)
{
    QStringList problems;
    QList<QLabel*> shown;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->text().trimmed().isEmpty() && label->pixmap().isNull())
            shown.append(label);
    }
    // Over each other: among the scrolled labels, or among the fixed ones around them.
    const auto scrolled = [scroll](const QLabel* label) { return scroll && scroll->widget()->isAncestorOf(label); };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (scrolled(shown[i]) == scrolled(shown[j]) && rectIn(shown[i], root).intersects(rectIn(shown[j], root)))
                problems << describe(shown[i]) + QStringLiteral(" over ") + describe(shown[j]);
        }
    }
    for (QLabel* label : std::as_const(shown)) {
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        if (label->height() + 1 < needed)
            problems << describe(label) + QStringLiteral(" squeezed to %1 of %2 px high").arg(label->height()).arg(needed);
        if (!label->wordWrap() && label->width() + 1 < label->minimumSizeHint().width())
            problems << describe(label) + QStringLiteral(" squeezed to %1 px wide").arg(label->width());
        if (scroll) {
            scroll->ensureWidgetVisible(label, 0, 0);
            QCoreApplication::processEvents();
        }
        const QRect own = rectIn(label, root);
        for (QWidget* box = label->parentWidget(); box && box != root; box = box->parentWidget()) {
            if (!rectIn(box, root).contains(own)) {
                problems << describe(label) + QStringLiteral(" cut by ") + nameOf(box);
                break;
            }
        }
    }
    return problems;
}

// Turns the wheel over the list until its last card is in view, the next pages read on the way.
void scrollToTheEnd(CardListView* list)
{
    QListView* view = list->view();
    QScrollBar* bar = view->verticalScrollBar();
    for (int turn = 0; turn < 100; ++turn) {
        const int rows = list->model()->rowCount();
        turnWheel(view->viewport(), -10);
        QCoreApplication::processEvents();
        if (bar->value() == bar->maximum() && list->model()->rowCount() == rows)
            break;
    }
}

// The visible lists of `page` under a visible floating button of it, scrolled to their end: the
// last card clear of the button. Returns how many lists were looked at.
int checkListsEndClearOfTheButton(QWidget* page, const QString& where, QStringList& covered)
{
    int looked = 0;
    for (FloatingActionButton* button : page->findChildren<FloatingActionButton*>()) {
        if (!button->isVisible())
            continue;
        const QRect buttonRect = rectIn(button, page->window());
        for (CardListView* list : page->findChildren<CardListView*>()) {
            if (!list->isVisible() || list->state() != CardListView::State::List)
                continue;
            QListView* view = list->view();
            const QRect listRect = rectIn(view->viewport(), page->window());
            if (buttonRect.left() > listRect.right() || buttonRect.right() < listRect.left())
                continue;   // not under the button
            scrollToTheEnd(list);
            const QModelIndex last = list->model()->index(list->model()->rowCount() - 1);
            const QRect card(view->viewport()->mapTo(page->window(), view->visualRect(last).topLeft()),
                             view->visualRect(last).size());
            ++looked;
            if (card.intersects(buttonRect))
                covered << QStringLiteral("%1: the button covers the last of %2 cards").arg(where).arg(list->model()->rowCount());
        }
    }
    return looked;
}

// The tab labelled `label` of the patient's file, chosen with a click on its tab.
void showFileTab(PatientDetailScreen* file, const QString& label)
{
    QTabWidget* tabs = file->tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == label) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        }
    }
    QCOMPARE(tabs->tabText(tabs->currentIndex()), label);
}

// The list of cards `tab` shows once read, or null.
CardListView* shownList(QWidget* tab)
{
    CardListView* shown = nullptr;
    (void)QTest::qWaitFor([&] {
        for (CardListView* list : tab->findChildren<CardListView*>()) {
            if (list->isVisible() && list->state() == CardListView::State::List)
                shown = list;
        }
        return shown != nullptr;
    });
    return shown;
}

} // namespace

class TestLaptopScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), kLaptop);
        // A demo clinic whose first patient's file is crowded.
        folder_ = dir_.filePath(QStringLiteral("doriro_clinic"));
        generator::generateClinic(folder_, generator::ClinicScale::demo().times(0.2).withHeavyPatient());
        appDb_ = std::make_unique<AppDb>(folder_);
        repo_ = std::make_unique<ClinicRepo>(appDb_->open());
        Sql sql(appDb_->open());
        patientId_ = sql.scalar(QStringLiteral("SELECT MIN(id) FROM patients")).toLongLong();
    }

    void init()
    {
        stack_ = std::make_unique<NavigationStack>();
        shell_ = new AppShell(*repo_);
        stack_->push(shell_);
        stack_->resize(kLaptop);
        stack_->show();
        QVERIFY(QTest::qWaitForWindowExposed(stack_.get()));
    }

    void cleanup()
    {
        ModalDriver::closeEveryDialog();
        stack_.reset();
    }

    // In every section and in every list tab of a crowded patient's file, the last card scrolls
    // clear of the floating button.
    void listsEndClearOfTheFloatingButton()
    {
        QStringList covered;
        int looked = 0;
        for (int section = 0; section < int(sections().size()); ++section) {
            click(shell_, QStringLiteral("sidebarButton_%1").arg(section));
            QTest::qWait(200);   // lists are read after the first paint
            const QString label = sections().at(section).nav.label;
            if (auto* tabs = shell_->currentScreen()->findChild<QTabBar*>(QStringLiteral("appBarTabs"))) {
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
                    QTest::qWait(200);
                    looked += checkListsEndClearOfTheButton(shell_, label + QLatin1Char('/') + tabs->tabText(tab), covered);
                }
            } else {
                looked += checkListsEndClearOfTheButton(shell_, label, covered);
            }
        }
        PatientDetailScreen::open(shell_, *repo_, patientId_);
        auto* file = qobject_cast<PatientDetailScreen*>(stack_->top());
        QTRY_VERIFY(file->tabs());
        for (const QString& tab : {QStringLiteral("جلسات"), QStringLiteral("فواتير"), QStringLiteral("قبض"),
                                   QStringLiteral("معمل")}) {
            showFileTab(file, tab);
            QVERIFY2(shownList(file->tabs()->currentWidget()), qPrintable(tab));
            looked += checkListsEndClearOfTheButton(file, tab, covered);
        }
        screenshot(stack_.get(), QStringLiteral("laptop-list-end"));
        QVERIFY2(looked >= 8, qPrintable(QString::number(looked)));
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1Char('\n'))));
    }

    // In the low window the header takes three rows at most, every text whole; in a tall one it
    // has its full rows back.
    void patientHeaderCompactInALowWindow()
    {
        PatientDetailScreen::open(shell_, *repo_, patientId_);
        auto* file = qobject_cast<PatientDetailScreen*>(stack_->top());
        QTRY_VERIFY(file->tabs());
        auto* header = child<PatientHeader>(file, QStringLiteral("patientHeader"));
        QTest::qWait(100);   // the balance, plan and next appointment are read after the first paint
        QVERIFY2(header->height() <= 120, qPrintable(QString::number(header->height())));
        QStringList problems = unreadableLabels(header);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        screenshot(stack_.get(), QStringLiteral("laptop-patient-file"));

        stack_->resize(kLaptop.width(), 1000);
        QTRY_VERIFY(header->height() > 150);
        problems = unreadableLabels(header);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // An invoice of four lines with a payment and a visit of four lines with a lab order, opened
    // from their cards: every line, amount and heading is whole, on every tab, and the dialog's
    // scrolling area is the only one.
    void documentViewsShowEveryLineWhole_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("dialogName");
        QTest::newRow("invoice") << QStringLiteral("فواتير") << QStringLiteral("invoiceViewDialog");
        QTest::newRow("visit") << QStringLiteral("جلسات") << QStringLiteral("visitViewDialog");
    }

    void documentViewsShowEveryLineWhole()
    {
        QFETCH(QString, tab);
        QFETCH(QString, dialogName);
        Sql sql(appDb_->open());
        const qint64 caseId =
            sql.scalar(QStringLiteral("SELECT MAX(id) FROM clinic_cases WHERE patient_id = ?"), {patientId_}).toLongLong();
        const qint64 labId = sql.scalar(QStringLiteral("SELECT MIN(id) FROM labs")).toLongLong();
        ClinicRepo::LineItems lines{line(QStringLiteral("حشوة تجميلية ضوئية للسن 36 مع عزل كامل وتلميع"), 1, 350),
                                    line(QStringLiteral("تنظيف جير"), 1, 200), line(QStringLiteral("أشعة بانوراما"), 2, 75)};
        ClinicRepo::LineItem crown = line(QStringLiteral("طلب معمل: تاج زيركون"), 1, 600);
        crown.labOrder = labRequest(labId, QStringLiteral("تاج زيركون"), 600);
        lines.append(crown);
        if (dialogName == QStringLiteral("invoiceViewDialog")) {
            const qint64 invoiceId = repo_->createInvoice(patientId_, caseId, QString(), QString(), lines, 50, 5);
            repo_->createReceipt(patientId_, 100, QString(), QString(), std::nullopt, invoiceId);
        } else {
            repo_->createVisit(patientId_, caseId, QString(), QString(), lines, true);
        }

        PatientDetailScreen::open(shell_, *repo_, patientId_);
        auto* file = qobject_cast<PatientDetailScreen*>(stack_->top());
        QTRY_VERIFY(file->tabs());
        showFileTab(file, tab);
        CardListView* list = shownList(file->tabs()->currentWidget());
        QVERIFY(list);
        QStringList problems;
        int scrollAreas = 0;
        ModalDriver driver;
        driver.whenOpens(dialogName, [&](QDialog* dialog) {
            QTest::qWait(100);   // the lab orders are read after the first paint
            auto* scroll = child<QScrollArea>(dialog, QStringLiteral("dialogContent"));
            scrollAreas = int(dialog->findChildren<QAbstractScrollArea*>().size());
            if (auto* tabs = dialog->findChild<QTabWidget*>()) {
                for (int i = 0; i < tabs->count(); ++i) {
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                    QTest::qWait(50);
                    problems << unreadableLabels(dialog, scroll);
                    screenshot(dialog, QStringLiteral("laptop-%1-%2").arg(dialogName).arg(i));
                }
            } else {
                problems << unreadableLabels(dialog, scroll);
                screenshot(dialog, QStringLiteral("laptop-") + dialogName);
            }
            click(dialog, QStringLiteral("closeButton"));
        });
        clickCard(list, 0);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(scrollAreas, 1);
    }

private:
    QTemporaryDir dir_;
    QString folder_;
    std::unique_ptr<AppDb> appDb_;
    std::unique_ptr<ClinicRepo> repo_;
    qint64 patientId_ = 0;
    std::unique_ptr<NavigationStack> stack_;
    AppShell* shell_ = nullptr;
};

// The offscreen platform's screen is 800×600 unless told: a laptop's screen is given to it, so
// that dialogs size themselves against 768 pixels.
int main(int argc, char** argv)
{
    QTemporaryDir screens;
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("offscreen")) {
        const QString config = screens.filePath(QStringLiteral("screens.json"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QStringLiteral(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1, "height": %2,
                                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(kLaptop.width())
                       .arg(kLaptop.height())
                       .toUtf8());
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    }
    QApplication app(argc, argv);
    TestLaptopScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_laptop_screen.moc"
