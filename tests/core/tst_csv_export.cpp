// Lists exported for a spreadsheet: written, read back with a CSV reader, and compared.

#include "support/billing_fixture.h"

#include "core/format/csv.h"

#include <QBuffer>
#include <QtTest>

using namespace clinic;
using List = ClinicRepo::ExportList;

namespace {

// RFC 4180 records: quoted fields may hold commas, quotes ("") and line breaks.
QList<QStringList> parseCsv(const QString& text)
{
    // One pass with a single state, whether the position is inside quotes. For example, "a""b",c
    // and a line break give one record with the fields a"b and c. A record is stored only at its
    // line break, so text after the last one would not be returned.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // This pair test must come before the test for a closing quote. Inside quotes, two
            // quotes stand for one, so the second is skipped; the bounds check keeps a quote at
            // the very end of the text from reading past it.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                // Commas, semicolons and line breaks inside quotes are plain content and do not
                // end the field or record.
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r')) {
            // Outside quotes a carriage return is dropped, so CRLF and LF both end a record.
            // Inside quotes it is kept, because that branch is taken earlier.
            continue;
        } else if (c == QLatin1Char('\n')) {
            // The last field of a record has no comma after it, so the line break has to store it.
            // An empty line therefore yields one record with one empty field.
            record << field;
            records << record;
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return records;
}

// Result of one export: the raw bytes for checks on the encoding, the flag telling whether the
// export ran to its end, and the parsed records with the header at index 0.
struct Exported {
    QByteArray bytes;
    bool complete = false;
    QList<QStringList> records;
};

// Runs the export into memory and parses what was written. Without a progress argument an empty
// function is passed on, and the tests that do so expect a complete export.
Exported exportList(const ClinicRepo& repo, List list, const std::function<bool(qint64)>& progress = {})
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Exported out;
    out.complete = exportListCsv(repo, list, buffer, progress);
    out.bytes = buffer.data();
    // The first three bytes are the UTF-8 byte order mark, which invoicesRoundTrip checks in the
    // raw bytes; the parser gets only the text after it.
    out.records = parseCsv(QString::fromUtf8(out.bytes.mid(3)));
    return out;
}

} // namespace

