// The page reads behind the long lists: read page after page, each returns exactly the rows of
// its whole list, in the same order, whatever the page size. And the compact rows the pages come
// in: the same rows as the maps of the same statement.

#include "support/billing_fixture.h"

#include <QtTest>

#include <functional>

using namespace clinic;
using namespace Qt::StringLiterals;

namespace {

using PageRead = std::function<CompactRows(std::optional<qint64> beforeId, int limit)>;

QList<qint64> ids(const Rows& rows)
{
    QList<qint64> list;
    for (const Row& row : rows)
        list << integer(row, u"id"_s);
    return list;
}

// Every page in turn, each continuing after the last row of the one before, until a short page.
Rows readAllPages(const PageRead& read, int size)
{
    Rows all;
    std::optional<qint64> before;
    for (;;) {
        const Rows page = read(before, size).rows();
        all += page;
        if (page.size() < size)
            return all;
        before = integer(page.last(), u"id"_s);
    }
}

// A small clinic whose plans are listed by status first, so that their order is not their ids'.
struct PagedClinic {
    PagedClinic()
    {
        ClinicRepo& repo = f.repo();
        const qint64 other = f.addPatient(u"سامي"_s);
        const QStringList statuses = {u"مكتملة"_s, u"مفتوحة"_s, u"موقوفة"_s, u"قيد التنفيذ"_s, u"مفتوحة"_s,
                                      u"مكتملة"_s, u"قيد التنفيذ"_s};
        for (int i = 0; i < statuses.size(); ++i)
            f.sql().exec(u"UPDATE clinic_cases SET status=? WHERE id=?"_s,
                         {statuses[i], f.addCase(i % 2 ? other : f.patientId, f.doctorId, statuses[i])});
        for (int i = 1; i <= 6; ++i) {
            const qint64 patient = i % 2 ? f.patientId : other;
            repo.createInvoice(patient, f.caseId, QString(), QString(), {test::line(u"كشف"_s, 1, 10.0 * i)}, 0, 0);
            repo.createReceipt(patient, i, QString(), QString());
            repo.createLabOrder(patient, f.labId, u"تاج"_s, i, true, QString(), QString());
        }
    }
    test::BillingFixture f;
};

} // namespace

class TestListPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesMatchWholeList_data()
    {
        QTest::addColumn<int>("size");
        // One row a page, a size that leaves a short last page, exactly the list's size (one
        // full page, then an empty one) and more than the list.
        QTest::newRow("1") << 1;
        QTest::newRow("4") << 4;
        QTest::newRow("list size") << -1;
        QTest::newRow("larger") << 100;
    }

    void pagesMatchWholeList()
    {
        QFETCH(int, size);
        PagedClinic clinic;
        ClinicRepo& repo = clinic.f.repo();
        const struct {
            const char* name;
            PageRead page;
            Rows whole;
        } lists[] = {
            {"patients", [&](auto before, int limit) { return repo.listPatientsPage(QString(), before, limit); },
             repo.listPatients()},
            {"invoices", [&](auto before, int limit) { return repo.listInvoicesPage(before, limit); }, repo.listInvoices()},
            {"receipts", [&](auto before, int limit) { return repo.listReceiptsPage(before, limit); }, repo.listReceipts()},
            {"lab orders", [&](auto before, int limit) { return repo.listLabOrdersPage(before, limit); },
             repo.listLabOrders()},
            {"plans", [&](auto before, int limit) { return repo.listCasesPage(before, limit); }, repo.listCases()},
        };
        for (const auto& list : lists) {
            QVERIFY2(list.whole.size() >= 2, list.name);
            const Rows paged = readAllPages(list.page, size < 0 ? int(list.whole.size()) : size);
            QVERIFY2(ids(paged) == ids(list.whole), list.name);
            QVERIFY2(paged == list.whole, list.name);   // every column, figures included
        }
        // The plans' order is not their ids', so the pages of plans are not simply "id below".
        const QList<qint64> planIds = ids(repo.listCases());
        QVERIFY(!std::is_sorted(planIds.begin(), planIds.end(), std::greater<>()));
    }


    // One statement read both ways: two columns of one name (the later stays, as in a map), a
    // null, numbers and text; then the columns a list keeps, a figure worked out from the others
    // and pages appended one after the other.
    void compactRowsOfAStatement()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"compact"_s);
        db.setDatabaseName(u":memory:"_s);
        QVERIFY(db.open());
        {
            const Sql sql(db);
            const QString statement = u"SELECT 3 - value AS id, 'أول' AS name, value * 1.5 AS amount, NULL AS note, "
                                      "'' AS phone, x'00ff' AS photo, 'قديم' AS name "
                                      "FROM (SELECT 1 AS value UNION ALL SELECT 2) ORDER BY id DESC"_s;
            const Rows maps = sql.rows(statement);
            QCOMPARE(maps.size(), 2);
            QCOMPARE(text(maps.first(), u"name"_s), u"قديم"_s);
            QVERIFY(maps.first().contains(u"note"_s));
            const CompactRows compact = sql.compactRows(statement);
            QCOMPARE(compact.rows(), maps);
            QCOMPARE(compact.row(1), maps.at(1));
            QCOMPARE(compact.value(1, u"amount"_s).toDouble(), 3.0);
            QVERIFY(compact.row(2).isEmpty());

            const CompactRows kept = compact.only({u"name"_s, u"id"_s, u"missing"_s, u"photo"_s});
            QCOMPARE(kept.row(0), (Row{{u"id"_s, 2}, {u"name"_s, u"قديم"_s}, {u"photo"_s, QByteArray("\x00\xff", 2)}}));
            // Values of any type, a null keeping its own, kept as the maps had them.
            const Row typed = {{u"flag"_s, true}, {u"count"_s, 7}, {u"big"_s, Q_INT64_C(9000000000)}, {u"day"_s, QDate(2026, 12, 17)},
                               {u"blank"_s, QVariant(QMetaType::fromType<double>())}, {u"empty"_s, QString()}};
            const CompactRows typedRows = CompactRows::of({typed, Row{{u"count"_s, 8}}});
            QCOMPARE(typedRows.row(0), typed);
            QCOMPARE(typedRows.row(1), (Row{{u"count"_s, 8}}));
            QCOMPARE(typedRows.only({u"day"_s, u"blank"_s}).row(0), (Row{{u"blank"_s, typed[u"blank"_s]}, {u"day"_s, typed[u"day"_s]}}));
            QCOMPARE(typedRows.row(0).value(u"blank"_s).typeId(), QMetaType::Double);
            QVERIFY(typedRows.row(0).value(u"blank"_s).isNull());

            CompactRows figured = compact;
            figured.setColumn(u"double"_s, [](const CompactRows::Values& row) { return 2 * number(row.value(u"amount"_s)); });
            figured.setColumn(u"amount"_s, [](const CompactRows::Values& row) { return number(row.value(u"amount"_s)) + 1; });
            QCOMPARE(figured.row(1).value(u"double"_s).toDouble(), 6.0);
            QCOMPARE(figured.row(1).value(u"amount"_s).toDouble(), 4.0);
            QCOMPARE(figured.row(1).keys(), (QStringList{u"amount"_s, u"double"_s, u"id"_s, u"name"_s, u"note"_s, u"phone"_s, u"photo"_s}));
            QCOMPARE(compact.row(1), maps.at(1));   // the copy it came from is untouched

            CompactRows pages = kept;
            pages.append(figured);
            pages.append(CompactRows());
            QCOMPARE(pages.size(), 4);
            QCOMPARE(pages.rows(), kept.rows() + figured.rows());
            QCOMPARE(pages.value(3, u"double"_s).toDouble(), 6.0);
            QVERIFY(pages.value(1, u"double"_s).isNull());
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"compact"_s);
    }
};

QTEST_GUILESS_MAIN(TestListPages)
#include "tst_list_pages.moc"
