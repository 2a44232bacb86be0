// Files attached to a patient's record: the clinic's copies and their records.

#include "support/billing_fixture.h"

#include "core/db/attachment_store.h"
#include "core/db/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace clinic;
using namespace Qt::StringLiterals;

namespace {

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestAttachments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addListAndDelete()
    {
        test::BillingFixture f;
        const qint64 otherDoctor = f.addDoctor(u"د. ليلى"_s);
        const qint64 otherCase = f.addCase(f.patientId, otherDoctor, u"خطة زراعة"_s);
        const qint64 otherPatient = f.addPatient(u"سلمى"_s);
        // The same file attached twice is two records with their own copies.
        const qint64 first = f.repo().addAttachment(f.patientId, f.caseId, u"صورة.png"_s, u"/a/1-صورة.png"_s);
        const qint64 second = f.repo().addAttachment(f.patientId, otherCase, u"صورة.png"_s, u"/a/2-صورة.png"_s);
        f.repo().addAttachment(otherPatient, f.caseId, u"تقرير.pdf"_s, u"/a/3-تقرير.pdf"_s);

        const Row stored = f.rowOf(u"patient_attachments"_s, first);
        QCOMPARE(text(stored, u"kind"_s), u"ملف"_s);
        QCOMPARE(text(stored, u"note"_s), QString());
        QVERIFY(!stored.value(u"note"_s).isNull());
        QVERIFY(!text(stored, u"dt"_s).isEmpty());
        QCOMPARE(stored.value(u"created_by"_s), f.userId());
        Row entry = f.lastLog();
        QCOMPARE(text(entry, u"entity"_s), u"patient_attachments"_s);
        QCOMPARE(text(entry, u"details"_s), u"تقرير.pdf"_s);

        const Rows listed = f.repo().listAttachments(f.patientId);
        QCOMPARE(listed.size(), 2);
        QCOMPARE(integer(listed[0], u"id"_s), second);
        QCOMPARE(text(listed[0], u"stored_path"_s), u"/a/2-صورة.png"_s);
        QCOMPARE(text(listed[0], u"case_title"_s), u"خطة زراعة"_s);
        QCOMPARE(text(listed[0], u"doctor_name"_s), u"د. ليلى"_s);   // the case's doctor
        QCOMPARE(text(listed[1], u"doctor_name"_s), u"د. سامي"_s);

        f.repo().deleteAttachment(first);
        QCOMPARE(f.repo().listAttachments(f.patientId).size(), 1);
        entry = f.lastLog();
        QCOMPARE(text(entry, u"action"_s), u"delete"_s);
        QCOMPARE(integer(entry, u"entity_id"_s), first);

        // Deleting an id that does not exist deletes nothing and is still logged.
        f.repo().deleteAttachment(4242);
        QCOMPARE(f.count(u"patient_attachments"_s), 2);
        QCOMPARE(integer(f.lastLog(), u"entity_id"_s), 4242);
    }

    // A user's file is copied beside the database and recorded under its own name; the picked
    // file stays. Deleting the record takes the clinic's copy with it.
    void attachFileCopiesRecordsAndDeletes()
    {
        test::BillingFixture f;
        QTemporaryDir outside;
        const QString source = writeFile(outside.path(), u"أشعة بانوراما.png"_s, "image bytes");

        const qint64 id = f.repo().attachFile(f.patientId, f.caseId, source);

        const Rows listed = f.repo().listAttachments(f.patientId);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(integer(listed[0], u"id"_s), id);
        QCOMPARE(text(listed[0], u"file_name"_s), u"أشعة بانوراما.png"_s);
        const QString copy = text(listed[0], u"stored_path"_s);
        QCOMPARE(QFileInfo(copy).absolutePath(), QDir(f.repo().attachmentsFolder()).absolutePath());
        QVERIFY(QFileInfo(copy).fileName().endsWith(u"_أشعة بانوراما.png"_s));
        QCOMPARE(contentOf(copy), QByteArray("image bytes"));
        QVERIFY(QFile::exists(source));
        // Recorded by its place in the data folder, so that it moves with the clinic.
        QVERIFY(text(f.rowOf(u"patient_attachments"_s, id), u"stored_path"_s).startsWith(u"attachments/"_s));

        f.repo().deleteAttachment(id);
        QVERIFY(f.repo().listAttachments(f.patientId).isEmpty());
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(source));
    }

    // Copies taken in the same millisecond never overwrite each other; a picked file that is gone
    // is refused before anything is written.
    void storedCopyNeverOverwrites()
    {
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(u"deep/attachments"_s);
        const QString scan = writeFile(dir.path(), u"scan.pdf"_s, "first");

        const QString first = AttachmentStore::storeCopy(scan, folder, 17000);
        QCOMPARE(QFileInfo(first).fileName(), u"17000_scan.pdf"_s);
        writeFile(dir.path(), u"scan.pdf"_s, "changed");
        const QString second = AttachmentStore::storeCopy(scan, folder, 17000);
        QCOMPARE(QFileInfo(second).fileName(), u"17001_scan.pdf"_s);
        QCOMPARE(contentOf(first), QByteArray("first"));
        QCOMPARE(contentOf(second), QByteArray("changed"));

        try {
            AttachmentStore::storeCopy(QDir(dir.path()).filePath(u"gone.png"_s), folder, 1);
            QFAIL("a missing file was copied");
        } catch (const ClinicError& error) {
            QCOMPARE(error.kind(), FailureKind::FileMissing);
        }
        QCOMPARE(filesIn(folder), (QStringList{u"17000_scan.pdf"_s, u"17001_scan.pdf"_s}));
    }

    // A record the store refuses takes its copy with it; a file that cannot be copied is never
    // recorded. Either way the attachments folder holds nothing that no record names.
    void failedAttachLeavesNothing()
    {
        test::BillingFixture f;
        QTemporaryDir outside;
        const QString source = writeFile(outside.path(), u"report.pdf"_s, "pdf");
        f.failOn(u"BEFORE INSERT ON activity_log"_s);
        test::expectDbError([&] { f.repo().attachFile(f.patientId, f.caseId, source); });
        QCOMPARE(f.count(u"patient_attachments"_s), 0);
        QVERIFY(filesIn(f.repo().attachmentsFolder()).isEmpty());

        QVERIFY_THROWS_EXCEPTION(ClinicError,
                                 f.repo().attachFile(f.patientId, f.caseId, QDir(outside.path()).filePath(u"gone.pdf"_s)));
        QCOMPARE(f.count(u"patient_attachments"_s), 0);
    }

    void failedRecordLeavesNothing()
    {
        test::BillingFixture f;
        f.failOn(u"BEFORE INSERT ON activity_log"_s);
        test::expectDbError([&] { f.repo().addAttachment(f.patientId, f.caseId, u"a.png"_s, u"/a/a.png"_s); });
        QCOMPARE(f.count(u"patient_attachments"_s), 0);
    }
};

QTEST_GUILESS_MAIN(TestAttachments)
#include "tst_attachments.moc"
