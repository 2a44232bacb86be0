/*
 * Parses the program's options and runs backup, restore and copy-to-server without a window. Each
 * parser scans the arguments by itself; a parsed command goes to runDataCommand, which picks one
 * worker, flushes both streams and returns the exit status. The workers turn exceptions into text
 * on `err` and status 1. Restore and copy-to-server hold the folder's lock while they work; backup
 * takes none, as it may run beside the application.
 */
#include "app/command_line.h"

#include "app/backup_copy_text.h"

#include "app/instance_lock.h"
#include "app/store_setting.h"
#include "core/db/app_db.h"
#include "core/db/backup.h"
#include "core/db/sql.h"
#include "ui/widgets/failure_message.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace clinic {

QString clinicVersion()
{
    // CLINIC_VERSION has to expand to a quoted literal, since QStringLiteral works on literals and
    // not on run-time strings.
    return QStringLiteral(CLINIC_VERSION);
}

std::optional<InfoOption> parseInfoOption(const QStringList& arguments)
{
    // Index 0 is the program's own name. The first match wins: "--help --version" gives Help.
    // Values of other options are not skipped, so "--backup --help" gives Help too.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--version"))
            return InfoOption::Version;
        if (option == QLatin1String("--help") || option == QLatin1String("-h"))
            return InfoOption::Help;
    }
    return std::nullopt;
}

void printInfo(InfoOption option, QTextStream& out)
{
    if (option == InfoOption::Version) {
        out << "doriro-clinic " << clinicVersion() << "\n";
        return;
    }
    out << "Usage: doriro-clinic [--server TARGET | --local]\n"
           "       doriro-clinic [--server TARGET] --backup FILE\n"
           "       doriro-clinic --restore FILE\n"
           "       doriro-clinic --copy-to-server TARGET\n"
           "Records and accounts of a dental clinic. Without a command it opens the window.\n"
           "\n"
           "Options:\n"
           "  --backup FILE            write a copy of the clinic to FILE (or into the folder FILE)\n"
           "  --restore FILE           check the backup FILE and put it in place of the clinic's\n"
           "                           database, keeping the current one in the backups folder\n"
           "  --copy-to-server TARGET  copy the data folder's clinic into the empty PostgreSQL\n"
           "                           database TARGET, checking every table\n"
           "  --server TARGET          use the clinic on a PostgreSQL server from now on (a libpq\n"
           "                           URI without a password, or a service name)\n"
           "  --local                  go back to the data folder's file\n"
           "  -h, --help               show this help and exit\n"
           "  --version                show the version and exit\n"
           "\n"
           "Environment:\n"
           "  DORIRO_ADMIN_PASSWORD    the administrator's password for a new clinic\n"
           "                           (at least 8 characters)\n"
           "\n"
           "Data folder: <Documents>/doriro_clinic. Exit status: 0 on success, 1 when a command\n"
           "failed, 2 on a usage error. See doriro-clinic(1).\n";
}

std::optional<DataCommand> parseDataCommand(const QStringList& arguments, QString* error)
{
    // The first command found decides and later ones are not looked at: "--backup a.db --restore
    // b.db" is a backup to a.db.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        DataCommand::Action action;
        if (option == QLatin1String("--backup"))
            action = DataCommand::Action::Backup;
        else if (option == QLatin1String("--restore"))
            action = DataCommand::Action::Restore;
        else if (option == QLatin1String("--copy-to-server"))
            action = DataCommand::Action::CopyToServer;
        else
            continue;
        // With "--backup" as the last argument, i + 1 equals the size and there is no value to
        // read. An empty value counts as missing too.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            if (error)
                *error = QStringLiteral("%1 needs %2").arg(option, action == DataCommand::Action::CopyToServer
                                                                        ? QStringLiteral("a TARGET")
                                                                        : QStringLiteral("a FILE"));
            // A malformed command is still a command, with an empty file, so runDataCommand
            // answers it with status 2. Returning none would mean that the window was asked for.
            return DataCommand{action, QString()};
        }
        return DataCommand{action, arguments.at(i + 1)};
    }
    return std::nullopt;
}

std::optional<QString> parseStoreChoice(const QStringList& arguments, QString* error)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // An empty string inside the optional means the local file; an optional without a value
        // means that no store was chosen. Callers must test has_value() and not just the text.
        if (arguments.at(i) == QLatin1String("--local"))
            return QString();
        if (arguments.at(i) != QLatin1String("--server"))
            continue;
        // Trimming makes a target of blanks count as missing, so it takes the same path as
        // "--server" at the end of the line.
        const QString target = i + 1 < arguments.size() ? arguments.at(i + 1).trimmed() : QString();
        try {
            // Thrown inside the try, so a missing target is reported in the same two-line form as
            // one that the parser rejects.
            if (target.isEmpty())
                throw ClinicError(FailureKind::ServerTargetInvalid, QStringLiteral("--server needs a TARGET"));
            // Called for its exception alone: the parsed result is dropped and the text itself is
            // returned, to be parsed again when the store is used.
            ServerTarget::parse(target);
        } catch (const ClinicError& e) {
            if (error)
                *error = failureMessage(e) + QStringLiteral("\n") + e.message();
            // The same result as when no store was chosen; `error` is what tells the two apart.
            return std::nullopt;
        }
        return target;
    }
    return std::nullopt;
}

