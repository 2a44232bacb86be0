#pragma once
// Runs without a window, for scripts and scheduled tasks:
//   doriro-clinic --backup FILE    writes a copy of the clinic's database to FILE (or into FILE
//                                  when it is a folder, under the usual backup name); on a server,
//                                  a file clinic in the same format
//   doriro-clinic --restore FILE   checks FILE and puts it in place of the database, keeping the
//                                  current file in the backups folder; refused while the
//                                  application runs on the data folder, and on a server
//   doriro-clinic --copy-to-server TARGET
//                                  copies the data folder's clinic into the empty database TARGET
//                                  and prints, table by table, the rows it checked
// Each prints its result and returns 0 on success, 1 with the reason on failure, 2 on a usage error.
//
// And the usual two of every command-line program, which need no clinic and no display:
//   doriro-clinic --version        prints the version
//   doriro-clinic --help, -h       prints the options
//
// Where the clinic lives is chosen once and remembered in the data folder for the next starts
// (StoreSetting); either option may come before a command or before starting the window:
//   doriro-clinic --server TARGET  the clinic on a PostgreSQL server: a libpq connection URI
//                                  ("postgresql://clinic@server/doriro") or a service name
//   doriro-clinic --local          back to the data folder's file

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace clinic {

// The program's version, as the build gives it ("1.0.0").
QString clinicVersion();

enum class InfoOption { Version, Help };
// --version or --help (-h) anywhere in the arguments; none otherwise.
std::optional<InfoOption> parseInfoOption(const QStringList& arguments);
// Prints what `option` asks for; the caller exits with 0.
void printInfo(InfoOption option, QTextStream& out);

struct DataCommand {
    enum class Action { Backup, Restore, CopyToServer };
    Action action;
    QString file;   // the copy's file, or the server's target
};

// The command the arguments ask for; none when they ask for the window. `error` is set on a
// malformed command (an option without its file).
std::optional<DataCommand> parseDataCommand(const QStringList& arguments, QString* error);

// Runs `command` on the data folder `folder` (the Documents folder in the application), on the
// clinic its setting names.
int runDataCommand(const DataCommand& command, const QString& folder, QTextStream& out, QTextStream& err);

// The store the arguments choose: a server's target (checked), "" for --local, none when they
// choose none. `error` is set on a malformed choice.
std::optional<QString> parseStoreChoice(const QStringList& arguments, QString* error);

class AppDb;
// Points `appDb` at the clinic its folder's setting names. Throws ClinicError
// (ServerTargetInvalid) when the remembered target cannot be used.
void useChosenStore(AppDb& appDb);

} // namespace clinic
