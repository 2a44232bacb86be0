// The clinic-wide lists as they export to a spreadsheet: one statement each, figures computed
// by joins on grouped sums (one pass over each table) rather than a sub-select per row.

#include "core/repo/clinic_repo.h"

#include "core/repo/billing_common.h"
#include "core/repo/recall_list.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

namespace clinic {

namespace {

using Column = ClinicRepo::ExportColumn;
using Kind = ClinicRepo::ExportColumn::Kind;
using List = ClinicRepo::ExportList;

// One exportable list, held as the pieces of its SELECT so that the same FROM part can serve both
// the reading of the rows and their counting. The pieces are joined as they stand, with nothing
// put between them, which is why the FROM and ORDER BY texts below begin with a space.
struct ListQuery {
    // Headings and values are matched by position alone: the first column heads the first
    // expression of the select, and so on. A column added, removed or moved here needs the same
    // change in the select, or the figures appear under the wrong headings.
    QList<Column> columns;
    QString select;   // the columns' values in order
    QString from;     // FROM, joins; the same for the count
    // Left out of the count, since sorting does not change the number of rows.
    QString order;
    // The count binds these to the FROM part alone, so a placeholder belongs there and not in the
    // select or the order.
    QVariantList values = {};   // bound in order, for the lists that take any
};

// Looks the list up in a table built at the first call and never changed afterwards, so the
// reference returned stays valid while the program runs. The lookup result is read without a test
// for a missing key: a new list value needs its entry here before anything asks for it.
const ListQuery& fixedQueryOf(List list)
{
    // Sums are grouped to one row per key before they are joined. Joined directly, a patient with
    // invoices of 100 and 50 and three receipts would give six rows and 450 invoiced instead of
    // 150. A key with no group joins as NULL, which COALESCE turns into 0. What remains on an
    // invoice stops at 0 (total 100, paid 120 gives 0), while a purchase shows the difference as
    // it is (-20). Receipts tied to no invoice lower the patient's balance but no invoice's
    // remainder.
    static const QHash<List, ListQuery> queries = {
        {List::Patients,
         {{{QStringLiteral("رقم الملف")}, {QStringLiteral("الاسم")}, {QStringLiteral("الهاتف")}, {QStringLiteral("الجنس")},
           {QStringLiteral("العمر"), Kind::Number}, {QStringLiteral("الطبيب المعالج")}, {QStringLiteral("تاريخ الإضافة")},
           {QStringLiteral("إجمالي الفواتير"), Kind::Money}, {QStringLiteral("إجمالي المقبوض"), Kind::Money},
           {QStringLiteral("الرصيد"), Kind::Money}},
          QStringLiteral("p.code, p.name, p.phone, p.gender, p.age, d.name, p.created_at, COALESCE(inv.s, 0), "
                         "COALESCE(rec.s, 0), COALESCE(inv.s, 0) - COALESCE(rec.s, 0)"),
          QStringLiteral(" FROM patients p LEFT JOIN doctors d ON d.id = p.doctor_id "
                         "LEFT JOIN (SELECT patient_id, TOTAL(total) s FROM invoices GROUP BY patient_id) inv "
                         "ON inv.patient_id = p.id "
                         "LEFT JOIN (SELECT patient_id, TOTAL(amount) s FROM receipts GROUP BY patient_id) rec "
                         "ON rec.patient_id = p.id"),
          QStringLiteral(" ORDER BY p.id DESC")}},
        {List::Invoices,
         {{{QStringLiteral("رقم الفاتورة")}, {QStringLiteral("التاريخ")}, {QStringLiteral("المريض")}, {QStringLiteral("رقم الملف")},
           {QStringLiteral("خطة العلاج")}, {QStringLiteral("الطبيب")}, {QStringLiteral("الجلسة")},
           {QStringLiteral("المجموع"), Kind::Money}, {QStringLiteral("الخصم"), Kind::Money}, {QStringLiteral("الضريبة"), Kind::Money},
           {QStringLiteral("الإجمالي"), Kind::Money}, {QStringLiteral("المدفوع"), Kind::Money},
           {QStringLiteral("المتبقي"), Kind::Money}, {QStringLiteral("ملاحظة")}},
          QStringLiteral("i.inv_no, i.dt, p.name, p.code, c.title, ") + billing::shownDoctor(QStringLiteral("i")) +
              QStringLiteral(", v.visit_no, i.subtotal, i.discount, i.tax, i.total, COALESCE(paid.s, 0), "
                         "CASE WHEN i.total > COALESCE(paid.s, 0) THEN i.total - COALESCE(paid.s, 0) ELSE 0 END, i.note"),
          QStringLiteral(" FROM invoices i JOIN patients p ON p.id = i.patient_id "
                         "LEFT JOIN clinic_cases c ON c.id = i.case_id LEFT JOIN doctors d ON d.id = i.doctor_id "
                         "LEFT JOIN visits v ON v.invoice_id = i.id "
                         "LEFT JOIN (SELECT invoice_id, TOTAL(amount) s FROM receipts WHERE invoice_id IS NOT NULL "
                         "GROUP BY invoice_id) paid ON paid.invoice_id = i.id"),
          QStringLiteral(" ORDER BY i.id DESC")}},
        {List::Receipts,
         {{{QStringLiteral("رقم السند")}, {QStringLiteral("التاريخ")}, {QStringLiteral("المريض")}, {QStringLiteral("رقم الملف")},
           {QStringLiteral("المبلغ"), Kind::Money}, {QStringLiteral("طريقة الدفع")}, {QStringLiteral("الفاتورة")},
           {QStringLiteral("خطة العلاج")}, {QStringLiteral("الطبيب")}, {QStringLiteral("ملاحظة")}},
          QStringLiteral("r.receipt_no, r.dt, p.name, p.code, r.amount, r.method, i.inv_no, c.title, d.name, r.note"),
          QStringLiteral(" FROM receipts r JOIN patients p ON p.id = r.patient_id "
                         "LEFT JOIN invoices i ON i.id = r.invoice_id LEFT JOIN clinic_cases c ON c.id = r.case_id "
                         "LEFT JOIN doctors d ON d.id = r.doctor_id"),
          QStringLiteral(" ORDER BY r.id DESC")}},
        {List::LabOrders,
         {{{QStringLiteral("رقم الطلب")}, {QStringLiteral("التاريخ")}, {QStringLiteral("المريض")}, {QStringLiteral("المعمل")},
           {QStringLiteral("نوع العمل")}, {QStringLiteral("الحالة")}, {QStringLiteral("التكلفة"), Kind::Money},
           {QStringLiteral("الطبيب")}, {QStringLiteral("الفاتورة")}, {QStringLiteral("الجلسة")},
           {QStringLiteral("تاريخ الإرسال")}, {QStringLiteral("تاريخ الاستلام")}, {QStringLiteral("ملاحظة")}},
          QStringLiteral("o.order_no, o.dt, p.name, l.name, o.work_type, o.status, o.cost, ") +
              billing::shownDoctor(QStringLiteral("o")) + QStringLiteral(", i.inv_no, v.visit_no, o.sent_dt, o.received_dt, o.note"),
          QStringLiteral(" FROM lab_orders o JOIN patients p ON p.id = o.patient_id JOIN labs l ON l.id = o.lab_id "
                         "LEFT JOIN invoices i ON i.id = o.invoice_id LEFT JOIN visits v ON v.id = o.visit_id "
                         "LEFT JOIN doctors d ON d.id = o.doctor_id"),
          QStringLiteral(" ORDER BY o.id DESC")}},
        {List::LabPayments,
         {{{QStringLiteral("رقم السند")}, {QStringLiteral("التاريخ")}, {QStringLiteral("المعمل")},
           {QStringLiteral("المبلغ"), Kind::Money}, {QStringLiteral("طريقة الدفع")}, {QStringLiteral("ملاحظة")}},
          QStringLiteral("lp.voucher_no, lp.dt, l.name, lp.amount, lp.method, lp.note"),
          QStringLiteral(" FROM lab_payments lp JOIN labs l ON l.id = lp.lab_id"),
          QStringLiteral(" ORDER BY lp.id DESC")}},
        {List::Items,
         {{{QStringLiteral("رقم الصنف")}, {QStringLiteral("الاسم")}, {QStringLiteral("الوحدة")},
           {QStringLiteral("الكمية المتاحة"), Kind::Number}, {QStringLiteral("حد الطلب"), Kind::Number},
           {QStringLiteral("آخر تكلفة شراء"), Kind::Money}, {QStringLiteral("ملاحظات")}},
          QStringLiteral("i.sku, i.name, i.unit, COALESCE(m.s, 0), i.min_qty, i.last_purchase_cost, i.notes"),
          QStringLiteral(" FROM items i LEFT JOIN (SELECT item_id, TOTAL(qty) s FROM stock_moves GROUP BY item_id) m "
                         "ON m.item_id = i.id"),
          QStringLiteral(" ORDER BY i.id DESC")}},
        {List::StockMoves,
         {{{QStringLiteral("التاريخ")}, {QStringLiteral("الصنف")}, {QStringLiteral("رقم الصنف")}, {QStringLiteral("المستودع")},
           {QStringLiteral("الكمية"), Kind::Number}, {QStringLiteral("الوحدة")}, {QStringLiteral("نوع المرجع")},
           {QStringLiteral("رقم المرجع")}, {QStringLiteral("ملاحظة")}, {QStringLiteral("المستخدم")}},
          QStringLiteral("m.dt, i.name, i.sku, w.name, m.qty, i.unit, m.ref_type, m.ref_no, m.note, u.full_name"),
          QStringLiteral(" FROM stock_moves m JOIN warehouses w ON w.id = m.warehouse_id JOIN items i ON i.id = m.item_id "
                         "LEFT JOIN app_users u ON u.id = m.created_by"),
          QStringLiteral(" ORDER BY m.id DESC")}},
        {List::Purchases,
         {{{QStringLiteral("رقم الفاتورة")}, {QStringLiteral("التاريخ")}, {QStringLiteral("المورد")}, {QStringLiteral("المستودع")},
           {QStringLiteral("المجموع"), Kind::Money}, {QStringLiteral("الخصم"), Kind::Money}, {QStringLiteral("الضريبة"), Kind::Money},
           {QStringLiteral("الإجمالي"), Kind::Money}, {QStringLiteral("المدفوع"), Kind::Money},
           {QStringLiteral("المتبقي"), Kind::Money}, {QStringLiteral("ملاحظة")}},
          QStringLiteral("p.purchase_no, p.dt, s.name, w.name, p.subtotal, p.discount, p.tax, p.total, COALESCE(paid.s, 0), "
                         "p.total - COALESCE(paid.s, 0), p.note"),
          QStringLiteral(" FROM purchase_invoices p JOIN suppliers s ON s.id = p.supplier_id "
                         "JOIN warehouses w ON w.id = p.warehouse_id "
                         "LEFT JOIN (SELECT purchase_id, TOTAL(amount) s FROM supplier_payments WHERE purchase_id IS NOT NULL "
                         "GROUP BY purchase_id) paid ON paid.purchase_id = p.id"),
          QStringLiteral(" ORDER BY p.id DESC")}},
        {List::SupplierPayments,
         {{{QStringLiteral("رقم السند")}, {QStringLiteral("التاريخ")}, {QStringLiteral("المورد")},
           {QStringLiteral("المبلغ"), Kind::Money}, {QStringLiteral("طريقة الدفع")}, {QStringLiteral("فاتورة الشراء")},
           {QStringLiteral("ملاحظة")}},
          QStringLiteral("v.voucher_no, v.dt, s.name, v.amount, v.method, p.purchase_no, v.note"),
          QStringLiteral(" FROM supplier_payments v JOIN suppliers s ON s.id = v.supplier_id "
                         "LEFT JOIN purchase_invoices p ON p.id = v.purchase_id"),
          QStringLiteral(" ORDER BY v.id DESC")}},
        {List::ActivityLog,
         {{{QStringLiteral("التاريخ")}, {QStringLiteral("المستخدم")}, {QStringLiteral("الجهاز")}, {QStringLiteral("العملية")},
           {QStringLiteral("الجدول")}, {QStringLiteral("رقم السجل"), Kind::Number}, {QStringLiteral("التفاصيل")}},
          QStringLiteral("a.dt, a.username, a.host, a.action, a.entity, a.entity_id, a.details"),
          QStringLiteral(" FROM activity_log a"),
          QStringLiteral(" ORDER BY a.id DESC")}},
        // Read as of the moment it is exported: see queryOf.
        {List::Recalls,
         {{{QStringLiteral("رقم الملف")}, {QStringLiteral("الاسم")}, {QStringLiteral("الهاتف")}, {QStringLiteral("الطبيب")},
           {QStringLiteral("آخر زيارة")}, {QStringLiteral("بنود متبقية"), Kind::Number}, {QStringLiteral("سبب المتابعة")}},
          QStringLiteral("r.patient_code, r.patient_name, r.patient_phone, r.doctor_name, r.last_visit_dt, r.open_items, "
                         "r.recall_reason"),
          QString(),
          recalls::kOrder}},
    };
    return queries.find(list).value();
}

// Gives the complete query of a list, ready to run. Counting and reading both come through here,
// because the fixed entry of the recalls has an empty FROM part and cannot run by itself.
ListQuery queryOf(List list, const ClinicRepo& repo)
{
    // A copy, so that the parts filled in below never reach the shared table.
    ListQuery query = fixedQueryOf(list);
    if (list == List::Recalls) {
        // The current time and the clinic's recall months are read at each call, so a count and a
        // later reading of the recalls may rest on different moments.
        const recalls::Query recall = recalls::query(Sql(repo.database()).now(), repo.clinicProfile().recallMonths);
        // The whole statement becomes a derived table named r, the alias the fixed select uses.
        // The bracket after FROM also matters to exportRowCount: its pattern finds no table name
        // there and so counts over the statement itself.
        query.from = QStringLiteral(" FROM (") + recall.sql + QStringLiteral(") r");
        query.values = recall.values;
    }
    return query;
}

} // namespace

// Takes the headings from the fixed table without touching the database. That holds for the
// recalls too, as queryOf fills in only their FROM part and values.
QList<ClinicRepo::ExportColumn> ClinicRepo::exportColumns(ExportList list)
{
    return fixedQueryOf(list).columns;
}

// Counts the rows without the joins where it can, which spares the grouped sums. The count and the
// reading are separate statements, so rows written in between can make them differ.
qint64 ClinicRepo::exportRowCount(ExportList list) const
{
    // Every join keeps one row per row of the main table, the first one named: count that. A
    // list read from a statement of its own is counted over it.
    static const QRegularExpression mainTable(QStringLiteral("^ FROM (\\w+)"));
    const ListQuery query = queryOf(list, *this);
    // For the invoices the FROM part starts " FROM invoices i JOIN", which captures "invoices".
    // The pattern is anchored and case-sensitive, so a fixed list must keep that exact beginning
    // to be counted the short way.
    const QString table = mainTable.match(query.from).captured(1);
    if (table.isEmpty())
        return sql_.scalar(QStringLiteral("SELECT COUNT(*)") + query.from, query.values).toLongLong();
    // This equals the exported rows only while no join drops or repeats one: each inner join must
    // find its record, and an invoice must belong to at most one visit. A filter or a multiplying
    // join added to a fixed list would make this count wrong.
    return sql_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// Runs the list and hands its rows over in batches, so that the whole list is never gathered here.
// With 250 rows and a batch size of 100, onBatch gets 100, 100 and 50. It returns true when every
// batch was accepted, false as soon as onBatch refuses one, and throws when the database fails. An
// empty list returns true without calling onBatch.
bool ClinicRepo::readExportList(ExportList list, int batchSize,
                                const std::function<bool(const QList<QVariantList>&)>& onBatch) const
{
    const ListQuery query = queryOf(list, *this);
    const QString statement = QStringLiteral("SELECT ") + query.select + query.from + query.order;
    QSqlQuery rows = sql_.exec(statement, query.values);
    const int columns = int(query.columns.size());
    // A size of zero or less becomes 1. Unraised, it would never equal the size of a batch that
    // has just grown, and all the rows would pile up into one.
    const int batchLimit = qMax(1, batchSize);
    QList<QVariantList> batch;
    batch.reserve(batchLimit);
    while (rows.next()) {
        QVariantList values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values.append(rows.value(c));
        batch.append(std::move(values));
        if (batch.size() == batchLimit) {
            // The batch is emptied right after this call, so the receiver must copy what it wants
            // to keep beyond it.
            if (!onBatch(batch))
                return false;
            batch.clear();
        }
    }
    // A step that failed ends the loop like the last row would: tell the two apart.
    if (rows.lastError().isValid())
        throw DbError(rows.lastError().databaseText(), rows.lastError().nativeErrorCode().toInt(), statement);
    // The last, shorter batch goes out only after the error check, so a failed reading never
    // delivers it; full batches handed over earlier stay with the receiver. When the rows divide
    // evenly, as 200 by 100, nothing is left and onBatch is not called with an empty batch.
    return batch.isEmpty() || onBatch(batch);
}

} // namespace clinic
