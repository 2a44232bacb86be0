// Files attached to a patient's record: the clinic's copies in its attachments folder and their
// records. A file in that folder is recorded by its place relative to the data folder, so that it
// moves with the clinic; rows read back carry the full path. On a server the files themselves are
// kept in the database with their records (ServerAttachments), and this workstation's cache plays
// the part of the data folder.

#include "core/repo/clinic_repo.h"

#include "core/db/attachment_store.h"
#include "core/db/server_attachments.h"
#include "core/format/format.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace clinic {

namespace {

QString dataFolderOf(const QSqlDatabase& db)
{
    return Dialect::of(db).onServer() ? ServerAttachments::cacheFolder(db) : QFileInfo(db.databaseName()).absolutePath();
}

} // namespace

QString ClinicRepo::attachmentsFolder() const
{
    return QDir::toNativeSeparators(QDir(dataFolderOf(db_)).filePath(AttachmentStore::folderName()));
}

qint64 ClinicRepo::attachFile(qint64 patientId, qint64 caseId, const QString& sourcePath)
{
    const QString copy =
        AttachmentStore::storeCopy(sourcePath, attachmentsFolder(), QDateTime::currentMSecsSinceEpoch());
    try {
        return addAttachment(patientId, caseId, QFileInfo(sourcePath).fileName(), copy);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
}

qint64 ClinicRepo::addAttachment(qint64 patientId, qint64 caseId, const QString& fileName, const QString& storedPath)
{
    const QString relative = AttachmentStore::relativePath(dataFolderOf(db_), storedPath);
    Transaction tx(db_);
    const qint64 id = sql_.insert(
        QStringLiteral("INSERT INTO patient_attachments (dt, patient_id, case_id, kind, file_name, stored_path, note, "
                       "created_by) VALUES (?, ?, ?, ?, ?, ?, '', ?)"),
        {sql_.now(), patientId, caseId, QStringLiteral("ملف"), fileName, relative.isEmpty() ? storedPath : relative,
         userIdValue()});
    if (sql_.dialect().onServer() && !relative.isEmpty())
        ServerAttachments::store(sql_, relative, storedPath);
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
    if (sql_.dialect().onServer()) {
        QStringList named;
        for (const Row& row : rows)
            named << text(row, column);
        ServerAttachments::fetchMissing(sql_, named, dataFolder);
    }
    for (Row& row : rows)
        row.insert(column, AttachmentStore::resolve(dataFolder, text(row, column)));
    return rows;
}

void ClinicRepo::deleteAttachment(qint64 attachmentId)
{
    Transaction tx(db_);
    const QString storedPath =
        text(sql_.row(QStringLiteral("SELECT stored_path FROM patient_attachments WHERE id=?"), {attachmentId}),
             QStringLiteral("stored_path"));
    sql_.exec(QStringLiteral("DELETE FROM patient_attachments WHERE id=?"), {attachmentId});
    if (sql_.dialect().onServer())
        ServerAttachments::remove(sql_, storedPath);
    log(QStringLiteral("delete"), QStringLiteral("patient_attachments"), attachmentId);
    tx.commit();
    // The record is gone for good before its copy goes.
    const QString file = AttachmentStore::resolve(dataFolderOf(db_), storedPath);
    if (!file.isEmpty() && AttachmentStore::liesInside(file, attachmentsFolder()))
        QFile::remove(file);
}

} // namespace clinic
