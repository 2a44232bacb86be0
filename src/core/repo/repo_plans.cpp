// Treatment plans (cases), their items, the synchronisation of the items with the work that
// visits, invoices and lab orders record, and the procedures catalogue.

#include "core/repo/clinic_repo.h"
#include "core/repo/billing_common.h"
#include "core/repo/fixed_words.h"
#include "core/repo/record_version.h"
#include "core/repo/stored_text.h"

#include "core/format/format.h"

#include <algorithm>
#include <cmath>

namespace clinic {

namespace {

const QString& kPlanned = words::kItemPlanned;
const QString& kCarriedOut = words::kItemCarriedOut;
const QString& kBilled = words::kItemBilled;
const QString kCarriedOutAndBilled = QStringLiteral("منفذ ومفوتر");
const QString& kCancelled = words::kCancelled;
const QString kDefaultTitle = QStringLiteral("خطة علاج");
const QString& kOpen = words::kCaseOpen;
const QString& kCompleted = words::kCaseCompleted;

// A number of a map, or the fallback when the key is missing or null.
double realOr(const Row& row, const QString& key, double fallback)
{
    return row.value(key).isNull() ? fallback : number(row, key);
}

QVariant integerOrNull(const Row& row, const QString& key)
{
    return row.value(key).isNull() ? billing::nullId() : QVariant(integer(row, key));
}

// SQLite's TRIM(x): spaces only, unlike QString::trimmed(). Stored names are compared the way
// the database would compare them.
QString sqlTrim(const QString& s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && s.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(begin, end - begin);
}

bool sameAmount(double a, double b) { return std::abs(a - b) < 0.0001; }

// The numbers written in a text, Arabic-Indic digits read as their values: "للسن ١١ و21" holds
// "11" and "21".
QStringList numbersIn(const QString& text)
{
    QStringList numbers;
    QString current;
    for (const QChar c : text) {
        if (c.isDigit()) {
            current += QChar(u'0' + c.digitValue());
        } else if (!current.isEmpty()) {
            numbers << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        numbers << current;
    return numbers;
}

// Whether lab work ("تاج زيركون للسن 11") is the work of a plan item: it names the item's
// procedure and, when the item is for a tooth or an area, that tooth (every number of it) or
// area.
bool labWorkServes(const QString& work, const QString& procedureName, const QString& tooth)
{
    if (procedureName.isEmpty() || procedureName.startsWith(billing::kLabWorkPrefix.trimmed())
        || !work.contains(procedureName))
        return false;
    const QString area = tooth.trimmed();
    if (area.isEmpty())
        return true;
    const QStringList teeth = numbersIn(area);
    if (teeth.isEmpty())
        return work.contains(area);
    const QStringList named = numbersIn(work);
    return std::all_of(teeth.cbegin(), teeth.cend(), [&named](const QString& t) { return named.contains(t); });
}

// A synchronisation word without its billed part: "مرسل للمعمل ومفوتر" -> "مرسل للمعمل".
QString withoutBilling(const QString& word)
{
    QString rest = word;
    rest.remove(QStringLiteral(" و") + kBilled).remove(kBilled);
    return rest.trimmed();
}

// One plan's items, held in memory while executed or billed lines are matched against them.
// Matching reads the plan once; only the items that really change are written, so a listing
// that finds everything up to date writes nothing.
class PlanItemSync {
public:
    PlanItemSync(const Sql& sql, qint64 caseId) : caseId_(caseId)
    {
        const Rows rows = sql.rows(QStringLiteral("SELECT id, procedure_name, tooth_no, qty, price, line_total, status, note "
                                                  "FROM treatment_plan_items WHERE plan_id = ? ORDER BY id ASC"),
                                   {caseId});
        items_.reserve(rows.size());
        for (const Row& r : rows) {
            Item item;
            item.id = integer(r, QStringLiteral("id"));
            item.matchName = sqlTrim(text(r, QStringLiteral("procedure_name")));
            item.toothNo = text(r, QStringLiteral("tooth_no"));
            item.qty = number(r, QStringLiteral("qty"));
            item.price = number(r, QStringLiteral("price"));
            item.lineTotal = number(r, QStringLiteral("line_total"));
            item.status = text(r, QStringLiteral("status"));
            item.note = r.value(QStringLiteral("note"));
            item.stored = {item.status, item.note, item.lineTotal};
            items_.append(item);
        }
    }

    // Each entry lands on the item named by its "__plan_item_id", else on the lowest-id item
    // with the same name, quantity and price (an item is not used up by a match), else, for a
    // lab line, on the lowest-id item whose work it is (labWorkServes; the item keeps its
    // amounts), or becomes a new item.
    void apply(const Rows& entries, const QString& statusWord)
    {
        for (const Row& entry : entries) {
            const QString name = text(entry, QStringLiteral("procedure_name")).trimmed();
            if (name.isEmpty())
                continue;
            const double qty = realOr(entry, QStringLiteral("qty"), 1);
            const double price = realOr(entry, QStringLiteral("price"), 0);
            const double lineTotal = ClinicRepo::lineTotal(qty, price);
            const QString originNote = text(entry, QStringLiteral("__plan_note")).trimmed();

            Item* match = itemWithId(entry.value(QStringLiteral("__plan_item_id")));
            if (!match)
                match = sameLine(name, qty, price);
            if (match)
                match->lineTotal = lineTotal;
            else
                match = servedByLabLine(name);
            if (match) {
                match->status = ClinicRepo::mergePlanItemStatus(match->status, wordFor(*match, name, statusWord));
                QString note = match->note.toString().trimmed();
                if (!originNote.isEmpty() && !note.contains(originNote))
                    note = note.isEmpty() ? originNote : note + QLatin1Char('\n') + originNote;
                match->note = note;
                continue;
            }
            Item added;
            added.matchName = name;
            added.qty = qty;
            added.price = price;
            added.lineTotal = lineTotal;
            const QString word = statusWord.trimmed();
            added.status = word.isEmpty() ? kPlanned : word;
            added.note = originNote;
            added.procedureId = integerOrNull(entry, QStringLiteral("procedure_id"));
            added.toothNo = storedText(text(entry, QStringLiteral("tooth_no")));
            items_.append(added);
        }
    }

    // For each line, the item whose billed work it carries out: the lowest-id item of the same
    // name, quantity and price that is billed and still to carry out
    // (words::planItemBilledAwaitingWork), each item claimed by one line at most. Lines that
    // place a lab order carry out nothing billed before.
    QList<std::optional<qint64>> billedWorkOf(const ClinicRepo::LineItems& lines) const
    {
        QList<std::optional<qint64>> claims;
        QList<qint64> claimed;
        for (const ClinicRepo::LineItem& line : lines) {
            std::optional<qint64> claim;
            if (!line.labOrder) {
                const QString name = line.procedureName.trimmed();
                for (const Item& item : items_) {
                    if (!item.isNew() && !claimed.contains(item.id) && words::planItemBilledAwaitingWork(item.status)
                        && item.matchName == name && sameAmount(item.qty, line.qty) && sameAmount(item.price, line.price)) {
                        claim = item.id;
                        claimed << item.id;
                        break;
                    }
                }
            }
            claims << claim;
        }
        return claims;
    }

    bool hasChanges() const
    {
        return std::any_of(items_.cbegin(), items_.cend(), [](const Item& i) { return i.isNew() || i.isChanged(); });
    }

    void write(const Sql& sql, const QVariant& userId, const QString& now) const
    {
        for (const Item& item : items_) {
            if (item.isNew()) {
                sql.exec(QStringLiteral("INSERT INTO treatment_plan_items (plan_id, procedure_id, procedure_name, tooth_no, "
                                        "qty, price, line_total, status, note, created_at, created_by) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {caseId_, item.procedureId, item.matchName, item.toothNo, item.qty, item.price, item.lineTotal,
                          item.status, item.note, now, userId});
            } else if (item.isChanged()) {
                sql.exec(QStringLiteral("UPDATE treatment_plan_items SET status = ?, line_total = ?, note = ?, updated_by = ? "
                                        "WHERE id = ?"),
                         {item.status, item.lineTotal, item.note, userId, item.id});
            }
        }
    }

private:
    struct Item;

    Item* itemWithId(const QVariant& id)
    {
        if (id.isNull() || !id.isValid())
            return nullptr;
        const auto found = std::find_if(items_.begin(), items_.end(),
                                        [wanted = id.toLongLong()](const Item& item) { return item.id == wanted; });
        return found == items_.end() ? nullptr : &*found;
    }
    Item* sameLine(const QString& name, double qty, double price)
    {
        const auto found = std::find_if(items_.begin(), items_.end(), [&](const Item& item) {
            return item.matchName == name && sameAmount(item.qty, qty) && sameAmount(item.price, price);
        });
        return found == items_.end() ? nullptr : &*found;
    }
    // The word a line merges into the item it landed on. A lab line on the item whose work it
    // serves bills the laboratory's cost, not the item's own work: an item not billed yet stays
    // to bill (the invoice from the plan still offers it).
    static QString wordFor(const Item& item, const QString& lineName, const QString& statusWord)
    {
        const bool servesAnother = lineName.startsWith(billing::kLabWorkPrefix) && item.matchName != lineName;
        return servesAnother && !item.status.contains(kBilled) ? withoutBilling(statusWord) : statusWord;
    }
    Item* servedByLabLine(const QString& name)
    {
        if (!name.startsWith(billing::kLabWorkPrefix))
            return nullptr;
        const QString work = name.mid(billing::kLabWorkPrefix.size());
        const auto found = std::find_if(items_.begin(), items_.end(), [&work](const Item& item) {
            return item.status.trimmed() != kCancelled && labWorkServes(work, item.matchName, item.toothNo);
        });
        return found == items_.end() ? nullptr : &*found;
    }

    struct Stored {
        QString status;
        QVariant note;
        double lineTotal = 0;
    };
    struct Item {
        qint64 id = 0;          // 0 for an item this sync adds
        QString matchName;      // the stored name as TRIM() gives it; the name to insert for a new item
        double qty = 1;
        double price = 0;
        double lineTotal = 0;
        QString status;
        QVariant note;
        QVariant procedureId;   // new items only
        QString toothNo;
        Stored stored;

        bool isNew() const { return id == 0; }
        bool isChanged() const
        {
            return status != stored.status || lineTotal != stored.lineTotal || note.isNull() != stored.note.isNull()
                   || note.toString() != stored.note.toString();
        }
    };

    qint64 caseId_;
    QList<Item> items_;
};

} // namespace

QString ClinicRepo::mergePlanItemStatus(const QString& current, const QString& incoming)
{
    const QString cur = current.trimmed();
    const QString in = incoming.trimmed();
    if (in.isEmpty())
        return cur.isEmpty() ? kPlanned : cur;
    if (cur.isEmpty() || cur == kPlanned)
        return in;
    if (cur.contains(in))
        return cur;
    if ((cur.contains(kCarriedOut) && in.contains(kBilled)) || (cur.contains(kBilled) && in.contains(kCarriedOut)))
        return kCarriedOutAndBilled;
    if (cur.contains(kCancelled))
        return cur;
    return cur + QStringLiteral(" / ") + in;
}

void ClinicRepo::syncTreatmentPlanItemsOn(const Rows& entries, const QVariant& caseId, const QString& statusWord) const
{
    const qint64 id = caseId.toLongLong();
    if (id <= 0 || entries.isEmpty())
        return;
    // Joins the caller's transaction when there is one. The plan's items are read and written
    // back as one: another workstation's document on the same plan waits until this one is saved.
    Transaction tx(db_);
    sql_.dialect().serialiseRow(sql_, QStringLiteral("clinic_cases"), id);
    PlanItemSync sync(sql_, id);
    sync.apply(entries, statusWord);
    if (sync.hasChanges()) {
        sync.write(sql_, userIdValue(), sql_.now());
        // A plan dialog opened before this document would save its older items over these.
        sql_.exec(QStringLiteral("UPDATE clinic_cases SET %1 WHERE id = ?").arg(QLatin1String(kRaiseVersion)), {id});
    }
    tx.commit();
}

QList<std::optional<qint64>> ClinicRepo::billedPlanWorkOf(qint64 caseId, const LineItems& lines) const
{
    if (caseId <= 0)
        return QList<std::optional<qint64>>(lines.size());
    return PlanItemSync(sql_, caseId).billedWorkOf(lines);
}

QList<bool> ClinicRepo::visitLinesBilledBefore(qint64 caseId, const LineItems& lines) const
{
    QList<bool> billed;
    for (const std::optional<qint64>& item : billedPlanWorkOf(caseId, lines))
        billed << item.has_value();
    return billed;
}

void ClinicRepo::backfillTreatmentPlanItemsFromMovements(qint64 caseId) const
{
    if (caseId <= 0)
        return;
    const Rows invoiceLines = sql_.rows(
        QStringLiteral("SELECT ii.procedure_name, ii.qty, ii.price, "
                       "'مضاف تلقائياً من فاتورة ' || COALESCE(i.inv_no, '') AS __plan_note "
                       "FROM invoice_items ii JOIN invoices i ON i.id = ii.invoice_id "
                       "WHERE i.case_id = ? AND TRIM(COALESCE(ii.procedure_name, '')) <> '' "
                       "ORDER BY i.id ASC, ii.id ASC"),
        {caseId});
    const Rows visitLines = sql_.rows(
        QStringLiteral("SELECT vi.procedure_name, vi.qty, vi.price, "
                       "'مضاف تلقائياً من جلسة ' || COALESCE(v.visit_no, '') AS __plan_note "
                       "FROM visit_items vi JOIN visits v ON v.id = vi.visit_id "
                       "WHERE v.case_id = ? AND TRIM(COALESCE(vi.procedure_name, '')) <> '' "
                       "ORDER BY v.id ASC, vi.id ASC"),
        {caseId});
    if (invoiceLines.isEmpty() && visitLines.isEmpty())
        return;
    PlanItemSync sync(sql_, caseId);
    sync.apply(invoiceLines, kBilled);
    sync.apply(visitLines, kCarriedOut);
    if (!sync.hasChanges())
        return;
    // The plan's version stays: what this writes follows from the documents alone and is
    // written again by the next read if a dialog opened before it saves over it, whereas a
    // raised version would refuse the save of the very dialog whose opening read the items.
    Transaction tx(db_);
    sync.write(sql_, userIdValue(), sql_.now());
    tx.commit();
}

namespace {

// Open plans first, then those in progress, completed and any other; newest first within each.
QString statusRank(const QString& alias)
{
    return QStringLiteral("CASE %1.status WHEN ? THEN 0 WHEN ? THEN 1 WHEN ? THEN 2 ELSE 3 END").arg(alias);
}
const QVariantList& statusRankWords()
{
    static const QVariantList words = {words::kCaseOpen, words::kCaseInProgress, words::kCaseCompleted};
    return words;
}
constexpr int kLastStatusRank = 3;

// The columns of listCases: each plan with its patient, its doctor and its sums.
const QString kCaseFigures = QStringLiteral(
    "SELECT c.*, p.name AS patient_name, p.code AS patient_code, d.name AS doctor_name, d.commission_percent, "
    "(SELECT TOTAL(line_total) FROM treatment_plan_items t WHERE t.plan_id = c.id) AS planned_total, "
    "(SELECT COUNT(*) FROM treatment_plan_items t WHERE t.plan_id = c.id) AS plan_items_count, "
    "(SELECT TOTAL(total) FROM invoices i WHERE i.case_id = c.id) AS total_billed, "
    "(SELECT TOTAL(amount) FROM receipts r WHERE r.case_id = c.id) AS total_paid, "
    "(SELECT COUNT(*) FROM visits v WHERE v.case_id = c.id) AS visits_count "
    "FROM clinic_cases c JOIN patients p ON p.id = c.patient_id JOIN doctors d ON d.id = c.doctor_id ");

QString caseOrder()
{
    return QStringLiteral("ORDER BY %1, c.id DESC").arg(statusRank(QStringLiteral("c")));
}

// The figures derived from the sums, worked out here rather than by repeating the sub-selects.
template <typename Result>
Result withCaseShares(Result rows)
{
    const auto billed = [](const auto& row) { return number(row.value(QStringLiteral("total_billed"))); };
    const auto paid = [](const auto& row) { return number(row.value(QStringLiteral("total_paid"))); };
    const auto percent = [](const auto& row) { return number(row.value(QStringLiteral("commission_percent"))); };
    setColumn(rows, QStringLiteral("balance"), [&](const auto& row) { return billed(row) - paid(row); });
    setColumn(rows, QStringLiteral("doctor_share_paid"), [&](const auto& row) { return paid(row) * percent(row) / 100; });
    setColumn(rows, QStringLiteral("doctor_share_billed"), [&](const auto& row) { return billed(row) * percent(row) / 100; });
    return rows;
}

// Every plan (of one patient when given) in listCases order: one statement.
template <typename Result>
Result allCases(const Sql& sql, std::optional<qint64> patientId)
{
    QString where;
    QVariantList values;
    if (patientId) {
        where = QStringLiteral("WHERE c.patient_id = ? ");
        values << *patientId;
    }
    return withCaseShares(sql.read<Result>(kCaseFigures + where + caseOrder(), values + statusRankWords()));
}

} // namespace

Rows ClinicRepo::listCases(std::optional<qint64> patientId) const
{
    return allCases<Rows>(sql_, patientId);
}

CompactRows ClinicRepo::listCasesPage(std::optional<qint64> beforeId, int limit) const
{
    return limit < 0 ? allCases<CompactRows>(sql_, std::nullopt) : withCaseShares(casesPage(beforeId, limit));
}

CompactRows ClinicRepo::casesPage(std::optional<qint64> beforeId, int limit) const
{
    // Sorting every plan by status for each page would cost the whole table per page. Within one
    // status rank the order is the ids', so the page is gathered rank by rank from where the
    // case `beforeId` stands, each read walking the ids downwards and stopping once the page is
    // full; only the page's own rows then get their figures.
    int rank = 0;
    if (beforeId) {
        const QVariant before = sql_.scalar(
            QStringLiteral("SELECT %1 FROM clinic_cases b WHERE b.id = ?").arg(statusRank(QStringLiteral("b"))),
            statusRankWords() + QVariantList{*beforeId});
        if (before.isNull())
            return {};   // the case the list stopped at is gone: the reader starts again
        rank = before.toInt();
    }
    const int startRank = rank;
    QVariantList ids;
    for (; rank <= kLastStatusRank && ids.size() < limit; ++rank) {
        QString statement = QStringLiteral("SELECT c.id FROM clinic_cases c JOIN patients p ON p.id = c.patient_id "
                                           "JOIN doctors d ON d.id = c.doctor_id WHERE %1 = ? ")
                                .arg(statusRank(QStringLiteral("c")));
        QVariantList values = statusRankWords() + QVariantList{rank};
        if (beforeId && rank == startRank) {
            statement += QStringLiteral("AND c.id < ? ");
            values << *beforeId;
        }
        statement += QStringLiteral("ORDER BY c.id DESC LIMIT ?");
        values << limit - int(ids.size());
        for (const Row& row : sql_.rows(statement, values))
            ids << row.value(QStringLiteral("id"));
    }
    if (ids.isEmpty())
        return {};
    const QString marks = QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(','));
    return sql_.compactRows(kCaseFigures + QStringLiteral("WHERE c.id IN (%1) ").arg(marks) + caseOrder(), ids + statusRankWords());
}

Row ClinicRepo::getCase(qint64 caseId) const
{
    return sql_.row(QStringLiteral("SELECT c.*, p.name AS patient_name, d.name AS doctor_name, d.commission_percent "
                                   "FROM clinic_cases c JOIN patients p ON p.id = c.patient_id "
                                   "JOIN doctors d ON d.id = c.doctor_id WHERE c.id = ? LIMIT 1"),
                    {caseId});
}

Row ClinicRepo::resolveCaseDoctor(const QVariant& caseId, const QVariant& doctorId, const QString& doctor) const
{
    QVariant resolvedId = doctorId.isNull() ? billing::nullId() : QVariant(doctorId.toLongLong());
    QString resolvedName = doctor.trimmed();
    if (!caseId.isNull()) {
        const Row found = getCase(caseId.toLongLong());
        if (!found.isEmpty()) {
            resolvedId = integer(found, QStringLiteral("doctor_id"));
            if (!found.value(QStringLiteral("doctor_name")).isNull())
                resolvedName = text(found, QStringLiteral("doctor_name")).trimmed();
        }
    }
    return {{QStringLiteral("doctor_id"), resolvedId}, {QStringLiteral("doctor"), resolvedName}};
}

qint64 ClinicRepo::saveTreatmentPlan(qint64 patientId, std::optional<qint64> caseId, qint64 doctorId,
                                     const QString& title, const QString& status, const QString& notes,
                                     const PlanItems& items, std::optional<qint64> seenVersion)
{
    const QString planTitle = title.trimmed().isEmpty() ? kDefaultTitle : title.trimmed();
    const QString planStatus = status.trimmed().isEmpty() ? kOpen : status.trimmed();
    const QString now = sql_.now();
    const QVariant user = userIdValue();

    Transaction tx(db_);
    // The plan's doctor becomes the patient's treating doctor. Only a change raises the patient's
    // version: the same doctor again leaves a patient dialog open elsewhere free to save.
    sql_.exec(QStringLiteral("UPDATE patients SET doctor_id = ?, updated_by = ?, %1 "
                             "WHERE id = ? AND (doctor_id IS NULL OR doctor_id <> ?)")
                  .arg(QLatin1String(kRaiseVersion)),
              {doctorId, user, patientId, doctorId});
    qint64 id = 0;
    if (!caseId) {
        id = sql_.insert(QStringLiteral("INSERT INTO clinic_cases (case_no, patient_id, doctor_id, title, status, notes, "
                                        "created_at, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {nextCaseNo(), patientId, doctorId, planTitle, planStatus, storedText(notes), now, user});
    } else {
        id = *caseId;
        const QVariant closedAt = planStatus == kCompleted ? QVariant(now) : QVariant(QMetaType(QMetaType::QString));
        updateRecord(sql_, {QStringLiteral("clinic_cases"), id, seenVersion, QStringLiteral("case not found")},
                     QStringLiteral("doctor_id = ?, title = ?, status = ?, notes = ?, updated_by = ?, closed_at = ?"),
                     {doctorId, planTitle, planStatus, storedText(notes), user, closedAt});
        // An edit replaces the whole item list.
        sql_.exec(QStringLiteral("DELETE FROM treatment_plan_items WHERE plan_id = ?"), {id});
    }
    for (const PlanItem& item : items) {
        const QString name = item.procedureName.trimmed();
        if (name.isEmpty())
            continue;
        const QString itemStatus = item.status.trimmed();
        sql_.exec(QStringLiteral("INSERT INTO treatment_plan_items (plan_id, procedure_id, procedure_name, tooth_no, qty, "
                                 "price, line_total, status, note, created_at, created_by) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {id, billing::idOrNull(item.procedureId), name,
                   storedText(item.toothNo), item.qty, item.price, item.lineTotal(),
                   itemStatus.isEmpty() ? kPlanned : itemStatus, storedText(item.note), now, user});
    }
    log(caseId ? QStringLiteral("update") : QStringLiteral("create"), QStringLiteral("clinic_cases"), id, planTitle);
    tx.commit();
    return id;
}

Rows ClinicRepo::listTreatmentPlanItems(qint64 caseId) const
{
    backfillTreatmentPlanItemsFromMovements(caseId);
    return sql_.rows(QStringLiteral("SELECT t.*, p.name AS procedure_master_name, p.default_price "
                                    "FROM treatment_plan_items t LEFT JOIN procedures p ON p.id = t.procedure_id "
                                    "WHERE t.plan_id = ? ORDER BY t.id ASC"),
                     {caseId});
}

ClinicRepo::PlanItem ClinicRepo::PlanItem::fromRow(const Row& row)
{
    PlanItem item;
    if (!row.value(QStringLiteral("procedure_id")).isNull())
        item.procedureId = integer(row, QStringLiteral("procedure_id"));
    item.procedureName = text(row, QStringLiteral("procedure_name"));
    item.toothNo = text(row, QStringLiteral("tooth_no"));
    item.qty = realOr(row, QStringLiteral("qty"), 1);
    item.price = realOr(row, QStringLiteral("price"), 0);
    item.status = text(row, QStringLiteral("status"));
    item.note = text(row, QStringLiteral("note"));
    return item;
}

double ClinicRepo::planItemsTotal(const PlanItems& items)
{
    double total = 0;
    for (const PlanItem& item : items)
        total += item.qty * item.price;
    return total;
}

double ClinicRepo::planValue(const Row& plan, const Rows& items)
{
    if (items.isEmpty())
        return number(plan, QStringLiteral("planned_total"));
    double total = 0;
    for (const Row& item : items)
        total += number(item, QStringLiteral("line_total"));
    return total;
}

Rows ClinicRepo::listProcedures() const
{
    return sql_.rows(QStringLiteral("SELECT * FROM procedures ORDER BY name ASC"));
}

qint64 ClinicRepo::createProcedure(const QString& name, double defaultPrice)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw StoreError(FailureKind::Required, QStringLiteral("procedure name is required"));
    Transaction tx(db_);
    const qint64 id = sql_.insert(QStringLiteral("INSERT INTO procedures (name, default_price, created_by) VALUES (?, ?, ?)"),
                                  {trimmed, defaultPrice, userIdValue()});
    log(QStringLiteral("create"), QStringLiteral("procedures"), id, trimmed);
    tx.commit();
    return id;
}

} // namespace clinic
