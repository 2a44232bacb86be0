// The mouse wheel over a choice: a drop-down, a spin box or a date field takes it only once it was
// clicked into and still has the focus; otherwise the form under it scrolls. The walk opens every
// dialog and editor page it can reach from the sections and the patient file by clicks, and turns
// the wheel over every choice field in each: nothing changes.
// The application root is not prepared here: the guard comes from the dialog frame and the editor
// page themselves.

#include "support/billing_fixture.h"

#include "widget_driver.h"

#include "app/sections.h"
#include "ui/screens/patient_detail/editor_page.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/date_time_fields.h"
#include "ui/widgets/dialog_scaffold.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/searchable_combo.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <utility>

using namespace clinic;
using namespace clinic::test;

namespace {

// A new choice field of one kind, unparented.
using MakeField = std::function<QWidget*()>;

bool isChoiceField(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// What a choice field shows: its choice, number or date.
QString valueOf(const QWidget* field)
{
    if (auto* combo = qobject_cast<const QComboBox*>(field))
        return QStringLiteral("%1:%2").arg(combo->currentIndex()).arg(combo->currentText());
    return static_cast<const QAbstractSpinBox*>(field)->text();
}

QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// The pointer over the middle of `field` rests on the field itself (not on a widget over it).
bool pointerReaches(QWidget* field)
{
    QWidget* window = field->window();
    const QWidget* under = window->childAt(field->mapTo(window, field->rect().center()));
    return under && (under == field || field->isAncestorOf(under));
}

// Every dialog and editor page that clicks on the screens open, with the wheel turned over their
// choice fields. Dialogs are closed unsaved; pages, once explored in their turn, are popped.
class Walk {
public:
    explicit Walk(NavigationStack& stack) : stack_(stack)
    {
        // A dialog runs its own event loop: it is looked at from there, then closed.
        watcher_.setInterval(5);
        QObject::connect(&watcher_, &QTimer::timeout, [this] { closeWhatOpened(); });
        watcher_.start();
    }

    void explore(QWidget* page, int depth)
    {
        QPointer<QWidget> guarded = page;
        clickEverything(guarded, depth, QString());
        if (!guarded)   // an editor saved and closed
            return;
        const QList<QPointer<QTabBar>> bars = pointers(guarded->findChildren<QTabBar*>());
        for (const QPointer<QTabBar>& bar : bars) {
            for (int tab = 1; guarded && bar && tab < bar->count(); ++tab) {
                if (!bar->isVisible() || !bar->isTabEnabled(tab))
                    continue;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
                settle();
                // A button shared by the tabs (the floating one) may do something else on each.
                clickEverything(guarded, depth, QStringLiteral("%1/%2").arg(nameOf(bar)).arg(tab));
            }
        }
    }

    QStringList reached() const { return reached_.values(); }
    QStringList changes() const { return changes_; }
    int fieldsTried() const { return fieldsTried_; }

private:
    template <typename T>
    static QList<QPointer<T>> pointers(const QList<T*>& widgets)
    {
        QList<QPointer<T>> guarded;
        for (T* widget : widgets)
            guarded.append(widget);
        return guarded;
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QTest::qWait(20);
    }

    // Each button of the page once on each tab, then the first card of each list.
    void clickEverything(const QPointer<QWidget>& page, int depth, const QString& tab)
    {
        const QList<QPointer<QAbstractButton>> buttons = pointers(page->findChildren<QAbstractButton*>());
        for (const QPointer<QAbstractButton>& button : buttons) {
            if (!page || stack_.top() != page)
                return;
            if (!button || !button->isVisible() || !button->isEnabled() || kLeavesThePage.contains(button->objectName()))
                continue;
            const auto key = std::make_pair(static_cast<const QObject*>(button.data()), tab);
            if (clicked_.contains(key))
                continue;
            clicked_.insert(key);
            // A button with a menu is clicked again while its menu has an action not yet taken.
            do {
                menuActionTaken_ = false;
                QTest::mouseClick(button, Qt::LeftButton);
                settle();
                followPage(page, depth);
            } while (menuActionTaken_ && button && button->isVisible() && page && stack_.top() == page);
        }
        const QList<QPointer<CardListView>> lists = pointers(page->findChildren<CardListView*>());
        for (const QPointer<CardListView>& list : lists) {
            if (!page || stack_.top() != page)
                return;
            if (!list || !list->isVisible() || opened_.contains(list.data()))
                continue;
            opened_.insert(list.data());
            if (!QTest::qWaitFor([&] { return !list || list->model()->rowCount() > 0; }, 300) || !list)
                continue;
            clickCard(list, 0);
            settle();
            followPage(page, depth);
        }
    }

    // A click that pushed a page: an editor page is tried, another page explored in its turn; then
    // back to `page`.
    void followPage(const QPointer<QWidget>& page, int depth)
    {
        while (page && stack_.top() != page && stack_.indexOfPageHolding(page) >= 0) {
            QWidget* top = stack_.top();
            if (auto* editor = qobject_cast<EditorPage*>(top); editor && !reached_.contains(nameOf(top))) {
                QTest::qWait(kSettleMs);
                tryWheel(editor);
            }
            if (depth < kDeepest && !explored_.contains(nameOf(top))) {
                explored_.insert(nameOf(top));
                explore(top, depth + 1);
                if (stack_.top() != top)
                    continue;
            }
            stack_.pop();
            settle();
        }
    }

    void closeWhatOpened()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(popup))
                takeNextAction(menu);
            else
                popup->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A dialog fills its choices as it opens: it is looked at once it has been up a while.
        if (modal != modal_) {
            modal_ = modal;
            modalShown_.start();
        }
        if (modalShown_.elapsed() < kSettleMs)
            return;
        if (auto* dialog = qobject_cast<DialogScaffold*>(modal))
            tryWheel(dialog);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }

