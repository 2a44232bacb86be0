// Inventory: items, warehouses and stock moves. Stock is never stored: an item's on-hand
// quantity is always the sum of its moves over every warehouse.

#include "core/repo/clinic_repo.h"

#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "core/repo/stored_text.h"

namespace clinic {

namespace {

// On-hand quantity of the item aliased "i"; a correlated sum over the item's index.
const QLatin1String kOnHand("COALESCE((SELECT SUM(m.qty) FROM stock_moves m WHERE m.item_id = i.id), 0.0)");

} // namespace

// Every read works the quantity out afresh and returns it as an extra qty column beside the item's
// own columns. Blank or all-space text lists every item, newest first.
Rows ClinicRepo::listItems(const QString& q) const
{
    const QString search = q.trimmed();
    // The outer query must alias items as i, because kOnHand refers to i.id. An item with no moves
    // yet gets 0.0 here, not null.
    const QString select = QStringLiteral("SELECT i.*, %1 AS qty FROM items i ").arg(kOnHand);
    if (search.isEmpty())
        return sql_.rows(select + QStringLiteral("ORDER BY i.id DESC"));
    const QString pattern = containsPattern(search);
    const Dialect& d = sql_.dialect();
    // Each contains() condition holds one placeholder, so the same pattern is bound twice, once
    // for the name and once for the sku.
    return sql_.rows(select + QStringLiteral("WHERE %1 OR %2 ORDER BY i.id DESC")
                                  .arg(d.contains(QStringLiteral("i.name")), d.contains(QStringLiteral("i.sku"))),
                     {pattern, pattern});
}

// Works on a copy of the caller's map: the keys set below are normalised, and the others reach
// insertRow as they were given.
qint64 ClinicRepo::createItem(const Row& values)
{
    Transaction tx(db_);
    Row item = values;
    const QString sku = text(values, QStringLiteral("sku")).trimmed();
    const QString unit = text(values, QStringLiteral("unit")).trimmed();
    // A sku of spaces counts as missing and gets a generated one. The number is drawn inside the
    // transaction that stores the item.
    item.insert(QStringLiteral("sku"), sku.isEmpty() ? nextItemSku() : sku);
    item.insert(QStringLiteral("unit"), unit.isEmpty() ? words::kUnitPiece : unit);
    item.insert(QStringLiteral("min_qty"), number(values, QStringLiteral("min_qty")));
    item.insert(QStringLiteral("notes"), storedText(text(values, QStringLiteral("notes"))));
    item.insert(QStringLiteral("last_purchase_cost"), number(values, QStringLiteral("last_purchase_cost")));
    item.insert(QStringLiteral("created_by"), userIdValue());
    const qint64 id = insertRow(QStringLiteral("items"), item);
    log(QStringLiteral("create"), QStringLiteral("items"), id, text(values, QStringLiteral("name")));
    tx.commit();
    return id;
}

Rows ClinicRepo::listWarehouses() const
{
    return sql_.rows(QStringLiteral("SELECT * FROM warehouses ORDER BY id DESC"));
}

// The sign of qty carries the direction, since on-hand stock is the plain sum of moves: 10
// followed by -3 leaves 7. No item row is touched.
qint64 ClinicRepo::createStockMove(qint64 itemId, qint64 warehouseId, double qty, const QString& refType,
                                   const QString& refNo, const QString& note)
{
    Transaction tx(db_);
    const qint64 id = sql_.insert(
        QStringLiteral("INSERT INTO stock_moves (dt, warehouse_id, item_id, qty, ref_type, ref_no, note, created_by) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {sql_.now(), warehouseId, itemId, qty, storedText(refType), storedText(refNo), storedText(note), userIdValue()});
    log(QStringLiteral("create"), QStringLiteral("stock_moves"), id, refNo);
    tx.commit();
    return id;
}

Rows ClinicRepo::listStockMoves(int limit) const
{
    // The user is left-joined so that a move whose created_by matches no user is still listed,
    // with a null user_name.
    return sql_.rows(QStringLiteral("SELECT m.*, w.name AS wh_name, i.name AS item_name, i.unit AS unit, "
                                    "u.full_name AS user_name "
                                    "FROM stock_moves m "
                                    "JOIN warehouses w ON w.id = m.warehouse_id "
                                    "JOIN items i ON i.id = m.item_id "
                                    "LEFT JOIN app_users u ON u.id = m.created_by "
                                    "ORDER BY m.id DESC LIMIT ?"),
                     {sql_.dialect().limit(limit)});
}

// An item counts as low when it has a minimum above zero and its stock is at or below it: minimum
// 5 with 5 on hand counts, 6 does not, and a minimum of 0 or null never does.
int ClinicRepo::lowStockCount() const
{
    // The inner select names the computed quantity so that the outer WHERE can compare it without
    // repeating the sum.
    return sql_
        .scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT COALESCE(i.min_qty, 0) AS min_qty, %1 AS qty FROM items i) stock "
                               "WHERE min_qty > 0 AND qty <= min_qty")
                    .arg(kOnHand))
        .toInt();
}

} // namespace clinic
