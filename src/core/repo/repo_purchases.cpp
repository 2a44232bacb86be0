// Suppliers, purchase invoices and the supplier payments made with them.

#include "core/repo/clinic_repo.h"

#include "core/format/format.h"
#include "core/repo/fixed_words.h"
#include "core/repo/stored_text.h"

#include <algorithm>

namespace clinic {

// A blank search lists every supplier, newest first; any other text must occur in the name, the
// phone or the code.
Rows ClinicRepo::listSuppliers(const QString& q) const
{
    const QString search = q.trimmed();
    if (search.isEmpty())
        return sql_.rows(QStringLiteral("SELECT * FROM suppliers ORDER BY id DESC"));
    // One pattern serves all three conditions, so it is bound three times, once for each column
    // test placed in the WHERE clause.
    const QString pattern = containsPattern(search);
    const Dialect& d = sql_.dialect();
    return sql_.rows(QStringLiteral("SELECT * FROM suppliers WHERE %1 OR %2 OR %3 ORDER BY id DESC")
                         .arg(d.contains(QStringLiteral("name")), d.contains(QStringLiteral("phone")), d.contains(QStringLiteral("code"))),
                     {pattern, pattern, pattern});
}

qint64 ClinicRepo::createSupplier(const Row& values, GivenCode given, QString* savedCode)
{
    return createCodedRecord(QStringLiteral("suppliers"), values, &ClinicRepo::nextSupplierCode, LoggedAs::Name, given,
                             savedCode);
}

Row ClinicRepo::getSupplier(qint64 id) const
{
    return sql_.row(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {id});
}

void ClinicRepo::updateSupplier(qint64 id, const Row& values)
{
    updateCodedRecord(QStringLiteral("suppliers"), id, values);
}

void ClinicRepo::deleteSupplier(qint64 id)
{
    deleteRecord(QStringLiteral("suppliers"), id);
}

// Header, lines, stock moves, item costs and the optional payment are written in one transaction,
// and nothing is committed before the log entry is made. The lines are filtered and totalled
// first, so the write lock is not held during that work.
qint64 ClinicRepo::createPurchaseInvoice(const Rows& lines, const QString& note, const QString& method,
                                         qint64 supplierId, qint64 warehouseId, double paid)
{
    Rows kept;
    double subtotal = 0;
    // A line without an item or with a quantity of zero or less is dropped silently. Lines of 3 at
    // 2.50 and 0 at 9.00 leave one kept line and a subtotal of 7.50.
    for (const Row& line : lines) {
        if (integer(line, QStringLiteral("item_id")) <= 0 || number(line, QStringLiteral("qty")) <= 0)
            continue;
        kept.append(line);
        subtotal += number(line, QStringLiteral("qty")) * number(line, QStringLiteral("unit_cost"));
    }
    // Thrown before the transaction opens, so an empty purchase draws no purchase number.
    if (kept.isEmpty())
        throw StoreError(FailureKind::EmptyDocument, QStringLiteral("No purchase lines"));
    // Discount and tax are fixed at 0 here but still fill their columns, so the total is the
    // subtotal rounded, and never below 0.
    const double discount = 0, tax = 0;
    const double total = round2(std::max(0.0, subtotal - discount) + tax);
    // Read once, so that the invoice, its stock moves and its payment carry the same time stamp.
    const QString now = sql_.now();
    const QString trimmedMethod = method.trimmed();

    // Numbers are drawn inside the transaction: BEGIN IMMEDIATE holds the write lock, so the
    // purchase and voucher numbers cannot be taken by another writer before the inserts.
    Transaction tx(db_);
    // The number, not the row id, is what the stock moves, the payment's note and the log entry
    // refer to.
    const QString purchaseNo = nextPurchaseNo();
    const qint64 purchaseId = sql_.insert(
        QStringLiteral("INSERT INTO purchase_invoices (purchase_no, dt, supplier_id, warehouse_id, subtotal, discount, "
                       "tax, total, paid, note, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {purchaseNo, now, supplierId, warehouseId, subtotal, discount, tax, total, paid, storedText(note),
         userIdValue()});

    // Each kept line makes three writes: the invoice line, the stock move and the item's latest
    // cost.
    for (const Row& line : kept) {
        const qint64 itemId = integer(line, QStringLiteral("item_id"));
        const double qty = number(line, QStringLiteral("qty"));
        const double unitCost = number(line, QStringLiteral("unit_cost"));
        sql_.exec(QStringLiteral("INSERT INTO purchase_invoice_items (purchase_id, item_id, qty, unit_cost, line_total, "
                                 "note) VALUES (?, ?, ?, ?, ?, ?)"),
                  {purchaseId, itemId, qty, unitCost, lineTotal(qty, unitCost), storedText(text(line, QStringLiteral("note")))});
        // The quantity is above zero after the filter, so a purchase always enters as a positive
        // move into the chosen warehouse.
        sql_.exec(QStringLiteral("INSERT INTO stock_moves (dt, warehouse_id, item_id, qty, ref_type, ref_no, note, "
                                 "created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {now, warehouseId, itemId, qty, words::kPurchaseRefType, purchaseNo, words::kPurchaseMoveNote,
                   userIdValue()});
        // Overwritten line by line: an item bought at 4 on one line and at 5 on a later one ends
        // with 5.
        sql_.exec(QStringLiteral("UPDATE items SET last_purchase_cost = ?, updated_by = ? WHERE id = ?"),
                  {unitCost, userIdValue(), itemId});
    }

    // A purchase wholly on credit (paid 0) draws no voucher number and writes no payment row. A
    // blank method is stored as words::kCash.
    if (paid > 0) {
        sql_.exec(QStringLiteral("INSERT INTO supplier_payments (voucher_no, dt, supplier_id, purchase_id, amount, method, "
                                 "note, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {nextSupplierPaymentNo(), now, supplierId, purchaseId, paid,
                   trimmedMethod.isEmpty() ? words::kCash : trimmedMethod,
                   QStringLiteral("دفعة من فاتورة شراء ") + purchaseNo, userIdValue()});
    }

    log(QStringLiteral("create"), QStringLiteral("purchase_invoices"), purchaseId, purchaseNo);
    tx.commit();
    return purchaseId;
}

// What is due comes from the payment rows, not from the invoice's own paid column, so every
// payment tied to the purchase counts: a total of 100 with payments of 30 and 20 leaves 50. SUM
// over no rows is NULL, which COALESCE turns into 0; without it an unpaid invoice would show no
// due amount at all.
Rows ClinicRepo::listPurchaseInvoices() const
{
    return sql_.rows(QStringLiteral(
        "SELECT p.*, s.name AS supplier_name, w.name AS warehouse_name, "
        "p.total - COALESCE((SELECT SUM(v.amount) FROM supplier_payments v WHERE v.purchase_id = p.id), 0) AS due "
        "FROM purchase_invoices p "
        "JOIN suppliers s ON s.id = p.supplier_id "
        "JOIN warehouses w ON w.id = p.warehouse_id "
        "ORDER BY p.id DESC"));
}

// The LEFT JOIN keeps a payment that belongs to no purchase; its purchase_no is then NULL.
Rows ClinicRepo::listSupplierPayments() const
{
    return sql_.rows(QStringLiteral("SELECT v.*, s.name AS supplier_name, p.purchase_no AS purchase_no "
                                    "FROM supplier_payments v "
                                    "JOIN suppliers s ON s.id = v.supplier_id "
                                    "LEFT JOIN purchase_invoices p ON p.id = v.purchase_id "
                                    "ORDER BY v.id DESC"));
}

} // namespace clinic
