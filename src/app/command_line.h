#pragma once
// Runs without a window, for scripts and scheduled tasks:
//   doriro-clinic --backup FILE    writes a copy of the clinic's database to FILE (or into FILE
//                                  when it is a folder, under the usual backup name)
//   doriro-clinic --restore FILE   checks FILE and puts it in place of the database, keeping the
//                                  current file in the backups folder; refused while the
//                                  application runs on the data folder
// Each prints its result and returns 0 on success, 1 with the reason on failure, 2 on a usage error.

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace clinic {

struct DataCommand {
    enum class Action { Backup, Restore };
    Action action;
    QString file;
};

// The command the arguments ask for; none when they ask for the window. `error` is set on a
// malformed command (an option without its file).
std::optional<DataCommand> parseDataCommand(const QStringList& arguments, QString* error);

// Runs `command` on the data folder `folder` (the Documents folder in the application).
int runDataCommand(const DataCommand& command, const QString& folder, QTextStream& out, QTextStream& err);

} // namespace clinic
