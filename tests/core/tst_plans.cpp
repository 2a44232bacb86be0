// Treatment plans: the status merge rule, plan-item synchronisation, the backfill from invoices
// and visits, plan saving and listing, the doctor of a case and the procedures catalogue.

#include "support/test_clinic.h"

#include "core/format/format.h"

#include <QtTest>

namespace clinic {

namespace {

// The status words as they stand in treatment_plan_items.status; the tests compare the full text,
// so one changed letter breaks them. kBoth is a phrase of its own for carried out plus billed, not
// the two words joined with " / " as other pairs are.
const QString kPlanned = QStringLiteral("مخطط");
const QString kCarriedOut = QStringLiteral("منفذ");
const QString kBilled = QStringLiteral("مفوتر");
const QString kBoth = QStringLiteral("منفذ ومفوتر");
const QString kCancelled = QStringLiteral("ملغى");

// Builds a movement line in the shape syncTreatmentPlanItemsOn takes. The note travels under the
// key __plan_note, next to the line's own columns.
Row entry(const QString& name, double qty, double price, const QString& note = QString())
{
    Row e{{QStringLiteral("procedure_name"), name}, {QStringLiteral("qty"), qty}, {QStringLiteral("price"), price}};
    // A null note leaves the key out altogether, so a test can also cover lines without a note; an
    // empty but non-null string would still add the key.
    if (!note.isNull())
        e.insert(QStringLiteral("__plan_note"), note);
    return e;
}

// A doctor, a patient and one plan made straight in the tables.
struct PlanFixture {
    // The inserts run in the order doctor, patient, case because each later row stores the ids of
    // the earlier ones. They bypass ClinicRepo, so the tests that count activity_log entries
    // measure the repo calls and not this setup. In the constructor body the name sql means the
    // parameter, not the member.
    explicit PlanFixture(const Sql& sql) : sql(sql)
    {
        // The 10 percent commission is what the doctor's share figures in listCasesFiguresAndOrder
        // are worked out from.
        doctorId = sql.insert(QStringLiteral("INSERT INTO doctors (code, name, commission_percent, created_at) "
                                             "VALUES ('DR-0001', 'د. سامي', 10, 'x')"));
        patientId = sql.insert(QStringLiteral("INSERT INTO patients (code, name, doctor_id) VALUES ('P-0001', 'مريم', ?)"),
                               {doctorId});
        // No status is given, so the case starts with the table's default. The case number
        // CASE-000001 is taken from here on, which matters to a test that checks numbering.
        caseId = sql.insert(QStringLiteral("INSERT INTO clinic_cases (case_no, patient_id, doctor_id, title, created_at) "
                                           "VALUES ('CASE-000001', ?, ?, 'خطة علاج', 'x')"),
                            {patientId, doctorId});
    }

    // Adds a plan item directly, without trimming or merging, so a test can store a name with
    // stray spaces. The default status repeats the text of kPlanned and has to stay equal to it.
    qint64 addItem(const QString& name, double qty, double price, const QString& status = QStringLiteral("مخطط"),
                   const QString& note = QString()) const
    {
        return sql.insert(QStringLiteral("INSERT INTO treatment_plan_items (plan_id, procedure_name, qty, price, line_total, "
                                         "status, note, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'x')"),
                          {caseId, name, qty, price, round2(qty * price), status, note});
    }

    // The invoice total comes from the argument and is not summed from the lines, whose line_total
    // is stored as 0. A test can therefore bill 200 with no lines, or give lines with no billed
    // amount. Name, qty and price are the line values copied; a __plan_note or procedure_id in the
    // row is not stored.
    qint64 addInvoice(const QString& invNo, const QList<Row>& lines, double total = 0) const
    {
        const qint64 id = sql.insert(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, case_id, total) "
                                                    "VALUES (?, 'x', ?, ?, ?)"),
                                     {invNo, patientId, caseId, total});
        for (const Row& l : lines)
            sql.exec(QStringLiteral("INSERT INTO invoice_items (invoice_id, procedure_name, qty, price, line_total) "
                                    "VALUES (?, ?, ?, ?, 0)"),
                     {id, l.value(QStringLiteral("procedure_name")), l.value(QStringLiteral("qty")), l.value(QStringLiteral("price"))});
        return id;
    }

    // Like addInvoice, but a visit has no total. The visit number matters because the backfill
    // writes it into the plan item's note.
    qint64 addVisit(const QString& visitNo, const QList<Row>& lines) const
    {
        const qint64 id = sql.insert(QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id, case_id) VALUES (?, 'x', ?, ?)"),
                                     {visitNo, patientId, caseId});
        for (const Row& l : lines)
            sql.exec(QStringLiteral("INSERT INTO visit_items (visit_id, procedure_name, qty, price, line_total) "
                                    "VALUES (?, ?, ?, ?, 0)"),
                     {id, l.value(QStringLiteral("procedure_name")), l.value(QStringLiteral("qty")), l.value(QStringLiteral("price"))});
        return id;
    }

    // Ordering by id gives insertion order: items put in by the fixture come first and items added
    // later by the repo come last. The tests rely on this when they index the result.
    Rows items() const
    {
        return sql.rows(QStringLiteral("SELECT * FROM treatment_plan_items WHERE plan_id = ? ORDER BY id"), {caseId});
    }

    Sql sql;
    qint64 doctorId = 0;
    qint64 patientId = 0;
    qint64 caseId = 0;
};

} // namespace