    // The menu's first action not taken yet, clicked from a timer of its own: the dialog it may
    // open needs this watcher free.
    void takeNextAction(QMenu* menu)
    {
        if (menu == clicking_)
            return;
        for (QAction* action : menu->actions()) {
            const QString key = nameOf(menu) + action->text();
            if (action->isSeparator() || action->menu() || !action->isVisible() || !action->isEnabled() || taken_.contains(key))
                continue;
            taken_.insert(key);
            menuActionTaken_ = true;
            clicking_ = menu;
            const QPoint at = menu->actionGeometry(action).center();
            QTimer::singleShot(0, menu, [this, menu, at] {
                clicking_.clear();
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            });
            return;
        }
        menu->close();
    }

    // One notch each way over every choice field in view of `window`.
    void tryWheel(QWidget* window)
    {
        reached_.insert(nameOf(window));
        const QList<QPointer<QWidget>> fields = pointers(window->findChildren<QWidget*>());
        for (const QPointer<QWidget>& field : fields) {
            if (!field || !isChoiceField(field) || !field->isVisible() || !field->isEnabled())
                continue;
            for (QWidget* above = field->parentWidget(); above && above != window; above = above->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(above))
                    area->ensureWidgetVisible(field);
            }
            if (!pointerReaches(field))
                continue;
            ++fieldsTried_;
            const QString before = valueOf(field);
            for (const int notches : {1, -1}) {
                turnWheel(field, notches);
                if (field && valueOf(field) != before) {
                    changes_.append(QStringLiteral("%1 / %2: %3 → %4").arg(nameOf(window), nameOf(field), before, valueOf(field)));
                    break;
                }
            }
        }
    }

    static constexpr int kDeepest = 2;
    // The title bar's way out of the page and to the other sections: the walk goes back itself.
    inline static const QStringList kLeavesThePage = {QStringLiteral("backButton"), QStringLiteral("drawerButton")};
    static constexpr int kSettleMs = 100;
    NavigationStack& stack_;
    QTimer watcher_;
    QSet<QString> reached_, taken_, explored_;
    bool menuActionTaken_ = false;
    QPointer<QMenu> clicking_;
    QPointer<QWidget> modal_;
    QElapsedTimer modalShown_;
    QSet<std::pair<const QObject*, QString>> clicked_;
    QSet<const QObject*> opened_;
    QStringList changes_;
    int fieldsTried_ = 0;
};

// A tall form in a dialog's scrolling area: a line, the field under test, then room to scroll.
struct TallForm {
    explicit TallForm(QWidget* field) : dialog(QStringLiteral("نموذج"), 360), field(field)
    {
        other = new QLineEdit(&dialog);
        other->setObjectName(QStringLiteral("otherField"));
        dialog.contentLayout()->addSpacing(120);
        dialog.contentLayout()->addWidget(other);
        field->setParent(&dialog);
        dialog.contentLayout()->addWidget(field);
        dialog.contentLayout()->addSpacing(2000);
        dialog.setMaximumHeight(500);
        dialog.show();
        scrollBar = dialog.findChild<QScrollArea*>(QStringLiteral("dialogContent"))->verticalScrollBar();
    }

    DialogScaffold dialog;
    QLineEdit* other = nullptr;
    QWidget* field;
    QScrollBar* scrollBar = nullptr;
};

void clickInto(QWidget* field)
{
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 3, field->height() / 2));
    // A drop-down's list opens on the click; Escape closes it and leaves the drop-down chosen.
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
}

} // namespace

