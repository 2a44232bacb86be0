// Printed papers and exported lists are saved whole or not at all. On a full disk (every write
// past a few kilobytes fails) a PDF or CSV save reports the failure with its reason, leaves an
// earlier file of the same name as it was and leaves no new file, empty or truncated, behind.

#include "support/billing_fixture.h"
#include "support/file_size_limit.h"

#include "app/startup.h"
#include "ui/export/export_list.h"
#include "ui/print/document_builders.h"
#include "ui/print/document_renderer.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/snackbar.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace clinic;

namespace {

constexpr qint64 kFullDiskBytes = 4096;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestSavedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareApplication(*qApp);
        QVERIFY(AppTheme::installFonts());
    }

    void aPdfIsSavedWholeOrNotAtAll()
    {
        test::BillingFixture f;
        const qint64 invoiceId = f.repo().createInvoice(f.patientId, f.caseId, QString(), QString(),
                                                        {{QStringLiteral("تنظيف جير"), 1, 100, {}}}, 0, 0);
        const std::optional<print::PrintedDocument> doc = print::invoiceDocument(f.repo(), invoiceId);
        QVERIFY(doc);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("فاتورة.pdf"));
        print::writeDocumentPdf(*doc, path);
        const QByteArray earlier = contentOf(path);
        QVERIFY(earlier.size() > kFullDiskBytes);
        QVERIFY(earlier.trimmed().endsWith("%%EOF"));

        const QString fresh = dir.filePath(QStringLiteral("جديد.pdf"));
        for (const QString& target : {path, fresh}) {
            const test::FileSizeLimit fullDisk(kFullDiskBytes);
            try {
                print::writeDocumentPdf(*doc, target);
                QFAIL("a PDF cut short was reported as saved");
            } catch (const ClinicError& error) {
                QCOMPARE(error.kind(), FailureKind::Io);
                QCOMPARE(failureMessage(error, fileNotSavedWording()),
                         QStringLiteral("تعذّر حفظ الملف: تعذّرت القراءة أو الكتابة على القرص"));
            }
        }
        // The earlier PDF is as it was; neither the new one nor a half-written one is there.
        QCOMPARE(contentOf(path), earlier);
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("فاتورة.pdf")});
    }

    void anExportOnAFullDiskKeepsTheEarlierFileAndSaysWhy()
    {
        test::BillingFixture f;
        for (int i = 0; i < 200; ++i)
            f.addPatient(QStringLiteral("مريض %1").arg(i));
        QTemporaryDir dir;
        QWidget window;
        window.show();
        const QString path = dir.filePath(QStringLiteral("المرضى.csv"));
        QVERIFY(exportListToFile(&window, f.repo(), ClinicRepo::ExportList::Patients, path));
        const QByteArray earlier = contentOf(path);
        QVERIFY(earlier.size() > kFullDiskBytes);

        f.addPatient(QStringLiteral("مريض جديد"));
        {
            const test::FileSizeLimit fullDisk(kFullDiskBytes);
            QVERIFY(!exportListToFile(&window, f.repo(), ClinicRepo::ExportList::Patients, path));
        }
        QCOMPARE(Snackbar::currentMessage(&window), QStringLiteral("تعذّر حفظ الملف: تعذّرت القراءة أو الكتابة على القرص"));
        QCOMPARE(contentOf(path), earlier);
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("المرضى.csv")});
    }
};

QTEST_MAIN(TestSavedFiles)
#include "tst_saved_files.moc"