// QtTest runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for the slot of the same name. Tests that need a database create their own TestClinic as a
// local, so none of them depends on rows left by another.
class TestPlans : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The merge takes the stored word and the incoming word and is not a plain overwrite. The rows
    // fix which words give way, which are kept and which are combined.
    void mergeStatus_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("expected");
        const QString doneThenBilled = QStringLiteral("منجز / مفوتر");
        const QString sentBilled = QStringLiteral("مرسل للمعمل ومفوتر");
        const QString received = QStringLiteral("مستلم من المعمل");
        // Planned is the one word here that is replaced outright; it never shows up in a combined
        // status.
        QTest::newRow("planned takes the word") << kPlanned << kCarriedOut << kCarriedOut;
        // This row and the next reach the same result from either side, so it does not matter
        // whether the invoice or the visit is recorded first.
        QTest::newRow("carried out, then billed") << kCarriedOut << kBilled << kBoth;
        QTest::newRow("billed, then carried out") << kBilled << kCarriedOut << kBoth;
        QTest::newRow("billed + both") << kBilled << kBoth << kBoth;
        QTest::newRow("both already holds billed") << kBoth << kBilled << kBoth;
        QTest::newRow("cancelled stays cancelled") << kCancelled << kCarriedOut << kCancelled;
        // A pair without a phrase of its own is joined with " / ", current word first.
        QTest::newRow("done + billed are joined") << QStringLiteral("منجز") << kBilled << doneThenBilled;
        // The joined text already holds billed, so adding carried out gives kBoth instead of a
        // third part after another " / ".
        QTest::newRow("joined + carried out") << doneThenBilled << kCarriedOut << kBoth;
        // The current text contains the billed word inside a longer phrase, yet the incoming word
        // is neither carried out nor billed, so the phrase stays whole and the new word is
        // appended.
        QTest::newRow("lab sent + received") << sentBilled << received << sentBilled + QStringLiteral(" / ") + received;
        // Blank text counts as empty, and two empty sides fall back to planned, so the merge gives
        // a usable status even for an item stored without one.
        QTest::newRow("both empty") << QString() << QStringLiteral("  ") << kPlanned;
        // When one side is empty the other wins, trimmed. The next line checks the same thing the
        // other way round.
        QTest::newRow("incoming empty keeps current") << QStringLiteral(" منجز ") << QString() << QStringLiteral("منجز");
        QTest::newRow("current empty") << QString() << QStringLiteral(" منفذ ") << kCarriedOut;
        QTest::newRow("same word") << kCarriedOut << kCarriedOut << kCarriedOut;
    }

    // The merge is called as a static function on plain strings, so this test needs no database.
    void mergeStatus()
    {
        QFETCH(QString, current);
        QFETCH(QString, incoming);
        QFETCH(QString, expected);
        QCOMPARE(ClinicRepo::mergePlanItemStatus(current, incoming), expected);
    }

    // The match key: trimmed name, quantity and price within 0.0001; the tooth does not count.
    void syncMatchesOnNameQtyAndPrice_data()
    {
        // Just the stored side varies. The incoming line in the test is the same each time: the
        // name with a space on both ends, qty 1, price 100.
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<double>("storedQty");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << QStringLiteral("حشوة") << 1.0 << 100.0 << true;
        QTest::newRow("stored name with spaces") << QStringLiteral("  حشوة ") << 1.0 << 100.0 << true;
        // Both numbers are off by 0.00005, half of the tolerance, so the item still matches.
        QTest::newRow("within 0.0001") << QStringLiteral("حشوة") << 1.00005 << 99.99995 << true;
        QTest::newRow("other quantity") << QStringLiteral("حشوة") << 2.0 << 100.0 << false;
        // A difference of one cent is a hundred times the tolerance and makes it another item.
        QTest::newRow("other price") << QStringLiteral("حشوة") << 1.0 << 100.01 << false;
        // The stored name starts with the incoming one, which shows that whole names are compared
        // and a prefix is not enough.
        QTest::newRow("other name") << QStringLiteral("حشوة عصب") << 1.0 << 100.0 << false;
    }

    void syncMatchesOnNameQtyAndPrice()
    {
        QFETCH(QString, storedName);
        QFETCH(double, storedQty);
        QFETCH(double, storedPrice);
        QFETCH(bool, matches);
        test::TestClinic clinic;
        // A user has to be signed in for the updated_by check further down to find a value.
        clinic.signInAsAdmin();
        const PlanFixture plan(clinic.sql());
        const qint64 itemId = plan.addItem(storedName, storedQty, storedPrice);
        clinic.repo().syncTreatmentPlanItemsOn({entry(QStringLiteral(" حشوة "), 1, 100, QStringLiteral("مضاف تلقائياً من جلسة VIS-000001"))},
                                               plan.caseId, kCarriedOut);
        const Rows items = plan.items();
        // A match updates the stored item in place and leaves one row; without a match the line
        // becomes a second item.
        QCOMPARE(items.size(), matches ? 1 : 2);
        const Row& first = items.first();
        // The stored item takes the incoming word when it matched, and must still be planned when
        // a new item was added instead.
        QCOMPARE(text(first, QStringLiteral("status")), matches ? kCarriedOut : kPlanned);
        if (matches) {
            QCOMPARE(text(first, QStringLiteral("note")), QStringLiteral("مضاف تلقائياً من جلسة VIS-000001"));
            // For the tolerance row 1.00005 x 99.99995 is about 100.00495, which rounds to 100.00,
            // so the expected total is the same in all matching cases.
            QCOMPARE(number(first, QStringLiteral("line_total")), 100.0);
            QCOMPARE(number(first, QStringLiteral("qty")), storedQty);  // qty and price are not touched
            // Trimming is for comparison; the stored name keeps its spaces after the update.
            QCOMPARE(text(first, QStringLiteral("procedure_name")), storedName);
            QVERIFY(!first.value(QStringLiteral("updated_by")).isNull());
            return;
        }
        // The new item has the highest id and so comes last. Its name is stored trimmed, although
        // the incoming line had spaces around it.
        const Row& added = items.last();
        QCOMPARE(text(added, QStringLiteral("procedure_name")), QStringLiteral("حشوة"));
        QCOMPARE(number(added, QStringLiteral("qty")), 1.0);
        QCOMPARE(number(added, QStringLiteral("price")), 100.0);
        QCOMPARE(number(added, QStringLiteral("line_total")), 100.0);
        QCOMPARE(text(added, QStringLiteral("status")), kCarriedOut);
        QCOMPARE(text(added, QStringLiteral("note")), QStringLiteral("مضاف تلقائياً من جلسة VIS-000001"));
        QCOMPARE(integer(first, QStringLiteral("id")), itemId);
    }

    // Two stored items have the same key here, and the sync has to pick one of them consistently.
    // The item with the lowest id takes all the updates, while its twin stays planned and without
    // a note.
    void syncUpdatesLowestIdAndAppendsNotesOnce()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        const qint64 first = plan.addItem(QStringLiteral("X"), 1, 100, kPlanned, QStringLiteral("ملاحظة الطبيب"));
        plan.addItem(QStringLiteral("X"), 1, 100);
        const QString invoiceNote = QStringLiteral("مضاف تلقائياً من فاتورة INV-000001");
        const QString visitNote = QStringLiteral("مضاف تلقائياً من جلسة VIS-000001");
        ClinicRepo& repo = clinic.repo();
        // Two equal lines in one call both land on the first item; the second line does not move
        // on to the second item. Their notes are equal, so the text is added once.
        repo.syncTreatmentPlanItemsOn({entry(QStringLiteral("X"), 1, 100, invoiceNote), entry(QStringLiteral("X"), 1, 100, invoiceNote)},
                                      plan.caseId, kBilled);
        // The visit finds the same item, now billed, and the merge rule turns billed plus carried
        // out into kBoth.
        repo.syncTreatmentPlanItemsOn({entry(QStringLiteral("X"), 1, 100, visitNote)}, plan.caseId, kCarriedOut);
        const Rows items = plan.items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(integer(items[0], QStringLiteral("id")), first);
        QCOMPARE(text(items[0], QStringLiteral("status")), kBoth);
        // Notes are appended on new lines in the order they arrive, after the doctor's own text,
        // which must not be lost.
        QCOMPARE(text(items[0], QStringLiteral("note")),
                 QStringLiteral("ملاحظة الطبيب\n") + invoiceNote + QLatin1Char('\n') + visitNote);
        QCOMPARE(text(items[1], QStringLiteral("status")), kPlanned);
        QCOMPARE(text(items[1], QStringLiteral("note")), QString());
    }

    // Covers what a new item takes from its line and what a repeated, blank or cancelled line
    // does, all within one call.
    void syncAddsNewItemsOnceWithTheWord()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        plan.addItem(QStringLiteral("Y"), 1, 50, kCancelled);
        Row withTooth = entry(QStringLiteral("X"), 3, 0.1, QStringLiteral("ن"));
        withTooth.insert(QStringLiteral("tooth_no"), QStringLiteral(" 14 "));
        // The id is passed as a double and must still be stored as the integer 1.
        withTooth.insert(QStringLiteral("procedure_id"), 1.0);
        // A line may carry keys that are not plan item columns; they must not reach the insert.
        withTooth.insert(QStringLiteral("unrelated"), QStringLiteral("ignored"));
        // Two equal lines without a plan item make one item; blank names are skipped; a
        // cancelled item keeps its status but takes the note.
        clinic.repo().syncTreatmentPlanItemsOn(
            {withTooth, entry(QStringLiteral("X"), 3, 0.1, QStringLiteral("ن")), entry(QStringLiteral("  "), 1, 1),
             entry(QStringLiteral("Y"), 1, 50, QStringLiteral("تم استلام طلب المعمل LABO-000001"))},
            plan.caseId, QStringLiteral(" مرسل للمعمل ومفوتر "));
        const Rows items = plan.items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(text(items[0], QStringLiteral("status")), kCancelled);
        QCOMPARE(text(items[0], QStringLiteral("note")), QStringLiteral("تم استلام طلب المعمل LABO-000001"));
        const Row& added = items[1];
        QCOMPARE(text(added, QStringLiteral("procedure_name")), QStringLiteral("X"));
        // The tooth comes from the first of the two equal lines. The second has no tooth, matches
        // the item just added and must not clear it.
        QCOMPARE(text(added, QStringLiteral("tooth_no")), QStringLiteral("14"));
        QCOMPARE(integer(added, QStringLiteral("procedure_id")), 1);
        QCOMPARE(number(added, QStringLiteral("line_total")), 0.3);
        // The word given to the call had spaces around it and is stored trimmed. The second equal
        // line merges the same word again, which leaves it single.
        QCOMPARE(text(added, QStringLiteral("status")), QStringLiteral("مرسل للمعمل ومفوتر"));
        QCOMPARE(text(added, QStringLiteral("note")), QStringLiteral("ن"));
        QVERIFY(!text(added, QStringLiteral("created_at")).isEmpty());
    }

    void syncDefaultsAndNoOps()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        ClinicRepo& repo = clinic.repo();
        // A plan id of 0 or null means the movement belongs to no plan, and the call does nothing.
        // An empty list of lines has no effect either.
        repo.syncTreatmentPlanItemsOn({entry(QStringLiteral("X"), 1, 1)}, 0, kBilled);
        repo.syncTreatmentPlanItemsOn({entry(QStringLiteral("X"), 1, 1)}, QVariant(), kBilled);
        repo.syncTreatmentPlanItemsOn({}, plan.caseId, kBilled);
        QVERIFY(plan.items().isEmpty());
        // Missing qty and price read as 1 and 0; an empty word gives a planned item.
        repo.syncTreatmentPlanItemsOn({Row{{QStringLiteral("procedure_name"), QStringLiteral("X")},
                                           {QStringLiteral("qty"), QVariant()}}},
                                      plan.caseId, QString());
        const Rows items = plan.items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(number(items[0], QStringLiteral("qty")), 1.0);
        QCOMPARE(number(items[0], QStringLiteral("price")), 0.0);
        QCOMPARE(text(items[0], QStringLiteral("status")), kPlanned);
        // With no procedure id in the line the column is left null rather than 0, which would be a
        // reference to a procedure.
        QVERIFY(items[0].value(QStringLiteral("procedure_id")).isNull());
        QCOMPARE(text(items[0], QStringLiteral("tooth_no")), QString());
    }

    // Inside a caller's transaction the plan changes commit or roll back with the movement.
    void syncRollsBackWithTheCaller()
    {
        // The sync runs inside the caller's transaction and must not commit by itself; if it did,
        // the changes to X and Z would survive the failure below.
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        plan.addItem(QStringLiteral("X"), 1, 100);
        try {
            Transaction tx(clinic.sql().database());
            clinic.repo().syncTreatmentPlanItemsOn({entry(QStringLiteral("X"), 1, 100, QStringLiteral("ن")),
                                                    entry(QStringLiteral("Z"), 1, 5)},
                                                   plan.caseId, kCarriedOut);
            // The missing table raises a DbError after the sync has written its changes but before
            // the commit. Leaving the block then destroys tx without a commit, which rolls the
            // work back.
            clinic.sql().exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
            tx.commit();
            QFAIL("no error");
        } catch (const DbError&) {
        }
        // X has its old status and empty note again, and Z, which the sync had added, is gone.
        const Rows items = plan.items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items[0], QStringLiteral("status")), kPlanned);
        QCOMPARE(text(items[0], QStringLiteral("note")), QString());
    }

    // The backfill replays the stored movements of a case through the plan items, so a plan picks
    // up what was billed and done without a direct sync call.
    void backfillFromInvoicesThenVisits()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        plan.addItem(QStringLiteral("X"), 1, 100);
        // Same name and price but qty 2, so neither movement matches this item and it has to stay
        // planned.
        plan.addItem(QStringLiteral("X"), 2, 100);
        // The visit is inserted before the invoice, yet the expected note lists the invoice first:
        // the backfill goes through invoices before visits whatever the insertion order. The blank
        // line must not create an item.
        plan.addVisit(QStringLiteral("VIS-000001"), {entry(QStringLiteral("X"), 1, 100), entry(QStringLiteral(" "), 1, 1)});
        plan.addInvoice(QStringLiteral("INV-000001"), {entry(QStringLiteral("X"), 1, 100), entry(QStringLiteral("W"), 1, 30)});
        ClinicRepo& repo = clinic.repo();
        repo.backfillTreatmentPlanItemsFromMovements(plan.caseId);
        const Rows first = plan.items();
        // Two planned items plus W, which is on the invoice but was not in the plan.
        QCOMPARE(first.size(), 3);
        QCOMPARE(text(first[0], QStringLiteral("status")), kBoth);
        QCOMPARE(text(first[0], QStringLiteral("note")),
                 QStringLiteral("مضاف تلقائياً من فاتورة INV-000001\nمضاف تلقائياً من جلسة VIS-000001"));
        QCOMPARE(text(first[1], QStringLiteral("status")), kPlanned);
        QCOMPARE(text(first[2], QStringLiteral("procedure_name")), QStringLiteral("W"));
        // W appears on no visit, so it is billed and not kBoth.
        QCOMPARE(text(first[2], QStringLiteral("status")), kBilled);
        QVERIFY(first[2].value(QStringLiteral("procedure_id")).isNull());

        // A second run changes nothing, not even updated_by (nothing is written at all).
        clinic.signInAsAdmin();
        // No one had been signed in during the first run, so a needless rewrite now would leave a
        // user id in updated_by and fail the comparison of the full rows.
        repo.backfillTreatmentPlanItemsFromMovements(plan.caseId);
        QCOMPARE(plan.items(), first);
    }

    // The doctor stored on the case takes priority over the id and name passed in; those are the
    // fallback when there is no case to read.
    void resolveCaseDoctor()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        ClinicRepo& repo = clinic.repo();
        // The id 99 and the other name are both ignored because the case has a doctor of its own,
        // and the name comes from the doctors table.
        Row r = repo.resolveCaseDoctor(plan.caseId, 99, QStringLiteral(" آخر "));
        QCOMPARE(integer(r, QStringLiteral("doctor_id")), plan.doctorId);
        QCOMPARE(text(r, QStringLiteral("doctor")), QStringLiteral("د. سامي"));
        // Without a case the passed name is returned trimmed, and a missing id stays null.
        r = repo.resolveCaseDoctor(QVariant(), QVariant(), QStringLiteral(" د. ليلى "));
        QVERIFY(r.value(QStringLiteral("doctor_id")).isNull());
        QCOMPARE(text(r, QStringLiteral("doctor")), QStringLiteral("د. ليلى"));
        // The fixture made a single case, so the next id does not exist. An unknown case behaves
        // like no case, and the passed id and name come back.
        r = repo.resolveCaseDoctor(plan.caseId + 1, 7, QStringLiteral("ب"));
        QCOMPARE(integer(r, QStringLiteral("doctor_id")), 7);
        QCOMPARE(text(r, QStringLiteral("doctor")), QStringLiteral("ب"));
    }

    void firstPlanNumberingAndDefaults()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        const PlanFixture plan(clinic.sql());
        const Sql sql = clinic.sql();
        const qint64 other = sql.insert(QStringLiteral("INSERT INTO doctors (code, name, created_at) VALUES ('DR-0002', 'ب', 'x')"));
        // The patient starts with the fixture's doctor, so the later check can tell that saving a
        // plan for another doctor moved the patient as well.
        const qint64 patient = sql.insert(QStringLiteral("INSERT INTO patients (code, name, doctor_id) VALUES ('P-0002', 'ن', ?)"),
                                          {plan.doctorId});
        // The fixture's case holds CASE-000001. With the table emptied, the first save has to
        // start the numbering at 1 and the second continues with 2.
        sql.exec(QStringLiteral("DELETE FROM clinic_cases"));
        ClinicRepo& repo = clinic.repo();
        // An empty optional for the plan id means create. The blank title and the null status ask
        // for the defaults, and the text with spaces ends up trimmed in the notes column.
        const qint64 id = repo.saveTreatmentPlan(patient, std::nullopt, other, QStringLiteral("  "), QString(),
                                                 QStringLiteral(" تشخيص "), {});
        const Row stored = sql.row(QStringLiteral("SELECT * FROM clinic_cases WHERE id = ?"), {id});
        QCOMPARE(text(stored, QStringLiteral("case_no")), QStringLiteral("CASE-000001"));
        QCOMPARE(text(stored, QStringLiteral("title")), QStringLiteral("خطة علاج"));
        QCOMPARE(text(stored, QStringLiteral("status")), QStringLiteral("مفتوحة"));
        QCOMPARE(text(stored, QStringLiteral("notes")), QStringLiteral("تشخيص"));
        QVERIFY(stored.value(QStringLiteral("closed_at")).isNull());
        QVERIFY(stored.value(QStringLiteral("updated_by")).isNull());
        // With no signed-in user value_or gives -1, so the comparison fails cleanly instead of
        // reading an empty optional.
        QCOMPARE(integer(stored, QStringLiteral("created_by")), repo.currentUserId().value_or(-1));
        // Saving a plan also writes the plan's doctor to the patient row and stamps who changed
        // it.
        const Row patientRow = sql.row(QStringLiteral("SELECT doctor_id, updated_by FROM patients WHERE id = ?"), {patient});
        QCOMPARE(integer(patientRow, QStringLiteral("doctor_id")), other);
        QCOMPARE(integer(patientRow, QStringLiteral("updated_by")), repo.currentUserId().value_or(-1));
        // This local hides the helper function entry() for the rest of the test, so the helper
        // can't be called below this line.
        const Row entry = sql.row(QStringLiteral("SELECT * FROM activity_log WHERE entity = 'clinic_cases'"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("create"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("خطة علاج"));
        // A completed new plan gets no closing time.
        const qint64 second = repo.saveTreatmentPlan(patient, std::nullopt, other, QStringLiteral("ب"),
                                                     QStringLiteral("مكتملة"), QString(), {});
        QCOMPARE(text(repo.getCase(second), QStringLiteral("case_no")), QStringLiteral("CASE-000002"));
        QVERIFY(repo.getCase(second).value(QStringLiteral("closed_at")).isNull());
    }

    void editStampsAndClearsClosedAt()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        ClinicRepo& repo = clinic.repo();
        // Each call edits the same case and changes nothing but the status, so any change in
        // closed_at is caused by the status.
        const auto save = [&](const QString& status) {
            return repo.saveTreatmentPlan(plan.patientId, plan.caseId, plan.doctorId, QStringLiteral(" تقويم "), status,
                                          QString(), {});
        };
        // An edit returns the id of the case it was given. Moving to the completed status stamps
        // closed_at.
        QCOMPARE(save(QStringLiteral("مكتملة")), plan.caseId);
        Row stored = repo.getCase(plan.caseId);
        QVERIFY(!text(stored, QStringLiteral("closed_at")).isEmpty());
        QCOMPARE(text(stored, QStringLiteral("title")), QStringLiteral("تقويم"));
        // Moving back to an open status clears the stamp, so a reopened plan does not look closed.
        save(QStringLiteral("قيد التنفيذ"));
        stored = repo.getCase(plan.caseId);
        QVERIFY(stored.value(QStringLiteral("closed_at")).isNull());
        QCOMPARE(text(stored, QStringLiteral("status")), QStringLiteral("قيد التنفيذ"));
        // Two successful saves give two log entries, and the details hold the trimmed title.
        QCOMPARE(plan.sql.scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'clinic_cases' AND action = 'update' "
                                                "AND details = 'تقويم'")).toInt(),
                 2);
        // An unknown plan id is an error; the save must not quietly create a new case for it.
        QVERIFY_THROWS_EXCEPTION(StoreError, repo.saveTreatmentPlan(plan.patientId, plan.caseId + 100, plan.doctorId,
                                                                    QString(), QString(), QString(), {}));
    }

    // An edit takes the list as the complete new content of the plan: stored items that are not in
    // it go away, here the old one worth 10.
    void editReplacesTheItems()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        plan.addItem(QStringLiteral("قديم"), 1, 10);
        ClinicRepo::PlanItem full(QStringLiteral(" X "), 3, 0.1, QStringLiteral(" منجز "));
        // Plan items have a foreign key on the procedure, so 3 has to be an id that is already in
        // the catalogue.
        full.procedureId = 3;
        full.toothNo = QStringLiteral(" 11 ");
        full.note = QStringLiteral(" ن ");
        // The item with the blank name is dropped. The last one sets nothing but its name and
        // shows the defaults: qty 1, price 0, planned, no tooth and no procedure.
        const ClinicRepo::PlanItems items{full, ClinicRepo::PlanItem(QStringLiteral("   ")), ClinicRepo::PlanItem(QStringLiteral("Y"))};
        clinic.repo().saveTreatmentPlan(plan.patientId, plan.caseId, plan.doctorId, QString(), QString(), QString(), items);
        const Rows stored = plan.items();
        QCOMPARE(stored.size(), 2);
        const Row& x = stored[0];
        QCOMPARE(integer(x, QStringLiteral("procedure_id")), 3);
        QCOMPARE(text(x, QStringLiteral("procedure_name")), QStringLiteral("X"));
        QCOMPARE(text(x, QStringLiteral("tooth_no")), QStringLiteral("11"));
        // The line total is worked out by the save from qty and price: 3 x 0.1 gives 0.3.
        QCOMPARE(number(x, QStringLiteral("line_total")), 0.3);
        QCOMPARE(text(x, QStringLiteral("status")), QStringLiteral("منجز"));
        QCOMPARE(text(x, QStringLiteral("note")), QStringLiteral("ن"));
        const Row& y = stored[1];
        QVERIFY(y.value(QStringLiteral("procedure_id")).isNull());
        QCOMPARE(number(y, QStringLiteral("qty")), 1.0);
        QCOMPARE(number(y, QStringLiteral("price")), 0.0);
        QCOMPARE(text(y, QStringLiteral("status")), kPlanned);
        QCOMPARE(text(y, QStringLiteral("tooth_no")), QString());
    }

    // An item read back for the plan dialog is the item that was saved; a row missing its
    // numbers reads as qty 1 and price 0, without a procedure.
    void planItemFromRow()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        ClinicRepo& repo = clinic.repo();
        const qint64 procedure = repo.createProcedure(QStringLiteral("تقويم"), 2500);
        // The item's name differs from the catalogue name of its procedure, so the check below
        // would notice if the name were read from the catalogue instead of the item.
        ClinicRepo::PlanItem saved(QStringLiteral("تقويم علوي"), 2, 1250, kCancelled);
        saved.procedureId = procedure;
        saved.toothNo = QStringLiteral("11");
        // The note contains a line break, which has to survive saving and reading.
        saved.note = QStringLiteral("سطر\nسطر");
        repo.saveTreatmentPlan(plan.patientId, plan.caseId, plan.doctorId, QString(), QString(), QString(), {saved});
        const ClinicRepo::PlanItem read = ClinicRepo::PlanItem::fromRow(repo.listTreatmentPlanItems(plan.caseId).first());
        QCOMPARE(read.procedureId, saved.procedureId);
        QCOMPARE(read.procedureName, saved.procedureName);
        QCOMPARE(read.toothNo, saved.toothNo);
        QCOMPARE(read.qty, saved.qty);
        QCOMPARE(read.price, saved.price);
        QCOMPARE(read.status, saved.status);
        QCOMPARE(read.note, saved.note);

        // The two ways a number can be missing: qty is present but null, price has no key at all.
        // Both lead to the default.
        const ClinicRepo::PlanItem bare = ClinicRepo::PlanItem::fromRow(Row{{QStringLiteral("procedure_name"), QStringLiteral("X")},
                                                                             {QStringLiteral("qty"), QVariant()}});
        QVERIFY(!bare.procedureId);
        QCOMPARE(bare.qty, 1.0);
        QCOMPARE(bare.price, 0.0);
    }

    // A line stores qty x price rounded to cents; the plan dialog's chip sums the working list
    // unrounded; "قيمة الخطة" sums the listed items' line totals (a cancelled one too) and is the
    // case's planned_total while no item is listed.
    void lineAndPlanFigures()
    {
        QCOMPARE(ClinicRepo::lineTotal(3, 0.1), 0.3);
        // 2 x 0.004 is 0.008, which rounds up to 0.01.
        QCOMPARE(ClinicRepo::lineTotal(2, 0.004), 0.01);
        const ClinicRepo::PlanItems working{{QStringLiteral("أ"), 2, 0.004}, {QStringLiteral("ب"), 3, 0.1}};
        QCOMPARE(working[0].lineTotal(), 0.01);
        // The unrounded sum is 0.008 + 0.3 = 0.308; adding the rounded line totals would give 0.31
        // instead.
        QCOMPARE(ClinicRepo::planItemsTotal(working), 0.308);
        QCOMPARE(ClinicRepo::planItemsTotal({}), 0.0);

        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        ClinicRepo& repo = clinic.repo();
        repo.saveTreatmentPlan(plan.patientId, plan.caseId, plan.doctorId, QString(), QString(), QString(),
                               {{QStringLiteral("حشو"), 3, 0.1}, {QStringLiteral("خلع"), 1, 50, kCancelled}});
        const Row listed = repo.listCases(plan.patientId).first();
        // 0.3 for the first line plus 50 for the cancelled one.
        QCOMPARE(number(listed, QStringLiteral("planned_total")), 50.3);
        // With an empty item list the value comes from the planned_total of the case row.
        QCOMPARE(ClinicRepo::planValue(listed, {}), 50.3);
        const Rows items = repo.listTreatmentPlanItems(plan.caseId);
        QCOMPARE(ClinicRepo::planValue(listed, items), 50.3);
        // Items listed after the plan row was read count as they are now.
        QCOMPARE(ClinicRepo::planValue(listed, items.mid(0, 1)), 0.3);
    }

    // A failure anywhere inside the save leaves the patient, the case and its items as they were.
    void failedSaveRollsBackEverything()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        const qint64 other = plan.sql.insert(QStringLiteral("INSERT INTO doctors (code, name, created_at) VALUES ('DR-0002', 'ب', 'x')"));
        plan.addItem(QStringLiteral("X"), 1, 100);
        // Full rows are kept for the comparison after the failed saves, ids included, so deleting
        // and re-adding an equal item would show up too.
        const Rows itemsBefore = plan.items();
        const int logBefore = plan.sql.scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log")).toInt();
        // The last item names a procedure that does not exist: its foreign key fails.
        ClinicRepo::PlanItem unknownProcedure(QStringLiteral("Z"));
        unknownProcedure.procedureId = 9999;
        // The valid item comes first, so the save has already done part of its work when the
        // second one fails.
        const ClinicRepo::PlanItems items{ClinicRepo::PlanItem(QStringLiteral("Y")), unknownProcedure};
        ClinicRepo& repo = clinic.repo();
        // First an edit and then a new plan, both with the other doctor, because the two paths
        // write different rows before they reach the items.
        QVERIFY_THROWS_EXCEPTION(DbError, repo.saveTreatmentPlan(plan.patientId, plan.caseId, other, QStringLiteral("جديد"),
                                                                 QStringLiteral("مكتملة"), QString(), items));
        QVERIFY_THROWS_EXCEPTION(DbError, repo.saveTreatmentPlan(plan.patientId, std::nullopt, other, QStringLiteral("جديد"),
                                                                 QString(), QString(), items));
        // The change of the patient's doctor is undone too; it belongs to the same transaction as
        // the case and its items.
        QCOMPARE(integer(plan.sql.row(QStringLiteral("SELECT doctor_id FROM patients WHERE id = ?"), {plan.patientId}),
                         QStringLiteral("doctor_id")),
                 plan.doctorId);
        const Row stored = repo.getCase(plan.caseId);
        QCOMPARE(text(stored, QStringLiteral("title")), QStringLiteral("خطة علاج"));
        QCOMPARE(integer(stored, QStringLiteral("doctor_id")), plan.doctorId);
        // The failed edit asked for the completed status, so a leftover closing time would show
        // here.
        QVERIFY(stored.value(QStringLiteral("closed_at")).isNull());
        // The case row of the failed new plan must be gone, leaving the fixture's one.
        QCOMPARE(plan.sql.scalar(QStringLiteral("SELECT COUNT(*) FROM clinic_cases")).toInt(), 1);
        QCOMPARE(plan.items(), itemsBefore);
        QCOMPARE(plan.sql.scalar(QStringLiteral("SELECT COUNT(*) FROM activity_log")).toInt(), logBefore);
        // A transaction left open by a failed save would swallow the next writes on this
        // connection, so both failures must have closed theirs.
        QVERIFY(!Transaction::isOpen(plan.sql.database()));
    }

    void listCasesFiguresAndOrder()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        const Sql& sql = plan.sql;
        ClinicRepo& repo = clinic.repo();
        plan.addItem(QStringLiteral("X"), 1, 100);
        // The cancelled item counts towards the planned figures: 100 + 0.3 = 100.3, and two items.
        plan.addItem(QStringLiteral("Y"), 3, 0.1, kCancelled);
        plan.addInvoice(QStringLiteral("INV-000001"), {}, 200);
        // Two invoices check that the totals are summed, 200 + 100 = 300, and that joining
        // invoices with two plan items does not multiply either figure.
        plan.addInvoice(QStringLiteral("INV-000002"), {}, 100);
        sql.exec(QStringLiteral("INSERT INTO receipts (dt, patient_id, case_id, amount) VALUES ('x', ?, ?, 120.5)"),
                 {plan.patientId, plan.caseId});
        plan.addVisit(QStringLiteral("VIS-000001"), {});
        const auto addCase = [&](const QString& no, const QString& status, qint64 patient) {
            return sql.insert(QStringLiteral("INSERT INTO clinic_cases (case_no, patient_id, doctor_id, title, status, created_at) "
                                             "VALUES (?, ?, ?, 't', ?, 'x')"),
                              {no, patient, plan.doctorId, status});
        };
        // The cases are added in an order that differs from the expected listing, so sorting by id
        // alone, up or down, would not pass.
        const qint64 suspended = addCase(QStringLiteral("CASE-000002"), QStringLiteral("موقوفة"), plan.patientId);
        const qint64 completed = addCase(QStringLiteral("CASE-000003"), QStringLiteral("مكتملة"), plan.patientId);
        const qint64 inProgress = addCase(QStringLiteral("CASE-000004"), QStringLiteral("قيد التنفيذ"), plan.patientId);
        const qint64 otherPatient = sql.insert(QStringLiteral("INSERT INTO patients (code, name, doctor_id) VALUES ('P-0002', 'ن', ?)"),
                                               {plan.doctorId});
        const qint64 newestOpen = addCase(QStringLiteral("CASE-000005"), QStringLiteral("مفتوحة"), otherPatient);

        QList<qint64> order;
        for (const Row& r : repo.listCases())
            order << integer(r, QStringLiteral("id"));
        // Open cases come first, the newer before the older, then in progress, completed and
        // suspended. Without a patient argument the cases of all patients are listed.
        QCOMPARE(order, (QList<qint64>{newestOpen, plan.caseId, inProgress, completed, suspended}));

        const Rows mine = repo.listCases(plan.patientId);
        QCOMPARE(mine.size(), 4);
        const Row& c = mine.first();
        QCOMPARE(integer(c, QStringLiteral("id")), plan.caseId);
        QCOMPARE(text(c, QStringLiteral("patient_name")), QStringLiteral("مريم"));
        QCOMPARE(text(c, QStringLiteral("patient_code")), QStringLiteral("P-0001"));
        QCOMPARE(text(c, QStringLiteral("doctor_name")), QStringLiteral("د. سامي"));
        QCOMPARE(number(c, QStringLiteral("commission_percent")), 10.0);
        QCOMPARE(number(c, QStringLiteral("planned_total")), 100.3);
        QCOMPARE(integer(c, QStringLiteral("plan_items_count")), 2);
        QCOMPARE(number(c, QStringLiteral("total_billed")), 300.0);
        QCOMPARE(number(c, QStringLiteral("total_paid")), 120.5);
        QCOMPARE(integer(c, QStringLiteral("visits_count")), 1);
        // The balance is billed minus paid: 300 - 120.5 = 179.5.
        QCOMPARE(number(c, QStringLiteral("balance")), 179.5);
        // The doctor's share is 10 percent, once of the amount paid, 12.05, and once of the amount
        // billed, 30.
        QCOMPARE(number(c, QStringLiteral("doctor_share_paid")), 12.05);
        QCOMPARE(number(c, QStringLiteral("doctor_share_billed")), 30.0);
        // The suspended case has no items, invoices, receipts or visits. Its figures must read as
        // 0 and the case must still be listed.
        const Row& empty = mine.last();
        for (const char* figure : {"planned_total", "plan_items_count", "total_billed", "total_paid", "visits_count",
                                   "balance", "doctor_share_paid", "doctor_share_billed"})
            QCOMPARE(number(empty, QLatin1String(figure)), 0.0);
        // An id that belongs to no patient gives an empty list, not the full one.
        QVERIFY(repo.listCases(otherPatient + 1).isEmpty());
    }

    // Listing the items of a plan also runs the backfill, so reading can write: it updates or adds
    // items from the invoices and visits of the case.
    void listingBringsBackBilledItems()
    {
        test::TestClinic clinic;
        const PlanFixture plan(clinic.sql());
        ClinicRepo& repo = clinic.repo();
        const qint64 procedure = repo.createProcedure(QStringLiteral("حشوة"), 350);
        ClinicRepo::PlanItem filling(QStringLiteral("حشوة"), 1, 350);
        filling.procedureId = procedure;
        // One item is linked to the catalogue and one is free text, to show both outcomes of the
        // lookup of the procedure.
        const ClinicRepo::PlanItems planned{filling, {QStringLiteral("X"), 1, 100}};
        repo.saveTreatmentPlan(plan.patientId, plan.caseId, plan.doctorId, QString(), QString(), QString(), planned);
        plan.addInvoice(QStringLiteral("INV-000007"), {entry(QStringLiteral("X"), 1, 100)});

        const Rows first = repo.listTreatmentPlanItems(plan.caseId);
        QCOMPARE(first.size(), 2);
        // The catalogue name and default price are found through procedure_id. The free-text item
        // has none and gets null, but it is still listed.
        QCOMPARE(text(first[0], QStringLiteral("procedure_master_name")), QStringLiteral("حشوة"));
        QCOMPARE(number(first[0], QStringLiteral("default_price")), 350.0);
        QVERIFY(first[1].value(QStringLiteral("procedure_master_name")).isNull());
        // The item was saved as planned; the listing itself matched it to the invoice line and
        // marked it billed.
        QCOMPARE(text(first[1], QStringLiteral("status")), kBilled);
        // A repeated listing finds the invoice already accounted for and returns identical rows.
        QCOMPARE(repo.listTreatmentPlanItems(plan.caseId), first);

        // The billed item is removed in the plan dialog; the next listing brings it back.
        repo.saveTreatmentPlan(plan.patientId, plan.caseId, plan.doctorId, QString(), QString(), QString(),
                               {ClinicRepo::PlanItem::fromRow(first[0])});
        const Rows again = repo.listTreatmentPlanItems(plan.caseId);
        QCOMPARE(again.size(), 2);
        // The returned item is a new row with a higher id, so it is listed after the one that was
        // kept.
        QCOMPARE(text(again[1], QStringLiteral("procedure_name")), QStringLiteral("X"));
        QCOMPARE(text(again[1], QStringLiteral("status")), kBilled);
        // Its note names the invoice it was rebuilt from.
        QCOMPARE(text(again[1], QStringLiteral("note")), QStringLiteral("مضاف تلقائياً من فاتورة INV-000007"));
    }

    void procedures()
    {
        test::TestClinic clinic;
        ClinicRepo& repo = clinic.repo();
        const Sql sql = clinic.sql();
        // A null name and a name of spaces are both refused, so the check is made on the trimmed
        // text.
        for (const QString& blank : {QString(), QStringLiteral("  ")}) {
            try {
                repo.createProcedure(blank, 10);
                QFAIL("blank name accepted");
            } catch (const StoreError& e) {
                // The message is compared word for word, so rewording it in the repo means
                // changing it here.
                QCOMPARE(e.message(), QStringLiteral("procedure name is required"));
            }
        }
        // The count is taken before the insert and compared as a difference, so the test does not
        // depend on how many procedures the catalogue starts with.
        const int before = sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toInt();
        const qint64 id = repo.createProcedure(QStringLiteral(" أأ أول "), 75.5);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT COUNT(*) FROM procedures")).toInt(), before + 1);
        const Rows listed = repo.listProcedures();
        // The new procedure has to lead the listing although it was added last, so this check
        // depends on the listing order and on how the chosen name sorts.
        QCOMPARE(integer(listed.first(), QStringLiteral("id")), id);
        QCOMPARE(text(listed.first(), QStringLiteral("name")), QStringLiteral("أأ أول"));
        QCOMPARE(number(listed.first(), QStringLiteral("default_price")), 75.5);
        // As in the plan numbering test, this local hides the helper entry() from here on.
        const Row entry = sql.row(QStringLiteral("SELECT * FROM activity_log WHERE entity = 'procedures'"));
        QCOMPARE(text(entry, QStringLiteral("action")), QStringLiteral("create"));
        QCOMPARE(integer(entry, QStringLiteral("entity_id")), id);
        QCOMPARE(text(entry, QStringLiteral("details")), QStringLiteral("أأ أول"));
    }
};

} // namespace clinic

// Runs the tests with a core application and no GUI. The moc file is included after it because a
// class with Q_OBJECT defined in a .cpp file needs its generated code in the same source.
QTEST_GUILESS_MAIN(clinic::TestPlans)
#include "tst_plans.moc"