void useChosenStore(AppDb& appDb)
{
    // An empty setting leaves `appDb` on the folder's own file. A remembered target is parsed
    // again here and may throw, which is why the commands call this inside their try blocks.
    const QString server = StoreSetting(appDb.folder()).server();
    if (!server.isEmpty())
        appDb.setServer(ServerTarget::parse(server));
}

namespace {

void reportFailure(QTextStream& err, const QString& what, const std::exception& error)
{
    // The first line is the message for the user, the second the exception's own text with the
    // technical detail.
    err << what << ": " << failureMessage(error) << "\n" << QString::fromUtf8(error.what()) << "\n";
    err.flush();
}

// Takes the data folder from a running application; tells `what` failed when it cannot.
bool holdFolder(InstanceLock& lock, const QString& what, QTextStream& err)
{
    // The lock is the caller's object, so it lives on until the command's function returns, not
    // just during this call.
    if (lock.acquire() == InstanceLock::Result::Acquired)
        return true;
    reportFailure(err, what, ClinicError(FailureKind::InstanceRunning, QStringLiteral("the application holds %1").arg(lock.path())));
    return false;
}

// Writes the copy of the clinic open on `db`: into the folder `target`, or as the file `target`.
QString writeCopy(const QSqlDatabase& db, const QString& target)
{
    // Only an existing folder counts as one. A path that does not exist yet is taken as the name
    // of the file to write, so "copies/new" without such a folder means a file "new" in "copies".
    // The returned path is what the commands print.
    return QFileInfo(target).isDir() ? BackupFiles::writeInto(db, target) : BackupFiles::writeAs(db, target);
}

int reportBackupFailure(const QString& target, const std::exception& error, QTextStream& err)
{
    // Names the folder that was written into: the target itself when it is a folder, otherwise its
    // parent. "/b/copy.db" gives "/b", and a bare "copy.db" gives the current working folder.
    const QString into = QFileInfo(target).isDir() ? target : QFileInfo(target).absolutePath();
    // An unwritable folder and a full disk get their own sentences because these name the folder;
    // other kinds take the general message.
    if (failureKindOf(error) == FailureKind::FolderUnwritable) {
        err << "تعذّر حفظ النسخة الاحتياطية: لا يمكن الكتابة في المجلد " << QDir::toNativeSeparators(into) << "\n"
            << QString::fromUtf8(error.what()) << "\n";
        return 1;
    }
    if (failureKindOf(error) == FailureKind::DiskFull) {
        err << "تعذّر حفظ النسخة الاحتياطية: " << diskFullText(QDir::toNativeSeparators(into)) << "\n"
            << QString::fromUtf8(error.what()) << "\n";
        return 1;
    }
    reportFailure(err, QStringLiteral("تعذّر حفظ النسخة الاحتياطية"), error);
    return 1;
}

int backupServer(AppDb& appDb, const QString& target, QTextStream& out, QTextStream& err)
{
    try {
        // Opening happens inside the try, so a server that cannot be reached is reported like a
        // copy that cannot be written.
        const QString written = writeCopy(appDb.open(), target);
        out << "تم حفظ النسخة الاحتياطية من الخادم: " << QDir::toNativeSeparators(written) << "\n";
        return 0;
    } catch (const std::exception& error) {
        return reportBackupFailure(target, error, err);
    }
}

int backup(const QString& target, const QString& folder, QTextStream& out, QTextStream& err)
{
    AppDb appDb(folder);
    try {
        useChosenStore(appDb);
    } catch (const std::exception& error) {
        return reportBackupFailure(target, error, err);
    }
    // Decided before looking for the local file: a clinic on a server needs no database in the
    // data folder.
    if (appDb.onServer())
        return backupServer(appDb, target, out, err);
    // Checked before connecting, because SQLite normally creates a missing file on a writable
    // open, and the copy would then be of an empty database.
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
        // The connection handle is a temporary that ends with this statement, also when writeCopy
        // throws. No handle is left here when closeConnection runs, as Qt requires before a
        // connection is removed.
        written = writeCopy(openConnection(connection, appDb.databasePath()), target);
    } catch (const std::exception& error) {
        // The failure path must close the connection as well, since its name stays registered with
        // Qt beyond this function.
        closeConnection(connection);
        return reportBackupFailure(target, error, err);
    }
    closeConnection(connection);
    out << "تم حفظ النسخة الاحتياطية: " << QDir::toNativeSeparators(written) << "\n";
    return 0;
}

