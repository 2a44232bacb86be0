// Records of the files attached to a patient's record.

#include "support/billing_fixture.h"

#include <QtTest>

using namespace clinic;
using namespace Qt::StringLiterals;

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
