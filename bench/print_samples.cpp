// print-samples: writes the papers of a generated clinic to PDF, to look at them as a clinic
// would print them (pdftoppm -png -r 60 FILE.pdf OUT turns them into images).
//   print-samples [--folder FOLDER] [--preset demo|large] --out OUT
// Without --folder a clinic of the preset (demo by default) is generated first. Writes the busiest patient's latest invoice,
// a receipt paid against an invoice (A4 and A5), the patient's statement and its busiest plan's
// statement, and how long each took.

#include "clinic_generator.h"

#include "core/db/app_db.h"
#include "core/repo/clinic_repo.h"
#include "ui/print/document_builders.h"
#include "ui/print/document_renderer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace clinic;
using namespace clinic::print;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    generator::addClinicOptions(parser, QStringLiteral("demo"));
    parser.addOption({QStringLiteral("out"), QStringLiteral("folder for the PDFs"), QStringLiteral("out")});
    parser.process(app);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty() || !QDir().mkpath(out)) {
        std::fprintf(stderr, "--out FOLDER is required\n");
        return 2;
    }

    QTemporaryDir scratch;
    AppDb appDb(generator::clinicFolder(parser, scratch.path()));
    ClinicRepo repo(appDb.open());
    const Sql sql(repo.database());
    const qint64 patient = sql.scalar(QStringLiteral("SELECT patient_id FROM invoices GROUP BY patient_id "
                                                     "ORDER BY COUNT(*) DESC LIMIT 1")).toLongLong();
    const qint64 invoice = sql.scalar(QStringLiteral("SELECT MAX(id) FROM invoices WHERE patient_id = ?"), {patient}).toLongLong();
    const qint64 caseId = sql.scalar(QStringLiteral("SELECT case_id FROM invoices WHERE patient_id = ? AND case_id IS NOT NULL "
                                                    "GROUP BY case_id ORDER BY COUNT(*) DESC LIMIT 1"), {patient}).toLongLong();
    const qint64 receipt = sql.scalar(QStringLiteral("SELECT MAX(id) FROM receipts WHERE invoice_id IS NOT NULL")).toLongLong();

    auto write = [&](const char* name, const std::optional<PrintedDocument>& doc, QPageSize::PageSizeId size) {
        if (!doc) {
            std::printf("%-22s missing\n", name);
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const QString path = QDir(out).filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        QString outcome = path;
        try {
            writeDocumentPdf(*doc, path, size);
        } catch (const std::exception& error) {
            outcome = QStringLiteral("FAILED: ") + QString::fromUtf8(error.what());
        }
        std::printf("%-22s %5lld rows %8.1f ms %s\n", name, static_cast<long long>(doc->rows.size()),
                    timer.nsecsElapsed() / 1e6, qPrintable(outcome));
    };
    write("invoice", invoiceDocument(repo, invoice), QPageSize::A4);
    write("receipt-a4", receiptDocument(repo, receipt), QPageSize::A4);
    write("receipt-a5", receiptDocument(repo, receipt), QPageSize::A5);
    write("statement", statementDocument(repo, patient), QPageSize::A4);
    write("plan-statement", statementDocument(repo, patient, caseId), QPageSize::A4);
    return 0;
}
