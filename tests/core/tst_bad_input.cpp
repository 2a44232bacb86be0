// Thousands of generated inputs, typed as clinic staff never should: numbers with Arabic-Indic
// digits, commas, signs, exponents, huge and tiny values, "NaN"; texts with quotes, "%", "_",
// NUL and great length; unknown keys. The number readers always give a finite number, and the
// store's map writes and searches never crash and never change anything but the intended row.

#include "support/test_clinic.h"

#include "core/format/format.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <cmath>

using namespace clinic;

namespace {

// These are fragments, not whole inputs: generated() joins up to three of them, so "-" followed by
// "1e309" becomes "-1e309", and a digit run in one script can follow one in another. The empty
// QString() at the end keeps wholly empty input possible.
const QStringList& numberPieces()
{
    static const QStringList pieces = {
        QStringLiteral("١٢٣"), QStringLiteral("٤٥٫٦"), QStringLiteral("۷۸"), QStringLiteral("1,234.5"), QStringLiteral("1.234,5"),
        QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("e"), QStringLiteral("E-"), QStringLiteral("1e308"),
        QStringLiteral("1e309"), QStringLiteral("-1e400"), QStringLiteral("4.9e-324"), QStringLiteral("1e-400"),
        QStringLiteral("NaN"), QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("-Infinity"),
        QStringLiteral("9223372036854775808"), QStringLiteral("0x1F"), QStringLiteral(" 12 "), QStringLiteral("."),
        QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("٫"), QStringLiteral("\u200f"), QString(),
    };
    return pieces;
}

// QString(QChar(0)) is a string of one character, unlike the empty QString() at the end. The
// 70000-character piece can be drawn three times in one text, which then reaches 210000
// characters.
const QStringList& textPieces()
{
    static const QStringList pieces = {
        QStringLiteral("O'Brien"), QStringLiteral("\"quoted\""), QStringLiteral("%"), QStringLiteral("_"),
        QStringLiteral("50%_off"), QStringLiteral("'; DROP TABLE patients; --"), QStringLiteral("\\"),
        QString(QChar(0)), QStringLiteral("مريم"), QStringLiteral("\u202e"), QStringLiteral("\n\t"),
        QStringLiteral("x").repeated(70000), QStringLiteral("😀"), QStringLiteral("  "), QString(),
    };
    return pieces;
}

// Joins one to three pieces and flips a coin before each to choose the list. Passing the same list
// twice therefore restricts the result to it. The text depends on how far the generator has
// advanced, so adding or moving a draw changes the inputs that follow.
QString generated(QRandomGenerator& random, const QStringList& a, const QStringList& b)
{
    QString out;
    // n is drawn once, in the loop's initialiser; drawn in the condition, it would change between
    // passes.
    for (int i = 0, n = 1 + int(random.bounded(3)); i < n; ++i) {
        const QStringList& from = random.bounded(2) ? a : b;
        out += from.at(int(random.bounded(from.size())));
    }
    return out;
}

// Six equally likely kinds: an invalid variant, NaN, infinity, a whole number, number-like text
// and mixed text. The 64 random bits are converted to a signed integer, so negative numbers come
// up as well.
QVariant generatedValue(QRandomGenerator& random)
{
    switch (random.bounded(6)) {
    case 0: return QVariant();
    case 1: return std::nan("");
    case 2: return std::numeric_limits<double>::infinity();
    case 3: return qint64(random.generate64());
    case 4: return generated(random, numberPieces(), numberPieces());
    default: return generated(random, textPieces(), numberPieces());
    }
}

// Every row of every table but the log and the history marks (which every write raises), keyed by
// table and id.
QMap<QString, QString> snapshot(const Sql& sql)
{
    QMap<QString, QString> rows;
    for (const QString& table : sql.dialect().tables(sql)) {
        if (table == QLatin1String("activity_log") || table == QLatin1String("clinic_history"))
            continue;
        // Selecting "id, *" puts the id at index 0 whatever the table's column order. The loop
        // below starts at 1, where the table's own columns begin.
        QSqlQuery query = sql.exec(QStringLiteral("SELECT id, * FROM \"%1\"").arg(table));
        while (query.next()) {
            QStringList values;
            // The type id is part of the text because the number 5 and the text "5" look the same
            // after toString(); a write that changes just the type still shows.
            for (int i = 1; i < query.record().count(); ++i)
                values << query.value(i).toString() + QLatin1Char('/') + QString::number(query.value(i).typeId());
            // The test builds its expected key in this same "table#id" form, so the two must
            // change together.
            rows.insert(table + QLatin1Char('#') + query.value(0).toString(), values.join(QLatin1Char('|')));
        }
    }
    return rows;
}

// The keys whose rows differ between two snapshots (added, removed or changed).
QStringList changedRows(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // The default stands for a row that was absent before, so an added row differs from it and
        // is listed.
        if (before.value(it.key(), QStringLiteral("\x01missing")) != it.value())
            changed << it.key();
    }
    // The second pass looks just for removed keys. Changed rows were listed by the first one, so
    // no key appears twice.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changed << it.key();
    }
    return changed;
}

} // namespace

