#include "app/command_line.h"

#include "app/instance_lock.h"
#include "core/db/app_db.h"
#include "core/db/backup.h"
#include "core/db/sql.h"
#include "ui/widgets/failure_message.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace clinic {

std::optional<DataCommand> parseDataCommand(const QStringList& arguments, QString* error)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        DataCommand::Action action;
        if (option == QLatin1String("--backup"))
            action = DataCommand::Action::Backup;
        else if (option == QLatin1String("--restore"))
            action = DataCommand::Action::Restore;
        else
            continue;
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            if (error)
                *error = QStringLiteral("%1 needs a FILE").arg(option);
            return DataCommand{action, QString()};
        }
        return DataCommand{action, arguments.at(i + 1)};
    }
    return std::nullopt;
}

namespace {

void reportFailure(QTextStream& err, const QString& what, const std::exception& error)
{
    err << what << ": " << failureMessage(error) << "\n" << QString::fromUtf8(error.what()) << "\n";
    err.flush();
}

int backup(const QString& target, const QString& folder, QTextStream& out, QTextStream& err)
{
    AppDb appDb(folder);
    if (!QFileInfo(appDb.databasePath()).isFile()) {
        err << "تعذّر حفظ النسخة الاحتياطية: لا توجد قاعدة بيانات في " << QDir::toNativeSeparators(folder) << "\n";
        return 1;
    }
    // A backup never migrates nor writes the clinic's file, and works beside a running
    // application (VACUUM INTO reads one consistent snapshot of the write-ahead-logged file). The
    // connection may write all the same: as the last one to close it folds the log into the file
    // and removes it, where a read-only one would leave the -wal and -shm files behind.
    const QString connection = QStringLiteral("command-line-backup");
    QString written;
    try {
        const QSqlDatabase db = openConnection(connection, appDb.databasePath());
        written = QFileInfo(target).isDir() ? BackupFiles::writeInto(db, target) : BackupFiles::writeAs(db, target);
    } catch (const std::exception& error) {
        closeConnection(connection);
        if (failureKindOf(error) == FailureKind::FolderUnwritable) {
            const QString into = QFileInfo(target).isDir() ? target : QFileInfo(target).absolutePath();
            err << "تعذّر حفظ النسخة الاحتياطية: لا يمكن الكتابة في المجلد " << QDir::toNativeSeparators(into) << "\n"
                << QString::fromUtf8(error.what()) << "\n";
            return 1;
        }
        reportFailure(err, QStringLiteral("تعذّر حفظ النسخة الاحتياطية"), error);
        return 1;
    }
    closeConnection(connection);
    out << "تم حفظ النسخة الاحتياطية: " << QDir::toNativeSeparators(written) << "\n";
    return 0;
}

int restore(const QString& source, const QString& folder, QTextStream& out, QTextStream& err)
{
    InstanceLock lock(folder);
    if (lock.acquire() != InstanceLock::Result::Acquired) {
        reportFailure(err, QStringLiteral("تعذّرت الاستعادة"),
                      ClinicError(FailureKind::InstanceRunning, QStringLiteral("the application holds %1").arg(lock.path())));
        return 1;
    }
    AppDb appDb(folder);
    try {
        const QString kept = appDb.restoreFrom(QFileInfo(source).absoluteFilePath());
        out << "تمت استعادة النسخة: " << QDir::toNativeSeparators(source) << "\n";
        if (!kept.isEmpty())
            out << "حُفظت البيانات السابقة في: " << QDir::toNativeSeparators(kept) << "\n";
        return 0;
    } catch (const RestoreError& error) {
        reportFailure(err, QStringLiteral("تعذّرت الاستعادة؛ بقيت بيانات العيادة كما كانت"), error);
        if (!error.keptCopy().isEmpty())
            err << "حُفظت البيانات السابقة في: " << QDir::toNativeSeparators(error.keptCopy()) << "\n";
        return 1;
    } catch (const std::exception& error) {
        reportFailure(err, QStringLiteral("تعذّرت الاستعادة؛ لم يتغير شيء"), error);
        return 1;
    }
}

} // namespace

int runDataCommand(const DataCommand& command, const QString& folder, QTextStream& out, QTextStream& err)
{
    if (command.file.isEmpty()) {
        err << "usage: doriro-clinic --backup FILE | --restore FILE\n";
        return 2;
    }
    const int status = command.action == DataCommand::Action::Backup ? backup(command.file, folder, out, err)
                                                                     : restore(command.file, folder, out, err);
    out.flush();
    err.flush();
    return status;
}

} // namespace clinic
