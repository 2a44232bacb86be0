#pragma once
// Copies a whole clinic between its two engines, every id kept: the file's tables created on an
// empty server database with their rows (a new server clinic from the seed, a clinic moved to a
// server), and a server clinic's rows written into a file clinic of the same schema (a backup of
// a server in the program's own format). Each runs inside the transactions its caller opened.

#include <QMap>
#include <QString>
#include <QStringList>

namespace clinic {

class Sql;

class ClinicCopy {
public:
    // Creates on the server `to` the tables and indexes of the file `from`, in the order the file
    // created them (so that every table a reference names is there first), copies their rows in
    // that order and moves each identity past the copied ids. An empty text in a number column
    // (which only SQLite can hold) arrives as null.
    static void fileToServer(const Sql& from, const Sql& to);
    // Replaces the rows of the tables of the file `to` (a clinic of this program's schema) by
    // those of the server `from`, table by table in the file's order, of the columns both have;
    // the file then takes the server's schema version, which its next open migrates from.
    static void serverToFile(const Sql& from, const Sql& to);

    // The tables of the clinic on `sql` in the order the file created them (on a server: the order
    // of a file clinic's tables, as `fileOrder` gives them).
    static QStringList tablesInFileOrder(const Sql& file);

    // What two copies of a clinic must agree on: per table, the number of rows and the sum of
    // every number column (rounded to the cent, so that the order of the additions never counts).
    struct Figures {
        qint64 rows = 0;
        double sum = 0;
        bool operator==(const Figures&) const = default;
    };
    static QMap<QString, Figures> figures(const Sql& sql, const QStringList& tables);
};

} // namespace clinic