int restore(const QString& source, const QString& folder, QTextStream& out, QTextStream& err)
{
    // Declared before `appDb`, so it is destroyed after it: the folder is still held while the
    // database object goes away.
    InstanceLock lock(folder);
    if (!holdFolder(lock, QStringLiteral("تعذّرت الاستعادة"), err))
        return 1;
    AppDb appDb(folder);
    // Refused before the setting is read or anything is written. The source is made absolute, so a
    // relative path can be compared with the database's path.
    if (BackupFiles::restoreWouldReplace(appDb.databasePath(), QFileInfo(source).absoluteFilePath())) {
        err << "تعذّرت الاستعادة؛ لم يتغير شيء: " << restoreReplacesSourceText() << "\n";
        return 1;
    }
    try {
        // The store must be set before restoreFrom, because this function makes no check of its
        // own for a clinic on a server.
        useChosenStore(appDb);
        const QString kept = appDb.restoreFrom(QFileInfo(source).absoluteFilePath());
        out << "تمت استعادة النسخة: " << QDir::toNativeSeparators(source) << "\n";
        if (!kept.isEmpty())
            out << "حُفظت البيانات السابقة في: " << QDir::toNativeSeparators(kept) << "\n";
        return 0;
    } catch (const RestoreError& error) {
        // This handler has to stand before the general one, which would catch a RestoreError too
        // and lose the path of the kept copy.
        reportFailure(err, QStringLiteral("تعذّرت الاستعادة؛ بقيت بيانات العيادة كما كانت"), error);
        if (!error.keptCopy().isEmpty())
            err << "حُفظت البيانات السابقة في: " << QDir::toNativeSeparators(error.keptCopy()) << "\n";
        return 1;
    } catch (const std::exception& error) {
        reportFailure(err, QStringLiteral("تعذّرت الاستعادة؛ لم يتغير شيء"), error);
        return 1;
    }
}

int copyToServer(const QString& target, const QString& folder, QTextStream& out, QTextStream& err)
{
    // The file is opened (and migrated) as at a start: not while the application works on it.
    InstanceLock lock(folder);
    if (!holdFolder(lock, QStringLiteral("تعذّر نسخ العيادة إلى الخادم"), err))
        return 1;
    AppDb appDb(folder);
    // The local file is the source of the copy, so without it there is nothing to send. The
    // remembered store is not consulted here.
    if (!QFileInfo(appDb.databasePath()).isFile()) {
        err << "تعذّر نسخ العيادة إلى الخادم: لا توجد قاعدة بيانات في " << QDir::toNativeSeparators(folder) << "\n";
        return 1;
    }
    try {
        const auto figures = appDb.copyToServer(ServerTarget::parse(target));
        // Iterators are used because a range-for over a Qt map gives the values without their
        // keys, and the key is the table's name. A sum of 350.5 is printed as 350.50.
        for (auto table = figures.cbegin(); table != figures.cend(); ++table)
            out << table.key() << ": " << table.value().rows << " صف، المجموع " << QString::number(table.value().sum, 'f', 2) << "\n";
        out << "تم نسخ العيادة إلى الخادم وتطابقت الجداول كلها.\n"
            << "للعمل عليها من هذا الجهاز: doriro-clinic --server " << target << "\n";
        return 0;
    } catch (const std::exception& error) {
        // Refused is reported as a target that is not empty, with the target's name; other kinds
        // go through the general report.
        if (failureKindOf(error) == FailureKind::Refused) {
            err << "تعذّر نسخ العيادة إلى الخادم: قاعدة البيانات " << target
                << " ليست فارغة؛ تُنسخ العيادة إلى قاعدة بيانات جديدة، ولم يُكتب فيها شيء\n";
            return 1;
        }
        reportFailure(err, QStringLiteral("تعذّر نسخ العيادة إلى الخادم؛ لم يُكتب فيه شيء"), error);
        return 1;
    }
}

} // namespace

int runDataCommand(const DataCommand& command, const QString& folder, QTextStream& out, QTextStream& err)
{
    // An empty file comes from a malformed command. It ends here as a usage error, before the lock
    // or the database is touched.
    if (command.file.isEmpty()) {
        err << "usage: doriro-clinic [--server TARGET | --local] --backup FILE | --restore FILE | --copy-to-server TARGET\n";
        return 2;
    }
    // Starts as failure, so an action that matches no case would not be reported as success.
    int status = 1;
    switch (command.action) {
    case DataCommand::Action::Backup: status = backup(command.file, folder, out, err); break;
    case DataCommand::Action::Restore: status = restore(command.file, folder, out, err); break;
    case DataCommand::Action::CopyToServer: status = copyToServer(command.file, folder, out, err); break;
    }
    // Flushed before the status is returned, so the text is out even if the caller exits at once.
    out.flush();
    err.flush();
    return status;
}

} // namespace clinic
