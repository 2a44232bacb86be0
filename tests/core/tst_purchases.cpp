// Suppliers and purchases store: posting a purchase with its lines, stock, costs and payment.

#include "support/test_clinic.h"

#include <QtTest>

using namespace clinic;

namespace {

// Posts purchases through the repository of a test clinic and reads the tables back with SQL to
// check what was written. The line helper builds one input line, and the fixture signs in and
// creates the supplier and items the purchases refer to. Each test builds its own fixture, so
// numbers start again at PINV-000001 and row counts can be compared as absolute values. The
// refusal tests compare counts taken before and after a failed call to show that it left nothing
// behind. Supplier codes, updates, searches and deletion are checked in the same way.
Row line(qint64 itemId, double qty, double unitCost, const QString& note = QString())
{
    return {{QStringLiteral("item_id"), itemId},
            {QStringLiteral("qty"), qty},
            {QStringLiteral("unit_cost"), unitCost},
            {QStringLiteral("note"), note}};
}

// A clinic with one supplier and two items, signed in.
struct PurchaseFixture {
    test::TestClinic clinic;
    // The ids stay 0 until the constructor has created or looked up the records.
    qint64 supplier = 0;
    qint64 warehouse = 0;
    qint64 gloves = 0;
    qint64 masks = 0;

