// The printed papers rendered to PDF from a small clinic and read back with pdftotext: numbers,
// totals, names and the page count of a long statement. The PDFs stay in tests/samples of the
// build folder to be looked at.

#include "support/billing_fixture.h"

#include "app/startup.h"
#include "core/format/format.h"
#include "ui/modal_driver.h"
#include "ui/poppler_tools.h"
#include "ui/print/document_builders.h"
#include "ui/print/document_renderer.h"
#include "ui/print/print_documents.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QtTest>

using namespace clinic;
using namespace clinic::print;

namespace {

// Each test passes its own file name, because two tests sharing one would read and leave behind
// the same PDF. The folder comes from a compile-time macro, which has to be a string literal for
// QStringLiteral to accept it.
QString samplePath(const QString& name)
{
    // mkpath also succeeds when the folder already exists, so every call can make it without
    // checking first.
    QDir().mkpath(QStringLiteral(CLINIC_SAMPLES_DIR));
    return QDir(QStringLiteral(CLINIC_SAMPLES_DIR)).filePath(name);
}

// The PDF's text, pages separated by form feeds. Arabic comes out as shaped presentation forms
// wrapped in direction marks: compatibility normalisation and dropping the marks give the words.
QStringList pdfPages(const QString& path)
{
    // The "-" argument sends the text to standard output instead of a file beside the PDF.
    // Compatibility normalisation folds each shaped Arabic letter back to its base letter, the
    // form in which the expected words are written here.
    QString text = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                            QStringLiteral("-")})
                       .normalized(QString::NormalizationForm_KC);
    // The marks are invisible but count as characters, so one left between two letters would make
    // a contains() check fail on text that looks right.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    QStringList pages = text.split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, so a one-page PDF splits into its text and an
    // empty tail. Only that one tail is removed: a blank page before it still counts. Empty output
    // gives an empty list, so callers compare the size before they take first().
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Asks pdfinfo for the count, independently of how pdfPages splits the text. When the "Pages:"
// line is absent the capture is empty and the result is 0, which fails any comparison with a real
// count.
int pdfPageCount(const QString& path)
{
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    static const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
    return pagesLine.match(info).captured(1).toInt();
}

} // namespace

