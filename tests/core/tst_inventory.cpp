// Inventory store: items, on-hand quantities, low stock and stock moves.

#include "support/test_clinic.h"

#include <QtTest>

using namespace clinic;

namespace {

// The unit an item ends up with when none is really given: it is expected back both for an item
// created with a blank unit and for one created with no unit at all.
const QString kUnitPiece = QStringLiteral("قطعة");

// Picks the warehouse with the lowest id, so it relies on the fresh clinic already having one. On
// an empty table MIN yields NULL and the result would be 0.
qint64 mainWarehouse(test::TestClinic& clinic)
{
    return clinic.sql().scalar(QStringLiteral("SELECT MIN(id) FROM warehouses")).toLongLong();
}

// The minimum is passed even when the caller leaves it out. It is then 0, which the low stock
// tests treat as a minimum that is never reached.
qint64 addItem(ClinicRepo& repo, const QString& name, double minQty = 0)
{
    return repo.createItem({{QStringLiteral("name"), name}, {QStringLiteral("min_qty"), minQty}});
}

// Gives an empty row when the id is not in the list. Reading a quantity from that row converts to
// 0.0, so a caller expecting 0.0 has to check separately that a value was there.
Row itemById(const Rows& items, qint64 id)
{
    for (const Row& item : items) {
        if (integer(item, QStringLiteral("id")) == id)
            return item;
    }
    return {};
}

} // namespace