    PurchaseFixture()
    {
        // Signing in comes first: it writes the first activity_log row, which the count of five in
        // postsHeaderLinesStockAndCosts includes, and gives later changes a user for updated_by.
        clinic.signInAsAdmin();
        supplier = repo().createSupplier({{QStringLiteral("name"), QStringLiteral("مورد المستلزمات")}});
        // The fixture creates no warehouse; it takes the one with the lowest id that the new
        // database already has. payment() checks its name.
        warehouse = clinic.sql().scalar(QStringLiteral("SELECT MIN(id) FROM warehouses")).toLongLong();
        gloves = repo().createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}});
        masks = repo().createItem({{QStringLiteral("name"), QStringLiteral("كمامات")}});
    }

    ClinicRepo& repo() { return clinic.repo(); }
    Sql sql() const { return clinic.sql(); }
    // Posts with the fixture's supplier and warehouse. The note is padded on purpose: the stored
    // one must come back trimmed. With paid left at 0 no payment voucher is expected.
    qint64 post(const Rows& lines, double paid = 0, const QString& method = QString())
    {
        return repo().createPurchaseInvoice(lines, QStringLiteral(" دفعة أولى "), method, supplier, warehouse, paid);
    }
    int count(const QString& table) const
    {
        // A table name cannot be bound as a parameter, so it goes into the SQL text; pass only
        // fixed names here.
        return sql().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // Rows of every table a purchase writes, to show that a refused one left nothing.
    QList<int> footprint() const
    {
        QList<int> counts;
        for (const char* table : {"purchase_invoices", "purchase_invoice_items", "stock_moves", "supplier_payments",
                                  "activity_log"})
            counts << count(QString::fromLatin1(table));
        // Posting changes existing item rows instead of adding any, so a row count would miss it.
        // New items have no cost yet, and a cost left behind by a failed purchase raises this
        // number.
        counts << sql().scalar(QStringLiteral("SELECT COUNT(*) FROM items WHERE last_purchase_cost <> 0")).toInt();
        return counts;
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestPurchases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void postsHeaderLinesStockAndCosts()
    {
        PurchaseFixture f;
        // Six lines go in and three are stored: a line without an item or with a quantity of zero
        // or less is dropped without failing the purchase.
        const qint64 id = f.post({line(f.gloves, 3, 1.333, QStringLiteral(" علبة كبيرة ")),
                                  line(0, 5, 2),                 // no item
                                  line(f.masks, 0, 2),           // no quantity
                                  line(f.masks, -1, 2),          // negative quantity
                                  line(f.masks, 2, 4),
                                  line(f.masks, 1, 5)});         // same item again: its cost wins

        const Row p = f.sql().row(QStringLiteral("SELECT * FROM purchase_invoices WHERE id = ?"), {id});
        QCOMPARE(text(p, QStringLiteral("purchase_no")), QStringLiteral("PINV-000001"));
        // The subtotal keeps its fractions, 3.999 + 8 + 5 = 16.999; only the total is rounded to
        // two decimals.
        QCOMPARE(number(p, QStringLiteral("subtotal")), 3 * 1.333 + 2 * 4 + 5);
        QCOMPARE(number(p, QStringLiteral("total")), 17.0);    // 16.999 rounded
        QCOMPARE(number(p, QStringLiteral("paid")), 0.0);
        QCOMPARE(text(p, QStringLiteral("note")), QStringLiteral("دفعة أولى"));

        // Ordering by id gives the order of entry: gloves, then the two masks lines, which stay
        // separate although the item is the same.
        const Rows lines = f.sql().rows(QStringLiteral("SELECT * FROM purchase_invoice_items WHERE purchase_id = ? ORDER BY id"), {id});
        QCOMPARE(lines.size(), 3);
        // 3 x 1.333 = 3.999, rounded per line to 4.00, so the line totals add up to 17 while the
        // subtotal is 16.999.
        QCOMPARE(number(lines[0], QStringLiteral("line_total")), 4.0);
        QCOMPARE(text(lines[0], QStringLiteral("note")), QStringLiteral("علبة كبيرة"));
        QCOMPARE(integer(lines[2], QStringLiteral("item_id")), f.masks);
        // This line was built without a note, so a null QString went in, which Qt would bind as
        // NULL.
        QVERIFY(!lines[2].value(QStringLiteral("note")).isNull());    // stored empty, not NULL

        // One movement per stored line; the fixture moves no stock, so the whole table belongs to
        // this purchase.
        const Rows moves = f.sql().rows(QStringLiteral("SELECT * FROM stock_moves ORDER BY id"));
        QCOMPARE(moves.size(), 3);
        for (const Row& move : moves) {
            QCOMPARE(text(move, QStringLiteral("ref_type")), QStringLiteral("فاتورة شراء"));
            QCOMPARE(text(move, QStringLiteral("ref_no")), QStringLiteral("PINV-000001"));
            QCOMPARE(text(move, QStringLiteral("note")), QStringLiteral("شراء من مورد"));
            QCOMPARE(integer(move, QStringLiteral("warehouse_id")), f.warehouse);
        }
        // The list returns masks before gloves although gloves were created first; the indexes
        // below depend on that order.
        const Rows items = f.repo().listItems();
        QCOMPARE(number(items[0], QStringLiteral("qty")), 3.0);                  // masks: 2 + 1
        QCOMPARE(number(items[0], QStringLiteral("last_purchase_cost")), 5.0);
        QCOMPARE(number(items[1], QStringLiteral("qty")), 3.0);                  // gloves
        // The cost is kept as entered, not rounded to two decimals as the line total is.
        QCOMPARE(number(items[1], QStringLiteral("last_purchase_cost")), 1.333);

        QCOMPARE(f.count(QStringLiteral("supplier_payments")), 0);    // paid 0: no voucher
        // Descending ids put the purchase's own entry first, ahead of those the fixture caused.
        const Row entry = f.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC"));
        QCOMPARE(text(entry, QStringLiteral("entity")), QStringLiteral("purchase_invoices"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("PINV-000001"));
        QCOMPARE(f.count(QStringLiteral("activity_log")), 5);    // login, supplier, two items, purchase
    }

    // A negative price, unlike a negative quantity, does not drop the line: 2 x -3 gives a
    // subtotal of -6, and the total stops at 0.
    void negativeSubtotalStoresTotalZero()
    {
        PurchaseFixture f;
        const qint64 id = f.post({line(f.gloves, 2, -3)});
        const Row p = f.sql().row(QStringLiteral("SELECT subtotal, total FROM purchase_invoices WHERE id = ?"), {id});
        QCOMPARE(number(p, QStringLiteral("subtotal")), -6.0);
        QCOMPARE(number(p, QStringLiteral("total")), 0.0);
    }

    // The paid purchase is 4 x 10 = 40, so due is 40 - 50 = -10 in the first row and 40 - 15.5 =
    // 24.5 in the second. A blank method falls back to a default, and a typed one is trimmed.
    void payment_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("storedMethod");
        QTest::addColumn<double>("due");
        QTest::newRow("overpaid, blank method") << 50.0 << QStringLiteral("  ") << QStringLiteral("كاش") << -10.0;
        QTest::newRow("part paid by bank") << 15.5 << QStringLiteral(" بنك ") << QStringLiteral("بنك") << 24.5;
    }

    void payment()
    {
        QFETCH(double, paid);
        QFETCH(QString, method);
        QFETCH(QString, storedMethod);
        QFETCH(double, due);
        PurchaseFixture f;
        // An unpaid purchase of 1 goes first, so the voucher has to point to PINV-000002 and not
        // simply to the only purchase there is.
        f.post({line(f.gloves, 1, 1)});
        const qint64 id = f.post({line(f.gloves, 4, 10)}, paid, method);

        const Rows vouchers = f.repo().listSupplierPayments();
        QCOMPARE(vouchers.size(), 1);
        const Row v = vouchers.first();
        QCOMPARE(text(v, QStringLiteral("voucher_no")), QStringLiteral("SPAY-000001"));
        QCOMPARE(integer(v, QStringLiteral("purchase_id")), id);
        QCOMPARE(text(v, QStringLiteral("purchase_no")), QStringLiteral("PINV-000002"));
        QCOMPARE(text(v, QStringLiteral("supplier_name")), QStringLiteral("مورد المستلزمات"));
        // The full amount is recorded even when it exceeds the total: 50 against 40, not cut to
        // 40.
        QCOMPARE(number(v, QStringLiteral("amount")), paid);
        QCOMPARE(text(v, QStringLiteral("method")), storedMethod);
        QCOMPARE(text(v, QStringLiteral("note")), QStringLiteral("دفعة من فاتورة شراء PINV-000002"));

        // Newest first: index 0 is the paid purchase, index 1 the unpaid one, which still owes its
        // full 1.0.
        const Rows purchases = f.repo().listPurchaseInvoices();
        QCOMPARE(purchases.size(), 2);
        QCOMPARE(integer(purchases[0], QStringLiteral("id")), id);
        QCOMPARE(number(purchases[0], QStringLiteral("due")), due);
        QCOMPARE(number(purchases[1], QStringLiteral("due")), 1.0);
        QCOMPARE(text(purchases[0], QStringLiteral("warehouse_name")), QStringLiteral("المستودع الرئيسي"));
        QCOMPARE(text(purchases[0], QStringLiteral("supplier_name")), QStringLiteral("مورد المستلزمات"));
    }

    // The two rows fail at different stages: with no usable line the store refuses with a
    // StoreError, with a missing item the database fails with a DbError.
    void refusedPurchaseLeavesNothing_data()
    {
        QTest::addColumn<bool>("noLines");
        QTest::newRow("every line dropped") << true;
        QTest::newRow("an item that does not exist") << false;
    }

    void refusedPurchaseLeavesNothing()
    {
        QFETCH(bool, noLines);
        PurchaseFixture f;
        // Taken after the fixture is built, since signing in and creating records have already
        // written log rows.
        const QList<int> before = f.footprint();
        if (noLines) {
            try {
                // Each line breaks one rule: zero quantity, no item, negative quantity. The
                // payment of 20 would show up as a voucher if any part were written.
                f.post({line(f.gloves, 0, 5), line(0, 2, 5), line(f.masks, -2, 5)}, 20);
                QFAIL("a purchase without lines was accepted");
            } catch (const StoreError& e) {
                QCOMPARE(e.message(), QStringLiteral("No purchase lines"));
            }
        } else {
            // The first line is written before the missing item fails: all of it rolls back.
            QVERIFY_THROWS_EXCEPTION(DbError, f.post({line(f.gloves, 2, 5), line(9999, 1, 5)}, 20));
        }
        QCOMPARE(f.footprint(), before);
        // The refused purchase used up no number: the next one is still the first.
        QCOMPARE(f.repo().nextPurchaseNo(), QStringLiteral("PINV-000001"));
    }

    void supplierCodesAndUpdates()
    {
        PurchaseFixture f;
        // The code is typed with spaces around it and stored trimmed. Numbering then goes on from
        // the highest code, 7, although only two suppliers exist.
        const qint64 typed = f.repo().createSupplier({{QStringLiteral("code"), QStringLiteral(" SUP-0007 ")},
                                                      {QStringLiteral("name"), QStringLiteral("مورد الأدوات")},
                                                      {QStringLiteral("phone"), QStringLiteral("0551234")}});
        QCOMPARE(f.repo().nextSupplierCode(), QStringLiteral("SUP-0008"));
        // An update ignores the code and id it is given: the row keeps both and takes only the new
        // name.
        f.repo().updateSupplier(typed, {{QStringLiteral("code"), QStringLiteral("SUP-9999")},
                                        {QStringLiteral("id"), typed + 50},
                                        {QStringLiteral("name"), QStringLiteral("مورد الأدوات الحديثة")}});
        const Row s = f.sql().row(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {typed});
        QVERIFY(!s.isEmpty());   // the key stayed
        QCOMPARE(text(s, QStringLiteral("code")), QStringLiteral("SUP-0007"));
        QCOMPARE(text(s, QStringLiteral("name")), QStringLiteral("مورد الأدوات الحديثة"));
        QCOMPARE(s.value(QStringLiteral("updated_by")), QVariant(*f.repo().currentUserId()));
        QVERIFY(!text(s, QStringLiteral("created_at")).isEmpty());
        QCOMPARE(text(f.sql().row(QStringLiteral("SELECT code FROM suppliers WHERE id = ?"), {f.supplier}), QStringLiteral("code")),
                 QStringLiteral("SUP-0001"));

        // The text is searched in several columns: 055 is found in the phone, SUP-000 in both
        // codes, and the Arabic word in the new name.
        QCOMPARE(f.repo().listSuppliers(QStringLiteral("055")).size(), 1);
        QCOMPARE(f.repo().listSuppliers(QStringLiteral("SUP-000")).size(), 2);
        QCOMPARE(f.repo().listSuppliers(QStringLiteral("الحديثة")).size(), 1);
        QCOMPARE(integer(f.repo().listSuppliers().first(), QStringLiteral("id")), typed);

        // A key that is not an editable column is refused outright, not skipped as code and id
        // are.
        QVERIFY_THROWS_EXCEPTION(StoreError, f.repo().updateSupplier(typed, {{QStringLiteral("balance"), 5}}));
    }

    void deleteSupplierRefusedWhilePurchasesPointToIt()
    {
        PurchaseFixture f;
        f.post({line(f.gloves, 1, 2)});
        // Counted before the attempt, so that a delete entry left by the failed call would show.
        const int logged = f.count(QStringLiteral("activity_log"));
        try {
            f.repo().deleteSupplier(f.supplier);
            QFAIL("a supplier with purchases was deleted");
        } catch (const DbError& e) {
            QVERIFY(e.isForeignKey());
        }
        QCOMPARE(f.count(QStringLiteral("suppliers")), 1);
        QCOMPARE(f.count(QStringLiteral("activity_log")), logged);

        // With no purchase pointing to it a supplier can go, and the log keeps its id after the
        // row is gone.
        const qint64 unused = f.repo().createSupplier({{QStringLiteral("name"), QStringLiteral("مورد جديد")}});
        f.repo().deleteSupplier(unused);
        QCOMPARE(f.count(QStringLiteral("suppliers")), 1);
        const Row entry = f.sql().row(QStringLiteral("SELECT * FROM activity_log ORDER BY id DESC"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("delete"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), unused);
    }
};

// Runs without a GUI application. The moc include below is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestPurchases)
#include "tst_purchases.moc"