class TestWheelOverChoices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(AppTheme::installFonts()); }

    void cleanup()
    {
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

    void wheelChangesOnlyTheFieldClickedInto_data()
    {
        QTest::addColumn<MakeField>("make");
        QTest::addColumn<bool>("leaveByTab");
        const MakeField combo = [] {
            auto* field = new QComboBox;
            field->addItems({QStringLiteral("أ"), QStringLiteral("ب"), QStringLiteral("ج"), QStringLiteral("د")});
            field->setCurrentIndex(1);
            return field;
        };
        QTest::newRow("drop-down, Tab away") << combo << true;
        QTest::newRow("drop-down, clicked away") << combo << false;
        QTest::newRow("searchable drop-down") << MakeField([] {
            auto* field = new SearchableComboBox;
            field->setChoices({{QStringLiteral("قفازات طبية"), 1}, {QStringLiteral("مادة حشو"), 2}, {QStringLiteral("إبر"), 3}});
            field->selectId(2);
            return field;
        }) << true;
        QTest::newRow("spin box") << MakeField([] {
            auto* field = new QSpinBox;
            field->setRange(0, 100);
            field->setValue(50);
            return field;
        }) << true;
        QTest::newRow("date field") << MakeField([] {
            return newDateField(QDate(2026, 12, 18), QStringLiteral("التاريخ"), QStringLiteral("dateField"), nullptr);
        }) << false;
    }

    void wheelChangesOnlyTheFieldClickedInto()
    {
        QFETCH(MakeField, make);
        QFETCH(bool, leaveByTab);
        TallForm form(make());
        QVERIFY(QTest::qWaitForWindowExposed(&form.dialog));
        QWidget* field = form.field;
        const QString start = valueOf(field);

        // Passed over, the field is left alone, not even focused, and the form scrolls.
        turnWheel(field, -1);
        QCOMPARE(valueOf(field), start);
        QVERIFY(!field->hasFocus());
        QVERIFY(form.scrollBar->value() > 0);

        // Focused by the keyboard only, it is not chosen either.
        form.other->setFocus();
        QTest::keyClick(form.other, Qt::Key_Tab);
        QVERIFY(field->hasFocus());
        turnWheel(field, -1);
        QCOMPARE(valueOf(field), start);

        // Clicked into, it takes the wheel, and the form stays where it is.
        clickInto(field);
        if (QTest::currentTestFailed())
            return;
        const int scrolled = form.scrollBar->value();
        turnWheel(field, -1);
        QVERIFY(valueOf(field) != start);
        QCOMPARE(form.scrollBar->value(), scrolled);

        // Left, by Tab or by a click elsewhere, it no longer does.
        if (leaveByTab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::mouseClick(form.other, Qt::LeftButton);
        QVERIFY(!field->hasFocus());
        const QString chosen = valueOf(field);
        const int left = form.scrollBar->value();
        turnWheel(field, -1);
        QCOMPARE(valueOf(field), chosen);
        QVERIFY(form.scrollBar->value() > left);
    }

    void noDialogOrEditorChangesUnderTheWheel()
    {
        BillingFixture clinic;
        ClinicRepo& repo = clinic.repo();
        clinic.addPlanItem(clinic.caseId, QStringLiteral("حشو"), 1, 80);
        clinic.addPlanItem(clinic.caseId, QStringLiteral("تاج"), 1, 1000);
        repo.createSupplier({{QStringLiteral("name"), QStringLiteral("مورد الأسنان")}});
        repo.createItem({{QStringLiteral("name"), QStringLiteral("قفازات طبية")}});
        repo.createItem({{QStringLiteral("name"), QStringLiteral("مادة حشو")}});
        repo.createVisit(clinic.patientId, clinic.caseId, QString(), QString(), {line(QStringLiteral("فحص"), 1, 50)}, true);
        repo.createInvoice(clinic.patientId, clinic.caseId, QString(), QString(), {line(QStringLiteral("تنظيف"), 1, 80)}, 0, 0);

        NavigationStack stack;
        stack.resize(1366, 768);
        stack.push(new QWidget);
        stack.show();
        Walk walk(stack);
        for (int index = 0; index < sections().size(); ++index) {
            QWidget* screen = createSectionScreen(index, repo);
            stack.push(screen);
            QTest::qWait(50);
            walk.explore(screen, 0);
            while (stack.depth() > 1)
                stack.pop();
        }

        const QStringList reached = walk.reached();
        qInfo().noquote() << "reached:" << reached.size() << reached.join(QStringLiteral(", "));
        qInfo().noquote() << "choice fields tried:" << walk.fieldsTried();
        QVERIFY2(walk.changes().isEmpty(), qPrintable(walk.changes().join(QLatin1Char('\n'))));
        // The forms the wheel was seen changing, reached by the walk.
        for (const char* name : {"patientDialog", "patientEditDialog", "purchaseDialog", "appointmentDialog", "moveDialog",
                                 "labOrderDialog", "planLabOrderDialog", "receiptDialog", "invoiceItemDialog",
                                 "invoiceCreateScreen", "visitCreateScreen"})
            QVERIFY2(reached.contains(QLatin1String(name)), name);
    }
};

QTEST_MAIN(TestWheelOverChoices)
#include "tst_wheel_over_choices.moc"