// Each test body builds its own TestClinic, so exact counts and generated codes such as ITM-0001
// hold whatever order the tests run in. Writes go through the repository, and results are read
// back either through its lists or with plain SQL where the stored row itself matters.
class TestInventory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onHandIsTheSumOfMovesInEveryWarehouse()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        const qint64 main = mainWarehouse(clinic);
        const qint64 second = clinic.sql().insert(QStringLiteral("INSERT INTO warehouses (name, code) VALUES ('فرعي', 'WH-02')"));
        const qint64 idle = addItem(repo, QStringLiteral("قفازات"));
        const qint64 gauze = addItem(repo, QStringLiteral("شاش"));
        // The two moves lie in different warehouses, so only a sum over both gives 10 - 3 = 7. A
        // figure for one warehouse would be 10 or -3.
        repo.createStockMove(gauze, main, 10, QString(), QString(), QString());
        repo.createStockMove(gauze, second, -3, QString(), QString(), QString());

        Rows items = repo.listItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(integer(items.first(), QStringLiteral("id")), gauze);    // newest first
        QCOMPARE(items.first().value(QStringLiteral("qty")).toDouble(), 7.0);
        // A missing or NULL quantity would also convert to 0.0 on the next line. The type check
        // makes sure that an item without moves is listed with a real number.
        QCOMPARE(itemById(items, idle).value(QStringLiteral("qty")).typeId(), QMetaType::Double);
        QCOMPARE(itemById(items, idle).value(QStringLiteral("qty")).toDouble(), 0.0);

        // Stock may go below zero: moves are never compared with what is on hand.
        repo.createStockMove(idle, main, 2, QString(), QString(), QString());
        // 2 - 4 leaves -2 on hand, and the second call must go through without an exception.
        repo.createStockMove(idle, main, -4, QString(), QString(), QString());
        QCOMPARE(number(itemById(repo.listItems(), idle), QStringLiteral("qty")), -2.0);

        // Texts left out are stored empty, never as NULL.
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM stock_moves "
                                                    "WHERE ref_type IS NULL OR ref_no IS NULL OR note IS NULL")).toInt(), 0);
        QCOMPARE(clinic.sql().scalar(QStringLiteral("SELECT COUNT(*) FROM items WHERE notes IS NULL")).toInt(), 0);
    }

    // An item is low when its minimum is above 0 and the stock on hand is at or below it. 5
    // against 5 counts, 5.01 does not, and 8 - 4 = 4 does. No moves means 0 on hand, which is
    // below 2. With a minimum of 0 even -3 does not count.
    void lowStock_data()
    {
        QTest::addColumn<double>("minQty");
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<int>("expected");
        QTest::newRow("at the minimum") << 5.0 << QList<double>{5} << 1;
        QTest::newRow("just above") << 5.0 << QList<double>{5.01} << 0;
        QTest::newRow("below") << 5.0 << QList<double>{8, -4} << 1;
        QTest::newRow("no moves") << 2.0 << QList<double>{} << 1;
        QTest::newRow("minimum 0, negative stock") << 0.0 << QList<double>{-3} << 0;
    }

    void lowStock()
    {
        QFETCH(double, minQty);
        QFETCH(QList<double>, moves);
        QFETCH(int, expected);
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const qint64 item = addItem(repo, QStringLiteral("إبر"), minQty);
        // This item has 0 on hand and a minimum of 0, so a plain "on hand at or below minimum"
        // would count it and make every expected number one too small.
        addItem(repo, QStringLiteral("مرايا"), 0);    // never low
        for (double qty : moves)
            repo.createStockMove(item, mainWarehouse(clinic), qty, QString(), QString(), QString());
        QCOMPARE(repo.lowStockCount(), expected);
    }

    void lowStockCountsEveryLowItem()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        // These four have a minimum of 1 and no moves, so they are low at 0 on hand. The fifth
        // item gets 3 pieces and must stay out of the count.
        for (int i = 0; i < 4; ++i)
            addItem(repo, QStringLiteral("صنف %1").arg(i), 1);
        const qint64 stocked = addItem(repo, QStringLiteral("مخزن"), 1);
        repo.createStockMove(stocked, mainWarehouse(clinic), 3, QString(), QString(), QString());
        QCOMPARE(repo.lowStockCount(), 4);
    }

    void createItemDefaultsAndLog()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        // A code or unit of blanks counts as left out and gets the default, while the notes lose
        // only their outer blanks.
        const qint64 first = repo.createItem({{QStringLiteral("sku"), QStringLiteral("  ")},
                                              {QStringLiteral("name"), QStringLiteral("قطن")},
                                              {QStringLiteral("unit"), QStringLiteral(" ")},
                                              {QStringLiteral("notes"), QStringLiteral("  للعيادة ")}});
        // The minimum is handed over as text here and must read back as the number 3. The name is
        // what the log entry's details are compared with further down.
        const qint64 second = repo.createItem({{QStringLiteral("name"), QStringLiteral("كمامات")},
                                               {QStringLiteral("unit"), QStringLiteral(" علبة ")},
                                               {QStringLiteral("min_qty"), QStringLiteral("3")}});
        const Row a = clinic.sql().row(QStringLiteral("SELECT * FROM items WHERE id = ?"), {first});
        QCOMPARE(text(a, QStringLiteral("sku")), QStringLiteral("ITM-0001"));
        QCOMPARE(text(a, QStringLiteral("unit")), kUnitPiece);
        QCOMPARE(text(a, QStringLiteral("notes")), QStringLiteral("للعيادة"));
        QCOMPARE(number(a, QStringLiteral("min_qty")), 0.0);
        QCOMPARE(number(a, QStringLiteral("last_purchase_cost")), 0.0);
        // Dereferencing the user id needs somebody signed in, which is why this test calls
        // signInAsAdmin first.
        QCOMPARE(a.value(QStringLiteral("created_by")), QVariant(*repo.currentUserId()));
        const Row b = clinic.sql().row(QStringLiteral("SELECT * FROM items WHERE id = ?"), {second});
        QCOMPARE(text(b, QStringLiteral("sku")), QStringLiteral("ITM-0002"));
        QCOMPARE(text(b, QStringLiteral("unit")), QStringLiteral("علبة"));
        QCOMPARE(number(b, QStringLiteral("min_qty")), 3.0);

        // Sorted by id downwards, the first row is the latest entry, so it must describe the
        // second item and not the first.
        const Row entry = clinic.sql().row(QStringLiteral("SELECT * FROM activity_log WHERE entity = 'items' ORDER BY id DESC"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("create"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), second);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("كمامات"));
    }

    void createItemRefusalsWriteNothing()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        repo.createItem({{QStringLiteral("sku"), QStringLiteral("ITM-0009")}, {QStringLiteral("name"), QStringLiteral("أ")}});
        // Packs both counts into one number, so a single comparison covers them: 1 item and 2 log
        // entries give 102. The two parts stay apart as long as the log holds fewer than 100
        // entries.
        const auto counts = [&] {
            return clinic.sql().scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM items) * 100 + "
                                                      "(SELECT COUNT(*) FROM activity_log)")).toInt();
        };
        const int before = counts();
        // The two refusals differ in kind: this one must surface as a DbError, the unknown column
        // below as a StoreError. The counts are compared only after both, so neither may leave an
        // item or a log entry.
        QVERIFY_THROWS_EXCEPTION(DbError, repo.createItem({{QStringLiteral("sku"), QStringLiteral(" ITM-0009 ")}}));
        QVERIFY_THROWS_EXCEPTION(StoreError, repo.createItem({{QStringLiteral("name"), QStringLiteral("ب")},
                                                              {QStringLiteral("name); DROP TABLE items; --"), 1}}));
        QCOMPARE(counts(), before);
    }

    void search_data()
    {
        // A blank query filters nothing and returns all three items. "-0003" appears in none of
        // the names; it matches the generated code ITM-0003 of the third item, so that row depends
        // on the order in which the items are added.
        QTest::addColumn<QString>("q");
        QTest::addColumn<int>("expected");
        QTest::newRow("blank") << QStringLiteral("  ") << 3;
        QTest::newRow("part of the name") << QStringLiteral("أسنان") << 2;
        QTest::newRow("part of the code") << QStringLiteral("-0003") << 1;
        QTest::newRow("no match") << QStringLiteral("زراعة") << 0;
    }

    void search()
    {
        QFETCH(QString, q);
        QFETCH(int, expected);
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        addItem(repo, QStringLiteral("فرشاة أسنان"));
        addItem(repo, QStringLiteral("معجون أسنان"));
        addItem(repo, QStringLiteral("قفازات"));
        QCOMPARE(repo.listItems(q).size(), expected);
    }

    void listStockMovesKeepsTheNewest()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        const qint64 item = addItem(repo, QStringLiteral("قفازات"));
        const qint64 warehouse = mainWarehouse(clinic);
        // The quantity equals the running number, so it tells which move a row is. Of 250 moves
        // the default limit keeps the newest 200, which run from 250 down to 250 - 200 + 1 = 51.
        for (int i = 1; i <= 250; ++i)
            repo.createStockMove(item, warehouse, i, QStringLiteral(" يدوي "), QStringLiteral(" R-%1 ").arg(i), QString());

        const Rows latest = repo.listStockMoves();
        QCOMPARE(latest.size(), 200);
        QCOMPARE(number(latest.first(), QStringLiteral("qty")), 250.0);
        QCOMPARE(number(latest.last(), QStringLiteral("qty")), 51.0);
        const Row newest = latest.first();
        // The reference type and number were passed with blanks around them and must be stored
        // without them. The names below come from the item, the warehouse and the signed-in user,
        // not from the arguments of the move.
        QCOMPARE(text(newest, QStringLiteral("ref_type")), QStringLiteral("يدوي"));
        QCOMPARE(text(newest, QStringLiteral("ref_no")), QStringLiteral("R-250"));
        QCOMPARE(text(newest, QStringLiteral("item_name")), QStringLiteral("قفازات"));
        QCOMPARE(text(newest, QStringLiteral("unit")), kUnitPiece);
        QCOMPARE(text(newest, QStringLiteral("wh_name")), QStringLiteral("المستودع الرئيسي"));
        QCOMPARE(text(newest, QStringLiteral("user_name")), repo.currentFullName());
        QCOMPARE(repo.listStockMoves(12).size(), 12);

        const Row entry = clinic.sql().row(QStringLiteral("SELECT * FROM activity_log WHERE entity = 'stock_moves' ORDER BY id DESC"));
        // The log entry carries the trimmed reference number, and its entity id is that of the
        // newest move, so the entry belongs to the last call of the loop.
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("R-250"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), integer(newest, QStringLiteral("id")));
    }
};

QTEST_GUILESS_MAIN(TestInventory)
#include "tst_inventory.moc"