// The first three tests export from a real database through exportList and compare the parsed
// cells; the last calls CsvWriter::field directly, because the parser removes the very quoting it
// has to check.
class TestCsvExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void invoicesRoundTrip()
    {
        test::BillingFixture f;
        // The names and notes hold quotes, an ASCII comma, an Arabic comma and a line break, so
        // the round trip fails if any of them is left unquoted where it matters.
        const qint64 other = f.addPatient(QStringLiteral("عبد الله \"أبو محمد\"، الثاني"));
        const qint64 otherCase = f.addCase(other, f.doctorId, QStringLiteral("خطة, بفاصلة"));
        // The lines come to 1 × 100 + 2 × 50 = 200. The discount of 20 leaves 180, 15 percent tax
        // on that is 27, and the total is 207.
        const qint64 first = f.repo().createInvoice(f.patientId, f.caseId, QString(), QStringLiteral("سطر أول\nسطر ثانٍ"),
                                                    {{QStringLiteral("تنظيف"), 1, 100, {}}, {QStringLiteral("حشوة"), 2, 50, {}}},
                                                    20, 15);
        // Paid against the first invoice, this leaves 207 - 57.5 = 149.50 open.
        f.repo().createReceipt(f.patientId, 57.5, QString(), QString(), std::nullopt, first);
        // In floating point 3 × 0.1 is slightly more than 0.3, so this invoice shows whether
        // amounts are written with two decimals.
        f.repo().createInvoice(other, otherCase, QString(), QStringLiteral("=HYPERLINK(\"x\")"),
                               {{QStringLiteral("خلع"), 3, 0.1, {}}}, 0, 0);

        const Exported out = exportList(f.repo(), List::Invoices);
        QVERIFY(out.complete);
        QVERIFY(out.bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(out.records.size(), 3);
        const QStringList& header = out.records[0];
        QCOMPARE(header.size(), ClinicRepo::exportColumns(List::Invoices).size());
        QCOMPARE(header.first(), QStringLiteral("رقم الفاتورة"));
        // Finds a cell by its column title, so the checks don't depend on the column order. An
        // unknown title gives index -1, for which value() returns an empty string and the
        // comparison fails without reading out of range.
        auto cell = [&](int record, const QString& title) { return out.records[record].value(header.indexOf(title)); };

        // Newest first: the second invoice, then the first.
        QCOMPARE(cell(1, QStringLiteral("رقم الفاتورة")), QStringLiteral("INV-000002"));
        QCOMPARE(cell(1, QStringLiteral("المريض")), QStringLiteral("عبد الله \"أبو محمد\"، الثاني"));
        QCOMPARE(cell(1, QStringLiteral("خطة العلاج")), QStringLiteral("خطة, بفاصلة"));
        QCOMPARE(cell(1, QStringLiteral("الإجمالي")), QStringLiteral("0.30"));
        QCOMPARE(cell(1, QStringLiteral("المجموع")), QStringLiteral("0.30"));   // the raw sum, written with two decimals
        // A note that a spreadsheet would run as a formula is written as text.
        QCOMPARE(cell(1, QStringLiteral("ملاحظة")), QStringLiteral("'=HYPERLINK(\"x\")"));

        QCOMPARE(cell(2, QStringLiteral("رقم الفاتورة")), QStringLiteral("INV-000001"));
        QCOMPARE(cell(2, QStringLiteral("المريض")), QStringLiteral("مريم"));
        QCOMPARE(cell(2, QStringLiteral("رقم الملف")), QStringLiteral("P-1"));
        QCOMPARE(cell(2, QStringLiteral("الطبيب")), QStringLiteral("د. سامي"));
        QCOMPARE(cell(2, QStringLiteral("الخصم")), QStringLiteral("20.00"));
        QCOMPARE(cell(2, QStringLiteral("الضريبة")), QStringLiteral("27.00"));
        QCOMPARE(cell(2, QStringLiteral("الإجمالي")), QStringLiteral("207.00"));
        QCOMPARE(cell(2, QStringLiteral("المدفوع")), QStringLiteral("57.50"));
        QCOMPARE(cell(2, QStringLiteral("المتبقي")), QStringLiteral("149.50"));
        QCOMPARE(cell(2, QStringLiteral("ملاحظة")), QStringLiteral("سطر أول\nسطر ثانٍ"));
    }

    // Every list reads with its one statement, one value per column, on a clinic with a row of
    // each kind; the patients' balances come from their invoices less their receipts.
    void everyListExportsItsColumns_data()
    {
        QTest::addColumn<int>("list");
        // One data row per list, made by counting through the enum's integer values. A list placed
        // before Patients or after Recalls would not be tested.
        for (int list = int(List::Patients); list <= int(List::Recalls); ++list)
            QTest::addRow("list %d", list) << list;
    }
    void everyListExportsItsColumns()
    {
        QFETCH(int, list);
        test::BillingFixture f;
        // This invoice of 300 less the receipt of 120 below gives the balance of 180.00 checked in
        // the patients' last column.
        const qint64 invoice = f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(),
                                                      {{QStringLiteral("تنظيف"), 1, 300, {}}}, 0, 0);
        f.repo().createReceipt(f.patientId, 120, QString(), QString(), std::nullopt, invoice);
        f.repo().createLabOrder(f.patientId, f.labId, QStringLiteral("تاج"), 80, true, QString(), QString(), f.caseId);
        f.repo().createLabPayment(f.labId, 40, QString(), QString());
        const qint64 supplier = f.repo().createSupplier({{QStringLiteral("name"), QStringLiteral("مورد")}});
        const qint64 item = f.repo().createItem({{QStringLiteral("name"), QStringLiteral("قفازات")}});
        const qint64 warehouse = integer(f.repo().listWarehouses().first(), QStringLiteral("id"));
        // Ten pieces at 2.5 cost 25, and 25 - 5 = 20.00 is expected in the purchases list. The
        // same ten pieces are the item's stock, written as 10 without decimals.
        f.repo().createPurchaseInvoice({{{QStringLiteral("item_id"), item}, {QStringLiteral("qty"), 10},
                                         {QStringLiteral("unit_cost"), 2.5}}},
                                       QString(), QString(), supplier, warehouse, 5);
        // The patient's plan still has work to do: a recall.
        f.addPlanItem(f.caseId, QStringLiteral("حشوة"), 1, 100);

        const auto kind = List(list);
        const Exported out = exportList(f.repo(), kind);
        QVERIFY(out.complete);
        const int columns = int(ClinicRepo::exportColumns(kind).size());
        // At least the header and one row must be there before records[1] is read below.
        QVERIFY(out.records.size() >= 2);
        // The header is not a row, hence the minus one. The separate row count must agree with
        // what the export really writes.
        QCOMPARE(out.records.size() - 1, f.repo().exportRowCount(kind));
        for (const QStringList& record : out.records)
            QCOMPARE(record.size(), columns);
        if (kind == List::Patients)
            QCOMPARE(out.records[1].last(), QStringLiteral("180.00"));
        if (kind == List::Items)
            QCOMPARE(out.records[1][3], QStringLiteral("10"));
        if (kind == List::Purchases)
            QCOMPARE(out.records[1][9], QStringLiteral("20.00"));
        if (kind == List::Recalls)
            QCOMPARE(out.records[1].mid(5), (QStringList{QStringLiteral("2"), QStringLiteral("خطة علاج غير مكتملة")}));
    }

    void progressCanStopTheExport()
    {
        test::BillingFixture f;
        {
            // One transaction for all 4500 rows spares a commit per row. It is committed and its
            // scope closed before the export starts reading.
            Transaction tx(f.sql().database());
            for (int i = 0; i < 4500; ++i)
                f.sql().exec(QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, amount, method) "
                                            "VALUES (?, '2025-01-01 10:00:00', ?, 1, 'كاش')"),
                             {QStringLiteral("R-%1").arg(i), f.patientId});
            tx.commit();
        }
        QList<qint64> steps;
        // The callback receives the running number of rows written, so the last step must equal
        // 4500, while the parsed file has one record more for the header.
        const Exported all = exportList(f.repo(), List::Receipts, [&](qint64 done) {
            steps << done;
            return true;
        });
        QVERIFY(all.complete);
        QCOMPARE(all.records.size(), 4501);
        QCOMPARE(steps.last(), 4500);
        QVERIFY(steps.size() > 1);   // written as it is read, a batch at a time

        // Refusing at the first call must end the export early and report it as incomplete;
        // whatever was written until then stays in the buffer.
        const Exported stopped = exportList(f.repo(), List::Receipts, [](qint64) { return false; });
        QVERIFY(!stopped.complete);
        QVERIFY(stopped.records.size() < 4501);
    }

    void fieldsAreQuotedAndGuarded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << QStringLiteral("مريم") << QStringLiteral("مريم");
        QTest::newRow("comma") << QStringLiteral("أ,ب") << QStringLiteral("\"أ,ب\"");
        QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("\"a\"\"b\"");
        // A leading plus or minus alone is not enough for the guard: text made up like a number or
        // phone number passes unchanged.
        QTest::newRow("phone stays a number") << QStringLiteral("+966 55 123") << QStringLiteral("+966 55 123");
        QTest::newRow("negative stays a number") << QStringLiteral("-5.25") << QStringLiteral("-5.25");
        QTest::newRow("formula") << QStringLiteral("=1+2") << QStringLiteral("'=1+2");
        QTest::newRow("at formula") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
        // It starts like a negative number, but the rest is not one, so it gets the apostrophe.
        QTest::newRow("minus formula") << QStringLiteral("-2+cmd|x") << QStringLiteral("'-2+cmd|x");
        QTest::newRow("tab formula") << QStringLiteral("\t=1") << QStringLiteral("'\t=1");
        // The carriage return is guarded as the first character, and since it also breaks the
        // line, the equals sign after it starts a new cell and gets its own apostrophe. The line
        // break makes the field quoted.
        QTest::newRow("carriage return") << QStringLiteral("\r=1") << QStringLiteral("\"'\r'=1\"");
        // A spreadsheet that splits on ";" starts a cell after every ";" and line break, quotes or not.
        QTest::newRow("semicolon") << QStringLiteral("أ;ب") << QStringLiteral("\"أ;ب\"");
        QTest::newRow("formula after a semicolon") << QStringLiteral("ملاحظة;=cmd|x") << QStringLiteral("\"ملاحظة;'=cmd|x\"");
        // The space and quote before the equals sign must not hide the formula. The apostrophe
        // goes directly after the semicolon, and the inner quote is doubled as usual.
        QTest::newRow("formula behind a quote") << QStringLiteral("a; \"=1+2") << QStringLiteral("\"a;' \"\"=1+2\"");
        QTest::newRow("formula on a new line") << QStringLiteral("سطر\n@SUM(A1)") << QStringLiteral("\"سطر\n'@SUM(A1)\"");
        QTest::newRow("number after a semicolon") << QStringLiteral("الرصيد;-50") << QStringLiteral("\"الرصيد;-50\"");
    }
    void fieldsAreQuotedAndGuarded()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(CsvWriter::field(text), field);
    }
};

QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csv_export.moc"
