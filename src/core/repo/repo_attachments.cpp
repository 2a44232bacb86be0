// Records of the files attached to a patient's record; the files themselves are the
// attachments tab's. A file in the clinic's attachments folder is recorded by its place relative
// to the data folder, so that it moves with the clinic; rows read back carry the full path.

#include "core/repo/clinic_repo.h"

#include "core/db/attachment_store.h"
#include "core/format/format.h"

#include <QFileInfo>

namespace clinic {

namespace {

QString dataFolderOf(const QSqlDatabase& db)
{
    return QFileInfo(db.databaseName()).absolutePath();
}

} // namespace

qint64 ClinicRepo::addAttachment(qint64 patientId, qint64 caseId, const QString& fileName, const QString& storedPath)
{
    const QString relative = AttachmentStore::relativePath(dataFolderOf(db_), storedPath);
    Transaction tx(db_);
    const qint64 id = sql_.insert(
        QStringLiteral("INSERT INTO patient_attachments (dt, patient_id, case_id, kind, file_name, stored_path, note, "
                       "created_by) VALUES (?, ?, ?, ?, ?, ?, '', ?)"),
        {nowIso(), patientId, caseId, QStringLiteral("ملف"), fileName, relative.isEmpty() ? storedPath : relative,
         userIdValue()});
    log(QStringLiteral("create"), QStringLiteral("patient_attachments"), id, fileName);
    tx.commit();
    return id;
}

Rows ClinicRepo::listAttachments(qint64 patientId) const
{
    Rows rows = sql_.rows(QStringLiteral("SELECT a.*, c.title AS case_title, d.name AS doctor_name "
                                    "FROM patient_attachments a "
                                    "LEFT JOIN clinic_cases c ON c.id=a.case_id "
                                    "LEFT JOIN doctors d ON d.id=c.doctor_id "
                                    "WHERE a.patient_id=? ORDER BY a.id DESC"),
                     {patientId});
    const QString dataFolder = dataFolderOf(db_);
    const QString column = QStringLiteral("stored_path");
    for (Row& row : rows)
        row.insert(column, AttachmentStore::resolve(dataFolder, text(row, column)));
    return rows;
}

void ClinicRepo::deleteAttachment(qint64 attachmentId)
{
    Transaction tx(db_);
    sql_.exec(QStringLiteral("DELETE FROM patient_attachments WHERE id=?"), {attachmentId});
    log(QStringLiteral("delete"), QStringLiteral("patient_attachments"), attachmentId);
    tx.commit();
}

} // namespace clinic