// The first test feeds generated text to the number readers. The second sends random maps to the
// create and update methods and compares a snapshot of the database before and after each write.
// Both seeds are fixed, so a failing input comes back on the next run.
class TestBadInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberReadersAlwaysGiveAFiniteNumber()
    {
        QRandomGenerator random(1215);
        for (int i = 0; i < 6000; ++i) {
            // When i is a multiple of 3 the text pieces are mixed in; the other two thirds are
            // built from number pieces alone.
            const QString input = generated(random, numberPieces(), i % 3 ? numberPieces() : textPieces());
            QVERIFY2(std::isfinite(parseNumber(input)), qPrintable(input));
            const Row row{{QStringLiteral("v"), input}};
            QVERIFY2(std::isfinite(number(row, QStringLiteral("v"))), qPrintable(input));
            // The two whole-number readers are called to show that they return for such input;
            // their results are not compared.
            bool ok = false;
            parseWholeNumber(input, &ok);
            integer(row, QStringLiteral("v"));
        }
        QCOMPARE(parseNumber(QStringLiteral("١٢٫٥")), 12.5);
        // The text "NaN" and a real infinity both read as 0 from a row, so neither can spread into
        // a sum.
        QCOMPARE(number(Row{{QStringLiteral("v"), QStringLiteral("NaN")}}, QStringLiteral("v")), 0.0);
        QCOMPARE(number(Row{{QStringLiteral("v"), std::numeric_limits<double>::infinity()}}, QStringLiteral("v")), 0.0);
    }

    void mapWritesAndSearchesTouchOnlyTheIntendedRow()
    {
        test::TestClinic clinic;
        clinic.signInAsAdmin();
        ClinicRepo& repo = clinic.repo();
        const Sql sql = clinic.sql();
        if (!clinic.onServer())
            sql.exec(QStringLiteral("PRAGMA synchronous = OFF"));   // what is tested here is not the disk
        const qint64 doctor = repo.createDoctor({{QStringLiteral("name"), QStringLiteral("د. سامي")}});
        // Three rows in each table give a misdirected write neighbours to hit, which the snapshots
        // would show.
        QList<qint64> patients, labs, suppliers;
        for (int i = 0; i < 3; ++i) {
            patients << repo.createPatient({{QStringLiteral("name"), QStringLiteral("مريض %1").arg(i)}, {QStringLiteral("doctor_id"), doctor}});
            labs << repo.createLab({{QStringLiteral("name"), QStringLiteral("معمل %1").arg(i)}});
            suppliers << repo.createSupplier({{QStringLiteral("name"), QStringLiteral("مورد %1").arg(i)}});
        }
        // Real columns are mixed with an unknown key and two keys that carry SQL in the column
        // name. "id" is among them too, so a map can try to rename the row it is written to.
        const QStringList keys = {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("notes"), QStringLiteral("iban"),
                                  QStringLiteral("gender"), QStringLiteral("age"), QStringLiteral("code"), QStringLiteral("id"),
                                  QStringLiteral("doctor_id"), QStringLiteral("created_at"), QStringLiteral("min_qty"),
                                  QStringLiteral("unit"), QStringLiteral("commission_percent"), QStringLiteral("bogus"),
                                  QStringLiteral("name\" = 1, \"code"), QStringLiteral("name; DROP TABLE labs")};

        QRandomGenerator random(20261215);
        int accepted = 0, refused = 0;
        for (int i = 0; i < 1500; ++i) {
            Row values;
            for (int k = 0, n = 1 + int(random.bounded(5)); k < n; ++k)
                values.insert(keys.at(int(random.bounded(keys.size()))), generatedValue(random));
            if (random.bounded(3))
                values.insert(QStringLiteral("doctor_id"), doctor);   // most patient writes get past the doctor check
            const QString search = generated(random, textPieces(), numberPieces());
            const int which = int(random.bounded(3));
            // which selects the table name here, the id list below and the pair of cases in the
            // switch, so the three must keep the order patients, labs, suppliers.
            const QString table = QStringList{QStringLiteral("patients"), QStringLiteral("labs"), QStringLiteral("suppliers")}.at(which);
            const qint64 target = (which == 0 ? patients : which == 1 ? labs : suppliers).at(int(random.bounded(3)));
            const bool create = random.bounded(4) == 0;

            const auto before = snapshot(sql);
            qint64 created = 0;
            bool refusedNow = false;
            try {
                // Even numbers update and odd ones create: a lab (which = 1) with create set gives
                // 1 * 2 + 1 = 3, createLab.
                switch (which * 2 + (create ? 1 : 0)) {
                case 0: repo.updatePatient(target, values); break;
                case 1: created = repo.createPatient(values); break;
                case 2: repo.updateLab(target, values); break;
                case 3: created = repo.createLab(values); break;
                case 4: repo.updateSupplier(target, values); break;
                default: created = repo.createSupplier(values); break;
                }
                ++accepted;
            } catch (const ClinicError&) {
                // A ClinicError is a proper refusal and is counted. Another std::exception fails
                // the test, because the caller would get an error without a kind.
                ++refused;
                refusedNow = true;
            } catch (const std::exception& other) {
                QFAIL(qPrintable(QStringLiteral("a write failed without a kind: %1").arg(QString::fromUtf8(other.what()))));
            }
            const QStringList changed = changedRows(before, snapshot(sql));
            // After a refused create, created is still 0 and names no new row; that does no harm,
            // as the refusal check below demands an empty list.
            const QString intended = table + QLatin1Char('#') + QString::number(create ? created : target);
            if (refusedNow)
                QVERIFY2(changed.isEmpty(), "a refused write changed rows");
            // An accepted write may leave the snapshot as it was. If something did change, it must
            // be the one intended row, so a create may add its own row and alter no other.
            QVERIFY2(changed.isEmpty() || changed == QStringList{intended},
                     qPrintable(QStringLiteral("expected only %1, changed %2").arg(intended, changed.join(QLatin1Char(',')))));

            // The searches must above all return without throwing. This test adds at most 3 + 1500
            // = 1503 rows to one table, so 3000 leaves ample room.
            for (const Rows& found : {repo.listPatients(search), repo.listLabs(search), repo.listSuppliers(search), repo.listItems(search)})
                QVERIFY(found.size() <= 3000);
        }
        // Both paths were exercised, and the file is whole.
        QVERIFY(accepted > 100 && refused > 100);
        if (!clinic.onServer())
            QCOMPARE(sql.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_bad_input.moc"
