// The screens' building blocks: card list model, delegate and states, navigation stack with the
// app bar's back action, dialog busy state, and the Arabic reasons of repository failures.

#include "support/test_clinic.h"

#include "widget_driver.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/card_delegate.h"
#include "ui/widgets/card_list_host.h"
#include "ui/widgets/card_list_model.h"
#include "ui/widgets/card_list_view.h"
#include "ui/widgets/dialog_scaffold.h"
#include "ui/widgets/failure_message.h"
#include "ui/widgets/navigation_stack.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/searchable_combo.h"
#include "ui/widgets/snackbar.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using namespace clinic;

namespace {

CardText patientCard(const Row& row)
{
    CardText card;
    card.title = text(row, QStringLiteral("name"));
    card.subtitle = text(row, QStringLiteral("code"));
    card.avatar = card.title.left(1);
    card.trailing = moneyText(number(row, QStringLiteral("balance")));
    card.trailingColor = number(row, QStringLiteral("balance")) > 0 ? QColor(colors::orange) : QColor();
    return card;
}

Row patient(qint64 id)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), QStringLiteral("مريض %1").arg(id)},
            {QStringLiteral("code"), QStringLiteral("P-%1").arg(id, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("balance"), id * 10.0}};
}

Rows patients(int count)
{
    Rows rows;
    for (int i = 1; i <= count; ++i)
        rows.append(patient(i));
    return rows;
}

// A store's keyset pages over `count` rows, newest (highest id) first; `failFrom` (a page number
// from 0) and later pages throw the database's "busy" failure. Counts the reads in `reads`.
CardListModel::PageRead pagesOf(int count, int* reads, int failFrom = -1)
{
    return [count, reads, failFrom](std::optional<qint64> beforeId, int limit) {
        const int page = beforeId ? int(count - *beforeId + 1) / CardListModel::kPageRows : 0;
        ++*reads;
        if (failFrom >= 0 && page >= failFrom)
            throw DbError(QStringLiteral("database is locked"), 5, QStringLiteral("SELECT"));
        Rows rows;
        for (qint64 id = beforeId.value_or(count + 1) - 1; id >= 1 && rows.size() < limit; --id)
            rows.append(patient(id));
        return CompactRows::of(rows);
    };
}

// True when the pixel is not (nearly) white: something was painted there.
bool painted(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() < 245 || c.green() < 245 || c.blue() < 245;
}

} // namespace

class TestUiWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareApplication(*qApp); }

    void cardListModel()
    {
        CardListModel model(patientCard);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(patients(50));
        QCOMPARE(model.rowCount(), 50);
        const QModelIndex third = model.index(2);
        QCOMPARE(third.data().toString(), QStringLiteral("مريض 3"));
        const CardText card = third.data(CardListModel::CardRole).value<CardText>();
        QCOMPARE(card.trailing, QStringLiteral("30.00"));
        QCOMPARE(card.trailingColor, QColor(colors::orange));
        QCOMPARE(third.data(CardListModel::RowRole).toMap().value(QStringLiteral("id")).toInt(), 3);
        QCOMPARE(model.rowAt(99), Row());
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);

        // Keyset pages: the first page, then one more each time the view asks, to the end.
        int reads = 0;
        QVERIFY(model.readFirstPage(pagesOf(250, &reads)));
        QCOMPARE(model.rowCount(), CardListModel::kPageRows);
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 250);
        QCOMPARE(integer(model.rowAt(249), QStringLiteral("id")), 1);
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QCOMPARE(reads, 3);
        // A short list read whole is its one page, longer than a page: nothing follows it.
        QVERIFY(model.readFirstPage(CardListModel::whole([] { return patients(150); })));
        QCOMPARE(model.rowCount(), 150);
        QVERIFY(!model.canFetchMore(QModelIndex()));
    }

    // A list that names its columns holds only those and the id, on every page; its cards and
    // the rows its handlers get are those of the whole rows. A card that reads a column the list
    // does not keep is caught on the first page: the list says so and keeps every column.
    void cardListKeepsItsColumns()
    {
        int reads = 0;
        const CardListModel::PageRead read = [&reads](std::optional<qint64> beforeId, int limit) {
            Rows rows = pagesOf(250, &reads)(beforeId, limit).rows();
            for (Row& row : rows)
                row.insert(QStringLiteral("notes"), QStringLiteral("ملاحظات طويلة لا تظهر في البطاقة"));
            return CompactRows::of(rows);
        };
        CardListModel model(patientCard);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.keepColumns({QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("balance")});
        QVERIFY(model.readFirstPage(read));
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 250);
        for (const int at : {0, 99, 100, 249}) {
            const Row whole = patient(250 - at);
            QCOMPARE(model.rowAt(at), whole);   // every kept column, "id" too, and nothing else
            QCOMPARE(model.index(at).data(CardListModel::RowRole).toMap(), whole);
            QCOMPARE(model.index(at).data(CardListModel::CardRole).value<CardText>().subtitle, text(whole, QStringLiteral("code")));
        }

        CardListModel forgetful(patientCard);
        forgetful.keepColumns({QStringLiteral("name")});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("reads a column it does not keep")));
        QVERIFY(forgetful.readFirstPage(read));
        forgetful.fetchMore(QModelIndex());
        for (const int at : {0, 150}) {
            const CardText card = forgetful.index(at).data(CardListModel::CardRole).value<CardText>();
            QCOMPARE(card.subtitle, text(patient(250 - at), QStringLiteral("code")));
            QCOMPARE(card.trailing, moneyText(number(patient(250 - at), QStringLiteral("balance"))));
        }
    }

    // A list that scrolls to its end by the wheel reads its next page; a later page that fails
    // says why and leaves the cards shown, and is not asked for again until the list reads anew.
    void cardListHostPages()
    {
        CardListHost host(patientCard, QStringLiteral("لا يوجد مرضى"));
        int reads = 0;
        host.setPageRead(pagesOf(1000, &reads, 2));
        host.resize(600, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QListView* view = host.list()->view();
        QTRY_COMPARE(view->model()->rowCount(), CardListModel::kPageRows);
        // The wheel turned over the list until the view asks for a page (or has gone as far as it can).
        const auto wheelToTheEnd = [&] {
            view->setFocus();
            const int readsBefore = reads;
            for (int i = 0; i < 200 && reads == readsBefore; ++i) {
                const QPoint at = view->viewport()->rect().center();
                QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * 5), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(view->viewport(), &wheel);
                QCoreApplication::processEvents();
            }
        };
        wheelToTheEnd();
        QCOMPARE(reads, 2);
        QCOMPARE(view->model()->rowCount(), 2 * CardListModel::kPageRows);
        QVERIFY(Snackbar::currentMessage(&host).isEmpty());

        wheelToTheEnd();
        QCOMPARE(reads, 3);
        QCOMPARE(Snackbar::currentMessage(&host),
                 failureMessage(DbError(QStringLiteral("database is locked"), 5, QStringLiteral("SELECT"))));
        QCOMPARE(view->model()->rowCount(), 2 * CardListModel::kPageRows);
        QCOMPARE(host.list()->state(), CardListView::State::List);
        wheelToTheEnd();
        QCOMPARE(reads, 3);   // the failed page is not asked for again

        // Read anew from the top: the first page again, and the paging with it.
        host.reload();
        QTRY_COMPARE(reads, 4);
        QCOMPARE(view->model()->rowCount(), CardListModel::kPageRows);
        QCOMPARE(view->verticalScrollBar()->value(), 0);
    }

    // A first page that cannot be read while the server is away does not pass for an empty list:
    // the list says it could not reach the server; any other failure reads as empty, as does
    // the list read again once the server is back with nothing to show.
    void failedListReadSaysWhy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server away") << int(FailureKind::ServerUnreachable) << QStringLiteral("تعذّر الاتصال بالخادم");
        QTest::newRow("file busy") << int(FailureKind::Busy) << QStringLiteral("لا يوجد مرضى");
    }

    void failedListReadSaysWhy()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        CardListHost host(patientCard, QStringLiteral("لا يوجد مرضى"));
        bool failing = true;
        host.setPageRead([&failing, kind](std::optional<qint64>, int) -> CompactRows {
            if (failing)
                throw DbError(FailureKind(kind), QStringLiteral("no connection to the server"), QStringLiteral("SELECT"));
            return CompactRows::of(Rows());
        });
        host.resize(600, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* empty = test::child<QLabel>(&host, QStringLiteral("cardListEmpty"));
        QTRY_COMPARE(host.list()->state(), CardListView::State::Empty);
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), shown);

        failing = false;
        host.reload();
        QTRY_COMPARE(host.reads(), 2);
        QCOMPARE(host.list()->state(), CardListView::State::Empty);
        QCOMPARE(empty->text(), QStringLiteral("لا يوجد مرضى"));
    }

    // Custom painting is not mirrored by Qt: the avatar must sit at the start edge, the amount
    // at the end edge, in both directions.
    void cardMirrorsRightToLeft_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }

    void cardMirrorsRightToLeft()
    {
        QFETCH(Qt::LayoutDirection, direction);
        CardListModel model(patientCard);
        model.setRows(patients(1));
        CardDelegate delegate;
        QStyleOptionViewItem option;
        option.direction = direction;
        option.rect = QRect(0, 0, 600, delegate.rowHeight());
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0));
        }
        // Avatar circle: 40 wide, 26 units in from the card's start edge; sampled below its letter.
        const int startX = 12 + 14 + 20;
        const int y = option.rect.center().y() + 14;
        const int start = direction == Qt::RightToLeft ? image.width() - 1 - startX : startX;
        const int end = image.width() - 1 - start;
        QVERIFY(painted(image, start, y));
        QVERIFY(!painted(image, end, y));
    }

    void cardListStates()
    {
        CardListView list(patientCard);
        list.setEmptyText(QStringLiteral("لا يوجد مرضى"));
        list.resize(600, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.state(), CardListView::State::Loading);
        QVERIFY(list.findChild<QWidget*>(QStringLiteral("cardListLoading"))->isVisible());

        list.setRows({});
        QCOMPARE(list.state(), CardListView::State::Empty);
        QVERIFY(list.findChild<QWidget*>(QStringLiteral("cardListEmpty"))->isVisible());

        list.setRows(patients(100000));
        QCOMPARE(list.state(), CardListView::State::List);
        QVERIFY(list.view()->uniformItemSizes());
        QSignalSpy activated(&list, &CardListView::rowActivated);
        const QRect second = list.view()->visualRect(list.model()->index(1));
        QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(activated.count(), 0);   // delivered once the click has returned
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(activated.first().at(0).toMap().value(QStringLiteral("id")).toInt(), 2);
    }

    void navigationStack()
    {
        NavigationStack stack;
        stack.resize(800, 600);
        auto* home = new PageFrame(QStringLiteral("الرئيسية"));
        stack.push(home);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QVERIFY(!stack.pop());
        QVERIFY(!home->findChild<QWidget*>(QStringLiteral("backButton"))->isVisible());

        QList<QVariant> results;
        QPointer<PageFrame> editor = new PageFrame(QStringLiteral("محرر"));
        stack.push(editor, [&](const QVariant& result) { results.append(result); });
        QCOMPARE(stack.top(), editor.data());
        QVERIFY(editor->findChild<QWidget*>(QStringLiteral("backButton"))->isVisible());
        QVERIFY(stack.pop(true));
        QCOMPARE(results, QList<QVariant>{true});
        QCOMPARE(stack.top(), home);
        QTRY_VERIFY(editor.isNull());

        // The back action pops without a result.
        editor = new PageFrame(QStringLiteral("محرر"));
        stack.push(editor, [&](const QVariant& result) { results.append(result); });
        QTest::mouseClick(editor->findChild<QWidget*>(QStringLiteral("backButton")), Qt::LeftButton);
        QCOMPARE(results.size(), 2);
        QVERIFY(!results.last().isValid());

        // A replaced page is discarded without a result.
        QPointer<QWidget> replaced = home;
        stack.replace(new PageFrame(QStringLiteral("المرضى")));
        QCOMPARE(stack.depth(), 1);
        QTRY_VERIFY(replaced.isNull());
        QCOMPARE(results.size(), 2);
    }

    void dialogBusyState()
    {
        DialogScaffold dialog(QStringLiteral("مريض جديد"), 420);
        QPushButton* cancel = dialog.addCancelButton();
        QPushButton* extra = dialog.addButton(QStringLiteral("طبيب"), DialogScaffold::ActionKind::Secondary,
                                              QStringLiteral("extra"));
        QPushButton* save = dialog.addButton(QStringLiteral("حفظ"), DialogScaffold::ActionKind::Primary,
                                             QStringLiteral("save"));
        extra->setEnabled(false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(save->isDefault());

        dialog.setBusy(true, save);
        for (QPushButton* button : {cancel, extra, save})
            QVERIFY(!button->isEnabled());
        dialog.reject();
        QVERIFY(dialog.isVisible());

        dialog.setBusy(false);
        QVERIFY(cancel->isEnabled());
        QVERIFY(save->isEnabled());
        QVERIFY(!extra->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Typing narrows the choices to those containing the text, in any case; what is chosen is
    // always a choice: a typed text that is none gives way to the chosen one, a choice typed out
    // in full is chosen, and new choices keep the chosen id only while it is listed.
    void searchableComboChoosesOnlyChoices()
    {
        SearchableComboBox combo;
        QSignalSpy changed(&combo, &SearchableComboBox::selectedIdChanged);
        combo.setChoices({{QStringLiteral("SUP-0001 • مؤسسة النور"), 11},
                          {QStringLiteral("SUP-0002 • شركة الأمل"), 12},
                          {QStringLiteral("ITM-0003 • Latex Gloves"), 13}});
        QCOMPARE(combo.selectedId(), std::nullopt);
        QCOMPARE(changed.count(), 0);
        QCompleter* completer = combo.completer();
        completer->setCompletionPrefix(QStringLiteral("النور"));
        QCOMPARE(completer->completionCount(), 1);
        completer->setCompletionPrefix(QStringLiteral("gloves"));
        QCOMPARE(completer->completionCount(), 1);
        completer->setCompletionPrefix(QStringLiteral("SUP"));
        QCOMPARE(completer->completionCount(), 2);

        combo.selectId(12);
        QCOMPARE(combo.currentText(), QStringLiteral("SUP-0002 • شركة الأمل"));
        QCOMPARE(changed.count(), 1);
        test::typeInto(combo.lineEdit(), QStringLiteral("شركة"));
        QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
        QCOMPARE(combo.selectedId(), std::optional<qint64>(12));
        QCOMPARE(combo.lineEdit()->text(), QStringLiteral("SUP-0002 • شركة الأمل"));
        test::typeInto(combo.lineEdit(), QStringLiteral(" itm-0003 • latex gloves "));
        QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
        QCOMPARE(combo.selectedId(), std::optional<qint64>(13));

        combo.setChoices({{QStringLiteral("SUP-0001 • مؤسسة النور"), 11}, {QStringLiteral("ITM-0003 • Latex Gloves"), 13}});
        QCOMPARE(combo.selectedId(), std::optional<qint64>(13));
        combo.setChoices({{QStringLiteral("SUP-0001 • مؤسسة النور"), 11}});
        QCOMPARE(combo.selectedId(), std::nullopt);
        QCOMPARE(changed.last().first().value<std::optional<qint64>>(), std::nullopt);
    }

    // The reason follows the failure's kind: failures raised by a real database, the store's own
    // refusals, and what a screen words better for its action.
    void failureMessages()
    {
        test::TestClinic clinic;
        const Sql sql = clinic.sql();
        const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-0001', 'م')"));
        sql.exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id) VALUES ('INV-000001', '2025-01-01', ?)"),
                 {patient});
        auto reasonOf = [](auto&& action, const FailureWording& wording = {}) {
            try {
                action();
            } catch (const std::exception& error) {
                return failureMessage(error, wording);
            }
            return QStringLiteral("no failure");
        };

        const auto deletePatient = [&] { sql.deleteRow(QStringLiteral("patients"), patient); };
        QCOMPARE(reasonOf(deletePatient), QStringLiteral("لا يمكن حذف المريض لوجود فواتير أو حركات مرتبطة به"));
        QCOMPARE(reasonOf(deletePatient, {QStringLiteral("لا يمكن الحذف"), {}, {}}), QStringLiteral("لا يمكن الحذف"));
        const auto duplicate = [&] { sql.exec(QStringLiteral("INSERT INTO patients (code, name) VALUES ('P-0001', 'ب')")); };
        QCOMPARE(reasonOf(duplicate), QStringLiteral("الرقم أو الرمز أو الاسم مستخدم في سجل آخر"));
        QCOMPARE(reasonOf(duplicate, {{}, QStringLiteral("رقم الملف موجود"), {}}), QStringLiteral("رقم الملف موجود"));
        QCOMPARE(reasonOf([&] {
                     sql.exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id) VALUES ('INV-000009', 'x', 999)"));
                 }),
                 QStringLiteral("السجل المرتبط غير موجود؛ ربما حُذف"));
        // The kind decides, whatever the message says.
        QCOMPARE(reasonOf([] { throw DbError(QStringLiteral("UNIQUE constraint failed"), 11, QString()); }),
                 QStringLiteral("ملف قاعدة البيانات تالف"));
        QCOMPARE(reasonOf([] { throw DbError(QStringLiteral("x"), 13, QString()); }), QStringLiteral("القرص ممتلئ؛ لم يُحفظ شيء"));
        QCOMPARE(reasonOf([] { throw StoreError(FailureKind::NotFound, QStringLiteral("visit not found")); }),
                 QStringLiteral("السجل غير موجود؛ ربما حُذف"));
        QCOMPARE(reasonOf([] { throw StoreError(FailureKind::AdminOnly, QStringLiteral("file not found")); }),
                 QStringLiteral("هذه العملية متاحة للمدير فقط"));
        QCOMPARE(reasonOf([] { throw std::runtime_error("not found"); }), QStringLiteral("تعذّر تنفيذ العملية"));
        // An action's own failure message leads, the reason follows.
        QCOMPARE(reasonOf([] { throw StoreError(FailureKind::EmptyDocument, QStringLiteral("No purchase lines")); }, {{}, {}, QStringLiteral("فشل الحفظ")}),
                 QStringLiteral("فشل الحفظ: لا يوجد سطر بصنف وكمية أكبر من صفر"));
    }

    // A lock, a refused write and a damaged database are told as the file's on the file and as
    // the server's on a server: the same kind, from SQLite's code or from the server's SQLSTATE.
    void databaseFailuresNameTheirEngine_data()
    {
        QTest::addColumn<int>("sqliteCode");
        QTest::addColumn<QString>("sqlState");
        QTest::addColumn<QString>("onFile");
        QTest::addColumn<QString>("onServer");
        QTest::newRow("lock wait") << 5 << QStringLiteral("55P03")
                                   << QStringLiteral("ملف قاعدة البيانات مشغول أو مقفل من برنامج آخر؛ أعد المحاولة بعد قليل")
                                   << QStringLiteral("الخادم مشغول أو البيانات مقفلة بعملية من جهاز آخر؛ أعد المحاولة بعد قليل");
        QTest::newRow("read only") << 8 << QStringLiteral("25006")
                                   << QStringLiteral("لا يمكن الكتابة في ملف قاعدة البيانات أو في مجلده؛ لم يُحفظ شيء")
                                   << QStringLiteral("الخادم لا يسمح بالكتابة في قاعدة البيانات؛ لم يُحفظ شيء");
        QTest::newRow("damaged") << 11 << QStringLiteral("XX001") << QStringLiteral("ملف قاعدة البيانات تالف")
                                 << QStringLiteral("قاعدة البيانات على الخادم تالفة");
    }

    void databaseFailuresNameTheirEngine()
    {
        QFETCH(int, sqliteCode);
        QFETCH(QString, sqlState);
        QFETCH(QString, onFile);
        QFETCH(QString, onServer);
        QCOMPARE(failureMessage(DbError(QStringLiteral("database is locked"), sqliteCode, QString())), onFile);
        QCOMPARE(failureMessage(DbError(failureKindOfSqlState(sqlState), QStringLiteral("lock timeout"), QString())), onServer);
    }
};

QTEST_MAIN(TestUiWidgets)
#include "tst_ui_widgets.moc"