// Qt Test runs the private slots in order of declaration. Each test builds its own BillingFixture,
// and the expected numbers INV-000001 and RCPT-000001 rely on starting from a clinic with no
// earlier invoices or receipts.
class TestPrintedDocuments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; if a check fails here, Qt Test skips all of them. The fonts have
    // to be installed before anything is laid out, since page counts and text widths depend on
    // them.
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing: install poppler-utils");
    }

    void invoiceShowsItsNumberPatientLinesAndTotals()
    {
        test::BillingFixture f;
        saveProfile(f);
        // The lines add up to 1 x 100 + 2 x 50 = 200. The discount of 20 leaves 180, 15 percent
        // tax on that is 27, and the total is 207.
        const qint64 invoiceId = f.repo().createInvoice(
            f.patientId, f.caseId, QString(), QStringLiteral("دفعة أولى من العلاج"),
            {{QStringLiteral("تنظيف جير"), 1, 100, {}}, {QStringLiteral("حشوة ضوئية"), 2, 50, {}}}, 20, 15);
        // The receipt is tied to the invoice by its last argument, so the paper has a payment to
        // subtract: 207 - 57 = 150 still due.
        f.repo().createReceipt(f.patientId, 57, QStringLiteral("كاش"), QString(), std::nullopt, invoiceId);

        const std::optional<PrintedDocument> doc = invoiceDocument(f.repo(), invoiceId);
        QVERIFY(doc);
        const QString path = samplePath(QStringLiteral("invoice.pdf"));
        writeDocumentPdf(*doc, path);
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 1);
        const QString& text = pages.first();
        // Subtotal, tax, total and remainder all differ, so one figure printed in another's place
        // cannot hide a missing one.
        for (const QString& expected : {QStringLiteral("INV-000001"), QStringLiteral("P-1"), QStringLiteral("200.00"),
                                        QStringLiteral("27.00"), QStringLiteral("207.00"), QStringLiteral("150.00")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        QVERIFY(containsArabic(text, QStringLiteral("مريم")));
        QVERIFY(containsArabic(text, QStringLiteral("عيادة النور")));
        QVERIFY(containsArabic(text, QStringLiteral("حشوة ضوئية")));
        QCOMPARE(doc->amountInWords, QStringLiteral("فقط مائتان وسبعة ريال لا غير"));
    }

    void receiptPrintsOnA4AndA5()
    {
        test::BillingFixture f;
        // No profile is saved in this test, which is what makes the heading and the amount in
        // words fall back. The note carries a tag on purpose: read as rich text, the tag would
        // vanish from the PDF's text.
        const qint64 receiptId = f.repo().createReceipt(f.patientId, 1250.5, QStringLiteral("بطاقة"),
                                                        QStringLiteral("دفعة <b>مقدمة</b>"), f.caseId);
        const std::optional<PrintedDocument> doc = receiptDocument(f.repo(), receiptId);
        QVERIFY(doc);
        QVERIFY(doc->offersA5);
        // The same document object is rendered at both sizes, so the paper size is a matter for
        // the renderer alone, and the receipt has to fit on one page even on A5.
        for (const auto& [size, name] : {std::pair{QPageSize::A4, QStringLiteral("receipt-a4.pdf")},
                                         std::pair{QPageSize::A5, QStringLiteral("receipt-a5.pdf")}}) {
            const QString path = samplePath(name);
            writeDocumentPdf(*doc, path, size);
            const QStringList pages = pdfPages(path);
            QCOMPARE(pages.size(), 1);
            QVERIFY(pages.first().contains(QStringLiteral("RCPT-000001")));
            QVERIFY(pages.first().contains(QStringLiteral("1250.50")));
            QVERIFY(containsArabic(pages.first(), QStringLiteral("مريم")));
            // A note is printed as typed, never read as markup.
            QVERIFY(pages.first().contains(QStringLiteral("<b")));
        }
        // An empty profile: the application's name heads the paper, amounts have no currency.
        QVERIFY(pdfPages(samplePath(QStringLiteral("receipt-a4.pdf"))).first().contains(kApplicationName));
        // The half is spelled as fifty out of a hundred, because without a profile there is no
        // name for the currency or its hundredth.
        QCOMPARE(doc->amountInWords, QStringLiteral("فقط ألف ومائتان وخمسون وخمسون من مائة لا غير"));
    }

    void longStatementRepeatsItsHeaderAndLosesNoRow()
    {
        test::BillingFixture f;
        saveProfile(f);
        // 60 invoices and 60 receipts, one a day.
        {
            // The rows are inserted directly so that each can have its own date and number. One
            // transaction covers all 120 inserts, and commit() must come before the statement is
            // built.
            Transaction tx(f.sql().database());
            for (int i = 1; i <= 60; ++i) {
                // Days run from 2 January (i = 1) to 2 March 2025 (i = 60). The invoice is at
                // 09:00 and its receipt at 10:00, so every row has a distinct time.
                const QString day = QDate(2025, 1, 1).addDays(i).toString(Qt::ISODate);
                f.sql().exec(QStringLiteral("INSERT INTO invoices (inv_no, dt, patient_id, case_id, subtotal, discount, tax, total) "
                                            "VALUES (?, ?, ?, ?, 100, 0, 0, 100)"),
                             {QStringLiteral("INV-%1").arg(i, 6, 10, QLatin1Char('0')), day + QStringLiteral(" 09:00:00"),
                              f.patientId, f.caseId});
                f.sql().exec(QStringLiteral("INSERT INTO receipts (receipt_no, dt, patient_id, case_id, amount, method) "
                                            "VALUES (?, ?, ?, ?, 60, 'كاش')"),
                             {QStringLiteral("RCPT-%1").arg(i, 6, 10, QLatin1Char('0')), day + QStringLiteral(" 10:00:00"),
                              f.patientId, f.caseId});
            }
            tx.commit();
        }
        const std::optional<PrintedDocument> doc = statementDocument(f.repo(), f.patientId);
        QVERIFY(doc);
        QCOMPARE(doc->rows.size(), 120);
        const QString path = samplePath(QStringLiteral("statement-120.pdf"));
        writeDocumentPdf(*doc, path);

        // 120 rows of one line each, about 30 to an A4 page, with the header and the totals.
        const QStringList pages = pdfPages(path);
        QCOMPARE(pdfPageCount(path), 4);
        QCOMPARE(pages.size(), 4);
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY2(containsArabic(pages[page], QStringLiteral("مرجع")), "the table header repeats on every page");
            // Matches the page label in logical order with Western digits. Without a match both
            // captures are empty and convert to 0, so the comparison with page + 1 fails.
            static const QRegularExpression pageNumber(QStringLiteral("صفحة\\s*(\\d+)\\s*من\\s*(\\d+)"));
            const QRegularExpressionMatch numbered = pageNumber.match(pages[page]);
            QCOMPARE(numbered.captured(1).toInt(), page + 1);
            QCOMPARE(numbered.captured(2).toInt(), 4);
        }
        const QString all = pages.join(QLatin1Char('\n'));
        // Exactly one occurrence catches both a row dropped at a page break and a row printed
        // twice. The zero padding keeps the search exact: INV-000006 is not part of INV-000060,
        // whereas INV-6 would be found in INV-60.
        for (int i = 1; i <= 60; ++i) {
            QCOMPARE(all.count(QStringLiteral("INV-%1").arg(i, 6, 10, QLatin1Char('0'))), 1);
            QCOMPARE(all.count(QStringLiteral("RCPT-%1").arg(i, 6, 10, QLatin1Char('0'))), 1);
        }
        // Totals and closing balance on the last page: 6000 - 3600.
        QVERIFY(pages.last().contains(QStringLiteral("6000.00")));
        QVERIFY(pages.last().contains(QStringLiteral("3600.00")));
        QVERIFY(pages.last().contains(QStringLiteral("2400.00")));

        // The plan's statement holds the same rows under the plan's title.
        const std::optional<PrintedDocument> plan = statementDocument(f.repo(), f.patientId, f.caseId);
        QVERIFY(plan);
        QCOMPARE(plan->rows.size(), 120);
        QCOMPARE(plan->title, QStringLiteral("كشف خطة العلاج"));
        // Looks for the plan's name by value alone, so the label beside it and its position among
        // the details may change.
        QVERIFY(std::any_of(plan->details.cbegin(), plan->details.cend(),
                            [](const LabeledValue& d) { return d.value == QStringLiteral("خطة تقويم"); }));
    }

    // The preview offers the clinic's two actions in words, and A5 for a voucher; its zoom box
    // shows its whole factor, and "إغلاق" closes it. A document that is gone opens no preview and
    // says so.
    void previewOffersPrintAndPdf()
    {
        test::BillingFixture f;
        const qint64 receiptId = f.repo().createReceipt(f.patientId, 80, QString(), QString(), f.caseId);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        test::ModalDriver driver;
        QStringList actions;
        bool offersA5 = false;
        // The handler has to be registered before printReceipt opens the dialog. It stores what it
        // saw in locals captured by reference, which are checked after the dialog has closed. A
        // QVERIFY that fails in here returns from the lambda only, not from the test.
        driver.whenOpens(QStringLiteral("printPreviewDialog"), [&](QDialog* dialog) {
            for (const QAction* action : dialog->findChildren<QAction*>())
                actions << action->objectName();
            offersA5 = dialog->findChild<QComboBox*>(QStringLiteral("pageSizeChoice")) != nullptr;
            QTest::qWait(50);
            dialog->grab().save(samplePath(QStringLiteral("preview.png")));
            auto* zoom = dialog->findChild<QComboBox*>(QStringLiteral("zoomChoice"));
            QVERIFY(zoom && zoom->lineEdit());
            // Where the field draws its text: inside its frame and the style sheet's padding.
            QLineEdit* edit = zoom->lineEdit();
            // The option is filled in by hand so the style can be asked for the same contents
            // rectangle it uses when painting the field.
            QStyleOptionFrame frame;
            frame.initFrom(edit);
            frame.rect = edit->rect();
            frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
            const QRect textRect = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
            // The text margins lie inside the contents rectangle and come off its width, along
            // with 4 more pixels.
            const int room = textRect.width() - edit->textMargins().left() - edit->textMargins().right() - 4;
            // The text shown now is measured together with every entry of the list, as it need not
            // be one of them.
            QStringList factors{edit->text()};
            for (int i = 0; i < zoom->count(); ++i)
                factors << zoom->itemText(i);
            for (const QString& factor : std::as_const(factors))
                QVERIFY2(edit->fontMetrics().horizontalAdvance(factor) <= room,
                         qPrintable(QStringLiteral("%1 in %2 px").arg(factor).arg(room)));
            auto* bar = dialog->findChild<QToolBar*>();
            QAction* close = dialog->findChild<QAction*>(QStringLiteral("closePreviewAction"));
            QVERIFY(bar && close && bar->widgetForAction(close));
            QCOMPARE(close->text(), QStringLiteral("إغلاق"));
            // Clicks the button on the toolbar instead of triggering the action, so the button
            // itself must be present and working.
            QTest::mouseClick(bar->widgetForAction(close), Qt::LeftButton);
        });
        printReceipt(&window, f.repo(), receiptId);
        QVERIFY(driver.dialogSeen() && !driver.timedOut());
        QVERIFY(!test::ModalDriver::visibleDialog());
        QVERIFY(actions.contains(QStringLiteral("printAction")));
        QVERIFY(actions.contains(QStringLiteral("savePdfAction")));
        QVERIFY(offersA5);

        printInvoice(&window, f.repo(), 999);
        QVERIFY(!test::ModalDriver::visibleDialog());
        QCOMPARE(Snackbar::currentMessage(&window), QStringLiteral("المستند غير موجود"));
    }

    // The recall list over the months of the clinic's data: one row per due patient with phone,
    // doctor, last visit and reason; a patient seen recently is left out.
    void recallListPrintsWhomToCall()
    {
        test::BillingFixture f;
        // Starts from the stored profile so that only the recall period changes.
        ClinicRepo::ClinicProfile profile = f.repo().clinicProfile();
        profile.recallMonths = 3;
        f.repo().saveClinicProfile(profile);
        f.sql().exec(QStringLiteral("UPDATE patients SET phone = '0551234567' WHERE id = ?"), {f.patientId});
        // Dates are relative to today, so the test holds whenever it runs: four months ago is past
        // the three-month limit, and the other patient's visit is now.
        const QString lastVisit = isoOf(QDateTime::currentDateTime().addMonths(-4));
        const qint64 recent = f.addPatient(QStringLiteral("خالد"));
        f.sql().exec(QStringLiteral("INSERT INTO visits (visit_no, dt, patient_id, doctor_id) VALUES ('V-1', ?, ?, ?), ('V-2', ?, ?, ?)"),
                     {lastVisit, f.patientId, f.doctorId, nowIso(), recent, f.doctorId});

        const PrintedDocument doc = recallsDocument(f.repo());
        QCOMPARE(doc.rows.size(), 1);
        // The extra parentheses keep the commas of the braced list from being read as further
        // arguments of the QCOMPARE macro.
        QCOMPARE(doc.rows.first(), (QStringList{QStringLiteral("1"), nameWithCode(QStringLiteral("مريم"), QStringLiteral("P-1")),
                                                QStringLiteral("0551234567"), QStringLiteral("د. سامي"), lastVisit.left(10),
                                                QStringLiteral("آخر زيارة منذ أكثر من 3 أشهر")}));
        const QString path = samplePath(QStringLiteral("recalls.pdf"));
        writeDocumentPdf(doc, path);
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(QStringLiteral("0551234567")));
        QVERIFY(pages.first().contains(lastVisit.left(10)));
        QVERIFY(containsArabic(pages.first(), QStringLiteral("مريم")));
        QVERIFY(!containsArabic(pages.first(), QStringLiteral("خالد")));
    }

    void missingDocumentsGiveNothing()
    {
        test::BillingFixture f;
        QVERIFY(!invoiceDocument(f.repo(), 999));
        QVERIFY(!receiptDocument(f.repo(), 999));
        QVERIFY(!statementDocument(f.repo(), 999));
        // The patient exists here but the plan does not, and that alone is enough to give no
        // document.
        QVERIFY(!statementDocument(f.repo(), f.patientId, 999));
        // A patient without documents still prints a statement that says so.
        const std::optional<PrintedDocument> empty = statementDocument(f.repo(), f.patientId);
        QVERIFY(empty && empty->rows.isEmpty());
    }

private:
    static void saveProfile(test::BillingFixture& f)
    {
        ClinicRepo::ClinicProfile profile;
        profile.name = QStringLiteral("عيادة النور لطب الأسنان");
        profile.address = QStringLiteral("الرياض، حي العليا");
        profile.phone = QStringLiteral("0112345678");
        profile.taxNo = QStringLiteral("300123456700003");
        profile.currencyName = QStringLiteral("ريال");
        profile.hundredthName = QStringLiteral("هللة");
        profile.footer = QStringLiteral("نتمنى لكم دوام الصحة");
        f.repo().saveClinicProfile(profile);
    }

    // pdftotext may give right-to-left words in visual order; accept either.
    static bool containsArabic(const QString& text, const QString& words)
    {
        if (text.contains(words))
            return true;
        QString reversed = words;
        std::reverse(reversed.begin(), reversed.end());
        return text.contains(reversed);
    }
};

// Supplies main() and creates the application object before any test runs, which initTestCase
// needs for qApp. The moc include below is required because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestPrintedDocuments)
#include "tst_printed_documents.moc"
